#include "app/lib/seams.hpp"

#include "platform/core/log.hpp"

namespace tw::app {

std::unique_ptr<Renderer> make_renderer(const RendererDef&) {
  // The drawing layer exists but the scene renderer on top of it is not built yet.
  log_warning("No renderer in this build: running without pictures");
  return nullptr;
}

bool start_autoplay(Engine&, const AutoplayRequest&) {
  log_warning("The autoplayer is not built yet: running without it");
  return false;
}

bool autoplay_finished() { return true; }

}  // namespace tw::app
