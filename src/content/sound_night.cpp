#include <algorithm>
#include <iterator>

#include "content/sound.hpp"
#include "content/sound_recipes.hpp"
#include "platform/core/log.hpp"

namespace tw::content {

namespace {

using Recipe = recipes::Clip (*)(synth::Rng&);

struct Entry {
  const char* name;
  Recipe make;
};

// Names the scenes look clips up by.
constexpr Entry kRecipes[] = {
    {"bed_rustle", recipes::bed_rustle},
    {"bullet_fly", recipes::bullet_fly},
    {"cannon_shot", recipes::cannon_shot},
    {"creepy_0", recipes::creepy_howl},
    {"creepy_1", recipes::creepy_creak},
    {"creepy_2", recipes::creepy_whispers},
    {"creepy_3", recipes::creepy_drone},
    {"creepy_4", recipes::creepy_singing_metal},
    {"creepy_5", recipes::creepy_branch},
    {"crows", recipes::crows},
    {"death", recipes::death},
    {"dog_bite", recipes::dog_bite},
    {"dog_death", recipes::dog_death},
    {"dog_run", recipes::dog_run},
    {"eye_use", recipes::eye_use},
    {"firework_bang", recipes::firework_bang},
    {"firework_hiss", recipes::firework_hiss},
    {"footstep_forest", recipes::footstep_forest},
    {"footstep_rain", recipes::footstep_rain},
    {"giant_stomp", recipes::giant_stomp},
    {"giant_walk", recipes::giant_walk},
    {"glitch_music", recipes::glitch_music},
    {"happy_birthday", recipes::happy_birthday},
    {"heartbeat", recipes::heartbeat},
    {"phone_ring", recipes::phone_ring},
    {"rain_loop", recipes::rain_loop},
    {"revive_tick", recipes::revive_tick},
    {"shop_buy", recipes::shop_buy},
    {"shop_exit", recipes::shop_exit},
    {"shop_idle", recipes::shop_idle},
    {"shop_no_money", recipes::shop_no_money},
    {"soul_chorus", recipes::soul_chorus},
    {"soul_collect", recipes::soul_collect},
    {"spider_scare", recipes::spider_scare},
    {"spider_sound", recipes::spider_sound},
    {"stab", recipes::stab},
    {"swing", recipes::swing},
    {"totem_shatter", recipes::totem_shatter},
    {"trap_click", recipes::trap_click},
    {"typing", recipes::typing},
    {"ui_click", recipes::ui_click},
    {"wind_loop", recipes::wind_loop},
};

constexpr float kMaxPeak = 0.9f;

Sound finish(const char* name, recipes::Clip clip) {
  synth::Buf& b = clip.samples;
  // No blanket DC blocker: the layers are zero-mean already (the tests hold each clip to
  // that), and the blocker's one-sample recursion was a tenth of the generation time. A loop
  // is periodic, so its mean (the low booms add some) comes off as a constant, seam intact.
  if (clip.loop) {
    double sum = 0.0;
    for (float v : b) sum += v;
    float mean = b.empty() ? 0.0f : float(sum / double(b.size()));
    for (float& v : b) v -= mean;
  } else {
    // Reverb tails are cut here, so fade over a stretch long enough not to be heard as a cut.
    int fade = std::min(synth::samples_for(0.15f), std::max(synth::samples_for(0.004f), int(b.size() / 7)));
    synth::fade_out(b, fade);
  }
  if (!synth::normalise(b, std::min(clip.peak, kMaxPeak))) {
    log_warning(std::string("sound ") + name + ": silent or not finite after synthesis; using silence");
    std::fill(b.begin(), b.end(), 0.0f);
  }
  Sound s;
  s.rate = synth::kRate;
  s.samples = std::move(b);
  s.loop = clip.loop;
  return s;
}

Sound build(const Entry& e) {
  synth::Rng rng(synth::name_seed(e.name));
  return finish(e.name, e.make(rng));
}

}  // namespace

bool generate_sound(const std::string& name, Sound& out) {
  for (const Entry& e : kRecipes) {
    if (name == e.name) {
      out = build(e);
      return true;
    }
  }
  log_warning("generate_sound: no sound named \"" + name + "\"");
  return false;
}

std::map<std::string, Sound> generate_night_sounds() {
  std::map<std::string, Sound> set;
  for (const Entry& e : kRecipes) set.emplace(e.name, build(e));
  return set;
}

namespace {
// One cache for both ways in: find_sound fills it a clip at a time (a scene pays only for what
// it plays), night_sounds fills the rest. Map nodes never move, so pointers stay valid.
std::map<std::string, Sound>& cache() {
  static std::map<std::string, Sound> set;
  return set;
}
}  // namespace

const std::map<std::string, Sound>& night_sounds() {
  auto& set = cache();
  if (set.size() != std::size(kRecipes)) {
    for (const Entry& e : kRecipes)
      if (set.find(e.name) == set.end()) set.emplace(e.name, build(e));
  }
  return set;
}

const Sound* find_sound(const std::string& name) {
  auto& set = cache();
  auto it = set.find(name);
  if (it != set.end()) return &it->second;
  for (const Entry& e : kRecipes)
    if (name == e.name) return &set.emplace(e.name, build(e)).first->second;
  return nullptr;
}

bool sound_exists(const std::string& name) {
  for (const Entry& e : kRecipes)
    if (name == e.name) return true;
  return false;
}

std::vector<std::string> night_sound_names() {
  std::vector<std::string> names;
  for (const Entry& e : kRecipes) names.emplace_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::uint64_t sound_hash(const Sound& snd) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  auto byte = [&h](std::uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ULL;
  };
  auto rate = std::uint32_t(snd.rate);
  for (int i = 0; i < 4; ++i) byte(std::uint8_t(rate >> (8 * i)));
  byte(snd.loop ? 1 : 0);
  for (float s : snd.samples) {
    auto v = std::uint16_t(wav_sample(s));
    byte(std::uint8_t(v));
    byte(std::uint8_t(v >> 8));
  }
  return h;
}

int write_sound_previews(const std::string& dir) {
  int written = 0;
  for (const auto& [name, snd] : night_sounds())
    if (write_wav(snd, dir + "/" + name + ".wav")) ++written;
  return written;
}

}  // namespace tw::content
