#pragma once
// Value types of the drawing layer. Positions are logical screen pixels: origin at the top-left
// corner of the logical picture, x to the right, y down. Angles are degrees, counter-clockwise
// as seen on screen, 0 meaning "pointing up", unless a field says otherwise.
#include <cstdint>

#include "platform/core/math.hpp"

namespace tw::gfx {

// A texture slot: {index, generation}; zero is "no texture". Reads as invalid once destroyed.
struct TextureId {
  std::uint32_t value = 0;
  bool operator==(const TextureId&) const = default;
  explicit operator bool() const { return value != 0; }
};

enum class Blend {
  Alpha,     // ordinary transparency
  Additive,  // dst + src * alpha: glows, light sprites
  Multiply,  // dst * src where the source is opaque, dst where it is transparent
  None,      // overwrite, alpha included
};

// One vertex of draw_geometry. uv is 0..1 over the texture (ignored without a texture).
struct Vertex {
  Vec2 pos;
  Color color;
  Vec2 uv;
};

// A textured quad. With `pivot` (0..1 of the size, 0,0 = top-left) placed at `pos`, turned by
// `rotation` about the pivot. An empty src (w or h 0) means the whole texture; a zero size
// means the source size in pixels.
struct SpriteDraw {
  TextureId texture;
  Rect src;  // texture pixels, x, y = top-left, row 0 at the top
  Vec2 pos;
  Vec2 size;
  float rotation = 0;
  Vec2 pivot{0.5f, 0.5f};
  Color color = Color::white();  // channels above 1 clamp to 1
  bool flip_x = false;
  bool flip_y = false;
  Blend blend = Blend::Alpha;
  // Every texel of the source is opaque (a blurred one may then be drawn from a cache).
  bool opaque = false;
};

// A light drawn into the light map. Full `color` * `intensity` inside `inner_radius`, fading
// smoothly to nothing at `outer_radius`. The cone points along the light's up axis turned by
// `direction`; full strength within +-inner_angle/2, none beyond +-outer_angle/2.
// outer_angle 360 is a full circle; outer_angle 0 (or radius 0, or intensity 0) draws nothing.
struct LightDraw {
  Vec2 center;
  float outer_radius = 100;
  float inner_radius = 0;
  Color color = Color::white();
  float intensity = 1;
  float direction = 0;
  float inner_angle = 360;
  float outer_angle = 360;
};

// Full-screen finishing pass over the lit world, each effect switchable.
struct PostDraw {
  bool vignette = false;
  float vignette_strength = 0.4f;  // 0..1, darkness added at the corners
  float vignette_softness = 0.5f;  // 0 = a narrow dark rim, 1 = darkening from the centre
  Color vignette_color = Color::black();

  bool grain = false;
  float grain_amount = 0.15f;     // 0..1, how much a grain speck may darken
  bool grain_moving = true;       // a new grain pattern position each frame
  std::uint32_t grain_frame = 0;  // frame number; the caller's clock decides the motion

  bool grading = false;
  Color grade_tint = Color::white();  // multiplied over the picture
  Color grade_lift = Color::clear();  // added after the tint (rgb; alpha ignored)
  float grade_contrast = 1;           // 0..1: pulls values towards mid grey
};

// Part of a rectangle or ellipse filled like a clock hand sweeping from `start_angle`
// (degrees from 12 o'clock, measured clockwise) over `amount` * 360 degrees, clockwise or not.
// With a texture, its `src` part is mapped over `rect` and shows only inside the swept part.
struct RadialFillDraw {
  Rect rect;  // logical px, x, y = top-left
  float amount = 1;
  float start_angle = 0;
  bool clockwise = true;
  bool ellipse = false;  // true: the ellipse inside rect; false: the whole rect
  Color color = Color::white();
  TextureId texture;
  Rect src;
  Blend blend = Blend::Alpha;
};

// A texture drawn through a moving grid whose texture coordinates wobble with time: the water
// reflection. Strength values are in texture-coordinate units (0..1 of the texture).
struct WaterDraw {
  TextureId texture;
  Rect rect;       // logical px
  float time = 0;  // seconds on the caller's clock
  float turbulence = 0.4f;
  float speed = 0.01f;
  float refraction = 0.5f;  // share of the wobble that goes into the vertical direction
  float noise_scale = 10;
  float noise_power = 0.03f;
  Vec2 pattern_size_reduction{1, 1};  // larger values make smaller ripples on that axis
  Color color = Color::white();
  bool flip_y = true;  // a reflection shows the filmed picture upside down
  // Above 0: drawn as the ellipse inside the rectangle, fading out over this share of its radius
  // (a puddle); 0: the whole rectangle.
  float oval_edge = 0;
  int columns = 24;
  int rows = 12;
};

// One drawing call of a frame, as the device sent it to SDL: what it was, into which target, how
// big. Kept only while recording (see Device::set_recording), so a benchmark can draw the same
// frame with bare SDL calls and tests can check the passes a frame takes.
struct DrawRecord {
  enum class Kind : std::uint8_t {
    Clear,     // the whole target
    Copy,      // a textured quad (sprite, the light map's multiply)
    Geometry,  // triangles (lights, fills, water, the post pass)
    Text,      // one label: its glyph quads in one call per page
    Fill,      // an untextured rectangle
    Light,     // one light of the light map's batch (not a call of its own)
  };
  enum class Into : std::uint8_t { Screen, LightMap, Target };
  Kind kind = Kind::Copy;
  Into into = Into::Screen;
  Blend blend = Blend::Alpha;
  bool light_map = false;          // a Copy of the light map itself
  bool repeat = false;             // a further copy of the picture before it (a blur): no new layer
  bool smooth = false;             // the texture is sampled linearly
  int tex_w = 0, tex_h = 0;        // 0: untextured
  int target_w = 0, target_h = 0;  // the target's size (Into::Target)
  int vertices = 0;
  Rect box;  // what it covers, in logical px of the screen (the light map: before its scale-down)
};

// What a frame cost in passes, counted on every frame.
struct FrameCounts {
  int draws = 0;            // calls that draw (clears included)
  int target_switches = 0;  // changes of the render target
  int clears = 0;
  int full_screen = 0;  // draws and clears that cover the whole screen or light map
};

}  // namespace tw::gfx
