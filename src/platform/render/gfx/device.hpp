#pragma once
// The drawing layer over SDL2's 2D renderer. One Device owns the window (or an off-screen
// surface), the textures and the composition of a frame:
//
//   begin_frame(clear)
//     world draws            draw_sprite / draw_geometry / draw_rect / draw_water / ...
//     begin_light_map(ambient), draw_light..., apply_light_map()   multiplies over the world
//     unlit draws            the same calls, now on top of the lit world
//     apply_post(post)       vignette, grain, grading over everything so far
//     UI draws               draw_sprite / draw_text / draw_rect / draw_radial_fill
//     draw_fade(colour)
//   present()
//
// Everything is drawn in logical pixels through a letterbox viewport and scale, so the whole
// logical picture shows in a window of any shape, with black bars on the spare sides.
// All calls happen on the thread that created the device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gfx/letterbox.hpp"
#include "platform/render/gfx/text.hpp"
#include "platform/render/gfx/types.hpp"

namespace tw::gfx {

struct DeviceDef {
  int logical_w = 1280, logical_h = 720;
  std::string title = "Totemwood";
  enum Mode { Window, Offscreen } mode = Window;
  bool prefer_software = false;
  bool vsync = false;
  std::string driver;                  // a render driver by name ("opengl", "software"); empty: SDL's pick
  int light_map_divisor = 4;           // the light map is the logical size / this, 1..4
  std::vector<std::string> font_dirs;  // empty: the default search (see TextEngine)
};

class Device {
 public:
  // nullptr, with one error line in the log, if the window or renderer cannot be made.
  static std::unique_ptr<Device> create(const DeviceDef& def);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  int logical_w() const;
  int logical_h() const;
  const char* driver_name() const;
  bool offscreen() const;

  // Window. Sizes are in points (as SDL reports events); the letterbox is in output pixels.
  // Leaving full screen gives the window its earlier size back by hand: without a window
  // manager (a bare X server) nothing else does, and the picture stayed cropped.
  void set_fullscreen(bool on);
  void set_whole_pixels(bool on);
  bool set_vsync(bool on);
  bool fullscreen() const;
  void set_window_size(int w, int h);
  Letterbox letterbox() const;
  Vec2 window_to_logical(Vec2 window_pt) const;
  Vec2 touch_to_logical(Vec2 normalised) const;

  // Textures. rgba is w*h*4 bytes, row 0 at the top; nullptr makes a transparent texture.
  // Pixel art keeps nearest filtering unless `smooth`. An invalid size logs and returns {}.
  TextureId create_texture(int w, int h, const std::uint8_t* rgba, bool smooth = false);
  bool update_texture(TextureId id, const std::uint8_t* rgba);
  // Part of a texture: a w x h block of rgba at (x, y). False when it does not fit.
  bool update_texture_rect(TextureId id, int x, int y, int w, int h, const std::uint8_t* rgba);
  TextureId create_render_target(int w, int h, bool smooth = false);
  void destroy_texture(TextureId id);  // a stale or empty id is ignored
  bool texture_size(TextureId id, int& w, int& h) const;

  // Frame passes, in the order of the header comment. Drawing outside begin_frame/present
  // is ignored with one warning.
  void begin_frame(Color clear);
  void draw_sprite(const SpriteDraw& s);
  // Triangles in logical px; indices may be null (then every three vertices make one).
  void draw_geometry(const Vertex* v, int count, const int* indices = nullptr, int index_count = 0,
                     TextureId texture = {}, Blend blend = Blend::Alpha);
  void draw_rect(Rect r, Color c, Blend blend = Blend::Alpha);
  void draw_rect_outline(Rect r, Color c, float thickness = 1);
  void draw_line(Vec2 a, Vec2 b, Color c, float thickness = 1);

  // Lights: the map starts at `ambient`; lights add to it; apply multiplies it over the
  // picture drawn so far. Sprites drawn between begin and end also go into the map. The map
  // may be built before the world (begin, lights, end_light_map) and applied after it;
  // apply ends a map still open.
  // Full-screen passes are the dearest thing on llvmpipe (about 1 ms each at 1280x720), so
  // the multiplying part of the post pass (tint, contrast, black vignette, grain) rides in
  // the light map when it can: given to end_light_map, or when apply_post directly follows
  // apply_light_map. It then also covers unlit draws made between the two calls; apply_post
  // must still be called at its place for the rest of the pass.
  void begin_light_map(Color ambient);
  void draw_light(const LightDraw& l);
  void end_light_map(const PostDraw* post = nullptr);
  void apply_light_map();

  void apply_post(const PostDraw& p);
  void draw_text(const TextDraw& t);
  TextMetrics measure_text(const TextDraw& t);
  TextEngine& text();
  void draw_radial_fill(const RadialFillDraw& f);
  void draw_water(const WaterDraw& w);
  // The sprite as several offset copies averaged together; amount 0..4 (texture pixels).
  void draw_blurred(const SpriteDraw& s, float amount);
  void draw_fade(Color c);

  // Draws go into the render target until end_target(); targets nest. `clear` empties it first.
  void begin_target(TextureId target, bool clear = true, Color clear_color = Color::clear());
  void end_target();

  void present();

  // The last presented frame's counts; with recording on also each of its draws.
  const FrameCounts& frame_counts() const;
  void set_recording(bool on);
  const std::vector<DrawRecord>& recorded() const;

  // The last presented frame, RGBA, row 0 at the top. Off screen: at logical size, always
  // available. In a window: the letterboxed picture at window pixels, available only for a
  // frame presented after capture_next_frame() (reading back stalls the pipeline).
  void capture_next_frame();
  bool read_pixels(std::vector<std::uint8_t>& rgba, int& w, int& h);
  bool save_png(const std::string& path);

  struct Impl;

 private:
  explicit Device(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::gfx
