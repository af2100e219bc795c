#pragma once
// Finishing touches for sprites: a shadow that follows an object, a tinted shadow child that
// keeps in step with an animated sprite, a sprite that shows another's frame, a water sprite
// that reflects what a second camera films above it, and a blur that eases in and out. Below
// them, two helpers of our own: a slow breathing of scale, and the switch that takes the costly
// effects away while "PFx" is 1.
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/sprite.hpp"

// Keeps its object at (ParentT + offset) in x and y, at z 0.
class shadow : public tw::Component {
  TW_COMPONENT(shadow)
 public:
  tw::Ref<tw::GameObject> ParentT;  // the object whose transform the shadow follows
  tw::Vec2 offset{0, -0.5f};

  // After the frame's updates, so the shadow stands where its object ended the frame.
  void late_update() override;
  void fields(tw::Fields& f) override;
};

class shadow_generator : public tw::Component {
  TW_COMPONENT(shadow_generator)
 public:
  tw::Ref<tw::GameObject> shad;  // the empty template of the last build, destroyed at once
  tw::Ref<tw::SpriteRenderer> spriteR;
  std::string sortingLayer = "ground";
  bool animated = false;
  tw::Ref<tw::SpriteRenderer> spriteRToCopy;
  tw::Vec2 offset{0, -0.5f};
  std::string GOName = "shadow";
  // The default keeps its channels on the 0-255 scale (51, not 51/255); a scene gives 0-1 values.
  tw::Color color{0, 4, 51, 160};
  int LP = -1;
  bool FlipY = false;
  tw::Ref<tw::GameObject> shadow;

  // Builds the shadow child; called by the scene while it is built, never during play.
  void CreateShadow();

  void start() override;
  // After the animator has shown this frame's sprite.
  void late_update() override;
  void fields(tw::Fields& f) override;
};

class copySpriteAnimation : public tw::Component {
  TW_COMPONENT(copySpriteAnimation)
 public:
  tw::Ref<tw::SpriteRenderer> spriteR;
  tw::Ref<tw::SpriteRenderer> spriteRToCopy;

  void start() override;
  void late_update() override;
  void fields(tw::Fields& f) override;
};

// The water sprite's material draws what `camera` films into `renderTexture`: the band of height
// h x verticalSqueezeRatio starting verticalCameraOffset above the sprite's top edge.
//
// The runtime's cameras take their aspect from their target and draw square pixels, so the
// filmed band is w x verticalSqueezeRatio wide: with a ratio other than 1 the reflection is
// scaled both ways rather than squeezed only in height.
class WaterReflection : public tw::Component {
  TW_COMPONENT(WaterReflection)
 public:
  tw::Ref<tw::SpriteRenderer> spriteRenderer;
  tw::Ref<tw::Camera> camera;
  int pixelsPerUnit = 32;
  tw::Color color = tw::Color::white();
  float verticalSqueezeRatio = 1;
  float verticalCameraOffset = 0;
  // The shader the material is made from; None: missing.
  tw::MaterialEffect waterShader = tw::MaterialEffect::None;
  float turbulencesStrength = 0.4f;
  float waterSpeed = 0.01f;
  float refraction = 0.5f;
  float noiseScale = 10;
  float noisePower = 0.03f;
  tw::Vec2 waveInversedScale{1, 1};
  tw::TextureRef renderTexture;
  tw::MaterialRef waterMaterial;

  void UpdateCamera();

  void awake() override;
  void fields(tw::Fields& f) override;
};

// Ours: gives a water reflection's material an oval edge ("_OvalEdge"), so a puddle is not drawn
// as a rectangle (at start, once the reflection has made its material), and lets its camera film
// only while the water is in the main camera's view: a reflection nobody sees costs a pass.
class PuddleEdge : public tw::Component {
  TW_COMPONENT(PuddleEdge)
 public:
  tw::Ref<WaterReflection> water;
  float softness = 0.3f;  // share of the radius over which the edge fades

  void start() override;
  void late_update() override;
  void fields(tw::Fields& f) override;
};

// Eases the material's "_BlurAmount" towards 4 while active and 0 while not, 15 per second;
// T switches it (a test key).
class BlurAnimated : public tw::Component {
  TW_COMPONENT(BlurAnimated)
 public:
  tw::MaterialRef material;
  float blurAmount = 0;
  bool blurActive = false;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Ours: the menu's backdrop breathes: its scale swells and settles by `amount` over `period`
// scaled seconds, around the scale it had at start.
class Breathe : public tw::Component {
  TW_COMPONENT(Breathe)
 public:
  float period = 7;
  float amount = 0.025f;
  float phase = 0;  // seconds into the breath

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Vec3 base_{1, 1, 1};
};

// Ours: while "PFx" is 1 the costly effects are off: `effectObjects` (reflection cameras) are
// deactivated and `effectSprites` (water, blur) are drawn plainly, without their material and
// lit like the ground; both are kept and given back when "PFx" changes again. Checked at start and then every frame, so
// the options toggle acts at once. `volume`, when set, follows changes after start (the gameplay manager decides it
// when the night is made).
class GraphicsEffectsSwitch : public tw::Component {
  TW_COMPONENT(GraphicsEffectsSwitch)
 public:
  std::vector<tw::Ref<tw::GameObject>> effectObjects;
  std::vector<tw::Ref<tw::SpriteRenderer>> effectSprites;
  tw::Ref<tw::PostProcessVolume> volume;
  bool effectsOn = true;  // as last applied

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Apply(bool on);
  struct Kept {
    tw::MaterialRef material;
    bool lit = true;
    bool held = false;
  };
  std::vector<Kept> kept_;  // same index as effectSprites
};
