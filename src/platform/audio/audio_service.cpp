/*
 * Advances whichever engine audio() returns that frame, ignoring the scene.
 */
#include "platform/audio/audio_service.hpp"

#include "platform/audio/audio_engine.hpp"

namespace tw {

void AudioService::end_frame(Scene*, double real_dt) { audio().update(real_dt); }

}  // namespace tw
