#pragma once
// The fade-to-colour scene transition: fade out, load the scene, fade in, in real time.
// It lives outside any scene (it carries over the load); the renderer draws its colour on top
// of everything.
#include <string>

#include "platform/core/engine.hpp"

namespace tw {

class SceneFade : public EngineService {
 public:
  // Seconds for a fade out (and again for the fade in) at multiplier 1.
  static constexpr float kFadeSeconds = 1.0f;
  explicit SceneFade(Engine& e);
  ~SceneFade() override;
  // Starts a transition; a second call while one runs is ignored (logged).
  void fade_to(const std::string& scene, Color color, float multiplier);
  bool busy() const { return phase_ != Phase::Idle; }
  float alpha() const { return alpha_; }  // 0 clear .. 1 covered
  Color color() const { return color_; }
  void end_frame(Scene* scene, double real_dt) override;

 private:
  enum class Phase { Idle, Out, In };
  Engine& engine_;
  Phase phase_ = Phase::Idle;
  std::string target_;
  Color color_ = Color::black();
  float multiplier_ = 1;
  float alpha_ = 0;
};

// The engine's transition (made on first use).
SceneFade& scene_fade();
// Shortcut: the fade with a colour and a speed multiplier.
void fade_to_scene(const std::string& scene, Color color = Color::black(), float multiplier = 1.0f);

}  // namespace tw
