/*
 * Adds one component to the given object per call and sets it up, looking up sprites and clips in
 * content by name. All helpers except caption return the new component by reference, so the caller
 * can go on to change its fields.
 */
#include "scenes/scene_kit.hpp"

#include <utility>

#include "content/assets.hpp"
#include "play/captions.hpp"

namespace kit {

tw::SpriteRenderer& sprite(tw::GameObject& go, const std::string& art, const char* layer, int order) {
  auto& r = go.add_component<tw::SpriteRenderer>();
  r.sprite = tw::content::sprite(art);
  r.sorting_layer = layer;
  r.sorting_order = order;
  return r;
}

tw::Light2D& point_light(tw::GameObject& go, float range, float intensity, tw::Color c) {
  auto& l = go.add_component<tw::Light2D>();
  l.light_type = tw::LightType::Point;
  l.point_light_outer_radius = range;
  // Zero is only a starting value; a caller that wants a bright core overwrites it on the returned
  // light.
  l.point_light_inner_radius = 0;
  l.intensity = intensity;
  l.color = c;
  return l;
}

tw::AudioSource& audio(tw::GameObject& go, const std::string& clip, bool loop, float volume, bool play_now) {
  auto& a = go.add_component<tw::AudioSource>();
  // The content lookup is skipped for an empty name.
  a.clip = clip.empty() ? nullptr : tw::content::clip(clip);
  a.loop = loop;
  a.volume = volume;
  a.play_on_awake = play_now;
  return a;
}

void caption(tw::GameObject& go, tw::AudioSource& source, const std::string& cue, bool directional) {
  auto& c = go.add_component<SoundCaption>();
  c.source = &source;
  c.cue = cue;
  c.directional = directional;
}

tw::Animator& animator(tw::GameObject& go, tw::AnimatorControllerRef c) {
  auto& a = go.add_component<tw::Animator>();
  a.controller = std::move(c);
  return a;
}

}  // namespace kit
