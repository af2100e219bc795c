/*
 * Registers for ad events at start and unregisters on destruction, with listening_ recording
 * whether there is a registration to undo. Most events are only logged; an error on the day title
 * screen also starts a DayStatus sequence, and ShowAd calls Respawn directly.
 */
#include "home/ad_manager.hpp"

#include "home/day_status.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "play/gameplay_manager.hpp"

namespace {
constexpr float kErrorMoveOnSeconds = 2.0f;
}  // namespace

void AdManager::start() {
  tw::ads().load(_androidAdUnitId);
  tw::ads().add_listener(this);
  listening_ = true;
  _adUnitId = _androidAdUnitId;
}

void AdManager::on_destroy() {
  // An object destroyed before its start never registered, so there is nothing to remove.
  if (listening_) tw::ads().remove_listener(this);
  listening_ = false;
}

void AdManager::ShowAd() {
  if (GameplayManager* gm = get_component<GameplayManager>()) gm->Respawn();
  else tw::log_warning("AdManager: no GameplayManager on " + name() + ", nothing to revive");
}

void AdManager::on_ads_ready(const std::string& /*placementId*/) { tw::log("Ads are ready"); }

void AdManager::on_ads_start(const std::string& /*placementId*/) { tw::log("Ads Started"); }

void AdManager::on_ads_error(const std::string& /*message*/) {
  // Only the day title screen moves on; elsewhere an error changes nothing.
  if (!scene().find_object_of_type<DayStatus>()) return;
  start_sequence(DayStatus::GTS(kErrorMoveOnSeconds));
  tw::log("Ads Error");
}

void AdManager::fields(tw::Fields& f) {
  f.add("_showAdButton", _showAdButton);
  f.add("_androidAdUnitId", _androidAdUnitId);
  f.add("_adUnitId", _adUnitId);
  f.add("_adUnitIdBanner", _adUnitIdBanner);
  f.add("_gameId", _gameId);
  f.op("ShowAd", [this] { ShowAd(); });
}
