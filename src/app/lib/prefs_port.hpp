#pragma once
// What the program and the console need from the preference store, in one place, so the
// store behind it can change without touching them.
#include <string>
#include <vector>

namespace tw::app {

struct PrefValue {
  enum Kind { Missing, Int, Float } kind = Missing;
  double value = 0;
};

// Opens the store at path ("" for the default path) and makes it the global one.
void prefs_open(const std::string& path);
// A store in memory only, empty (a replay never touches a saved game).
void prefs_open_memory();
PrefValue pref_read(const std::string& key);
// Every key held, sorted.
std::vector<std::string> pref_keys();
void pref_write_int(const std::string& key, int v);
void pref_write_float(const std::string& key, float v);
void pref_delete(const std::string& key);
void pref_clear();
// False when the store could not be written (the store logs why).
bool pref_save();
// Reads the store back from its file, dropping what was not saved (an in-memory store keeps
// its values).
void pref_reload();
// Where the store lives ("" when in memory only).
std::string prefs_location();

// Opens the settings file beside the store (call after prefs_open) and makes it the game's:
// "settings.json" beside "prefs.json"; beside another store file "NAME.json", "NAME.settings.json"
// (so runs with stores of their own, such as the test scripts, keep their settings apart).
void settings_open();
std::string settings_path_for(const std::string& prefs_path);
// The settings back to their defaults, applied and saved: as at a first start (the brightness
// screen shows again), so that a script's run does not depend on the runs before it.
void settings_reset();
// Saves the progress store and the settings (the game goes to the background).
void save_all();

}  // namespace tw::app
