#include "app/lib/seams.hpp"

#include "platform/core/log.hpp"

namespace tw::app {

std::unique_ptr<Renderer> make_renderer(const RendererDef&) {
  // The drawing layer exists but the scene renderer on top of it is not built yet.
  log_warning("No renderer in this build: running without pictures");
  return nullptr;
}

// start_autoplay and autoplay_finished live with the autoplayer (autoplay.cpp).

}  // namespace tw::app
