// The autoplayer between the nights: the menu's new game, the home (the phone, a poem, the shop,
// the bed), the reward screen and the knife. Keys, the stick and nothing else, as a player would.
#include <cmath>

#include "app/lib/autoplay.hpp"
#include "app/lib/autoplay_parts.hpp"
#include "common/keys.hpp"
#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/ui.hpp"
#include "play/brightness_screen.hpp"
#include "play/content_note.hpp"
#include "play/menu_controls.hpp"
#include "play/movement.hpp"
#include "progression/perk.hpp"
#include "progression/shop.hpp"

namespace tw::app {

using namespace autoplay_parts;

namespace {

constexpr double kKeyPace = 0.25;       // real seconds between two taps on a waiting screen
constexpr double kHomeStepGiveUp = 25;  // game seconds for one errand at home before going on
constexpr double kReadPoem = 1.5;       // the poem stays up this long before it is put down
constexpr double kBedRetry = 2.0;       // in the bed's zone without "Go to bed": step out and back
constexpr float kFeetOffsetY = 0.25f;   // the writer's circle sits at the player's feet
constexpr double kNothingOffered = 4;   // game seconds in a zone without its button: nothing there today

using A = EventReciever::actions;

bool offers(const EventReciever& w, A act) {
  const Button* b = w.button.get();
  return b && b->game_object().active_in_hierarchy() && w.currAction == act && !w.textBuilding;
}

// The centre of a sender's zone.
Vec2 zone_of(const GameObject& g) {
  const auto* e = g.get_component<EventSender>();
  Vec2 p = g.transform().position().xy();
  if (e) p = p + Vec2{e->eventColOffsetX, e->eventColOffsetY};
  return p;
}

float zone_radius(const GameObject& g) {
  const auto* e = g.get_component<EventSender>();
  return e ? e->eventColRad : 1.0f;
}

// The perk (0, 1, 2 as the shop's keys 1, 2, 3) the balance buys a level of; -1 for none.
int affordable_perk(Scene& s) {
  Shop* shop = s.find_object_of_type<Shop>();
  if (!shop) return -1;
  const int souls = prefs().get_int(keys::kSouls);
  for (const Shop::PerkData& d : shop->perkData) {
    if (!d.perkSO) continue;
    const char* name = d.perk == Perks::Axe ? keys::kAxe : d.perk == Perks::Eye ? keys::kEye : keys::kSprint;
    const int level = std::max(1, prefs().get_int(name, keys::kPerkLevelDefaultShop));
    if (level >= static_cast<int>(d.perkSO->maxLevel)) continue;
    const auto at = static_cast<std::size_t>(level - 1);
    if (at >= d.perkSO->costs.size()) continue;
    if (souls >= static_cast<int>(d.perkSO->costs[at])) return static_cast<int>(d.perk);
  }
  return -1;
}

}  // namespace

bool Autoplayer::walk_to(Vec2 from, Vec2 p, float near) {
  const Vec2 d = p - from;
  if (d.length() <= near) {
    steer({0, 0});
    return true;
  }
  steer(quantize(d));
  return false;
}

void Autoplayer::play_menu(Scene& s) {
  // Back at the menu after the titles: the game is over.
  if (titles_seen_) {
    finish("won");
    return;
  }
  const double real = engine_.time().real_time_since_startup();
  // The first start's brightness screen: the player keeps the brightness as it is, Done.
  if (BrightnessScreen* bs = s.find_object_of_type<BrightnessScreen>(); bs && bs->shown()) {
    if (real < next_key_at_) return;
    next_key_at_ = real + kKeyPace;
    note("menu: the brightness screen's Done");
    tap(Key::Enter);
    return;
  }
  // A new game passes the content note: its first choice, Begin, has the focus.
  if (ContentNote* cn = s.find_object_of_type<ContentNote>(); cn && cn->shown()) {
    if (real < next_key_at_) return;
    next_key_at_ = real + kKeyPace;
    note("menu: the content note's Begin");
    tap(Key::Enter);
    return;
  }
  if (menu_pressed_ || real < next_key_at_) return;
  if (next_key_at_ == 0) {  // a beat to look at the menu first
    next_key_at_ = real + 0.5;
    return;
  }
  next_key_at_ = real + kKeyPace;
  MenuControls* menu = s.find_object_of_type<MenuControls>();
  GameObject* fresh = s.find("NewGame");
  if (!menu || !fresh) return;
  int want = -1;
  for (std::size_t i = 0; i < menu->buttons.size(); ++i)
    if (menu->buttons[i].get() == fresh) want = static_cast<int>(i);
  if (want < 0) return;
  if (menu->focused != want) {
    tap(menu->focused < want ? Key::Down : Key::Up);
    return;
  }
  note("menu: a new game");
  tap(Key::Enter);
  menu_pressed_ = true;
}

void Autoplayer::play_home(Scene& s) {
  const double now = engine_.time().time();
  const double real = engine_.time().real_time_since_startup();
  auto* writer = s.find_object_of_type<EventReciever>();
  GameObject* pgo = s.find("Player");
  movement* m = pgo ? pgo->get_component<movement>() : nullptr;
  if (!writer || !m) return;
  const Vec2 feet = pgo->transform().position().xy() + Vec2{0, kFeetOffsetY};
  auto paced_tap = [&](Key k) {
    if (real < next_key_at_) return false;
    next_key_at_ = real + kKeyPace;
    tap(k);
    return true;
  };

  // A call is read line by line; a poem is put down after a look; the shop buys one level.
  if (writer->currState == EventReciever::State::dialogue) {
    steer({0, 0});
    if (paced_tap(Key::Enter)) call_done_ = true;
    return;
  }
  if (m->playerState == movement::State::Poem) {
    steer({0, 0});
    if (now - step_since_ > kReadPoem && paced_tap(Key::Enter)) {
      note("home: the poem put down");
      poem_read_ = true;
    }
    return;
  }
  if (Shop* shop = s.find_object_of_type<Shop>(); shop && shop->menuShown()) {
    steer({0, 0});
    const int perk = affordable_perk(s);
    if (perk >= 0 && !shop_done_) {
      if (paced_tap(perk == 0 ? Key::Num1 : perk == 1 ? Key::Num2 : Key::Num3)) {
        note("home: bought a level of perk %d", perk + 1);
        shop_done_ = true;
      }
    } else if (paced_tap(Key::Escape)) {
      shop_done_ = true;
    }
    return;
  }
  if (m->playerState == movement::State::Freezed) {  // in bed: the day title comes
    steer({0, 0});
    return;
  }

  auto next_step = [&] {
    ++home_step_;
    step_since_ = now;
    at_zone_since_ = -1;
  };
  // An errand that cannot be done (the way blocked) is given up.
  if (home_step_ < 3 && now - step_since_ > kHomeStepGiveUp) {
    note("home: errand %d given up", home_step_);
    next_step();
  }
  // The errand at `obj`: walk into its zone, wait for its button, press it. Nothing offered
  // there for a while (no call today) ends it too.
  auto errand = [&](const char* obj, std::initializer_list<A> acts, bool done) {
    GameObject* g = s.find(obj);
    if (!g || done) {
      next_step();
      return;
    }
    if (!walk_to(feet, zone_of(*g), zone_radius(*g) * 0.4f)) {
      at_zone_since_ = -1;
      return;
    }
    if (at_zone_since_ < 0 || writer->textBuilding) at_zone_since_ = now;  // still writing: wait
    for (A a : acts)
      if (offers(*writer, a)) {
        if (paced_tap(Key::Enter)) {
          note("home: %s", obj);
          step_since_ = now;
        }
        return;
      }
    if (now - at_zone_since_ > kNothingOffered) next_step();
  };
  switch (home_step_) {
    case 0: errand("phone", {A::Call1, A::Call2, A::Call3}, call_done_); break;
    case 1: errand("poemPage1", {A::Poem1}, poem_read_); break;
    case 2:
      if (affordable_perk(s) < 0) next_step();
      else errand("soulJar", {A::Shop}, shop_done_);
      break;
    default: {
      GameObject* bed = s.find("bed");
      if (!bed) return;
      // Before nightfall the bed only says it is too early; wait in the room and come back.
      if (now < bed_retry_until_) {
        walk_to(feet, zone_of(*bed) + Vec2{3.5f, -1.0f}, 0.3f);
        return;
      }
      if (!walk_to(feet, zone_of(*bed), zone_radius(*bed) * 0.4f)) {
        bed_since_ = now;
        return;
      }
      if (offers(*writer, A::Sleep)) {
        if (paced_tap(Key::Enter)) note("home: to bed");
        return;
      }
      if (now - bed_since_ > kBedRetry) bed_retry_until_ = now + 3;
      break;
    }
  }
}

void Autoplayer::play_rewards() {
  // Three taps hurry the count along (the most it takes); then the screen goes home by itself.
  const double real = engine_.time().real_time_since_startup();
  if (taps_ >= 3) return;
  if (next_key_at_ == 0) next_key_at_ = real + 1.0;
  if (real < next_key_at_) return;
  next_key_at_ = real + 0.5;
  tap(Key::Space);
  ++taps_;
}

void Autoplayer::play_void(Scene& s) {
  GameObject* pgo = s.find("Player");
  GameObject* knife = s.find("Knife");
  movement* m = pgo ? pgo->get_component<movement>() : nullptr;
  if (!m || !knife) return;
  if (m->playerState == movement::State::End || titles_seen_) {
    // The final walk goes by itself; the titles end in the menu.
    if (!titles_seen_) note("the void: the final walk");
    titles_seen_ = true;
    steer({0, 0});
    return;
  }
  walk_to(pgo->transform().position().xy(), knife->transform().position().xy(), 0.05f);
}

}  // namespace tw::app
