#pragma once
// The fade-to-colour scene transition: fade out, load the scene, fade in, in real time.
// It lives outside any scene (it carries over the load); the renderer draws its colour on top
// of everything.
//
// A scene change is never lost. Asked for while the screen fades in (the new scene already
// runs), the fade turns back from where it stands and fades out to the newer target. Asked for
// while it fades out, the first target stands (the screen asking is already leaving); a different
// target gets one warning naming both scenes.
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace tw {

class SceneFade : public EngineService {
 public:
  // Seconds for a fade out (and again for the fade in) at multiplier 1.
  static constexpr float kFadeSeconds = 1.0f;
  explicit SceneFade(Engine& e);
  ~SceneFade() override;
  // Starts a transition, or turns a fade in back towards `scene` (see above). An unregistered
  // scene is refused with an error and changes nothing.
  void fade_to(const std::string& scene, Color color, float multiplier);
  bool busy() const { return phase_ != Phase::Idle; }
  bool fading_out() const { return phase_ == Phase::Out; }
  float alpha() const { return alpha_; }  // 0 clear .. 1 covered
  Color color() const { return color_; }
  // The scene the running fade out goes to ("" when not fading out).
  const std::string& target() const;
  void end_frame(Scene* scene, double real_dt) override;
  // A scene loaded by other means during a fade out (the console's `load`) ends the fade out:
  // the screen fades in over that scene and the old target is dropped.
  void scene_loaded(Scene& scene) override;

 private:
  enum class Phase { Idle, Out, In };
  Engine& engine_;
  Phase phase_ = Phase::Idle;
  std::string target_;
  Color color_ = Color::black();
  float multiplier_ = 1;
  float alpha_ = 0;
  bool loading_ = false;              // the fade's own load is running
  std::vector<std::string> refused_;  // targets already warned about in this fade out
};

// The engine's transition (made on first use).
SceneFade& scene_fade();
// Shortcut: the fade with a colour and a speed multiplier.
void fade_to_scene(const std::string& scene, Color color = Color::black(), float multiplier = 1.0f);

}  // namespace tw
