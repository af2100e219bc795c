#pragma once
// "ConsoleTest": a small scene for the console's own scripts and tests. A probe component
// shows a field of every kind and a few operations; a handful of tagged and inactive objects
// give the lookups something to find; "Ball" (a body, an animator, a sound, a sprite) gives the
// moves and the views of runtime components something to act on.
#include <vector>

#include "platform/core/engine.hpp"

// The probe of "ConsoleTest", on the object "Probe". Watches input and time so scripts can
// check what reached the game.
class ConsoleProbe : public tw::Component {
  TW_COMPONENT(ConsoleProbe)
 public:
  enum class Mode { Idle, Busy, Done };

  int count = 0;
  float speed = 1.5f;
  double elapsed = 0;  // scaled seconds of updates
  bool flag = false;
  std::string label = "probe";
  tw::Vec2 offset{1, 2};
  tw::Vec3 spot{0, 0, 0};
  tw::Color tint{1, 0.5f, 0.25f, 1};
  Mode mode = Mode::Idle;
  tw::Ref<tw::GameObject> target;
  std::vector<tw::Ref<tw::GameObject>> crates;

  int updates = 0;
  int fixedSteps = 0;
  int spaceDowns = 0;       // frames in which Space went down
  int fixedSpaceDowns = 0;  // fixed steps that saw Space go down
  bool spaceHeld = false;
  int mouseDowns = 0;
  tw::Vec2 pointer;
  int touchCount = 0;
  tw::Vec2 lastTouch;
  tw::Vec2 stick;
  bool waitDone = false;      // a sequence of 1 scaled second has ended
  bool realWaitDone = false;  // a sequence of 1 real second has ended
  int clicks = 0;
  float speedAtWake = 0;  // `speed` as it stood at the create step

  void fields(tw::Fields& f) override;
  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;

  void Bump() { ++count; }
  void Reset();
  void Shout();
  void Vanish();
  void Hush();
  // Takes one argument of every kind the console passes.
  void Add(int n, float scale, bool loud, Mode m, const std::string& note);

 private:
  tw::Sequence WaitScaled();
  tw::Sequence WaitReal();
};

void register_test_scenes(tw::Engine& engine);
