#pragma once
// The game's generated art and sounds as runtime sprites and clips, made once and shared.
// A missing name logs one error and gives a visible placeholder (a magenta square) or a silent
// clip, so a scene with a typo still runs.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/render/sprite.hpp"

namespace tw::content {

// The first frame of a named sprite.
SpriteRef sprite(const std::string& name);
// Every frame of a named sprite, in order.
const std::vector<SpriteRef>& frames(const std::string& name);
// Suggested frame rate and looping of an animated sprite.
float frames_fps(const std::string& name);
bool frames_loop(const std::string& name);
ClipRef clip(const std::string& name);
bool has_sprite(const std::string& name);
bool has_clip(const std::string& name);

}  // namespace tw::content
