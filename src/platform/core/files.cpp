#include "platform/core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
  }
  return "?";
}

namespace {

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class PosixFileSystem final : public FileSystem {
 public:
  ReadStatus read_file(const std::string& path, std::string& out) override {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return ReadStatus::Failed;
    }
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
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
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  int open_write(const std::string& path) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
  }

  bool write(int handle, const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(handle, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool sync(int handle) override { return ::fsync(handle) == 0; }

  // Not retried on EINTR: on Linux the descriptor is gone either way.
  bool close(int handle) override { return ::close(handle) == 0; }

  bool rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool sync_dir(const std::string& dir) override {
#ifdef __EMSCRIPTEN__
    // Every save ends here: the moment to make it outlast a reload.
    (void)dir;
    tw_persist_files();
    return true;
#else
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
  }

  bool make_dirs(const std::string& dir) override {
    if (dir.empty() || is_dir(dir)) return true;
    // Parents first; a folder made meanwhile by someone else is fine.
    std::string::size_type pos = 0;
    while ((pos = dir.find('/', pos + 1)) != std::string::npos) {
      std::string part = dir.substr(0, pos);
      if (!part.empty() && !is_dir(part) && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    }
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    return is_dir(dir);
  }
};

}  // namespace

FileSystem& real_file_system() {
  static PosixFileSystem fs;
  return fs;
}

void FailingFileSystem::fail_nth(FileOp op, int n, bool every_after) {
  calls_.fill(0);
  fail_op_ = op;
  fail_at_ = n;
  every_after_ = every_after;
  failures_ = 0;
}

void FailingFileSystem::reset() { fail_nth(FileOp::Read, 0); }

bool FailingFileSystem::trip(FileOp op) {
  int count = ++calls_[static_cast<std::size_t>(op)];
  bool fail = fail_at_ > 0 && op == fail_op_ && (count == fail_at_ || (every_after_ && count > fail_at_));
  if (fail) ++failures_;
  return fail;
}

ReadStatus FailingFileSystem::read_file(const std::string& path, std::string& out) {
  if (trip(FileOp::Read)) {
    out.clear();
    return ReadStatus::Failed;
  }
  return inner_.read_file(path, out);
}

bool FailingFileSystem::exists(const std::string& path) {
  return trip(FileOp::Exists) ? false : inner_.exists(path);
}

int FailingFileSystem::open_write(const std::string& path) {
  return trip(FileOp::OpenWrite) ? -1 : inner_.open_write(path);
}

bool FailingFileSystem::write(int handle, const void* data, std::size_t size) {
  return trip(FileOp::Write) ? false : inner_.write(handle, data, size);
}

bool FailingFileSystem::sync(int handle) { return trip(FileOp::Sync) ? false : inner_.sync(handle); }

bool FailingFileSystem::close(int handle) {
  // The handle is released even when the close is made to fail, as a real close does.
  bool failed = trip(FileOp::Close);
  bool ok = inner_.close(handle);
  return ok && !failed;
}

bool FailingFileSystem::rename(const std::string& from, const std::string& to) {
  return trip(FileOp::Rename) ? false : inner_.rename(from, to);
}

bool FailingFileSystem::remove(const std::string& path) {
  return trip(FileOp::Remove) ? false : inner_.remove(path);
}

bool FailingFileSystem::sync_dir(const std::string& dir) {
  return trip(FileOp::SyncDir) ? false : inner_.sync_dir(dir);
}

bool FailingFileSystem::make_dirs(const std::string& dir) {
  return trip(FileOp::MakeDirs) ? false : inner_.make_dirs(dir);
}

std::string parent_dir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool read_text_file(const std::string& path, std::string& out) {
  return real_file_system().read_file(path, out) == ReadStatus::Ok;
}

}  // namespace tw
