/*
 * Moves a fade through Idle, Out and In. fade_to picks the target and enters Out; end_frame then
 * raises alpha_ to 1, loads the target and lowers alpha_ back to 0. Changes of direction leave
 * alpha_ alone, so the cover continues from its current value.
 */
#include "platform/core/scene_fade.hpp"

#include <algorithm>

#include "platform/core/log.hpp"

namespace tw {

SceneFade::SceneFade(Engine& e) : engine_(e) {}
SceneFade::~SceneFade() = default;

const std::string& SceneFade::target() const {
  static const std::string none;
  return phase_ == Phase::Out ? target_ : none;
}

void SceneFade::fade_to(const std::string& scene, Color color, float multiplier) {
  if (!engine_.has_scene(scene)) {
    log_error("Scene '" + scene + "' couldn't be loaded: it is not registered");
    return;
  }
  if (phase_ == Phase::Out) {
    if (scene != target_ && std::find(refused_.begin(), refused_.end(), scene) == refused_.end()) {
      refused_.push_back(scene);
      log_warning("Scene change to '" + scene + "' asked while the screen fades out to '" + target_ + "'; '" + target_ +
                  "' stands");
    }
    return;
  }
  // Idle: from clear. Fading in: back out from the cover there is now, so no frame jumps.
  target_ = scene;
  color_ = color;
  // Zero or a negative value would keep alpha_ from ever reaching 1, so it becomes 1.
  multiplier_ = multiplier > 0 ? multiplier : 1;
  phase_ = Phase::Out;
  refused_.clear();
}

void SceneFade::end_frame(Scene*, double real_dt) {
  if (phase_ == Phase::Idle) return;
  // At multiplier 2, a 0.1 s frame moves alpha_ by 0.2.
  float step = static_cast<float>(real_dt) * multiplier_ / kFadeSeconds;
  if (phase_ == Phase::Out) {
    alpha_ += step;
    if (alpha_ >= 1) {
      alpha_ = 1;
      phase_ = Phase::In;
      refused_.clear();
      // Phase is already In, so a fade_to made during the load is accepted; loading_ stops
      // scene_loaded from dropping it.
      loading_ = true;
      engine_.load_now(target_);
      loading_ = false;
    }
  } else {
    alpha_ -= step;
    if (alpha_ <= 0) {
      alpha_ = 0;
      phase_ = Phase::Idle;
    }
  }
}

void SceneFade::scene_loaded(Scene& scene) {
  if (loading_ || phase_ != Phase::Out) return;
  log("Scene '" + scene.name() + "' loaded during the fade out to '" + target_ + "'; that change is dropped");
  phase_ = Phase::In;
  refused_.clear();
}

SceneFade& scene_fade() { return Engine::current()->owned_service<SceneFade>(); }

void fade_to_scene(const std::string& scene, Color color, float multiplier) {
  if (!Engine::current()) return;
  scene_fade().fade_to(scene, color, multiplier);
}

}  // namespace tw
