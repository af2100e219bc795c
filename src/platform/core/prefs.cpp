#include "platform/core/prefs.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/log.hpp"

namespace tw {

namespace {

using nlohmann::json;

constexpr int kFormatVersion = 1;

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): what the JSON
// writer accepts.
bool valid_utf8(const std::string& s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// The double to hand the JSON writer for f: the one with the shortest decimal form that still
// reads back as f. The writer prints doubles in their shortest form, so 0.1f is stored as 0.1
// rather than 0.100000001490116.
double json_float(float f) {
  char buf[40];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
  }
  return static_cast<double>(f);  // exact, always reads back as f
}

bool read_int(const json& v, int& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

bool read_float(const json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // Anything below FLT_MAX plus half a step still rounds to a finite float (a 9-digit FLT_MAX
  // is written as 3.4028235e+38, just above it).
  static const double kLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (!std::isfinite(d) || std::fabs(d) >= kLimit) return false;
  out = static_cast<float>(d);
  return true;
}

Prefs* g_prefs = nullptr;

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {
  if (path_.empty()) {
    fs_ = nullptr;
    return;
  }
  load();
}

std::string Prefs::default_path_for(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && xdg_data_home[0] == '/') return std::string(xdg_data_home) + "/totemwood/prefs.json";
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/totemwood/prefs.json";
  return "prefs.json";
}

std::string Prefs::default_path() {
  return default_path_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool Prefs::parse(const std::string& text, Map& out, std::string& reason, const std::string& file,
                  bool warn) {
  out.clear();
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    reason = "not valid JSON";
    return false;
  }
  if (!root.is_object()) {
    reason = "not a JSON object";
    return false;
  }
  auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != kFormatVersion) {
    reason = "no \"version\" 1";
    return false;
  }
  auto ints = root.find("ints");
  auto floats = root.find("floats");
  if ((ints != root.end() && !ints->is_object()) || (floats != root.end() && !floats->is_object())) {
    reason = "\"ints\" and \"floats\" must be objects";
    return false;
  }
  auto skip = [&](const std::string& key, const char* why) {
    if (warn) log_warning("Preferences file " + file + ": skipped \"" + key + "\" (" + why + ")");
  };
  if (ints != root.end()) {
    for (auto it = ints->begin(); it != ints->end(); ++it) {
      Value v;
      if (!read_int(it.value(), v.i)) {
        skip(it.key(), "not a whole number in the int range");
        continue;
      }
      out[it.key()] = v;
    }
  }
  if (floats != root.end()) {
    for (auto it = floats->begin(); it != floats->end(); ++it) {
      Value v;
      v.is_float = true;
      if (!read_float(it.value(), v.f)) {
        skip(it.key(), "not a finite number in the float range");
        continue;
      }
      if (out.count(it.key())) {
        skip(it.key(), "also stored as an int; the int is kept");
        continue;
      }
      out[it.key()] = v;
    }
  }
  return true;
}

std::string Prefs::corrupt_name() const {
  std::string base = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  if (!fs_->exists(base)) return base;
  for (int n = 2; n < 100000; ++n) {
    std::string name = base + "-" + std::to_string(n);
    if (!fs_->exists(name)) return name;
  }
  return base + "-last";
}

PrefsSource Prefs::load() {
  values_.clear();
  if (in_memory()) return source_ = PrefsSource::Memory;

  std::string text, reason;
  Map loaded;
  ReadStatus status = fs_->read_file(path_, text);
  if (status == ReadStatus::Missing) return source_ = PrefsSource::Missing;
  if (status == ReadStatus::Ok && parse(text, loaded, reason, path_, true)) {
    values_ = std::move(loaded);
    return source_ = PrefsSource::File;
  }
  if (status == ReadStatus::Failed) reason = "cannot be read";

  // Kept aside rather than deleted: the player's progress may still be recoverable by hand.
  std::string aside = corrupt_name();
  if (fs_->rename(path_, aside))
    log_error("Preferences file " + path_ + " is corrupt (" + reason + "); kept as " + aside);
  else
    log_error("Preferences file " + path_ + " is corrupt (" + reason + ") and could not be moved aside");

  const std::string backup = path_ + ".bak";
  status = fs_->read_file(backup, text);
  if (status == ReadStatus::Ok && parse(text, loaded, reason, backup, true)) {
    values_ = std::move(loaded);
    log("Preferences restored from " + backup);
    return source_ = PrefsSource::Backup;
  }
  if (status != ReadStatus::Missing)
    log_warning("Preferences backup " + backup + " is not usable either; starting empty");
  return source_ = PrefsSource::Empty;
}

void Prefs::set_int(const std::string& key, int value) {
  if (!valid_utf8(key)) {
    log_warning("Preference key is not valid UTF-8; not stored");
    return;
  }
  Value& v = values_[key];
  v.is_float = false;
  v.i = value;
  v.f = 0.0f;
}

void Prefs::set_float(const std::string& key, float value) {
  if (!valid_utf8(key)) {
    log_warning("Preference key is not valid UTF-8; not stored");
    return;
  }
  if (!std::isfinite(value)) {
    log_warning("Preference \"" + key + "\": not a finite number; not stored");
    return;
  }
  Value& v = values_[key];
  v.is_float = true;
  v.f = value;
  v.i = 0;
}

int Prefs::get_int(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.is_float ? it->second.i : fallback;
}

float Prefs::get_float(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.is_float ? it->second.f : fallback;
}

bool Prefs::has_key(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::delete_key(const std::string& key) { values_.erase(key); }

void Prefs::delete_all() { values_.clear(); }

std::string Prefs::to_json() const {
  json ints = json::object(), floats = json::object();
  for (const auto& [key, v] : values_) {
    if (v.is_float)
      floats[key] = json_float(v.f);
    else
      ints[key] = v.i;
  }
  json root = json::object();
  root["version"] = kFormatVersion;
  root["ints"] = std::move(ints);
  root["floats"] = std::move(floats);
  // Keys were checked when set (or came from a parsed file), so the strict writer cannot throw.
  return root.dump(2) + "\n";
}

bool Prefs::write_atomic(const std::string& target, const std::string& bytes, std::string& error) {
  return write_file_atomic(*fs_, target, bytes, error);
}

bool Prefs::save() {
  if (in_memory()) return true;
  const std::string dir = parent_dir(path_);
  if (!fs_->make_dirs(dir)) {
    log_error("Could not save preferences to " + path_ + ": cannot create folder " + dir);
    return false;
  }
  std::string error;

  // The file now on disk becomes the backup, but only if it is whole: a corrupt file must not
  // replace a good backup.
  std::string old;
  ReadStatus status = fs_->read_file(path_, old);
  if (status == ReadStatus::Ok) {
    Map scratch;
    std::string reason;
    if (parse(old, scratch, reason, path_, false) && !write_atomic(path_ + ".bak", old, error)) {
      log_error("Could not save preferences to " + path_ + ": backup failed, " + error);
      return false;
    }
  } else if (status == ReadStatus::Failed) {
    log_warning("Preferences file " + path_ + " cannot be read; saving without a backup");
  }

  if (!write_atomic(path_, to_json(), error)) {
    log_error("Could not save preferences to " + path_ + ": " + error);
    return false;
  }
  // The new file is whole and in place; only its survival of a power cut is unconfirmed (some
  // file systems do not sync folders at all).
  if (!fs_->sync_dir(dir)) log_warning("Preferences saved to " + path_ + ", but its folder could not be synced");
  return true;
}

Prefs& prefs() {
  static Prefs fallback;
  return g_prefs ? *g_prefs : fallback;
}

void set_prefs(Prefs* store) { g_prefs = store; }

}  // namespace tw
