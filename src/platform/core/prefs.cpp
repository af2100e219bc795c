#include "platform/core/prefs.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

std::string Prefs::default_path() { return default_path_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool Prefs::parse(const std::string& text, Map& out, std::string& reason, const std::string& file, bool warn) {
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
  if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion) {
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
  std::string base = target_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  if (!fs_->exists(base)) return base;
  for (int n = 2; n < 100000; ++n) {
    std::string name = base + "-" + std::to_string(n);
    if (!fs_->exists(name)) return name;
  }
  return base + "-last";
}

Prefs::~Prefs() {
  if (lock_ >= 0) fs_->close(lock_);
}

std::string Prefs::take_notice() {
  std::string n = std::move(notice_);
  notice_.clear();
  return n;
}

void Prefs::add_notice(const std::string& text) { notice_ += (notice_.empty() ? "" : " ") + text; }

PrefsSource Prefs::refuse(const std::string& why) {
  if (lock_ >= 0) fs_->close(lock_);
  lock_ = -1;
  refused_ = true;
  log_error("Preferences file " + path_ + " cannot be used (" + why + "); nothing is read from it or saved to it");
  add_notice("Your saved game at " + path_ + " cannot be used (" + why + "); progress will not be saved.");
  return source_ = PrefsSource::Refused;
}

void Prefs::take_lock() {
  if (lock_ >= 0 || in_use_) return;
  // The lock file needs its folder; when it cannot be made, saving will say why.
  if (!fs_->make_dirs(parent_dir(target_))) return;
  lock_ = fs_->lock(target_ + ".lock");
  if (lock_ >= 0) {
    remove_stale_temps();
    return;
  }
  if (fs_->last_error_code() == EWOULDBLOCK) {
    in_use_ = true;
    log_warning("Preferences file " + path_ + " is in use by another copy of the game; this copy will not save");
    add_notice("Another copy of the game is using your saved game; progress made in this one will not be saved.");
  }
  // Any other failure (a read-only folder): no lock, and a save there fails and says why.
}

// Only the lock's holder may do this: another copy's save in progress would lose its file.
void Prefs::remove_stale_temps() {
  const std::string dir = parent_dir(target_), base = base_name(target_);
  std::vector<std::string> names;
  if (!fs_->list(dir, names)) return;
  for (const std::string& n : names) {
    bool ours = false;
    for (const std::string& stem : {base + ".tmp", base + ".bak.tmp"}) ours |= n == stem || n.rfind(stem + "-", 0) == 0;
    if (!ours) continue;
    if (fs_->remove(dir + "/" + n)) log("Removed " + dir + "/" + n + ", left by a save that did not finish");
  }
}

PrefsSource Prefs::load() {
  values_.clear();
  notice_.clear();
  refused_ = false;
  if (in_memory()) return source_ = PrefsSource::Memory;

  // Only a regular file that was read whole and failed to parse is ever set aside; anything
  // else at the path is left exactly as it is.
  FileKind kind = fs_->kind(path_);
  if (kind != FileKind::Missing && kind != FileKind::Regular) return refuse(fs_->last_error());
  if (!fs_->resolve_link(path_, target_)) return refuse(fs_->last_error());

  std::string text, reason;
  Map loaded;
  // Read before locking, so that a file that cannot be read leaves no lock file beside it;
  // saves replace the file by renames, so what is read is always a whole file.
  ReadStatus status = fs_->read_file(target_, text);
  if (status == ReadStatus::Failed) return refuse(fs_->last_error());
  take_lock();
  // The copy that held the lock may have saved and quit meanwhile: read what it left.
  if (lock_ >= 0) status = fs_->read_file(target_, text);
  if (status == ReadStatus::Failed) return refuse(fs_->last_error());
  std::string aside;  // where a corrupt file went, if it was moved
  if (status == ReadStatus::Ok) {
    if (parse(text, loaded, reason, path_, true)) {
      values_ = std::move(loaded);
      return source_ = PrefsSource::File;
    }
    if (in_use_) {
      log_error("Preferences file " + path_ + " is corrupt (" + reason +
                "); left in place, as another copy of the game is using it");
    } else {
      // Kept aside rather than deleted: the player's progress may still be recoverable by hand.
      std::string name = corrupt_name();
      if (fs_->rename(target_, name)) {
        aside = name;
        log_error("Preferences file " + path_ + " is corrupt (" + reason + "); kept as " + aside);
      } else {
        log_error("Preferences file " + path_ + " is corrupt (" + reason + ") and could not be moved aside (" +
                  fs_->last_error() + ")");
      }
    }
  }

  const std::string backup = target_ + ".bak";
  std::string btext;
  ReadStatus bstatus = fs_->read_file(backup, btext);
  if (bstatus != ReadStatus::Ok || !parse(btext, loaded, reason, backup, true)) {
    if (status == ReadStatus::Missing) {
      if (bstatus != ReadStatus::Missing) {
        log_warning("Preferences file " + path_ + " is missing and its backup " + backup +
                    " is not usable; starting empty");
        add_notice("Your saved game was missing and its backup could not be read; a new game was started.");
      }
      return source_ = PrefsSource::Missing;
    }
    if (bstatus != ReadStatus::Missing)
      log_warning("Preferences backup " + backup + " is not usable either; starting empty");
    add_notice("Your saved game could not be read; " +
               (aside.empty() ? std::string("it was left as it was") : "it was kept as " + aside) +
               " and a new game was started.");
    return source_ = PrefsSource::Empty;
  }
  values_ = std::move(loaded);
  source_ = PrefsSource::Backup;
  if (status == ReadStatus::Missing) {
    log_warning("Preferences file " + path_ + " is missing; restored from " + backup);
    add_notice("Your saved game was missing; the backup was used.");
  } else {
    log("Preferences restored from " + backup);
    add_notice("Your saved game could not be read; " +
               (aside.empty() ? std::string("it was left as it was") : "it was kept as " + aside) +
               " and the backup was used.");
  }
  // Written back at once: a game that quits before its next save must not find the file gone
  // again. Never over a corrupt file that is still in place.
  if (!in_use_ && (status == ReadStatus::Missing || !aside.empty())) save();
  return source_;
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
    if (v.is_float) floats[key] = json_float(v.f);
    else ints[key] = v.i;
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

bool Prefs::save_failed(const std::string& what) {
  log_error("Could not save preferences to " + path_ + ": " + what + "; the file on disk keeps the previous save");
  return false;
}

bool Prefs::save() {
  if (in_memory()) return true;
  if (read_only()) return false;
  std::string target;
  if (!fs_->resolve_link(path_, target)) return save_failed("cannot follow the link (" + fs_->last_error() + ")");
  FileKind kind = fs_->kind(target);
  if (kind != FileKind::Missing && kind != FileKind::Regular)
    return save_failed(target + " cannot be replaced (" + fs_->last_error() + ")");
  const std::string dir = parent_dir(target);
  if (!fs_->make_dirs(dir)) return save_failed("cannot create the folder " + dir + " (" + fs_->last_error() + ")");
  std::string error;

  // The file now on disk becomes the backup, but only if it is whole: a corrupt file must not
  // replace a good backup.
  std::string old;
  ReadStatus status = fs_->read_file(target, old);
  if (status == ReadStatus::Ok) {
    Map scratch;
    std::string reason;
    if (parse(old, scratch, reason, path_, false)) {
      if (!write_atomic(target + ".bak", old, error)) return save_failed("the backup could not be written, " + error);
    } else {
      // A corrupt file still in place (it could not be moved aside at load, or came since) is
      // kept, not written over.
      target_ = target;
      const std::string aside = corrupt_name();
      if (!fs_->rename(target, aside))
        return save_failed("the corrupt file there could not be moved aside (" + fs_->last_error() + ")");
      log_warning("Preferences file " + path_ + " was corrupt (" + reason + "); kept as " + aside);
    }
  } else if (status == ReadStatus::Failed) {
    log_warning("Preferences file " + path_ + " cannot be read (" + fs_->last_error() + "); saving without a backup");
  }

  if (!write_atomic(target, to_json(), error)) return save_failed(error);
  target_ = target;
  // The new file is whole and in place; only its survival of a power cut is unconfirmed (some
  // file systems do not sync folders at all).
  if (!fs_->sync_dir(dir))
    log_warning("Preferences saved to " + path_ + ", but its folder could not be synced (" + fs_->last_error() +
                "); a power cut could still undo this save");
  return true;
}

Prefs& prefs() {
  static Prefs fallback;
  return g_prefs ? *g_prefs : fallback;
}

void set_prefs(Prefs* store) { g_prefs = store; }

}  // namespace tw
