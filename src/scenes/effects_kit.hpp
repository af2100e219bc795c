#pragma once
// Builders the scenes share for the options panel, the frame-rate counter, shadows and puddles.
#include <vector>

#include "home/options.hpp"
#include "home/sprite_effects.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/ui.hpp"

namespace fx {

// A dark translucent blue, on the 0-1 scale the scenes use.
inline const tw::Color kShadowTint{0.0f, 0.02f, 0.16f, 0.55f};

// Shadows lie on the sorting layer "ground", put in over "background" (the floor or the ground
// tiles) and under everything standing. Call after the scene has set its layers.
void add_ground_layer();

// A shadow child made by a shadow_generator on an object with a sprite: mirrored downwards from
// the feet (the characters' pivot) and squashed, so it reads as lying on the ground.
struct ShadowLook {
  tw::Vec2 offset{0.06f, 0.02f};
  float squash = 0.4f;  // the shadow's height against the sprite's
  bool animated = true;
  bool flipY = true;
  tw::Color tint = kShadowTint;
};
shadow_generator& give_shadow(tw::GameObject& go, const ShadowLook& look = {});

// The shadow of something in the air (a crow): a separate child that shows the flier's frame
// and keeps `offset` from it on the ground, whatever its height.
void give_ground_shadow(tw::Scene& s, tw::GameObject& flier, tw::Vec2 offset, float scale);

// Where the panel sits and slides from, in canvas units against `anchor` of the canvas.
struct OptionsPlace {
  tw::Vec2 anchor{1, 1};
  tw::Vec2 shownPos{-230, -200};
  tw::Vec2 hiddenPos{260, -200};
  tw::Vec2 buttonPos{-56, -56};  // the gear button's centre, when the scene has no button of its own
};

struct OptionsUi {
  Options* options = nullptr;
  tw::Button* button = nullptr;
  tw::GameObject* panel = nullptr;
  tw::Toggle* fpsToggle = nullptr;
  tw::Toggle* graphicsToggle = nullptr;
};

// Builds the panel "OptionsPanel" with its toggles "FpsToggle" and "GraphicsToggle" under
// `canvas`, and "OptionsManager" (Options, OptionsKeys, the toggles' looks). `button` is the
// scene's own options button; without one a gear button "OptionsButton" is made. `others` are
// taken away while the panel is open. Clicks and taps on the button and the toggles, and the
// keys O, F, G and Escape, are bound here.
OptionsUi build_options(tw::Scene& s, tw::GameObject& canvas, tw::Button* button,
                        const std::vector<tw::Button*>& others, const OptionsPlace& place = {});

// "FpsCounter": a small label in the canvas's top-right corner, left of the options button.
tw::Text& build_fps_counter(tw::Scene& s, tw::GameObject& canvas);

// A rain puddle at `at` under `parent`: the water sprite "Puddle" with its reflection camera
// "ReflectionCamera" and its rim. `hidden` layers are left out of the reflection.
struct Puddle {
  WaterReflection* water = nullptr;
  tw::SpriteRenderer* sprite = nullptr;
  tw::GameObject* camera = nullptr;
};
Puddle build_puddle(tw::Scene& s, tw::GameObject* parent, tw::Vec2 at, const char* layer, int order,
                    const std::vector<std::string>& hidden);

}  // namespace fx
