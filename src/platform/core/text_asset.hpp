#pragma once
// Text assets (dialogue texts, map data): files under the game's data folder, read whole.
#include <string>
#include <vector>

namespace tw {

// The data folders searched, in order: $TW_DATA_DIR, <folder of the executable>/data,
// <folder of the executable>/../share/totemwood, and the source tree's data/ when the build
// names it (TW_SOURCE_DIR). Unset or unknown ones are left out.
std::vector<std::string> text_asset_dirs();

// Reads data file `name` (a relative path such as "dialogue/call1.txt") from the first folder
// that has it. A name that could leave the data folder (absolute, or with a ".." part) is refused
// with a warning; a missing asset logs an error naming it. Both return false.
bool load_text_asset(const std::string& name, std::string& out);

}  // namespace tw
