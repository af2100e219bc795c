#include "app/lib/seams.hpp"

#include "platform/core/log.hpp"

namespace tw::app {

std::unique_ptr<Renderer> make_renderer(const RendererDef& def) { return Renderer::create(def); }

// start_autoplay and autoplay_finished live with the autoplayer (autoplay.cpp).

}  // namespace tw::app
