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
// The game itself asks for single sprites (find_night_art); this is for tools and tests.
const std::map<std::string, SpriteArt>& night_art();

// The death pictures and the closing pictures of the game: big and seldom seen, so a set of
// their own, generated on the first call (not with the night's) and cached.
const std::map<std::string, SpriteArt>& ending_art();
std::map<std::string, SpriteArt> generate_ending_art();

// One sprite of the night's set, drawn on the first call (with the sprites its recipe draws
// alongside it) and cached; nullptr when none has that name.
const SpriteArt* find_night_art(const std::string& name);
// What a night sprite will be (frame count and sizes, pivot, rate; frames without pixels),
// known without drawing it (art_shapes.cpp); nullptr for one the table does not hold.
const SpriteArt* night_art_shape(const std::string& name);
// The table's line for a sprite, as art_shapes.cpp writes it (for the test that holds the
// table to the art).
std::string art_shape_line(const std::string& name, const SpriteArt& art);
// Every name the night's recipes promise, in the order they are listed (for the test that no
// two recipes promise one name and that each draws what it promises).
std::vector<std::string> night_art_names();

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
