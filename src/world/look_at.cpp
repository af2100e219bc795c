#include "world/look_at.hpp"

#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"

namespace {
constexpr float kShownIntensity = 15.0f;
constexpr float kNearTotem = 10.0f;  // closer than this to the centre, the eye sits on the totem
}  // namespace

void LookAt::start() {
  sprtieR = get_component<tw::SpriteRenderer>();
  if (sprtieR) seeking = sprtieR->sprite;
  transform().set_position({0, circlingDist, 0});
  // The eye is silent even if its object was given a sound.
  if (auto* audio = get_component<tw::AudioSource>()) {
    audio->loop = false;
    audio->stop();
  }
  if (sprtieR) sprtieR->sprite = nullSprite;
  ready = true;
  currState = States::cooldown;
  if (anim) anim->set_enabled(false);
  light2DS = get_component<tw::Light2D>();
  if (light2DS) light2DS->intensity = 0;
}

void LookAt::update() {
  switch (currState) {
    case States::cooldown:
      // Whatever else writes to the light, a hidden eye stays dark.
      if (light2DS) light2DS->intensity = 0;
      break;
    case States::noTotems: scene().destroy(game_object()); break;
    case States::totemsLeft: findTotems(); break;
    case States::recharging: break;
  }
}

void LookAt::UseAbility(tw::GameObject* icon) {
  if (!ready) return;
  // A long perk bonus can outlast the cooldown; the older showing must not hide the new one.
  stop_sequence(showing_);
  showing_ = start_sequence(manageAbility());
  start_sequence(AbilityUsed(icon));
}

void LookAt::FoundTotem() {
  Hide();
  stop_sequence(showing_);
  showing_ = 0;
}

void LookAt::ChangeTaret(tw::GameObject* tra) { target = tra; }

void LookAt::Hide() {
  currState = States::cooldown;
  if (sprtieR) sprtieR->sprite = nullSprite;
  if (anim) anim->set_enabled(false);
  if (light2DS) light2DS->intensity = 0;
}

tw::Sequence LookAt::manageAbility() {
  if (anim) anim->set_enabled(true);
  tw::log("HUH");
  currState = States::totemsLeft;
  if (light2DS) light2DS->intensity = kShownIntensity;
  if (sprtieR) sprtieR->sprite = seeking;
  co_await tw::wait(useTime + eyeDuration);
  Hide();
}

tw::Sequence LookAt::AbilityUsed(tw::Ref<tw::GameObject> icon) {
  if (icon) icon->set_active(false);
  ready = false;
  co_await tw::wait(coolDownDur);
  ready = true;
  if (icon) icon->set_active(true);
}

void LookAt::findTotems() {
  std::vector<tw::GameObject*> totems = scene().find_all_with_tag("Totem");
  if (totems.empty()) {
    // The last target (a shattered totem) is left where it lies rather than moved to the origin:
    // nothing reads it any more, and moving it would drag the broken totem across the map.
    currState = States::noTotems;
    return;
  }
  if (!startPos) return;
  target = totems[static_cast<std::size_t>(GetShortestDistanceIndex(totems, startPos->transform().position()))];
  ChandlePointer();
}

void LookAt::findAltar() { ChandlePointer(); }

void LookAt::ChandlePointer() {
  if (!target || !startPos) return;
  tw::Vec3 centre = startPos->transform().position();
  tw::Vec3 goal = target->transform().position();
  if (tw::Vec2::distance(centre.xy(), goal.xy()) < kNearTotem) {
    transform().set_position(goal);
    if (sprtieR) sprtieR->sprite = found;
    return;
  }
  if (sprtieR) sprtieR->sprite = seeking;
  // Measured from where the eye stands on its circle, not from the centre.
  tw::Vec3 d = goal - transform().position();
  float len = d.length();
  d = len > 1e-5f ? d / len : tw::Vec3{};
  angle = std::fmod(std::atan2(d.y, d.x) * 57.29578f, 360.0f);
  transform().set_position({centre.x + d.x * circlingDist, centre.y + d.y * circlingDist, 0});
  transform().set_euler_angles({0, 0, angle + static_cast<float>(angleOffset)});
}

int LookAt::GetShortestDistanceIndex(const std::vector<tw::GameObject*>& objects, tw::Vec3 position) {
  float best = 10000.0f;
  int index = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    float d = tw::Vec2::distance(objects[i]->transform().position().xy(), position.xy());
    if (d < best) {
      best = d;
      index = static_cast<int>(i);
    }
  }
  return index;
}

void LookAt::fields(tw::Fields& f) {
  f.add("sprtieR", sprtieR);
  f.add("target", target);
  f.add("circlingDist", circlingDist);
  f.add("startPos", startPos);
  f.add("anim", anim);
  f.add("coolDownDur", coolDownDur);
  f.add("useTime", useTime);
  f.add("ready", ready);
  f.add("light2DS", light2DS);
  f.add("angleOffset", angleOffset);
  f.add("angle", angle);
  f.add("eyeDuration", eyeDuration);
  f.add("currState", currState, {"totemsLeft", "recharging", "noTotems", "cooldown"});
  f.op("UseAbility", [this] { UseAbility(nullptr); });
  f.op("FoundTotem", [this] { FoundTotem(); });
}
