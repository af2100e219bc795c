#include "platform/core/scene_fade.hpp"

#include "platform/core/log.hpp"

namespace tw {

SceneFade::SceneFade(Engine& e) : engine_(e) {}
SceneFade::~SceneFade() = default;

void SceneFade::fade_to(const std::string& scene, Color color, float multiplier) {
  if (busy()) {
    log_warning("A scene fade is already running; '" + scene + "' was not started");
    return;
  }
  if (!engine_.has_scene(scene)) {
    log_error("Scene '" + scene + "' couldn't be loaded: it is not registered");
    return;
  }
  target_ = scene;
  color_ = color;
  multiplier_ = multiplier > 0 ? multiplier : 1;
  phase_ = Phase::Out;
  alpha_ = 0;
}

void SceneFade::end_frame(Scene*, double real_dt) {
  if (phase_ == Phase::Idle) return;
  float step = static_cast<float>(real_dt) * multiplier_ / kFadeSeconds;
  if (phase_ == Phase::Out) {
    alpha_ += step;
    if (alpha_ >= 1) {
      alpha_ = 1;
      engine_.load_now(target_);
      phase_ = Phase::In;
    }
  } else {
    alpha_ -= step;
    if (alpha_ <= 0) {
      alpha_ = 0;
      phase_ = Phase::Idle;
    }
  }
}

SceneFade& scene_fade() { return Engine::current()->owned_service<SceneFade>(); }

void fade_to_scene(const std::string& scene, Color color, float multiplier) {
  if (!Engine::current()) return;
  scene_fade().fade_to(scene, color, multiplier);
}

}  // namespace tw
