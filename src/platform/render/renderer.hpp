#pragma once
// Draws the active scene each frame: cameras, lit sprites, light map, unlit sprites,
// post-processing, UI, debug overlay, and the scene-fade on top of all. Created by the program;
// headless runs make one only when they need pictures (screenshots, render tests).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/render/gfx/types.hpp"

namespace tw {

struct RendererDef {
  int logical_w = 1280;
  int logical_h = 720;
  std::string title = "Totemwood";
  bool window = true;  // false: off-screen (headless pictures)
  bool prefer_software = false;
  bool vsync = false;
  std::string driver;  // a render driver by name ("opengl", "software"); empty: SDL's pick
  // Light map resolution: logical size / this (1..4). 4 looks the same as 2 at 1280x720 (the
  // light is smooth and linearly filtered) and draws the lights into a quarter of the pixels.
  int light_map_divisor = 4;
};

// What the last drawn frame did (for tests, the benchmark and the debug overlay).
struct RenderStats {
  int cameras = 0;
  int sprites_drawn = 0;   // draw calls for sprite renderers
  int sprites_culled = 0;  // outside every camera's view: no draw call
  int lights_drawn = 0;
  int ui_elements = 0;
  bool post = false;        // a post-processing pass ran
  bool fade = false;        // the scene fade was drawn
  gfx::FrameCounts passes;  // draw calls, target switches, clears, full-screen passes
};

class Renderer : public EngineService {
 public:
  static std::unique_ptr<Renderer> create(const RendererDef& def);  // nullptr + log on failure
  ~Renderer() override;
  virtual bool save_screenshot(const std::string& path) = 0;  // the last drawn frame
  virtual void set_debug_overlay(bool on) = 0;
  virtual bool debug_overlay() const = 0;
  // The overlay's field inspector. While the overlay is on, a click or tap selects the object
  // whose sprite is under it (nothing there: none) and Tab steps through the objects nearest
  // the main camera's centre. Held as a weak reference: a destroyed object reads as none.
  virtual void select(GameObject* g) = 0;
  virtual GameObject* selected() const = 0;
  // The overlay's text as it is drawn: the frame line (from the last drawn frame's figures),
  // then the selected object's lines (see inspector::lines).
  virtual std::vector<std::string> debug_lines(Scene* scene) = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  // Whole-number scaling of the logical picture (sharp pixels, wider bars) or smooth fitting.
  virtual void set_whole_pixels(bool on) = 0;
  // False when the driver cannot switch it.
  virtual bool set_vsync(bool on) = 0;
  // Window pixels (mouse, touch normalised * window size) to logical pixels.
  virtual Vec2 window_to_logical(Vec2 window_px) const = 0;
  virtual Vec2 logical_size() const = 0;
  // The window size changed.
  virtual void on_resize() = 0;
  // Draws the scene now (used by the frame's end; also callable for a picture on demand).
  virtual void draw(Scene* scene) = 0;
  virtual const RenderStats& stats() const = 0;
  // The last drawn frame, RGBA, row 0 at the top (off screen: logical size; in a window only
  // after save_screenshot or a draw that followed capture_next_frame()).
  virtual bool read_frame(std::vector<std::uint8_t>& rgba, int& w, int& h) = 0;
  virtual void capture_next_frame() = 0;
  // Window size in points (no effect off screen).
  virtual void set_window_size(int w, int h) = 0;
  // Name of SDL's render driver in use ("opengl", "software"...).
  virtual std::string driver_name() const = 0;
  // Keeps each draw call of the frames drawn from now on (the last one is kept), so a frame can
  // be looked at or drawn again by other means.
  virtual void set_recording(bool on) = 0;
  virtual const std::vector<gfx::DrawRecord>& recorded() const = 0;
};

// The light map's exposure: one multiplier over the ambient and every light (the brightness
// setting). 1 draws the lights as authored; kept within 0.25..4.
void set_light_exposure(float k);
float light_exposure();
// Light easing (reduce flashing): when above 0, the drawn intensity of each light follows its
// field at most one full step (its larger value, 1 at least) per this many real seconds, so a
// light switched on or off fades instead. The field itself is never changed. 0: off.
void set_light_easing(float seconds);
float light_easing();

// Logical screen size the UI and cameras lay out against (the renderer sets it; 1280 x 720
// when there is none).
Vec2 screen_size();
void set_screen_size(Vec2 s);

// Logical pixels per millimetre on the display, for controls sized in millimetres. The window
// sets it from the display's DPI and the letterbox; until then 8.3 (the logical width across a
// 6-inch phone held sideways). A value that is not above 0 is refused.
inline constexpr float kDefaultScreenPxPerMm = 8.3f;
float screen_px_per_mm();
void set_screen_px_per_mm(float px_per_mm);

// The part of the logical screen clear of notches and rounded corners, as insets in logical
// pixels from each edge; zero where the platform reports none (SDL 2.26 on desktop has no such
// query: the window is all safe).
struct SafeInsets {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const SafeInsets&) const = default;
};
SafeInsets screen_safe_insets();
void set_screen_safe_insets(SafeInsets insets);

}  // namespace tw
