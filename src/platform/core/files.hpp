#pragma once
// The runtime's file layer: the few operations the preference store and the asset loaders need,
// behind one interface so a test can make any single step fail (running as root, permissions
// cannot be used to provoke failures).
#include <array>
#include <cstddef>
#include <string>

namespace tw {

enum class ReadStatus { Ok, Missing, Failed };

// Every operation of FileSystem, for counting and for injected failures.
enum class FileOp { Read, Exists, OpenWrite, Write, Sync, Close, Rename, Remove, SyncDir, MakeDirs };
inline constexpr std::size_t kFileOpCount = 10;
const char* file_op_name(FileOp op);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whole file into out (cleared first). Missing only when the path does not exist.
  virtual ReadStatus read_file(const std::string& path, std::string& out) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Creates or truncates a file for writing. Returns a handle >= 0, or -1.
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
};

// The machine's file system (POSIX calls).
FileSystem& real_file_system();

// Test double: forwards to another FileSystem, and fails the nth call (1-based, counted from
// the last fail_nth or reset) of one operation. A failed call does not reach the wrapped one.
class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner = real_file_system()) : inner_(inner) {}
  // n == 0 disarms. `every_after`: fail that call and all later calls of the operation.
  void fail_nth(FileOp op, int n, bool every_after = false);
  void reset();
  int calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }
  int failures() const { return failures_; }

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

 private:
  // Counts the call; true if this one is to fail.
  bool trip(FileOp op);

  FileSystem& inner_;
  std::array<int, kFileOpCount> calls_{};
  FileOp fail_op_ = FileOp::Read;
  int fail_at_ = 0;
  bool every_after_ = false;
  int failures_ = 0;
};

// The folder part of a path ("." when there is none, "/" for files in the root).
std::string parent_dir(const std::string& path);

// Writes bytes to target through "<target>.tmp": written, synced, closed and renamed over the
// target, so a crash leaves the old or the new file whole. On failure `error` says which step
// failed, the temporary file is removed and the target is as it was. The folder must exist;
// syncing it afterwards is the caller's choice.
bool write_file_atomic(FileSystem& fs, const std::string& target, const std::string& bytes, std::string& error);

// Whole text file through the real file system. Quiet: callers log what they were looking for.
bool read_text_file(const std::string& path, std::string& out);

}  // namespace tw
