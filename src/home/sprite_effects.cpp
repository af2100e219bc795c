/*
 * Keeps sprites dressed up each frame: shadows and copies follow their source, a camera's picture
 * is drawn as water, and scale or blur drifts over time. Followers work in `late_update`, so they
 * read positions and frames after the updates have changed them. `WaterReflection` builds its
 * texture and material in `awake`, which lets `PuddleEdge` adjust that material in `start` and
 * then switch the camera. `GraphicsEffectsSwitch` stands over such effects, taking materials off
 * sprites and holding them until the stored setting brings them back.
 */
#include "home/sprite_effects.hpp"

#include <algorithm>
#include <cmath>

#include "common/keys.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

// ---- shadow ------------------------------------------------------------------------------------

void shadow::late_update() {
  if (!ParentT) return;
  const tw::Vec3 p = ParentT->transform().position();
  transform().set_position({p.x + offset.x, p.y + offset.y, 0});
}

void shadow::fields(tw::Fields& f) {
  f.add("ParentT", ParentT);
  f.add("offset", offset);
}

// ---- shadow_generator ----------------------------------------------------------------------------

void shadow_generator::CreateShadow() {
  tw::Scene& s = scene();
  // Removes the shadow of an earlier build first, so a rebuild replaces the child instead of
  // adding a second one under the same name.
  if (tw::GameObject* old = game_object().find_child(GOName)) s.destroy_now(*old);
  spriteRToCopy = get_component<tw::SpriteRenderer>();
  if (!spriteRToCopy) tw::log_warning("shadow_generator: " + name() + " has no sprite for its shadow");

  tw::GameObject& empty = s.create_object(GOName);
  shad = &empty;
  const tw::Vec3 at = transform().position();
  tw::GameObject& made = s.instantiate(empty, at, {0, 0, 0}, &game_object());
  s.destroy_now(empty);

  // The copy is given the plain name because both a rebuild and `start` look the child up by
  // `GOName`.
  made.name = GOName;
  made.transform().set_position({at.x + offset.x, at.y + offset.y, 0});
  made.set_parent(&game_object());
  auto& r = made.add_component<tw::SpriteRenderer>();
  spriteR = &r;
  r.sorting_layer = sortingLayer;
  r.color = color;
  r.sorting_order = LP;
  // Without a source sprite the child still gets its layer, colour and order, but nothing to draw.
  if (tw::SpriteRenderer* src = spriteRToCopy.get()) {
    r.sprite = src->sprite;
    r.flip_x = src->flip_x;
  }
  if (FlipY) r.flip_y = true;
}

void shadow_generator::start() {
  // Finds the child and both renderers again by name and type, so play does not depend on
  // references left by the build. If the child is absent, `late_update` does nothing.
  tw::GameObject* child = game_object().find_child(GOName);
  shadow = child;
  spriteRToCopy = get_component<tw::SpriteRenderer>();
  spriteR = child ? child->get_component<tw::SpriteRenderer>() : nullptr;
}

void shadow_generator::late_update() {
  // A shadow that is not animated needs no work here: as a child it moves along with its parent
  // and keeps the frame it was built with.
  if (!animated || !shadow) return;
  const tw::Vec3 p = transform().position();
  shadow->transform().set_position({p.x + offset.x, p.y + offset.y, 0});
  tw::SpriteRenderer* src = spriteRToCopy.get();
  tw::SpriteRenderer* dst = spriteR.get();
  if (!src || !dst) return;
  dst->sprite = src->sprite;
  // The two flips cancel out: a source that is flipped itself, with `FlipY` set, gives an upright
  // shadow.
  dst->flip_y = src->flip_y != FlipY;
  dst->flip_x = src->flip_x;
}

void shadow_generator::fields(tw::Fields& f) {
  f.add("shad", shad);
  f.add("spriteR", spriteR);
  f.add("sortingLayer", sortingLayer);
  f.add("animated", animated);
  f.add("spriteRToCopy", spriteRToCopy);
  f.add("offset", offset);
  f.add("GOName", GOName);
  f.add("color", color);
  f.add("LP", LP);
  f.add("FlipY", FlipY);
  f.add("shadow", shadow);
  f.op("CreateShadow", [this] { CreateShadow(); });
}

// ---- copySpriteAnimation -------------------------------------------------------------------------

void copySpriteAnimation::start() { spriteR = get_component<tw::SpriteRenderer>(); }

void copySpriteAnimation::late_update() {
  tw::SpriteRenderer* dst = spriteR.get();
  tw::SpriteRenderer* src = spriteRToCopy.get();
  if (!dst || !src) return;
  dst->sprite = src->sprite;
  dst->flip_y = src->flip_y;
  dst->flip_x = src->flip_x;
}

void copySpriteAnimation::fields(tw::Fields& f) {
  f.add("spriteR", spriteR);
  f.add("spriteRToCopy", spriteRToCopy);
}

// ---- WaterReflection -------------------------------------------------------------------------------

void WaterReflection::awake() { UpdateCamera(); }

void WaterReflection::UpdateCamera() {
  tw::SpriteRenderer* water = spriteRenderer.get();
  tw::Camera* cam = camera.get();
  // Leaves the sprite with the material it has when a part or the shader is missing;
  // `waterMaterial` then stays unset, which `PuddleEdge` checks for.
  if (!water || !cam || waterShader == tw::MaterialEffect::None) return;
  const tw::Rect b = water->bounds();
  const float w = b.w, h = b.h;
  // Whole units times the resolution; a sprite under one unit still gets a pixel each way, as a
  // texture of no pixels cannot be drawn into.
  auto pixels = [this](float units) {
    // The units are cut to whole ones before multiplying: at 32 pixels per unit, 2.7 units give 64
    // pixels, and 0.5 gives 0, which is raised to 1. The upper limit bounds the texture for very
    // large sprites.
    const double px = std::trunc(static_cast<double>(units)) * pixelsPerUnit;
    return static_cast<int>(std::clamp(px, 1.0, 8192.0));
  };
  renderTexture = tw::Texture::render_target(pixels(w), pixels(h), "Render Texture");
  renderTexture->smooth = true;  // the ripples move the picture by fractions of a pixel

  // The orthographic size is half the filmed height. For a sprite at y 0 with height 2, ratio 1
  // and no offset, the size is 1 and the camera stands at y 2, so it films from 1, the sprite's
  // top edge, up to 3. This takes the sprite's position to be its middle. The camera keeps its own
  // z.
  const float hs = h * verticalSqueezeRatio;
  cam->orthographic_size = verticalSqueezeRatio * h * 0.5f;
  cam->target_texture = renderTexture;
  const tw::Vec3 at = water->transform().position();
  const float z = cam->transform().position().z;
  cam->transform().set_position({at.x, at.y + verticalCameraOffset + h * 0.5f + hs * 0.5f, z});

  // Each call makes a new material, so the fields are read again, but values set on the previous
  // one from outside, such as "_OvalEdge", do not carry over.
  waterMaterial = std::make_shared<tw::Material>();
  waterMaterial->effect = waterShader;
  waterMaterial->name = "Water";
  waterMaterial->set_texture("_RenderTex", renderTexture);
  waterMaterial->set_color("_Color", color);
  waterMaterial->set_float("_TurbulencesStrength", turbulencesStrength);
  waterMaterial->set_float("_WaterSpeed", waterSpeed);
  waterMaterial->set_float("_Refraction", refraction);
  waterMaterial->set_float("_NoiseScale", noiseScale);
  waterMaterial->set_float("_NoisePower", noisePower);
  waterMaterial->set_vector("_PatternSizeReduction", {waveInversedScale.x, waveInversedScale.y, 0});
  water->material = waterMaterial;
}

void WaterReflection::fields(tw::Fields& f) {
  f.add("spriteRenderer", spriteRenderer);
  f.add("camera", camera);
  f.add("pixelsPerUnit", pixelsPerUnit);
  f.add("color", color);
  f.add("verticalSqueezeRatio", verticalSqueezeRatio);
  f.add("verticalCameraOffset", verticalCameraOffset);
  f.add("waterShader", waterShader, {"None", "Water", "Blur", "Additive", "Unlit"});
  f.add("turbulencesStrength", turbulencesStrength);
  f.add("waterSpeed", waterSpeed);
  f.add("refraction", refraction);
  f.add("noiseScale", noiseScale);
  f.add("noisePower", noisePower);
  f.add("waveInversedScale", waveInversedScale);
  f.op("UpdateCamera", [this] { UpdateCamera(); });
}

// ---- PuddleEdge ----------------------------------------------------------------------------------

void PuddleEdge::start() {
  if (water && water->waterMaterial) water->waterMaterial->set_float("_OvalEdge", softness);
}

void PuddleEdge::late_update() {
  tw::Camera* cam = water ? water->camera.get() : nullptr;
  tw::SpriteRenderer* r = water ? water->spriteRenderer.get() : nullptr;
  tw::Camera* view = tw::Camera::main();
  // The reflection camera must not be judged by its own view: once switched off for that reason,
  // it would be deciding about itself.
  if (!cam || !r || !view || view == cam) return;
  const bool seen = r->bounds().overlaps(view->view_rect());
  if (cam->enabled() != seen) cam->set_enabled(seen);
}

void PuddleEdge::fields(tw::Fields& f) {
  f.add("water", water);
  f.add("softness", softness);
}

// ---- BlurAnimated ----------------------------------------------------------------------------------

void BlurAnimated::start() { blurAmount = 0; }

// At 0.02 s a frame the step is 0.3, so the blur takes 14 frames to go from 0 to 4. The clamp
// holds it at either end, and switching midway turns it back from where it is.
void BlurAnimated::update() {
  if (tw::input().key_down(tw::Key::T)) blurActive = !blurActive;
  const float step = 15 * tw::time().delta_time();
  blurAmount = std::clamp(blurAmount + (blurActive ? step : -step), 0.0f, 4.0f);
  if (material) material->set_float("_BlurAmount", blurAmount);
}

void BlurAnimated::fields(tw::Fields& f) {
  f.add("blurAmount", blurAmount);
  f.add("blurActive", blurActive);
}

// ---- Breathe -----------------------------------------------------------------------------------------

void Breathe::start() { base_ = transform().local_scale(); }

void Breathe::update() {
  // Written as a negation so that NaN is refused along with 0 and negative periods; the remainder
  // and the division below need a positive one.
  if (!(period > 0)) return;
  phase = std::fmod(phase + tw::time().delta_time(), period);
  // Runs from 1 up to 1 + `amount` and back, so the scale does not drop below its starting size.
  // With `amount` 0.025 it is 1.0125 a quarter of the way through and 1.025 at half. The wrapped
  // phase makes the end of one breath meet the start of the next without a jump.
  const float k = 1 + amount * 0.5f * (1 - std::cos(phase / period * 2 * 3.14159265f));
  transform().set_local_scale({base_.x * k, base_.y * k, base_.z});
}

void Breathe::fields(tw::Fields& f) {
  f.add("period", period);
  f.add("amount", amount);
  f.add("phase", phase);
}

// ---- GraphicsEffectsSwitch -----------------------------------------------------------------------------

void GraphicsEffectsSwitch::start() {
  // Takes the scene to start with its effects in place, so just the off case needs applying.
  // `volume` is left alone here and follows in `update`.
  effectsOn = true;
  const bool on = tw::prefs().get_int(keys::kPFx, 0) != 1;
  if (!on) Apply(false);
}

void GraphicsEffectsSwitch::update() {
  const bool on = tw::prefs().get_int(keys::kPFx, 0) != 1;
  if (on == effectsOn) return;
  Apply(on);
  if (volume) volume->set_enabled(on);
}

void GraphicsEffectsSwitch::Apply(bool on) {
  effectsOn = on;
  for (auto& g : effectObjects)
    if (g) g->set_active(on);
  // Existing entries survive the resize, so materials held since the effects went off are still
  // there to give back.
  kept_.resize(effectSprites.size());
  for (std::size_t i = 0; i < effectSprites.size(); ++i) {
    tw::SpriteRenderer* r = effectSprites[i].get();
    if (!r) continue;
    Kept& k = kept_[i];
    // `held` makes repeated calls harmless: a second switch-off would otherwise save the empty
    // material over the real one. Since it also marks which sprites were stripped, a sprite that
    // was unset at that time is not given an empty material later.
    if (!on && !k.held) {
      k = {r->material, r->lit, true};
      r->material = nullptr;
      r->lit = true;
    } else if (on && k.held) {
      r->material = k.material;
      r->lit = k.lit;
      // Clears the entry, dropping the extra reference to the material and letting the next
      // switch-off save whatever the sprite has by then.
      k = {};
    }
  }
}

void GraphicsEffectsSwitch::fields(tw::Fields& f) {
  f.add("effectObjects", effectObjects);
  f.add("effectSprites", effectSprites);
  f.add("volume", volume);
  f.add("effectsOn", effectsOn);
}
