#include "platform/core/text_asset.hpp"

#include <cstdlib>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace tw {

namespace {

std::string executable_dir() {
#if defined(__linux__)
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return parent_dir(std::string(buf, static_cast<std::size_t>(n)));
#endif
  return {};
}

// Relative, and no part of it is "..": the name stays inside whichever data folder it is
// joined to.
bool safe_name(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  std::string::size_type start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::string& extra_dir() {
  static std::string dir;
  return dir;
}

// `path` is `dir` or lies below it (plain text comparison of the paths the system reports).
[[maybe_unused]] bool inside(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || path[dir.size()] == '/' || dir.back() == '/';
}

}  // namespace

void set_data_dir(const std::string& dir) { extra_dir() = dir; }

std::vector<std::string> text_asset_dirs() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("TW_DATA_DIR"); env && env[0] != '\0') dirs.emplace_back(env);
  if (!extra_dir().empty()) dirs.push_back(extra_dir());
  static const std::string exe = executable_dir();
  if (!exe.empty()) {
    dirs.push_back(exe + "/data");
#ifdef TW_DATA_FROM_BIN
    dirs.push_back(exe + "/" TW_DATA_FROM_BIN);
#else
    dirs.push_back(exe + "/../share/totemwood");
#endif
  }
#ifdef TW_INSTALL_DATA_DIR
  dirs.emplace_back(TW_INSTALL_DATA_DIR);
#endif
#ifdef TW_SOURCE_DIR
#ifdef TW_BUILD_DIR
  if (exe.empty() || inside(exe, TW_BUILD_DIR)) dirs.push_back(std::string(TW_SOURCE_DIR) + "/data");
#else
  dirs.push_back(std::string(TW_SOURCE_DIR) + "/data");
#endif
#endif
  return dirs;
}

bool load_text_asset(const std::string& name, std::string& out) {
  out.clear();
  if (!safe_name(name)) {
    log_warning("Text asset name \"" + name + "\" refused: it must stay inside the data folder");
    return false;
  }
  FileSystem& fs = real_file_system();
  for (const std::string& dir : text_asset_dirs()) {
    std::string path = dir + "/" + name;
    ReadStatus status = fs.read_file(path, out);
    if (status == ReadStatus::Ok) return true;
    // A file that is there but cannot be read is worth a word; the next folder may still have it.
    if (status == ReadStatus::Failed && fs.exists(path)) log_warning("Text asset " + path + " cannot be read");
  }
  log_error("Text asset \"" + name + "\" not found");
  return false;
}

}  // namespace tw
