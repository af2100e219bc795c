/*
 * Hides a list of pictures, fades them in one by one, makes the end titles and scrolls a panel
 * until the game returns to the menu. ShowAfterDeath drives the first part: awake blanks the
 * pictures and records their light intensities, and update, once its delay has passed, starts the
 * picture sequence and the titles' countdown together. FadeObjects finds a light's recorded
 * intensity by a running index, so the blanking has to come first and walk the same list in the
 * same order. UpScroller works by itself on its panel and asks for the menu when the end height is
 * reached.
 */
#include "progression/end_sequence.hpp"

#include <string>

#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"

namespace {

constexpr const char* kTitlesName = "ffffrrt";
constexpr const char* kCameraName = "Camera2D";
// A shadow is deep blue: 50 on the scale where 1 is full, so it draws as full blue.
constexpr float kShadowBlue = 50.0f;
constexpr float kShadowAlpha = 0.7f;

// Looks at the first child alone, so a shadow placed second is not found. The result is null when
// that child is absent, has another name or has no sprite renderer; callers test for it.
tw::SpriteRenderer* shadow_of(const tw::GameObject& picture) {
  tw::GameObject* first = picture.child(0);
  if (!first || first->name != "shadow") return nullptr;
  return first->get_component<tw::SpriteRenderer>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FadeObjects

void FadeObjects::setAlphaTo0(const std::vector<tw::Ref<tw::GameObject>>& obj, std::vector<float>& lightInt) {
  for (const auto& picture : obj) {
    if (!picture) continue;
    if (auto* r = picture->get_component<tw::SpriteRenderer>()) r->color.a = 0;
    if (auto* shadow = shadow_of(*picture)) shadow->color = tw::Color{0, 0, kShadowBlue, 0};
    // Appending keeps what the list already holds: with two pre-filled values the first light
    // found here lands at index 2, and lightIndex has to be 2 to match.
    if (auto* light = picture->get_component<tw::Light2D>()) {
      lightInt.push_back(light->intensity);
      light->intensity = 0;
    }
  }
}

// The lists are taken by value because the sequence runs on over many frames and needs copies that
// stay unchanged meanwhile.
tw::Sequence FadeObjects::ShowObjects(std::vector<tw::Ref<tw::GameObject>> obj, int duration, float startIntensity,
                                      float endIntensity, std::vector<float> lightInt, int lightIndex) {
  // Each light takes the entry that setAlphaTo0 recorded for it: pictures without a light take none.
  int index = lightIndex;
  for (const auto& picture : obj) {
    if (!picture) continue;
    const bool lit = picture->get_component<tw::Light2D>() != nullptr;
    start_sequence(ShowObject(picture, duration, startIntensity, endIntensity, lightInt, index));
    // A picture with a light but no sprite moves the index on too, although ShowObject gives up on
    // it, because setAlphaTo0 recorded its light all the same.
    if (lit) ++index;
    co_await tw::wait(static_cast<float>(duration));
  }
}

tw::Sequence FadeObjects::ShowObject(tw::Ref<tw::GameObject> obj, int dur, float startIntensity, float endIntensity,
                                     std::vector<float> lightInt, int lightIndex) {
  if (!obj) co_return;
  tw::Ref<tw::SpriteRenderer> sprite(obj->get_component<tw::SpriteRenderer>());
  if (!sprite) {
    tw::log_warning("Object does not have a SpriteRenderer");
    co_return;
  }
  tw::Ref<tw::SpriteRenderer> shadow(shadow_of(*obj));
  tw::Ref<tw::Light2D> light(obj->get_component<tw::Light2D>());
  // A scene whose lightIndex points past the recorded lights would read outside the list: that
  // light is left as it is.
  const bool has_intensity = lightIndex >= 0 && static_cast<std::size_t>(lightIndex) < lightInt.size();
  if (light && !has_intensity)
    tw::log_warning("FadeObjects: no recorded intensity " + std::to_string(lightIndex) + " for the light of " +
                    obj->name + "; it stays as it is");
  const tw::Color tint = sprite->color;
  const float duration = static_cast<float>(dur);
  float elapsed = 0;
  while (elapsed < duration) {
    // The picture may be destroyed while the sequence waits for a frame, so the reference is
    // tested again after each resume.
    if (!sprite) co_return;
    elapsed += tw::time().delta_time();
    // With 0 to 1 over 2 seconds, 0.5 seconds in gives a = 0.25: the shadow gets 0.175, and a
    // light recorded at 0.8 gets 0.2. The clamp keeps a late last frame from going past
    // endIntensity.
    const float a = startIntensity + (endIntensity - startIntensity) * tw::clamp01(elapsed / duration);
    sprite->color = tw::Color{tint.r, tint.g, tint.b, a};
    if (shadow) shadow->color = tw::Color{0, 0, kShadowBlue, a * kShadowAlpha};
    if (light && has_intensity) light->intensity = a * lightInt[static_cast<std::size_t>(lightIndex)];
    co_await tw::next_frame();
  }
}

// ---------------------------------------------------------------------------------------------
// ShowAfterDeath

void ShowAfterDeath::fields(tw::Fields& f) {
  f.add("lightIndex", lightIndex);
  f.add("objects", objects);
  f.add("initDelay", initDelay);
  f.add("timer", timer);
  f.add("delay", delay);
  f.add("oneTime", oneTime);
  f.add("startIntensity", startIntensity);
  f.add("endIntensity", endIntensity);
  f.add("fadeObjects", fadeObjects);
  f.add("endTitlesDelay", endTitlesDelay);
  f.add("endTitles", endTitles);
}

void ShowAfterDeath::awake() {
  fadeObjects = &game_object().add_component<FadeObjects>();
  // Done in awake so that the intensities are recorded before update hands a copy of lightInt to
  // the fades.
  fadeObjects->setAlphaTo0(objects, lightInt);
}

void ShowAfterDeath::update() {
  timer += tw::time().delta_time();
  if (oneTime || timer < static_cast<float>(initDelay)) return;
  // Set before the sequences start, so later updates return early and neither sequence is started
  // twice.
  oneTime = true;
  if (fadeObjects)
    start_sequence(fadeObjects->ShowObjects(objects, delay, startIntensity, endIntensity, lightInt, lightIndex));
  // The countdown runs beside the pictures, not after them. Four pictures at a delay of 5 take
  // about 20 seconds, so titles meant to follow them need an endTitlesDelay of at least 20.
  start_sequence(EndTitles(endTitlesDelay));
}

tw::Sequence ShowAfterDeath::EndTitles(float delay) {
  co_await tw::wait(delay);
  if (!endTitles) {
    tw::log_warning("ShowAfterDeath: no end titles to show");
    co_return;
  }
  tw::GameObject& titles = scene().instantiate(*endTitles, transform().position(), tw::Vec3(0, 0, 0), &game_object());
  titles.name = kTitlesName;
  // The copy just made, not the first object of that name: another "ffffrrt" in the scene must
  // not take the camera instead.
  tw::GameObject* first = titles.child(0);
  tw::Canvas* canvas = first ? first->get_component<tw::Canvas>() : nullptr;
  tw::GameObject* camera_go = scene().find(kCameraName);
  tw::Camera* camera = camera_go ? camera_go->get_component<tw::Camera>() : nullptr;
  // Either one missing leaves the titles in the scene with the canvas camera they came with; the
  // log says which was absent.
  if (!canvas || !camera) {
    tw::log_warning(std::string("ShowAfterDeath: ") +
                    (canvas ? "no camera on \"Camera2D\"" : "the titles have no canvas") + " for the titles");
    co_return;
  }
  canvas->render_camera = camera;
}

// ---------------------------------------------------------------------------------------------
// UpScroller

void UpScroller::fields(tw::Fields& f) {
  f.add("obj", obj);
  f.add("speed", speed);
  f.add("currPosY", currPosY);
  f.add("delPosY", delPosY);
  f.add("dir", dir);
}

void UpScroller::start() {
  if (dir == 0) dir = 1;
  if (speed <= 0) speed = 10;
  // The panel's own position replaces any currPosY set earlier, so scrolling begins without a
  // jump.
  if (obj) currPosY = obj->anchored_position.y;
}

void UpScroller::update() {
  if (!obj) {
    // Without a panel nothing could ever reach the end: the game would stay on the titles.
    tw::log_warning("UpScroller: no panel to scroll; the game is over");
    GameBeaten();
    // Disabling stops the next update from asking for the menu again while the fade is under way.
    set_enabled(false);
    return;
  }
  // At speed 10 and dir 1, a frame of 0.02 seconds moves the panel up by 0.2 units.
  currPosY += tw::time().delta_time() * speed * static_cast<float>(dir);
  obj->anchored_position = tw::Vec2(obj->anchored_position.x, currPosY);
  if (currPosY >= delPosY) {
    scene().destroy(obj->game_object());
    GameBeaten();
    set_enabled(false);
  }
}

void UpScroller::GameBeaten() { tw::fade_to_scene(scene_names::kMenu, tw::Color::black(), 1.0f); }
