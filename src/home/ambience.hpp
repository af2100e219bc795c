#pragma once
// Atmosphere: creepy sounds after random gaps, and the night's glitch bursts.
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class CreepyMusicManager : public tw::Component {
  TW_COMPONENT(CreepyMusicManager)
 public:
  tw::Vec2 intervals{9, 15};  // x shortest, y longest gap in seconds
  std::vector<tw::ClipRef> creepySounds;
  std::vector<float> vol;  // volume of each sound, same index
  float timer = 0;
  float newTime = 5;
  float lastClipLen = 0;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void PlaySound(const tw::ClipRef& clip, float vol);
  // Sound objects made by PlaySound; each is removed once its sound has ended.
  std::vector<tw::Ref<tw::GameObject>> playing_;
};

class glitch : public tw::Component {
  TW_COMPONENT(glitch)
 public:
  tw::Ref<tw::SpriteRenderer> spriteR;
  tw::Ref<tw::AudioSource> audioS;
  float timer = 0;
  float musicCooldown = 25;
  float minRandomCooldown = 20;
  float maxRandomCooldown = 40;
  float PlayingLenght = 5;  // whole seconds
  bool MusicIsPlaying = false;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void playMusic();
  void stopMusic();
  // Our own: under reduce flashing the overlay holds one still picture and fades in and out
  // over kSoftFade seconds instead of popping; a burst's times are the same.
  void present();
  static constexpr float kSoftFade = 1.0f;
  float authoredAlpha_ = -1;
  float shownAlpha_ = 0;
  bool softened_ = false;
};
