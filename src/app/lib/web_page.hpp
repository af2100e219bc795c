#pragma once
// What the browser page can ask the running game (scripts/web/browser_test.mjs and the page's
// own status line use it): the active scene, frames run, frame work times. Only the web build
// exports these; elsewhere attach does nothing.

namespace tw {
class Engine;
}

namespace tw::app {

class WindowLoop;

// The engine and loop the exported functions read; both must outlive the page (they do: the
// browser's main loop keeps them alive until the page closes).
void web_page_attach(Engine* engine, WindowLoop* loop);

}  // namespace tw::app
