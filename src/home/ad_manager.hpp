#pragma once
// Loads the video placement and listens to the ad SDK from its start to its destruction. No
// advertisement is ever shown: ShowAd goes straight to the night's revive, and an error report
// on the day title screen moves on to the night after 2 s.
#include <string>

#include "platform/ads/ads.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class AdManager : public tw::Component, public tw::AdsListener {
  TW_COMPONENT(AdManager)
 public:
  tw::Ref<tw::Button> _showAdButton;  // not used
  std::string _androidAdUnitId = "VideoAd";
  std::string _adUnitId;        // set at start, not read
  std::string _adUnitIdBanner;  // not used
  std::string _gameId;          // not used

  AdManager() = default;
  // A copy is a new listener: it registers at its own start.
  AdManager(const AdManager& o)
      : tw::Component(o),
        tw::AdsListener(),
        _showAdButton(o._showAdButton),
        _androidAdUnitId(o._androidAdUnitId),
        _adUnitId(o._adUnitId),
        _adUnitIdBanner(o._adUnitIdBanner),
        _gameId(o._gameId) {}

  // Starts the revive of the GameplayManager on the same object.
  void ShowAd();

  void on_ads_ready(const std::string& placementId) override;
  void on_ads_error(const std::string& message) override;
  void on_ads_start(const std::string& placementId) override;

  void start() override;
  void on_destroy() override;
  void fields(tw::Fields& f) override;

 private:
  bool listening_ = false;
};
