#pragma once
// The reward screen after nights 1 and 2. It banks the night's souls the moment it starts,
// then shows them as small souls spiralling into a glowing centre to a chorus; when the last
// one is in, the balance appears, the launcher on the same object sends up fireworks and the
// screen fades home. A tap, a click or Space speeds everything up (twice at most).
//
// Departures from the plain design, each a guard against a screen that would never end:
// - a soul that misses its collection window (a long frame moves the circle by 1 or more, or it
//   was spawned after the circle passed) is collected as soon as its window has passed;
// - the finale starts once, and only after the last soul was spawned;
// - a reward of 0 (no stored night) spawns nothing and moves on home after a short pause;
// - at most kMostSoulsShown souls fly (the whole reward is banked all the same).
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class SoulCounter : public tw::Component {
  TW_COMPONENT(SoulCounter)
 public:
  float time = 5;                            // pacing: the k-th soul comes time / (N + k - 1) s after the last
  unsigned int brightness = 1;               // the soul light's intensity once every soul is in
  unsigned int spawnDistance = 10;           // inner radius of the ring souls appear on
  float movementSpeed = 1;                   // angular speed factor; rewritten by every soul's pass
  tw::Ref<tw::GameObject> smallSoulPrefarb;  // template: a sprite renderer and an audio source
  tw::Ref<tw::AudioSource> chorus;           // its pitch doubles on each counted tap
  int dogsKilled = 0;
  int level = 0;
  int totalSouls = 0;                               // the reward, N
  int currentSouls = 0;                             // souls collected so far
  std::vector<tw::Ref<tw::GameObject>> smallSouls;  // in flight, in spawn order
  tw::Ref<tw::Light2D> soulLight;
  float baseSoulLightRadius = 0;
  float lightAnimationSpeed = 1;
  float circleSize = 13;                     // the orbit's base radius; shrinks every frame
  float c = 1;                               // speed factor: grows with time and with taps
  int iter = 1;                              // tap counter; taps count while it is at most 2
  std::vector<tw::Ref<tw::GameObject>> std;  // souls collected this frame
  float additionalSoulRad = 0;

  // Our own: the label that shows the balance in the finale (fades in), and the pause before
  // going home when there is nothing to show.
  tw::Ref<tw::Text> moneyText;
  float emptyRewardPause = 2;

  static constexpr int kMostSoulsShown = 300;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

  // The number of souls that fly: the reward, at most kMostSoulsShown, never below 0.
  int soulsShown() const;
  bool finaleStarted() const { return finaleStarted_; }

 private:
  tw::Sequence SumSouls();
  tw::Sequence ShowMoney();
  tw::Sequence MoveOnWithNothing();
  void DestroySoul(tw::Ref<tw::GameObject> soul);
  void AddSoul();
  void ShowBalance();
  void GoHome();

  bool spawningDone_ = false;
  bool finaleStarted_ = false;
  bool balanceShown_ = false;
};
