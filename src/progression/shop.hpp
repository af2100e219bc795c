#pragma once
// The perk shop of the home: a menu panel with one row per perk (built from a row template),
// the soul balance, and a button per row that buys the next level. Levels and the bonus of the
// current level live in the store; the night reads the bonuses when it starts.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"
#include "progression/perk.hpp"

class Shop : public tw::Component {
  TW_COMPONENT(Shop)
 public:
  // Pairs a perk with its data asset (the scene's list).
  struct PerkData {
    Perks perk = Perks::Axe;
    std::shared_ptr<const Perk> perkSO;
  };

  // Fields in their authored order.
  std::map<Perks, tw::Ref<tw::GameObject>> rendererPerks;  // the open rows, one per perk
  tw::Ref<tw::Text> Balance;
  bool testMode = false;  // the T and G keys and the purchase log
  tw::Ref<tw::GameObject> Menu;
  std::vector<tw::Ref<tw::GameObject>> CanvasToDisable;  // hidden while the menu shows
  std::vector<std::string> names;                        // of Perks, taken at creation
  float spaceBetweenElements = 0;                        // canvas units from one row to the next, downwards
  tw::Ref<tw::GameObject> perkPrefarb;
  std::vector<PerkData> perkData;
  tw::Ref<tw::AudioSource> audioS;      // one-shots; must stay active while the menu hides
  tw::Ref<tw::AudioSource> menuAudioS;  // the idle loop
  tw::ClipRef Idle;
  tw::ClipRef Buy;
  tw::ClipRef NoMoney;
  tw::ClipRef Exit;
  // Ours: the player is held still while the menu is open (it walks with the keys otherwise).
  tw::Ref<movement> player;

  void ShowMenu();
  void HideMenu();
  // Buys one level of the perk named `name` (any case) when the balance allows.
  void UpgradePerk(const std::string& name);
  bool menuShown() const;

  // The value of T whose name is `value`, ignoring case; empty for a name T does not have.
  template <class T>
  static std::optional<T> ParseEnum(const std::string& value) {
    const std::vector<std::string>& all = EnumNames<T>::get();
    auto same = [&](const std::string& n) {
      return n.size() == value.size() && std::equal(n.begin(), n.end(), value.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
             });
    };
    for (std::size_t i = 0; i < all.size(); ++i)
      if (same(all[i])) return static_cast<T>(i);
    return std::nullopt;
  }

  void awake() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void SetPerks();
  void SetPerk(int i);
  void UpdatePerk(tw::GameObject& row, Perks perk, const Perk& pdata, int perkLevel);
  void UpdadeBalanceText();
  void PlayBuyAudio();
  void PlayNoMoneyAudio();
  void PlayExitAudio();
  void PlayIdleAudio();

  // The data asset of a perk: the last entry of perkData for it, or the built-in values (one
  // error) when there is none or it cannot be used.
  const Perk& AssetOf(Perks perk);
  void HoldPlayer();
  void ReleasePlayer();

  std::map<Perks, Perk> fallback_;  // built-in assets handed out in place of missing ones
  bool holding_ = false;
  movement::State heldState_ = movement::State::Menu;
};
