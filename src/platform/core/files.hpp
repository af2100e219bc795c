#pragma once
// The runtime's file layer: the few operations the preference store and the asset loaders need,
// behind one interface so a test can make any single step fail (running as root, permissions
// cannot be used to provoke failures).
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tw {

enum class ReadStatus { Ok, Missing, Failed };

// What is at a path, following symbolic links.
enum class FileKind {
  Missing,  // nothing there (a dangling link too)
  Regular,
  Folder,
  Other,    // a pipe, socket or device
  Unknown,  // could not be looked at (no permission to the folder, a link loop, ...)
};

// Every operation of FileSystem, for counting and for injected failures.
enum class FileOp {
  Read,
  Exists,
  OpenWrite,
  Write,
  Sync,
  Close,
  Rename,
  Remove,
  SyncDir,
  MakeDirs,
  Kind,
  ResolveLink,
  List,
  Lock
};
inline constexpr std::size_t kFileOpCount = 14;
const char* file_op_name(FileOp op);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whole file into out (cleared first). Missing only when the path does not exist. Anything but
  // a regular file is Failed without being opened for long: a named pipe never blocks the caller.
  virtual ReadStatus read_file(const std::string& path, std::string& out) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Creates or truncates a regular file for writing (never follows a link, never blocks on a
  // pipe). Returns a handle >= 0, or -1.
  virtual int open_write(const std::string& path) = 0;
  // Writes all of data (retries short writes). False on any error.
  virtual bool write(int handle, const void* data, std::size_t size) = 0;
  // Forces what was written to the disk (fsync).
  virtual bool sync(int handle) = 0;
  // Always releases the handle; false if the close reported an error (late write failures).
  virtual bool close(int handle) = 0;
  // Replaces `to` atomically when both are in the same folder.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Makes renames and creations in the folder durable.
  virtual bool sync_dir(const std::string& dir) = 0;
  // Creates the folder and its missing parents; true if it exists afterwards.
  virtual bool make_dirs(const std::string& dir) = 0;
  // What is at path (following links); for Other and Unknown last_error() says what or why.
  virtual FileKind kind(const std::string& path) = 0;
  // The path that a write to `path` lands on: `path` itself unless its last part is a symbolic
  // link, else the end of the chain of links (which need not exist). False on a loop.
  virtual bool resolve_link(const std::string& path, std::string& out) = 0;
  // The names in a folder (without "." and "..").
  virtual bool list(const std::string& dir, std::vector<std::string>& names) = 0;
  // Opens (creating it) the file at path and takes an exclusive advisory lock on it without
  // waiting. Returns a handle that holds the lock until close(), or -1; a lock held by someone
  // else fails with last_error_code() == EWOULDBLOCK.
  virtual int lock(const std::string& path) = 0;

  // Why the last call that failed did so, in the system's words ("No space left on device",
  // "Is a directory"), and its errno (0 when there is none).
  const std::string& last_error() const { return error_; }
  int last_error_code() const { return error_code_; }

 protected:
  // Records errno `code` (its system text, or `text` when given) and returns false.
  bool set_error(int code, const std::string& text = {});
  std::string error_;
  int error_code_ = 0;
};

// The machine's file system (POSIX calls).
FileSystem& real_file_system();

// Test double: forwards to another FileSystem and fails chosen calls with a chosen errno. A
// failed call does not reach the wrapped one (a short write passes half of its bytes first).
class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner = real_file_system()) : inner_(inner) {}
  // Fails the nth call (1-based, counted from now) of one operation. n == 0 disarms.
  // `every_after`: that call and all later calls of the operation fail.
  void fail_nth(FileOp op, int n, bool every_after = false);
  // Fails the nth call of any operation; `for_good`: that call and every later call of any
  // operation fail (a disk that died, a folder turned read-only).
  void fail_nth_call(int n, bool for_good = false);
  void reset();
  // The errno of injected failures (EIO by default); kept by fail_nth and reset.
  void set_error_code(int code) { injected_ = code; }
  // A failing write first passes half of its bytes on, as a disk that fills up does.
  void set_short_writes(bool on) { short_writes_ = on; }

  int calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }
  int total_calls() const { return total_; }
  int failures() const { return failures_; }
  // Every call since the last arm, in order.
  const std::vector<FileOp>& trace() const { return trace_; }

  using FileSystem::last_error;
  ReadStatus read_file(const std::string& path, std::string& out) override;
  bool exists(const std::string& path) override;
  int open_write(const std::string& path) override;
  bool write(int handle, const void* data, std::size_t size) override;
  bool sync(int handle) override;
  bool close(int handle) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool sync_dir(const std::string& dir) override;
  bool make_dirs(const std::string& dir) override;
  FileKind kind(const std::string& path) override;
  bool resolve_link(const std::string& path, std::string& out) override;
  bool list(const std::string& dir, std::vector<std::string>& names) override;
  int lock(const std::string& path) override;

 private:
  // Counts the call; true if this one is to fail (the error is then recorded).
  bool trip(FileOp op);
  // Takes over the wrapped file system's error after one of its calls failed.
  bool inner_failed();

  FileSystem& inner_;
  std::array<int, kFileOpCount> calls_{};
  std::vector<FileOp> trace_;
  int total_ = 0;
  std::optional<FileOp> fail_op_;  // empty: any operation
  int fail_at_ = 0;
  bool every_after_ = false;
  int injected_ = EIO;
  bool short_writes_ = false;
  int failures_ = 0;
};

// The folder part of a path ("." when there is none, "/" for files in the root).
std::string parent_dir(const std::string& path);
// The last part of a path.
std::string base_name(const std::string& path);

// A temporary name beside `target` that no other process and no other call of this process
// uses: "<target>.tmp-<process>-<n>". Anything starting with "<target>.tmp" is a temporary of
// that target.
std::string temp_name_for(const std::string& target);

// Writes bytes to target through a temporary file beside it (temp_name_for): written, synced,
// closed and renamed over the target, so a crash leaves the old or the new file whole. On
// failure `error` says which step failed and why, the temporary file is removed and the target
// is as it was. The folder must exist; syncing it afterwards is the caller's choice.
bool write_file_atomic(FileSystem& fs, const std::string& target, const std::string& bytes, std::string& error);

// Whole text file through the real file system. Quiet: callers log what they were looking for.
bool read_text_file(const std::string& path, std::string& out);

}  // namespace tw
