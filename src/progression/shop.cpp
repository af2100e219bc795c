#include "progression/shop.hpp"

#include <cstdint>
#include <cstdio>

#include "common/keys.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "play/game_settings.hpp"
#include "progression/systems.hpp"

namespace {

// The row's children by their place in the row: the shop finds them by position.
enum RowChild { kCost = 0, kDesc = 1, kLevel = 2, kBonus = 3, kIcon = 4, kButton = 5, kRowChildren = 6 };

struct RowParts {
  tw::Text* cost = nullptr;
  tw::Text* desc = nullptr;
  tw::Text* level = nullptr;
  tw::Text* bonus = nullptr;
  tw::Image* icon = nullptr;
  tw::Text* name = nullptr;
  tw::GameObject* costGo = nullptr;
  tw::GameObject* buttonGo = nullptr;
};

// A row as built has six children. Once a maximal row's price and button are gone (at the end
// of the frame they were removed in) it has four, each one place further up.
bool row_parts(tw::GameObject& row, RowParts& out) {
  const auto& ch = row.children();
  std::size_t shift = 0;
  if (ch.size() == kRowChildren - 2) {
    shift = 1;
  } else if (ch.size() < kRowChildren) {
    tw::log_error("Shop: row " + row.name + " has " + std::to_string(ch.size()) + " children, not 6");
    return false;
  }
  auto at = [&](int i) { return ch[static_cast<std::size_t>(i) - shift]; };
  if (!shift) {
    out.costGo = ch[kCost];
    out.buttonGo = ch[kButton];
    out.cost = out.costGo->get_component<tw::Text>();
  }
  out.desc = at(kDesc)->get_component<tw::Text>();
  out.level = at(kLevel)->get_component<tw::Text>();
  out.bonus = at(kBonus)->get_component<tw::Text>();
  tw::GameObject* icon = at(kIcon);
  out.icon = icon->get_component<tw::Image>();
  if (tw::GameObject* label = icon->child(0)) out.name = label->get_component<tw::Text>();
  return true;
}

void set_text(tw::Text* t, const std::string& s) {
  if (t) t->text = s;
}

// General number format: at most 7 significant digits, no trailing zeros (1.15, 12, 2.2).
std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string bonus_key(Perks p) { return std::string(perk_name(p)) + "bonus"; }

// The level a row shows and prices: a stored level below 1 (test keys, a hand-edited store) is
// level 1; at or above the top it is the top.
int shown_level(int stored, const Perk& pdata) {
  const int top = static_cast<int>(pdata.maxLevel);
  return stored < 1 ? 1 : (stored > top ? top : stored);
}

}  // namespace

void Shop::awake() { names = EnumNames<Perks>::get(); }

bool Shop::menuShown() const { return Menu && Menu->active_self(); }

// ---- Opening and closing -------------------------------------------------------------------

void Shop::ShowMenu() {
  // The idle loop's source sits on the menu, so the menu shows first: a source on an inactive
  // object would refuse to play, and hiding the menu then silences the loop.
  if (Menu) Menu->set_active(true);
  PlayIdleAudio();
  for (auto& go : CanvasToDisable)
    if (go) go->set_active(false);
  SetPerks();
  UpdadeBalanceText();
  HoldPlayer();
}

void Shop::HideMenu() {
  for (auto& go : CanvasToDisable)
    if (go) go->set_active(true);
  if (Menu) Menu->set_active(false);
  for (auto& [perk, row] : rendererPerks)
    if (row) scene().destroy(*row);
  rendererPerks.clear();
  PlayExitAudio();
  ReleasePlayer();
}

void Shop::SetPerks() {
  for (int i = 1; i <= static_cast<int>(names.size()); ++i) SetPerk(i);
}

void Shop::SetPerk(int i) {
  const std::string& name = names[static_cast<std::size_t>(i - 1)];
  std::optional<Perks> perk = ParseEnum<Perks>(name);
  if (!perk) {
    tw::log_warning("Shop: \"" + name + "\" in names is not a perk");
    return;
  }
  const Perk& pdata = AssetOf(*perk);
  if (!perkPrefarb || !Menu) {
    tw::log_error("Shop: no row template or no menu to build the rows in");
    return;
  }
  // A menu shown twice without hiding in between builds its rows again, not beside the old.
  if (auto it = rendererPerks.find(*perk); it != rendererPerks.end() && it->second) scene().destroy(*it->second);

  // Rows run downwards from the template's place, in the order of Perks.
  tw::GameObject& row = scene().instantiate(*perkPrefarb, Menu.get());
  row.name = name + "Row";
  if (auto* rect = row.get_component<tw::RectTransform>())
    rect->anchored_position.y -= spaceBetweenElements * static_cast<float>(i - 1);

  // The button's one action, attached as the row is built; refreshes keep it.
  if (tw::GameObject* b = row.child(kButton))
    if (auto* button = b->get_component<tw::Button>()) {
      tw::Ref<Shop> self(this);
      button->add_listener([self, name] {
        if (Shop* shop = self.get()) shop->UpgradePerk(name);
      });
    }
  UpdatePerk(row, *perk, pdata, tw::prefs().get_int(name, keys::kPerkLevelDefaultShop));
  rendererPerks[*perk] = &row;
}

void Shop::UpdatePerk(tw::GameObject& row, Perks perk, const Perk& pdata, int perkLevel) {
  const std::string name = perk_name(perk);
  RowParts parts;
  if (!row_parts(row, parts)) return;
  tw::Prefs& store = tw::prefs();
  const int level = shown_level(perkLevel, pdata);
  const auto at = static_cast<std::size_t>(level - 1);

  if (level < static_cast<int>(pdata.maxLevel)) {
    set_text(parts.cost, "Upgrade Cost: " + std::to_string(pdata.costs[at]));
    set_text(parts.level, "LVL: " + std::to_string(level));
  } else {
    set_text(parts.level, "LVL: MAX");
    // Gone at the end of the frame; until then the other children keep their places.
    if (parts.costGo) scene().destroy(*parts.costGo);
    if (parts.buttonGo) scene().destroy(*parts.buttonGo);
  }
  set_text(parts.desc, pdata.desc);
  set_text(parts.bonus, "Bonus: " + number_text(pdata.benefitValues[at]) + pdata.valueText);
  store.set_float(bonus_key(perk), pdata.benefitValues[at]);
  if (parts.icon && pdata.icon) parts.icon->sprite = pdata.icon;  // else the template's own picture
  set_text(parts.name, upper(name));
  UpdadeBalanceText();
}

void Shop::UpdadeBalanceText() {
  if (Balance) Balance->text = "Balance: " + std::to_string(tw::prefs().get_int(keys::kSouls));
}

// ---- Buying --------------------------------------------------------------------------------

void Shop::UpgradePerk(const std::string& name) {
  std::optional<Perks> perk = ParseEnum<Perks>(name);
  if (!perk) {
    tw::log_warning("Shop: there is no perk \"" + name + "\"");
    return;
  }
  const std::string key = perk_name(*perk);  // the store's spelling, whatever case came in
  tw::Prefs& store = tw::prefs();
  const int stored = store.get_int(key, keys::kPerkLevelDefaultShop);
  const std::int64_t balance = store.get_int(keys::kSouls);
  const Perk& pdata = AssetOf(*perk);

  // A level below 1 is bought as level 1 (it shows so); the top level has nothing to sell.
  const int level = stored < 1 ? 1 : stored;
  if (level >= static_cast<int>(pdata.maxLevel)) {
    tw::log_warning("Shop: " + key + " is at its top level already");
    return;
  }
  const unsigned cost = pdata.costs[static_cast<std::size_t>(level - 1)];
  // In 64 bits, so a negative balance never suffices.
  if (balance < static_cast<std::int64_t>(cost)) {
    PlayNoMoneyAudio();
    return;
  }
  PlayBuyAudio();
  if (testMode) tw::log("Souls: " + std::to_string(balance));
  Systems::Money::RemoveMoney(static_cast<int>(cost));
  if (testMode) {
    tw::log("bought: " + key + " lvl: " + std::to_string(stored));
    tw::log("SoulsLeft: " + std::to_string(store.get_int(keys::kSouls)));
  }
  const int next = level + 1;
  store.set_int(key, next);
  // The bonus goes to disk with the level: a row refresh alone writes it without a save, and a
  // game quit before the next save would pair the new level with the old bonus.
  store.set_float(bonus_key(*perk), pdata.benefitValues[static_cast<std::size_t>(next - 1)]);
  store.save();

  auto it = rendererPerks.find(*perk);
  if (it != rendererPerks.end() && it->second) UpdatePerk(*it->second, *perk, pdata, next);
}

const Perk& Shop::AssetOf(Perks perk) {
  const Perk* found = nullptr;
  for (const PerkData& e : perkData)
    if (e.perk == perk && e.perkSO) found = e.perkSO.get();  // the last one wins
  if (found && check_perk(*found).empty()) return *found;
  auto it = fallback_.find(perk);
  if (it == fallback_.end()) {
    tw::log_error(std::string("Shop: ") +
                  (found ? "the " + std::string(perk_name(perk)) + " asset cannot be used (" + check_perk(*found) + ")"
                         : "no asset for " + std::string(perk_name(perk))) +
                  "; using the built-in values");
    Perk p = builtin_perk(perk);
    if (found) p.icon = found->icon;
    it = fallback_.emplace(perk, std::move(p)).first;
  }
  return it->second;
}

// ---- Sounds --------------------------------------------------------------------------------

void Shop::PlayBuyAudio() {
  if (audioS) audioS->play_one_shot(Buy);
}

void Shop::PlayNoMoneyAudio() {
  if (audioS) audioS->play_one_shot(NoMoney);
}

void Shop::PlayExitAudio() {
  if (audioS) audioS->play_one_shot(Exit);
}

void Shop::PlayIdleAudio() {
  if (!menuAudioS) return;
  menuAudioS->clip = Idle;
  menuAudioS->loop = true;
  menuAudioS->play();
}

// ---- The player ----------------------------------------------------------------------------

void Shop::HoldPlayer() {
  movement* m = player.get();
  if (holding_ || !m) return;
  if (m->playerState != movement::State::Menu && m->playerState != movement::State::Move) return;
  heldState_ = m->playerState;
  m->playerState = movement::State::Freezed;
  m->movementVector = {};
  if (m->anim) m->anim->set_float("Speed", 0);
  if (m->audioS) m->audioS->pause();  // the footsteps
  holding_ = true;
}

void Shop::ReleasePlayer() {
  if (!holding_) return;
  holding_ = false;
  // Only our own hold is undone: a state something else set meanwhile stands.
  if (movement* m = player.get(); m && m->playerState == movement::State::Freezed) m->playerState = heldState_;
}

// ---- Test keys -----------------------------------------------------------------------------

void Shop::update() {
  if (!testMode) return;
  int step = 0;
  if (DevShortcuts::Down(tw::Key::T)) step = 1;
  else if (DevShortcuts::Down(tw::Key::G)) step = -1;
  if (!step) return;
  tw::Prefs& store = tw::prefs();
  for (const std::string& n : names) store.set_int(n, store.get_int(n) + step);  // default 0 here
  store.save();
}

void Shop::fields(tw::Fields& f) {
  f.add("Balance", Balance);
  f.add("testMode", testMode);
  f.add("Menu", Menu);
  f.add("CanvasToDisable", CanvasToDisable);
  f.add("spaceBetweenElements", spaceBetweenElements);
  f.add("perkPrefarb", perkPrefarb);
  f.add("audioS", audioS);
  f.add("menuAudioS", menuAudioS);
  f.add("player", player);
  f.op("ShowMenu", [this] { ShowMenu(); });
  f.op("HideMenu", [this] { HideMenu(); });
  f.op("UpgradePerk", {tw::param_string("name")}, [this](const tw::OpArgs& a) { UpgradePerk(a.get_string(0)); });
}
