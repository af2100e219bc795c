#pragma once
// Text assets (dialogue texts, map data): files under the game's data folder, read whole.
#include <string>
#include <vector>

namespace tw {

// The data folders searched, in order: $TW_DATA_DIR and the folder given to set_data_dir (a
// choice someone made wins), <folder of the executable>/data (a build or an unpacked copy),
// the installed data relative to the executable (TW_DATA_FROM_BIN, "../share/totemwood"), the
// install prefix's data folder (TW_INSTALL_DATA_DIR), and the source tree's data/ (TW_SOURCE_DIR)
// only while the executable runs from inside its build tree (TW_BUILD_DIR), so an installed
// copy never quietly reads the sources. Unset or unknown ones are left out.
std::vector<std::string> text_asset_dirs();

// An extra data folder searched right after $TW_DATA_DIR (the program's --data-dir); empty
// clears it. Set before the first scene loads.
void set_data_dir(const std::string& dir);

// Reads data file `name` (a relative path such as "dialogue/call1.txt") from the first folder
// that has it. A name that could leave the data folder (absolute, or with a ".." part) is refused
// with a warning; a missing asset logs an error naming it. Both return false.
bool load_text_asset(const std::string& name, std::string& out);

}  // namespace tw
