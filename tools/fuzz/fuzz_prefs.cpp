// Fuzzes the preference store's loader: the input is the prefs file (and, after a line
// "#bak", its backup), held in memory. Whatever the bytes, loading must not crash, a file it
// cannot use must be kept aside byte for byte, and a store that was loaded, changed and saved
// must read back exactly as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace {

// Files as strings in a map: no disk, no leftovers between runs.
class MemoryFileSystem : public tw::FileSystem {
 public:
  std::map<std::string, std::string> files;

  tw::ReadStatus read_file(const std::string& path, std::string& out) override {
    out.clear();
    auto it = files.find(path);
    if (it == files.end()) return tw::ReadStatus::Missing;
    out = it->second;
    return tw::ReadStatus::Ok;
  }
  bool exists(const std::string& path) override { return files.count(path) != 0; }
  int open_write(const std::string& path) override {
    files[path].clear();
    open_.push_back(path);
    return static_cast<int>(open_.size()) - 1;
  }
  bool write(int handle, const void* data, std::size_t size) override {
    files[open_.at(static_cast<std::size_t>(handle))].append(static_cast<const char*>(data), size);
    return true;
  }
  bool sync(int) override { return true; }
  bool close(int) override { return true; }
  bool rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return false;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return true;
  }
  bool remove(const std::string& path) override { return files.erase(path) != 0; }
  bool sync_dir(const std::string&) override { return true; }
  bool make_dirs(const std::string&) override { return true; }
  tw::FileKind kind(const std::string& path) override {
    return files.count(path) ? tw::FileKind::Regular : tw::FileKind::Missing;
  }
  bool resolve_link(const std::string& path, std::string& out) override {
    out = path;
    return true;
  }
  bool list(const std::string& dir, std::vector<std::string>& names) override {
    names.clear();
    for (const auto& [name, bytes] : files)
      if (name.rfind(dir + "/", 0) == 0) names.push_back(name.substr(dir.size() + 1));
    return true;
  }
  int lock(const std::string&) override { return 1 << 20; }  // one copy only: always free

 private:
  std::vector<std::string> open_;
};

const std::string kPath = "/save/prefs.json";

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_prefs: %s\n", what);
    std::abort();
  }
}

// Every key the text's "ints" and "floats" objects name, when it parses at all.
std::vector<std::string> keys_in(const std::string& text) {
  std::vector<std::string> keys;
  auto root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) return keys;
  for (const char* part : {"ints", "floats"}) {
    auto it = root.find(part);
    if (it == root.end() || !it->is_object()) continue;
    for (auto e = it->begin(); e != it->end(); ++e) keys.push_back(e.key());
  }
  return keys;
}

bool same_value(const tw::Prefs& a, const tw::Prefs& b, const std::string& key) {
  if (a.has_key(key) != b.has_key(key)) return false;
  if (a.get_int(key, 17) != b.get_int(key, 17)) return false;
  float fa = a.get_float(key, -0.0f), fb = b.get_float(key, -0.0f);
  return std::memcmp(&fa, &fb, sizeof fa) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tw::log_set_echo(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::log_clear();
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string main_text = input, backup_text;
  bool has_backup = false;
  if (auto cut = input.find("\n#bak\n"); cut != std::string::npos) {
    main_text = input.substr(0, cut);
    backup_text = input.substr(cut + 6);
    has_backup = true;
  }

  MemoryFileSystem fs;
  fs.files[kPath] = main_text;
  if (has_backup) fs.files[kPath + ".bak"] = backup_text;

  tw::Prefs store(kPath, fs);
  tw::PrefsSource source = store.source();
  check(source == tw::PrefsSource::File || source == tw::PrefsSource::Backup || source == tw::PrefsSource::Empty,
        "a file that exists loaded as missing or in memory");
  if (source != tw::PrefsSource::File) {
    // The unusable file is kept aside, unchanged.
    bool kept = false;
    for (const auto& [name, bytes] : fs.files) kept |= name.rfind(kPath + ".corrupt-", 0) == 0 && bytes == main_text;
    check(kept, "a file that could not be used was not kept aside whole");
    // Restored values are written back at once; with no usable backup the path stays empty.
    check(fs.exists(kPath) == (source == tw::PrefsSource::Backup), "the restored values were not written back");
  }

  // Change a few keys, some of them taken from the input, and save.
  std::vector<std::string> keys = keys_in(source == tw::PrefsSource::Backup ? backup_text : main_text);
  std::string from_input = input.substr(0, std::min<std::size_t>(input.size(), 12));
  std::uint32_t h = 2166136261u;
  for (unsigned char c : input) h = (h ^ c) * 16777619u;
  store.set_int("Level", static_cast<int>(h));
  float f;
  std::memcpy(&f, &h, sizeof f);
  store.set_float("Sprintbonus", f);  // may be NaN or infinite: refused then
  store.set_float(from_input, 0.1f);
  if (!keys.empty()) {
    store.delete_key(keys[h % keys.size()]);
    store.set_int(keys[(h >> 8) % keys.size()], -1);
  }
  keys.push_back("Level");
  keys.push_back("Sprintbonus");
  keys.push_back(from_input);

  check(store.save(), "save failed on a file system that cannot fail");
  tw::Prefs reloaded(kPath, fs);
  check(reloaded.source() == tw::PrefsSource::File, "the saved file did not load as a file");
  check(reloaded.size() == store.size(), "the reloaded store holds a different number of keys");
  for (const auto& key : keys) check(same_value(store, reloaded, key), "a key read back differently");
  return 0;
}
