#pragma once
// Our own component: a looping sound scaled by the distance to the player.
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"

// Scales a looping sound by the distance to the player: a giant's steps are heard coming,
// not everywhere in the forest at once.
class DistanceVolume : public tw::Component {
  TW_COMPONENT(DistanceVolume)
 public:
  tw::Ref<tw::AudioSource> source;
  tw::Ref<tw::GameObject> listener;
  float maxVolume = 1;
  float hearRange = 30;  // silent at or beyond this distance
  void update() override;
  void fields(tw::Fields& f) override;
};
