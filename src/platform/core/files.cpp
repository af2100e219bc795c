/*
 * Implements the file layer twice: PosixFileSystem turns each operation into POSIX calls, and
 * FailingFileSystem wraps another FileSystem to count calls and make chosen ones fail. Both report
 * failure through the return value and keep the reason in error_ and error_code_. A later failure
 * overwrites that reason and a success does not clear it, so a caller reads last_error() right
 * after the call that failed. Saving goes through write_file_atomic, which runs open_write, write,
 * sync, close and rename in that order on a temporary name and removes it when a step fails.
 */
#include "platform/core/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tw {

#ifdef __EMSCRIPTEN__
// In the browser files live in memory; the page keeps the save folder in the browser's storage
// and copies it there when asked (web/pre.js). Asynchronous: a failure shows in the console.
EM_JS(void, tw_persist_files, (), {
  if (Module.twPersistFiles) Module.twPersistFiles();
});
#endif

const char* file_op_name(FileOp op) {
  switch (op) {
    case FileOp::Read: return "read";
    case FileOp::Exists: return "exists";
    case FileOp::OpenWrite: return "open";
    case FileOp::Write: return "write";
    case FileOp::Sync: return "fsync";
    case FileOp::Close: return "close";
    case FileOp::Rename: return "rename";
    case FileOp::Remove: return "remove";
    case FileOp::SyncDir: return "fsync folder";
    case FileOp::MakeDirs: return "create folder";
    case FileOp::Kind: return "stat";
    case FileOp::ResolveLink: return "read link";
    case FileOp::List: return "list folder";
    case FileOp::Lock: return "lock";
  }
  return "?";
}

// Returns false in every case, so a one-line method can end in a success test or-ed with
// set_error(errno), and the handle-returning ones follow it with -1.
bool FileSystem::set_error(int code, const std::string& text) {
  error_code_ = code;
  error_ = text.empty() ? std::string(std::strerror(code)) : text;
  return false;
}

namespace {

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The words for a file that is there but is not a regular file.
const char* not_regular_text(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

class PosixFileSystem final : public FileSystem {
 public:
  ReadStatus read_file(const std::string& path, std::string& out) override {
    out.clear();
    // Looked at before it is opened: opening a pipe waits for a writer, and opening some
    // devices does things.
    switch (kind(path)) {
      case FileKind::Missing: return ReadStatus::Missing;
      case FileKind::Regular: break;
      // kind() has already recorded the reason, EISDIR for a folder or the words for a pipe, so
      // nothing is set here.
      default: return ReadStatus::Failed;
    }
    // The path may have become something else since kind() looked. O_NONBLOCK keeps open from
    // waiting on a pipe that was swapped in, and O_NOCTTY keeps a terminal from becoming the
    // process's controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      set_error(e);
      return e == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    struct stat st {};
    bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {  // swapped after the look
      if (!looked) set_error(errno);
      else if (S_ISDIR(st.st_mode)) set_error(EISDIR);
      else set_error(EINVAL, not_regular_text(st.st_mode));
      ::close(fd);
      return ReadStatus::Failed;
    }
    // The size is only a hint to save reallocations; the loop reads until read returns 0, so a
    // file that grew meanwhile is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        // Recorded before close, which may change errno. Clearing out keeps a half-read file from
        // reaching the caller.
        set_error(errno);
        ::close(fd);
        out.clear();
        return ReadStatus::Failed;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
  }

  bool exists(const std::string& path) override {
    // lstat does not follow links, so a dangling link exists here while kind() calls it Missing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  int open_write(const std::string& path) override {
    int fd;
    do {
      // O_NOFOLLOW makes a symbolic link as the last part an error; a caller that wants to write
      // through a link passes it to resolve_link first. The umask may narrow 0644.
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return set_error(errno), -1;
    return fd;
  }

  bool write(int handle, const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(handle, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return set_error(errno);
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool sync(int handle) override { return ::fsync(handle) == 0 || set_error(errno); }

  // Not retried on EINTR: on Linux the descriptor is gone either way.
  bool close(int handle) override { return ::close(handle) == 0 || set_error(errno); }

  bool rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 || set_error(errno);
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || set_error(errno); }

  bool sync_dir(const std::string& dir) override {
#ifdef __EMSCRIPTEN__
    // Every save ends here: the moment to make it outlast a reload.
    (void)dir;
    tw_persist_files();
    return true;
#else
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return set_error(errno);
    bool ok = ::fsync(fd) == 0 || set_error(errno);
    ::close(fd);
    return ok;
#endif
  }

  bool make_dirs(const std::string& dir) override {
    if (dir.empty() || is_dir(dir)) return true;
    // Parents first; a folder made meanwhile by someone else is fine.
    std::string::size_type pos = 0;
    // Searching from pos + 1 skips a leading slash. For /a/b/c the loop makes /a and /a/b, and the
    // mkdir after it makes /a/b/c.
    while ((pos = dir.find('/', pos + 1)) != std::string::npos) {
      std::string part = dir.substr(0, pos);
      if (!part.empty() && !is_dir(part) && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
        return set_error(errno);
    }
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return set_error(errno);
    // EEXIST also comes back when a plain file has the name, so only a last look tells a folder
    // from that case.
    return is_dir(dir) || set_error(ENOTDIR);
  }

  FileKind kind(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      // Only ENOENT counts as Missing. Other failures, such as a denied parent folder, become
      // Unknown, so an unreadable path is not taken for an absent one.
      int e = errno;
      set_error(e);
      return e == ENOENT ? FileKind::Missing : FileKind::Unknown;
    }
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) {
      set_error(EISDIR);
      return FileKind::Folder;
    }
    set_error(EINVAL, not_regular_text(st.st_mode));
    return FileKind::Other;
  }

  bool resolve_link(const std::string& path, std::string& out) override {
    out = path;
    // Each round follows one link. The limit ends a loop such as a to b to a: after 40 links
    // followed the result is ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st {};
      // A failed lstat ends the walk as success, so a link to a file that does not exist yet gives
      // the path where a write would create it.
      if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
      char buf[4096];
      ssize_t n = ::readlink(out.c_str(), buf, sizeof buf - 1);
      if (n < 0) return set_error(errno);
      std::string to(buf, static_cast<std::size_t>(n));
      // A relative target counts from the folder of the link: saves/prefs pointing to real/prefs
      // gives saves/real/prefs.
      out = to[0] == '/' ? to : parent_dir(out) + "/" + to;
    }
    return set_error(ELOOP);
  }

  bool list(const std::string& dir, std::vector<std::string>& names) override {
    names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return set_error(errno);
    while (const dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    return true;
  }

  int lock(const std::string& path) override {
    // No O_TRUNC: the lock is taken after opening, so another holder's content must survive a
    // failed attempt.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return set_error(errno), -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno == EAGAIN ? EWOULDBLOCK : errno;
      ::close(fd);
      return set_error(e), -1;
    }
    return fd;
  }
};

}  // namespace

FileSystem& real_file_system() {
  // Never destroyed: stores that outlive main() (a static one) still release their lock.
  static PosixFileSystem* fs = new PosixFileSystem;
  return *fs;
}

void FailingFileSystem::fail_nth(FileOp op, int n, bool every_after) {
  calls_.fill(0);
  trace_.clear();
  total_ = 0;
  fail_op_ = op;
  fail_at_ = n;
  every_after_ = every_after;
  failures_ = 0;
}

void FailingFileSystem::fail_nth_call(int n, bool for_good) {
  // The Read passed here is a filler: fail_nth does the resetting, and clearing fail_op_
  // afterwards makes trip compare against total_. The reverse order would leave only reads
  // failing.
  fail_nth(FileOp::Read, n, for_good);
  fail_op_.reset();
}

void FailingFileSystem::reset() { fail_nth(FileOp::Read, 0); }

// Each overridden method calls this once before the wrapped one, so counts and trace hold failed
// calls as well. With fail_nth(FileOp::Write, 2, true) the first write passes and the second and
// later ones fail, however many other calls lie between.
bool FailingFileSystem::trip(FileOp op) {
  int count = ++calls_[static_cast<std::size_t>(op)];
  ++total_;
  trace_.push_back(op);
  if (fail_op_ && *fail_op_ != op) return false;
  int n = fail_op_ ? count : total_;
  bool fail = fail_at_ > 0 && (n == fail_at_ || (every_after_ && n > fail_at_));
  if (fail) {
    ++failures_;
    set_error(injected_);
  }
  return fail;
}

// last_error() reads this object's own fields, so the wrapped error is copied over. The false
// result fits behind an or.
bool FailingFileSystem::inner_failed() {
  error_ = inner_.last_error();
  error_code_ = inner_.last_error_code();
  return false;
}

ReadStatus FailingFileSystem::read_file(const std::string& path, std::string& out) {
  if (trip(FileOp::Read)) {
    out.clear();
    return ReadStatus::Failed;
  }
  ReadStatus s = inner_.read_file(path, out);
  if (s != ReadStatus::Ok) inner_failed();
  return s;
}

bool FailingFileSystem::exists(const std::string& path) { return trip(FileOp::Exists) ? false : inner_.exists(path); }

int FailingFileSystem::open_write(const std::string& path) {
  if (trip(FileOp::OpenWrite)) return -1;
  int h = inner_.open_write(path);
  if (h < 0) inner_failed();
  return h;
}

bool FailingFileSystem::write(int handle, const void* data, std::size_t size) {
  if (trip(FileOp::Write)) {
    // trip has already recorded the injected error, and the result of the half write is ignored.
    // Of 5 bytes 2 go through; a single byte passes nothing on.
    if (short_writes_ && size > 1) inner_.write(handle, data, size / 2);
    return false;
  }
  return inner_.write(handle, data, size) || inner_failed();
}

bool FailingFileSystem::sync(int handle) { return !trip(FileOp::Sync) && (inner_.sync(handle) || inner_failed()); }

bool FailingFileSystem::close(int handle) {
  // The handle is released even when the close is made to fail, as a real close does.
  bool failed = trip(FileOp::Close);
  bool ok = inner_.close(handle) || inner_failed();
  return ok && !failed;
}

bool FailingFileSystem::rename(const std::string& from, const std::string& to) {
  return !trip(FileOp::Rename) && (inner_.rename(from, to) || inner_failed());
}

bool FailingFileSystem::remove(const std::string& path) {
  return !trip(FileOp::Remove) && (inner_.remove(path) || inner_failed());
}

bool FailingFileSystem::sync_dir(const std::string& dir) {
  return !trip(FileOp::SyncDir) && (inner_.sync_dir(dir) || inner_failed());
}

bool FailingFileSystem::make_dirs(const std::string& dir) {
  return !trip(FileOp::MakeDirs) && (inner_.make_dirs(dir) || inner_failed());
}

FileKind FailingFileSystem::kind(const std::string& path) {
  if (trip(FileOp::Kind)) return FileKind::Unknown;
  FileKind k = inner_.kind(path);
  if (k == FileKind::Other || k == FileKind::Unknown || k == FileKind::Folder) inner_failed();
  return k;
}

bool FailingFileSystem::resolve_link(const std::string& path, std::string& out) {
  // Set before trip, so an injected failure leaves the unresolved path in out.
  out = path;
  return !trip(FileOp::ResolveLink) && (inner_.resolve_link(path, out) || inner_failed());
}

bool FailingFileSystem::list(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  return !trip(FileOp::List) && (inner_.list(dir, names) || inner_failed());
}

int FailingFileSystem::lock(const std::string& path) {
  if (trip(FileOp::Lock)) return -1;
  int h = inner_.lock(path);
  if (h < 0) inner_failed();
  return h;
}

std::string parent_dir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temp_name_for(const std::string& target) {
  static unsigned long counter = 0;
  return target + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++counter);
}

bool read_text_file(const std::string& path, std::string& out) {
  return real_file_system().read_file(path, out) == ReadStatus::Ok;
}

bool write_file_atomic(FileSystem& fs, const std::string& target, const std::string& bytes, std::string& error) {
  const std::string tmp = temp_name_for(target);
  // Reads fs.last_error() at once, so it must run before the next call on fs.
  auto failed = [&](const std::string& what) {
    error = what + " (" + fs.last_error() + ")";
    return false;
  };
  int handle = fs.open_write(tmp);
  if (handle < 0) return failed("cannot create " + tmp);
  bool ok = true;
  // Sync comes before rename: otherwise a crash could leave the target's name on data that never
  // reached the disk.
  if (!fs.write(handle, bytes.data(), bytes.size())) ok = failed("cannot write " + tmp);
  else if (!fs.sync(handle)) ok = failed("cannot fsync " + tmp);
  // close runs whatever happened before, to release the handle; testing ok keeps the first error
  // text when an earlier step has failed.
  if (!fs.close(handle) && ok) ok = failed("cannot close " + tmp);
  if (ok && !fs.rename(tmp, target)) ok = failed("cannot rename " + tmp + " to " + target);
  // Quietly: if this fails too, the store's next start removes it.
  if (!ok) fs.remove(tmp);
  return ok;
}

}  // namespace tw
