#pragma once
// Initialises the ad network's SDK with the game's id for the system the game runs on. The ids
// are the scene's; without an SDK (the default) nothing happens.
#include <string>

#include "platform/core/object.hpp"

class AdsInit : public tw::Component {
  TW_COMPONENT(AdsInit)
 public:
  std::string _androidGameId;
  std::string _iOsGameId;
  bool _testMode = true;
  bool _enablePerPlacementMode = true;
  std::string _gameId;  // the id chosen at initialisation

  void InitializeAds();

  void awake() override;
  void fields(tw::Fields& f) override;
};
