#pragma once
// Where a run keeps what it writes for the player: the store, and the pictures F12 takes.
#include <ctime>
#include <string>

#include "app/lib/options.hpp"

namespace tw::app {

// The save folder: --save-dir, else the folder of --prefs, else the user's data folder
// ($XDG_DATA_HOME/totemwood, else ~/.local/share/totemwood).
std::string save_folder(const AppOptions& options);

// The store's file: --prefs, else prefs.json in --save-dir, else "" (the store's default path,
// which is prefs.json in the user's data folder).
std::string store_path(const AppOptions& options);

// "totemwood-2026-12-24_22-18-45.png" for that local time.
std::string screenshot_name(const std::tm& local_time);

// A path in `folder` for a screenshot taken at `now` (the system clock: it only names a file)
// that no file has yet ("...-2.png" and on for more in one second). Makes the folder; "" (and
// `why` says why) when it cannot be made.
std::string new_screenshot_path(const std::string& folder, std::time_t now, std::string& why);

}  // namespace tw::app
