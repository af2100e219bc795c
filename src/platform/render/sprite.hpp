#pragma once
// Textures, sprites and materials: CPU-side pixels uploaded to the renderer on first draw.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace tw {

class Texture {
 public:
  Texture(int w, int h, std::vector<std::uint8_t> rgba, std::string name = {});
  // A render target (the water reflection): pixels live on the renderer only.
  static std::shared_ptr<Texture> render_target(int w, int h, std::string name = {});
  // Pixels made by `make` when they are first read, that is when the texture is first drawn:
  // for a big picture a scene holds from its start but shows late. `make` should give
  // w * h * 4 bytes; anything else is drawn blank.
  static std::shared_ptr<Texture> deferred(int w, int h, std::function<std::vector<std::uint8_t>()> make,
                                           std::string name = {});
  int width() const { return w_; }
  int height() const { return h_; }
  const std::string& name() const { return name_; }
  const std::vector<std::uint8_t>& pixels() const {  // RGBA8, row 0 at the top
    if (make_) make_pixels();
    return rgba_;
  }
  bool pixels_made() const { return !make_; }
  bool is_render_target() const { return target_; }
  // Renderer-side id; 0 until uploaded. Internal to the renderer.
  std::uint32_t gpu_id = 0;
  bool smooth = false;  // linear filtering; pixel art stays nearest

 private:
  void make_pixels() const;
  int w_, h_;
  mutable std::vector<std::uint8_t> rgba_;
  mutable std::function<std::vector<std::uint8_t>()> make_;  // set until a deferred texture is read
  std::string name_;
  bool target_ = false;
};
using TextureRef = std::shared_ptr<Texture>;

struct Sprite {
  std::string name;
  TextureRef texture;
  Rect rect;               // pixels in the texture, x, y from the top-left
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the rect, y from the bottom
  float pixels_per_unit = 32.0f;
  Vec2 size_units() const { return {rect.w / pixels_per_unit, rect.h / pixels_per_unit}; }
};
using SpriteRef = std::shared_ptr<const Sprite>;

// A sprite covering a whole texture.
SpriteRef make_sprite(TextureRef tex, std::string name = {}, Vec2 pivot = {0.5f, 0.5f}, float ppu = 32.0f);

// Built-in effects a material can ask for. Water reads "_RenderTex" (the filmed texture),
// "_Color", "_TurbulencesStrength", "_WaterSpeed", "_Refraction", "_NoiseScale", "_NoisePower",
// "_PatternSizeReduction" and "_OvalEdge" (above 0: an ellipse with that soft edge); Blur reads
// "_BlurAmount" (0..4 pixels of the sprite's texture).
enum class MaterialEffect { None, Water, Blur, Additive, Unlit };

class Material {
 public:
  MaterialEffect effect = MaterialEffect::None;
  std::string name;
  void set_float(const std::string& k, float v) { floats_[k] = v; }
  float get_float(const std::string& k, float def = 0) const {
    auto it = floats_.find(k);
    return it == floats_.end() ? def : it->second;
  }
  bool has_float(const std::string& k) const { return floats_.count(k) != 0; }
  void set_color(const std::string& k, Color v) { colors_[k] = v; }
  Color get_color(const std::string& k, Color def = Color::white()) const {
    auto it = colors_.find(k);
    return it == colors_.end() ? def : it->second;
  }
  void set_vector(const std::string& k, Vec3 v) { vectors_[k] = v; }
  Vec3 get_vector(const std::string& k) const {
    auto it = vectors_.find(k);
    return it == vectors_.end() ? Vec3{} : it->second;
  }
  void set_texture(const std::string& k, TextureRef t) { textures_[k] = std::move(t); }
  TextureRef get_texture(const std::string& k) const {
    auto it = textures_.find(k);
    return it == textures_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vec3> vectors_;
  std::map<std::string, TextureRef> textures_;
};
using MaterialRef = std::shared_ptr<Material>;

}  // namespace tw
