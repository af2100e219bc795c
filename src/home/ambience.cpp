/*
 * Drives two kinds of random background disturbance, each from a timer that update advances.
 * CreepyMusicManager waits out a random gap, plays a random clip on a new object and tracks that
 * object in playing_ until the sound ends. The glitch component alternates between quiet spells
 * and bursts of music with an overlay sprite. Its present step runs after the burst logic each
 * frame and replaces the overlay's hard switching with a fade when reduced flashing is on.
 */
#include "home/ambience.hpp"

#include <algorithm>

#include "platform/anim/animator.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/access_settings.hpp"

void CreepyMusicManager::start() { newTime = tw::random().range(intervals.x, intervals.y); }

void CreepyMusicManager::update() {
  // Sound objects whose sound has ended go, so a long night does not pile them up.
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [this](const tw::Ref<tw::GameObject>& go) {
                                  if (!go) return true;
                                  auto* src = go->get_component<tw::AudioSource>();
                                  // Objects that lost their AudioSource fall through and are
                                  // destroyed as well.
                                  if (src && src->is_playing()) return false;
                                  scene().destroy(*go);
                                  return true;
                                }),
                 playing_.end());

  timer += tw::time().delta_time();
  if (!(timer > newTime)) return;
  timer = 0;
  // The gap after this turn is lengthened by the sound of the previous turn.
  newTime = tw::random().range(intervals.x, intervals.y) + lastClipLen;
  if (creepySounds.empty()) {
    tw::log_warning("CreepyMusicManager: no creepy sounds to play");
    // Nothing played this turn, so the next gap gets no extension.
    lastClipLen = 0;
    return;
  }
  // The result indexes the list unchecked, so this relies on range leaving out its upper bound.
  int index = tw::random().range(0, static_cast<int>(creepySounds.size()));
  const tw::ClipRef& clip = creepySounds[static_cast<std::size_t>(index)];
  float v = 1.0f;
  if (static_cast<std::size_t>(index) < vol.size()) {
    v = vol[static_cast<std::size_t>(index)];
  } else {
    tw::log_warning("CreepyMusicManager: no volume for sound " + std::to_string(index) + ", playing at 1");
  }
  PlaySound(clip, v);
  // Set after newTime was drawn, so it counts one turn later: after clips of 10 s and then 4 s,
  // the gap following the second is the random draw plus 10.
  lastClipLen = clip ? static_cast<float>(clip->length()) : 0.0f;
}

void CreepyMusicManager::PlaySound(const tw::ClipRef& clip, float volume) {
  tw::GameObject& go = scene().create_object("CreepySound", &game_object());
  auto& src = go.add_component<tw::AudioSource>();
  src.clip = clip;
  src.volume = volume;
  src.bus = tw::AudioBus::Music;
  src.loop = false;
  src.play();
  // Recording the object here is what lets update find and destroy it later.
  playing_.push_back(&go);
}

void CreepyMusicManager::fields(tw::Fields& f) {
  f.add("intervals", intervals);
  f.add("timer", timer);
  f.add("newTime", newTime);
  f.add("lastClipLen", lastClipLen);
}

void glitch::start() {
  spriteR = get_component<tw::SpriteRenderer>();
  audioS = get_component<tw::AudioSource>();
  // Started and paused at once, so each burst resumes the music where the last one stopped.
  if (audioS) {
    audioS->play();
    audioS->pause();
  }
  if (spriteR) spriteR->set_enabled(false);
  musicCooldown = tw::random().range(minRandomCooldown, maxRandomCooldown);
}

void glitch::update() {
  timer += tw::time().delta_time();
  // One timer serves both states, measured against the burst length or the cooldown, so each
  // switch has to zero it.
  if (MusicIsPlaying) {
    if (timer >= PlayingLenght) stopMusic();
  } else if (timer >= musicCooldown) {
    playMusic();
  }
  // Must follow the switch above: stopMusic hides the sprite at once, and the softened path shows
  // it again in the same frame until its fade is done.
  present();
}

void glitch::present() {
  if (!spriteR) return;
  // Read once, before anything here changes the alpha, since both the fade and the later restore
  // depend on the authored value. Negative means not read yet.
  if (authoredAlpha_ < 0) authoredAlpha_ = spriteR->color.a;
  auto* anim = get_component<tw::Animator>();
  if (!access().reduceFlashing) {
    if (softened_) {  // the setting was just switched off: back to the design's overlay
      softened_ = false;
      spriteR->color.a = authoredAlpha_;
      spriteR->set_enabled(MusicIsPlaying);
      if (anim) anim->set_enabled(true);
    }
    return;
  }
  // On the first softened frame the fade starts from what is visible, full or nothing, so turning
  // the setting on causes no jump.
  if (!softened_) shownAlpha_ = spriteR->enabled() ? authoredAlpha_ : 0;
  softened_ = true;
  if (anim) anim->set_enabled(false);
  const float target = MusicIsPlaying ? authoredAlpha_ : 0;
  const float step = authoredAlpha_ * tw::time().delta_time() / kSoftFade;
  // A full fade takes kSoftFade seconds. With an authored alpha of 0.8 and a frame a tenth of that
  // long, the step is 0.08; the clamp makes the last step land exactly on the target.
  shownAlpha_ += std::clamp(target - shownAlpha_, -step, step);
  spriteR->color.a = shownAlpha_;
  spriteR->set_enabled(shownAlpha_ > 0);
}

void glitch::playMusic() {
  MusicIsPlaying = true;
  timer = 0;
  // The quiet time that follows this burst.
  musicCooldown = tw::random().range(minRandomCooldown, maxRandomCooldown);
  PlayingLenght = static_cast<float>(tw::random().range(2, 8));
  if (audioS) audioS->unpause();
  if (spriteR) spriteR->set_enabled(true);
}

void glitch::stopMusic() {
  // The cooldown now being waited out was already drawn in playMusic, so only the timer is reset.
  MusicIsPlaying = false;
  timer = 0;
  if (spriteR) spriteR->set_enabled(false);
  if (audioS) audioS->pause();
}

void glitch::fields(tw::Fields& f) {
  f.add("spriteR", spriteR);
  f.add("audioS", audioS);
  f.add("timer", timer);
  f.add("musicCooldown", musicCooldown);
  f.add("minRandomCooldown", minRandomCooldown);
  f.add("maxRandomCooldown", maxRandomCooldown);
  f.add("PlayingLenght", PlayingLenght);
  f.add("MusicIsPlaying", MusicIsPlaying);
}
