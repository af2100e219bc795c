#pragma once
// The field inspector of the F3 overlay: which object a click or Tab selects, and the text
// lines that show its components and their fields (read through each component's field list,
// as the console reads them).
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace tw {

class Camera;
class GameObject;
class Scene;

namespace inspector {

// The object whose sprite lies under a logical screen point as `cam` sees it: of the sprite
// renderers whose bounds hold the point, the one whose centre is nearest. nullptr when none.
GameObject* pick_sprite(Scene& s, const Camera& cam, Vec2 screen_px);

// The object after `current` among the active objects inside `cam`'s view, ordered by distance
// from the view's centre (nearest first; UI elements left out). The first one when `current`
// is null or not in that list; it wraps round. nullptr when the view holds nothing.
GameObject* next_near_center(Scene& s, const Camera& cam, const GameObject* current);

// "Player  tag Player  at (1.5, -2)", then per component its type name and one line per
// field: "  lives = 3". Disabled components say so; operations are left out.
std::vector<std::string> lines(GameObject& g);

}  // namespace inspector
}  // namespace tw
