// How long each clip is, known without making it: a clip handed to a voice is synthesised
// only when its samples are read (by a real audio device), so a headless run, which only
// needs to know when a voice ends, makes none. A clip missing here is made when its length is
// first asked for; the sound tests hold every entry to the clip it names.
#include <cstring>

#include "content/sound.hpp"

namespace tw::content {

namespace {
struct Length {
  const char* name;
  std::size_t frames;
};

constexpr Length kLengths[] = {
    {"bed_rustle", 79380},    {"bullet_fly", 44100},      {"cannon_shot", 114660},    {"creepy_0", 286650},
    {"creepy_1", 158760},     {"creepy_2", 202860},       {"creepy_3", 286650},       {"creepy_4", 220500},
    {"creepy_5", 149940},     {"crows", 149940},          {"death", 185220},          {"dog_bite", 33075},
    {"dog_death", 74970},     {"dog_run", 52920},         {"eye_use", 105840},        {"firework_bang", 97020},
    {"firework_hiss", 44100}, {"footstep_forest", 88200}, {"footstep_rain", 88200},   {"giant_stomp", 97020},
    {"giant_walk", 132300},   {"glitch_music", 352800},   {"happy_birthday", 817614}, {"heartbeat", 39690},
    {"phone_ring", 176400},   {"rain_loop", 264600},      {"revive_tick", 7056},      {"shop_buy", 70560},
    {"shop_exit", 35280},     {"shop_idle", 352800},      {"shop_no_money", 30870},   {"soul_chorus", 264600},
    {"soul_collect", 41895},  {"spider_scare", 88200},    {"spider_sound", 132300},   {"stab", 26460},
    {"swing", 18522},         {"totem_shatter", 123480},  {"trap_click", 14112},      {"typing", 4410},
    {"ui_click", 3528},       {"wind_loop", 441000},
};
}  // namespace

bool known_sound_length(const std::string& name, std::size_t& frames) {
  for (const Length& l : kLengths)
    if (name == l.name && l.frames > 0) {
      frames = l.frames;
      return true;
    }
  return false;
}

}  // namespace tw::content
