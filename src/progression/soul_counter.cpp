#include "progression/soul_counter.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/core/time.hpp"
#include "progression/fade_class.hpp"
#include "progression/fireworks.hpp"
#include "progression/systems.hpp"

namespace {
constexpr float kBalanceFadeSeconds = 0.5f;
constexpr int kFireworks = 12;
}  // namespace

void SoulCounter::fields(tw::Fields& f) {
  f.add("time", time);
  // Unsigned in the design; the console sees them as ints (same object representation).
  f.add("brightness", reinterpret_cast<int&>(brightness));
  f.add("spawnDistance", reinterpret_cast<int&>(spawnDistance));
  f.add("movementSpeed", movementSpeed);
  f.add("smallSoulPrefarb", smallSoulPrefarb);
  f.add("chorus", chorus);
  f.add("dogsKilled", dogsKilled);
  f.add("level", level);
  f.add("totalSouls", totalSouls);
  f.add("currentSouls", currentSouls);
  f.add("smallSouls", smallSouls);
  f.add("soulLight", soulLight);
  f.add("baseSoulLightRadius", baseSoulLightRadius);
  f.add("lightAnimationSpeed", lightAnimationSpeed);
  f.add("circleSize", circleSize);
  f.add("c", c);
  f.add("iter", iter);
  f.add("std", std);
  f.add("additionalSoulRad", additionalSoulRad);
  f.add("moneyText", moneyText);
  f.add("emptyRewardPause", emptyRewardPause);
  f.add("finaleStarted", finaleStarted_);
}

int SoulCounter::soulsShown() const { return std::clamp(totalSouls, 0, kMostSoulsShown); }

void SoulCounter::start() {
  baseSoulLightRadius = soulLight ? soulLight->point_light_outer_radius : 0.0f;
  smallSouls.clear();

  tw::Prefs& store = tw::prefs();
  dogsKilled = store.get_int(keys::kDogsKilled, 0);
  if (dogsKilled < 0) {
    tw::log_warning("SoulCounter: stored DogsKilled " + std::to_string(dogsKilled) + " is below 0, counting 0");
    dogsKilled = 0;
  }
  store.set_int(keys::kDogsKilled, 0);
  store.save();
  level = store.get_int(keys::kLevel, 0);
  totalSouls = Systems::LevelCompleted::calculateSoulReward(dogsKilled, level);
  // From here on the balance is final; the rest is presentation.
  Systems::Money::AddMoney(totalSouls);
  tw::log("Souls: " + std::to_string(store.get_int(keys::kSouls)));
  if (totalSouls > kMostSoulsShown)
    tw::log("SoulCounter: " + std::to_string(totalSouls) + " souls banked, " + std::to_string(kMostSoulsShown) +
            " of them shown");

  if (moneyText) moneyText->game_object().set_active(false);
  start_sequence(SumSouls());
}

tw::Sequence SoulCounter::SumSouls() {
  if (chorus) chorus->play_delayed(1.0f);
  const int n = soulsShown();
  if (n > 0 && !smallSoulPrefarb) tw::log_error("SoulCounter: no small soul template, nothing to show");
  if (n <= 0 || !smallSoulPrefarb) {
    start_sequence(MoveOnWithNothing());
    co_return;
  }
  float divisor = static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    co_await tw::wait(time / divisor);
    divisor += 1;
    if (!smallSoulPrefarb) break;  // the template went away meanwhile
    tw::GameObject& soul = scene().instantiate(*smallSoulPrefarb, tw::Vec3{}, tw::Vec3{}, &game_object());
    // Out along a random direction onto the ring, the rotation undone: only the position moves.
    tw::Transform& t = soul.transform();
    const int a = tw::random().range(0, 360);
    t.rotate({0, 0, static_cast<float>(a)});
    const float distance =
        tw::random().range(static_cast<float>(spawnDistance), static_cast<float>(spawnDistance) + 4.0f);
    t.translate(t.up() * distance);
    t.rotate({0, 0, static_cast<float>(-a)});
    smallSouls.emplace_back(&soul);
  }
  spawningDone_ = true;
  // Cut short with every soul already in (or none made): nothing else would start the finale.
  if (smallSouls.empty() && !finaleStarted_) {
    finaleStarted_ = true;
    start_sequence(ShowMoney());
  }
}

void SoulCounter::update() {
  const tw::Time& clock = tw::time();
  const float dt = clock.delta_time();
  c += 0.1f * dt;

  // Taps: a touch counts while it is down, a click, Space or a pad's A in the frame it goes down. Only a
  // touch's first frame speeds up; a held one uses up the remaining count.
  const tw::Input& in = tw::input();
  const bool touched = in.touch_count() > 0;
  if (iter <= 2 &&
      (touched || in.mouse_button_down() || in.key_down(tw::Key::Space) || in.pad_button_down(tw::PadButton::A))) {
    ++iter;
    if (!touched || in.touches().front().phase == tw::TouchPhase::Began) {
      c = (c + 1) * (c + 1);
      if (chorus) chorus->pitch *= 2;
    }
  }

  // A soul destroyed by someone else leaves the list quietly.
  smallSouls.erase(std::remove_if(smallSouls.begin(), smallSouls.end(), [](const auto& s) { return !s; }),
                   smallSouls.end());

  if (smallSouls.size() >= 2)
    if (auto* sr = smallSouls.front()->get_component<tw::SpriteRenderer>()) sr->sprite = nullptr;

  if (soulLight) {
    const double wave = std::sin(clock.real_time_since_startup() * lightAnimationSpeed * 2.0);
    const float s = tw::clamp01(static_cast<float>((wave + 1.0) / 2.0));
    const float base = baseSoulLightRadius;
    soulLight->point_light_outer_radius = additionalSoulRad * 0.8f + (0.5f * base + (base - 0.5f * base) * s);
  }

  circleSize -= dt * c;

  // Each soul's angular speed is left by the soul before it (the first by the last of the
  // previous frame).
  int f = 0;
  for (const auto& ref : smallSouls) {
    ++f;
    tw::GameObject& soul = *ref;
    const double angle = clock.time_since_level_load() * movementSpeed * c;
    const float window = static_cast<float>(f) / 5.0f;
    const float radius = std::fabs(circleSize - window);
    soul.transform().set_position(
        {static_cast<float>(std::sin(angle)) * radius, static_cast<float>(std::cos(angle)) * radius, 0});
    const tw::Vec3 p = soul.transform().position();
    const float d = std::sqrt(p.x * p.x + p.y * p.y);
    if (d < 0.5f) {
      DestroySoul(ref);
    } else if (circleSize <= window - 0.5f) {
      // Its window went by between two frames, or before it was spawned: it arrives now.
      soul.transform().set_position({0, 0, 0});
      DestroySoul(ref);
    }
    movementSpeed = std::fabs(circleSize - d + 2);
  }

  for (const auto& ref : std) {
    smallSouls.erase(std::remove(smallSouls.begin(), smallSouls.end(), ref), smallSouls.end());
    if (!ref) continue;
    if (auto* a = ref->get_component<tw::AudioSource>()) a->play();
    scene().destroy(*ref, 1.0f);
  }
  if (!std.empty() && smallSouls.empty() && spawningDone_ && !finaleStarted_) {
    finaleStarted_ = true;
    start_sequence(ShowMoney());
  }
  std.clear();

  if (balanceShown_ && moneyText) {
    tw::Color col = moneyText->color;
    col.a = tw::move_towards(col.a, 1.0f, dt / kBalanceFadeSeconds);
    moneyText->color = col;
  }
}

void SoulCounter::DestroySoul(tw::Ref<tw::GameObject> soul) {
  AddSoul();
  std.push_back(soul);
}

void SoulCounter::AddSoul() {
  lightAnimationSpeed += 0.1f;
  currentSouls += 1;
  const int shown = std::max(1, soulsShown());
  const float r = static_cast<float>(currentSouls) / static_cast<float>(shown);
  additionalSoulRad = r * 4 + 2;
  if (soulLight) soulLight->intensity = r * static_cast<float>(brightness);
}

void SoulCounter::ShowBalance() {
  if (!moneyText || balanceShown_) return;
  balanceShown_ = true;
  const int balance = tw::prefs().get_int(keys::kSouls);
  std::string text = "Souls: " + std::to_string(balance);
  if (totalSouls > 0) text = "+" + std::to_string(totalSouls) + "\n" + text;
  moneyText->text = text;
  moneyText->color.a = 0;
  moneyText->game_object().set_active(true);
}

tw::Sequence SoulCounter::ShowMoney() {
  ShowBalance();
  co_await tw::wait(0.5f);
  if (auto* launcher = get_component<FireworkLauncher>()) {
    // Sped up by taps: faster, shorter fireworks, closer together.
    launcher->spawnSpeed *= c;
    launcher->lifeTime /= c;
    launcher->LaunchFireworksBurst(kFireworks, 0.1f / c, 0.3f / c);
  } else {
    tw::log_warning("SoulCounter: no FireworkLauncher on " + name() + ", no fireworks");
  }
  co_await tw::wait(4.0f / c);
  GoHome();
}

tw::Sequence SoulCounter::MoveOnWithNothing() {
  finaleStarted_ = true;
  ShowBalance();
  co_await tw::wait(emptyRewardPause);
  GoHome();
}

void SoulCounter::GoHome() {
  tw::fade_to_scene(scene_names::kBedRoom, tw::Color{0, 0, 0, 1}, 1.0f);
  // The chorus goes with the picture instead of stopping at the load.
  start_sequence(fadeClass::FadeAudioSource::StartFade(chorus, tw::SceneFade::kFadeSeconds, 0.0f, true));
}
