#pragma once
// What the world draws: sprite renderers, cameras, 2D lights and the post-processing volume.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/sprite.hpp"

namespace tw {

// Sorting layers: one named, ordered list for the whole game (first drawn first).
void set_sorting_layers(const std::vector<std::string>& names);
const std::vector<std::string>& sorting_layers();
int sorting_layer_index(const std::string& name);  // unknown names sort as "Default"

class SpriteRenderer : public Component {
  TW_COMPONENT(SpriteRenderer)
 public:
  SpriteRef sprite;
  Color color = Color::white();  // values above 1 clamp when drawn
  bool flip_x = false;
  bool flip_y = false;
  std::string sorting_layer = "Default";
  int sorting_order = 0;
  bool lit = true;  // false: drawn after the light map, at full brightness
  MaterialRef material;
  // Size in world units at scale 1 (the sprite's size), and world bounds.
  Vec2 size() const;
  Rect bounds() const;
  void fields(Fields& f) override;
};

class Camera : public Component {
  TW_COMPONENT(Camera)
 public:
  float orthographic_size = 5.0f;  // half the visible height in world units
  Color background = Color::black();
  int depth = 0;              // higher draws later
  TextureRef target_texture;  // null: the screen
  // Sorting layers this camera does not draw (a reflection leaves out the ground it lies on).
  std::vector<std::string> hidden_layers;
  // Added to the position when drawing only (camera shake), never to the transform.
  Vec3 shake_offset;
  float shake_roll = 0;  // degrees

  float aspect() const;                    // width / height of the target
  Vec2 world_to_screen(Vec3 world) const;  // logical pixels, y down
  Vec3 screen_to_world(Vec2 screen) const;
  Rect view_rect() const;  // world rectangle seen
  // The camera drawing to the screen with the lowest depth, on an active object.
  static Camera* main();
  void fields(Fields& f) override;
};

enum class LightType { Global, Point };

class Light2D : public Component {
  TW_COMPONENT(Light2D)
 public:
  LightType light_type = LightType::Point;
  Color color = Color::white();
  float intensity = 1.0f;
  float point_light_inner_radius = 0.0f;
  float point_light_outer_radius = 1.0f;
  float point_light_inner_angle = 360.0f;  // degrees, centred on the light's local up axis
  float point_light_outer_angle = 360.0f;
  float falloff_intensity = 0.5f;  // 0 hard edge .. 1 very soft
  // Sorting layers it lights; empty means every lit layer. A global light sets their ambient.
  std::vector<std::string> target_sorting_layers;
  // The intensity as last drawn, for the renderer's easing (see set_light_easing); -1 before the
  // first frame that drew it. Not a setting.
  float drawn_intensity = -1;
  std::uint64_t drawn_frame = 0;

  // Every light on an active object of the scene.
  static std::vector<Light2D*> all(Scene& s);
  void fields(Fields& f) override;
};

// Post-processing on a camera's object: vignette, film grain, colour grading.
class PostProcessVolume : public Component {
  TW_COMPONENT(PostProcessVolume)
 public:
  bool vignette = true;
  float vignette_intensity = 0.45f;
  float vignette_smoothness = 0.4f;
  Color vignette_color = Color::black();
  bool grain = true;
  float grain_intensity = 0.25f;
  bool grading = true;
  Color grading_tint{0.85f, 0.9f, 1.05f, 1};  // multiplied over the picture
  float grading_saturation = 0.8f;
  float grading_contrast = 1.1f;
  void fields(Fields& f) override;
};

}  // namespace tw
