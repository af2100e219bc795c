#pragma once
// The program's icon for desktops and menus: the night's glowing totem, drawn from the game's own
// sprite, on a tile of night sky. One drawing gives both the PNGs of each size and the scalable
// SVG, so they show the same picture. Deterministic, like the rest of the art.
#include <string>

#include "content/content_types.hpp"

namespace tw::content {

// The icon as a size x size RGBA picture (size 1 to 4096; other sizes give an empty Image).
// Pixels are area-sampled from the drawing, so every size is the same picture at its own
// resolution, and the tile's corners are transparent.
Image app_icon(int size);

// The same drawing as a standalone SVG document (a 512 x 512 view box).
std::string app_icon_svg();

}  // namespace tw::content
