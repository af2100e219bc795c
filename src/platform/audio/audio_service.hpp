#pragma once
// Advances the audio engine once per frame with the real frame time, so delays, clip ends and
// one-shots go on while the game's time scale is 0. The program adds it with
// engine.add_service(&service) or engine.owned_service<AudioService>().
#include "platform/core/engine.hpp"

namespace tw {

class AudioService : public EngineService {
 public:
  AudioService() = default;
  explicit AudioService(Engine&) {}
  // After the scene's frame, so the sources' end-of-frame sync is already on the voices.
  void end_frame(Scene* scene, double real_dt) override;
};

}  // namespace tw
