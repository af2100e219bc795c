#pragma once
// Small builders every scene file uses: a sprite, a point light, an audio source and an
// animator on an object, each set from content by name.
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

namespace kit {

tw::SpriteRenderer& sprite(tw::GameObject& go, const std::string& art, const char* layer, int order = 0);
tw::Light2D& point_light(tw::GameObject& go, float range, float intensity, tw::Color c);
// An empty clip name leaves the source without a clip (its component sets one later).
tw::AudioSource& audio(tw::GameObject& go, const std::string& clip, bool loop, float volume, bool play_now = false);
tw::Animator& animator(tw::GameObject& go, tw::AnimatorControllerRef c);
// The captions setting's line for a sound on the object ("dogs running"; see play/captions).
void caption(tw::GameObject& go, tw::AudioSource& source, const std::string& cue, bool directional = true);

}  // namespace kit
