#pragma once
// The night's art, drawn by code when first asked for: palette text art for characters and
// props, procedural drawing for the forest, effects and HUD. Deterministic: the same pixels on
// every run (own hash noise, no clocks, no shared random generator). Shapes use float maths
// (sqrt, atan2, cos), so another maths library may differ in the odd edge pixel.
//
// Facing conventions (match how the components mirror their renderers):
// - player side frames face right (moving left flips them);
// - dog, giant and spider frames face left (moving right mirrors them);
// - "giant_cone" points up (+y) from its apex, which is the pivot; "light_cone" likewise.
// Characters pivot near their feet; trees, rocks and bushes at the centre of their footprint.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/content_types.hpp"
#include "content/png_write.hpp"

namespace tw::content {

// The whole night set, generated on the first call (single-threaded start-up) and cached.
const std::map<std::string, SpriteArt>& night_art();

// The death pictures and the closing pictures of the game: big and seldom seen, so a set of
// their own, generated on the first call (not with the night's) and cached.
const std::map<std::string, SpriteArt>& ending_art();
std::map<std::string, SpriteArt> generate_ending_art();

// One sprite of the night's set, building only the groups of that set up to the one that
// holds it; nullptr when none has that name (then every group is built).
const SpriteArt* find_night_art(const std::string& name);
// The night's set as it is built in groups, each group on its own (for the test that no two
// groups draw the same name).
std::vector<std::map<std::string, SpriteArt>> generate_night_art_groups();

// nullptr when no sprite has that name. Looks in the night's set, then in the ending set.
const SpriteArt* find_art(const std::string& name);

// Builds the set from scratch, without touching the cache (tests compare two generations).
std::map<std::string, SpriteArt> generate_night_art();

// Every frame of every sprite packed in name order, rows of at most `max_width` pixels (wider
// frames get a row of their own), on a dark background; for reviewing the art.
Image sprite_sheet(const std::map<std::string, SpriteArt>& set, int max_width = 1024);

// FNV-1a 64 over w, h (4 bytes each, little-endian) and the pixel bytes.
std::uint64_t image_hash(const Image& img);

}  // namespace tw::content
