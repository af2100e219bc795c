/*
 * Picks a game id by operating system, keeps it in _gameId and initialises the ads service with
 * it, on awake or through the InitializeAds operation.
 */
#include "home/ads_init.hpp"

#include "platform/ads/ads.hpp"

void AdsInit::awake() { InitializeAds(); }

void AdsInit::InitializeAds() {
  // Every system other than iOS takes the Android id.
  _gameId = tw::operating_system() == tw::OperatingSystem::IOS ? _iOsGameId : _androidGameId;
  tw::ads().initialize(_gameId, _testMode, _enablePerPlacementMode);
}

void AdsInit::fields(tw::Fields& f) {
  f.add("_androidGameId", _androidGameId);
  f.add("_iOsGameId", _iOsGameId);
  f.add("_testMode", _testMode);
  f.add("_enablePerPlacementMode", _enablePerPlacementMode);
  f.add("_gameId", _gameId);
  f.op("InitializeAds", [this] { InitializeAds(); });
}
