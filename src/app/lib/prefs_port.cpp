#include "app/lib/prefs_port.hpp"

#include <memory>

#include "platform/core/prefs.hpp"
#include "play/game_settings.hpp"

namespace tw::app {

namespace {
std::unique_ptr<Prefs>& opened() {
  static std::unique_ptr<Prefs> store;
  return store;
}
}  // namespace

void prefs_open(const std::string& path) {
  set_prefs(nullptr);
  // The old store goes first: it holds the file's lock.
  opened().reset();
  opened() = std::make_unique<Prefs>(path.empty() ? Prefs::default_path() : path);
  set_prefs(opened().get());
}

void prefs_open_memory() {
  set_prefs(nullptr);
  opened().reset();
  opened() = std::make_unique<Prefs>();
  set_prefs(opened().get());
}

std::vector<std::string> pref_keys() { return prefs().keys(); }

PrefValue pref_read(const std::string& key) {
  const Prefs& p = prefs();
  if (!p.has_key(key)) return {};
  // A key of the other type reads as the default, so two different defaults tell the type.
  if (p.get_int(key, 1) == p.get_int(key, 2)) return {PrefValue::Int, static_cast<double>(p.get_int(key))};
  return {PrefValue::Float, static_cast<double>(p.get_float(key))};
}

void pref_write_int(const std::string& key, int v) { prefs().set_int(key, v); }
void pref_write_float(const std::string& key, float v) { prefs().set_float(key, v); }
void pref_delete(const std::string& key) { prefs().delete_key(key); }
void pref_clear() { prefs().delete_all(); }
bool pref_save() { return prefs().save(); }
void pref_reload() {
  // An in-memory store has no file to read: loading would only empty it.
  if (!prefs().in_memory()) prefs().load();
}
std::string prefs_location() { return prefs().path(); }

std::string settings_path_for(const std::string& prefs_path) {
  if (prefs_path.empty()) return {};
  const std::string name = base_name(prefs_path);
  if (name == "prefs.json") return SettingsStore::PathBeside(prefs_path);
  std::string stem = prefs_path;
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0) stem.resize(stem.size() - 5);
  return stem + ".settings.json";
}

void settings_open() {
  static std::unique_ptr<SettingsStore> store;
  set_settings(nullptr);
  store = std::make_unique<SettingsStore>(settings_path_for(prefs().path()));
  set_settings(store.get());
}

void settings_reset() {
  settings().values() = GameSettings{};
  settings().Apply();
  settings().Save();
}

void save_all() {
  prefs().save();
  settings().Save();
}

}  // namespace tw::app
