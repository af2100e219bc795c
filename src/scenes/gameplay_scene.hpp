#pragma once
// "Gameplay": the night in the forest. The object layout is described at the top of
// gameplay_scene.cpp; the autoplayer, the console scripts and the benchmarks read the scene by
// those names.
#include <string>

#include "content/map_data.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"
#include "platform/render/ui.hpp"
#include "play/sprint.hpp"

class movement;
class LookAt;

// Registers "Gameplay", built from the forest map found by tw::content::default_forest_map_path().
void register_gameplay_scene(tw::Engine& engine);

// Builds the night from the map file at map_path. A missing or damaged file logs one error line
// naming it and builds the small built-in forest instead, so the night still runs.
void build_gameplay_scene(tw::Scene& s, const std::string& map_path);
// Builds the night from a map already in memory.
void build_gameplay_scene(tw::Scene& s, const tw::content::ForestMap& map);

// The small forest used when the map file cannot be read: about 80 x 80 units closed by a ring of
// trees, with enough markers, spawn points and two giant loops for the hardest night.
tw::content::ForestMap fallback_forest();

// The sprint hold button, also held by a key on desktop (Left Shift in the night). Pressed while
// the key is held, exactly as if a finger were on it.
class KeyHoldButton : public TouchButton {
  TW_COMPONENT(KeyHoldButton)
 public:
  tw::Key key = tw::Key::LeftShift;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Desktop keys for the night's on-screen controls: Space attacks, E uses the eye, Enter accepts
// a revive. Each calls what the matching button calls. (W, A, S, D are read by the player
// controller itself; Left Shift by the sprint button.)
class NightKeys : public tw::Component {
  TW_COMPONENT(NightKeys)
 public:
  tw::Ref<movement> player;
  tw::Ref<LookAt> eye;
  tw::Ref<tw::GameObject> eyeIcon;  // hidden by the eye while it recharges
  tw::Ref<tw::Button> reviveButton;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Hides a short-lived effect's sprite after a while (the swing arc, whose copy lives 3 s).
class HideAfter : public tw::Component {
  TW_COMPONENT(HideAfter)
 public:
  float seconds = 0.3f;
  float timer = 0;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Scales a looping sound by the distance to the player: a giant's steps are heard coming,
// not everywhere in the forest at once.
class DistanceVolume : public tw::Component {
  TW_COMPONENT(DistanceVolume)
 public:
  tw::Ref<tw::AudioSource> source;
  tw::Ref<tw::GameObject> listener;
  float maxVolume = 1;
  float hearRange = 30;  // silent at or beyond this distance
  void update() override;
  void fields(tw::Fields& f) override;
};
