#include "app/lib/save_folder.hpp"

#include <cstdio>

#include "platform/core/files.hpp"
#include "platform/core/prefs.hpp"

namespace tw::app {

std::string save_folder(const AppOptions& o) {
  if (!o.save_dir.empty()) return o.save_dir;
  return parent_dir(o.prefs_path.empty() ? Prefs::default_path() : o.prefs_path);
}

std::string store_path(const AppOptions& o) {
  if (!o.prefs_path.empty()) return o.prefs_path;
  if (!o.save_dir.empty()) return o.save_dir + "/prefs.json";
  return {};
}

std::string screenshot_name(const std::tm& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "totemwood-%04d-%02d-%02d_%02d-%02d-%02d.png", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string new_screenshot_path(const std::string& folder, std::time_t now, std::string& why) {
  FileSystem& fs = real_file_system();
  if (!fs.make_dirs(folder)) {
    why = "cannot make the folder " + folder + ": " + fs.last_error();
    return {};
  }
  std::tm local{};
  localtime_r(&now, &local);
  std::string name = screenshot_name(local);
  std::string stem = folder + "/" + name.substr(0, name.size() - 4);
  std::string path = stem + ".png";
  for (int n = 2; fs.exists(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace tw::app
