#pragma once
// The renderer's insides, shared by its files: renderer.cpp (collecting the scene, the world
// passes, the debug overlay and the frame), renderer_atlas.cpp (the texture atlas) and
// renderer_ui.cpp (drawing the UI). Not a public header.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/render/gfx/device.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"

namespace tw::render_impl {

inline Vec2 rotate(Vec2 v, float deg) {
  float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A camera as it draws this frame: shake included, in the pixels of its target.
struct View {
  Vec2 center;
  float roll = 0;
  float ppu = 1;  // target pixels per world unit
  Vec2 px;        // target size
  Rect world;     // box around what it sees

  static View of(const Camera& c, Vec2 target_px) {
    View v;
    Vec3 p = c.transform().position() + c.shake_offset;
    v.center = {p.x, p.y};
    v.roll = c.transform().rotation_z() + c.shake_roll;
    float size = c.orthographic_size > 1e-4f ? c.orthographic_size : 1e-4f;
    v.ppu = target_px.y / (2 * size);
    v.px = target_px;
    float w = target_px.x / v.ppu, h = target_px.y / v.ppu;
    float cs = std::fabs(std::cos(v.roll * kDeg2Rad)), sn = std::fabs(std::sin(v.roll * kDeg2Rad));
    float bw = w * cs + h * sn, bh = w * sn + h * cs;
    v.world = {v.center.x - bw * 0.5f, v.center.y - bh * 0.5f, bw, bh};
    return v;
  }
  Vec2 to_px(Vec2 w) const {
    Vec2 d = rotate(w - center, -roll);
    return {px.x * 0.5f + d.x * ppu, px.y * 0.5f - d.y * ppu};
  }
};

// Which pass a sprite renderer draws in.
inline bool draws_unlit(const SpriteRenderer& s) {
  if (!s.lit) return true;
  if (!s.material) return false;
  return s.material->effect == MaterialEffect::Unlit || s.material->effect == MaterialEffect::Additive;
}

struct Item {
  SpriteRenderer* sr;
  int layer;
  int order;
  float screen_y;
  std::size_t seq;
};

inline gfx::HAlign h_align(TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::MiddleLeft:
    case TextAlign::LowerLeft: return gfx::HAlign::Left;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight: return gfx::HAlign::Right;
    default: return gfx::HAlign::Center;
  }
}

inline gfx::VAlign v_align(TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::UpperCenter:
    case TextAlign::UpperRight: return gfx::VAlign::Top;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    case TextAlign::LowerRight: return gfx::VAlign::Bottom;
    default: return gfx::VAlign::Middle;
  }
}

class SceneRenderer final : public Renderer {
 public:
  SceneRenderer(std::unique_ptr<gfx::Device> dev, const RendererDef& def) : dev_(std::move(dev)), def_(def) {
    set_screen_size({static_cast<float>(dev_->logical_w()), static_cast<float>(dev_->logical_h())});
  }

  ~SceneRenderer() override {
    for (auto& [key, e] : textures_)
      if (e.page < 0) dev_->destroy_texture(e.id);
    for (AtlasPage& p : pages_) dev_->destroy_texture(p.id);
  }

  void end_frame(Scene* scene, double real_dt) override {
    frame_ms_ = frame_ms_ <= 0 ? real_dt * 1000.0 : frame_ms_ * 0.9 + real_dt * 100.0;
    if (input().key_down(Key::F3)) debug_ = !debug_;
    if (debug_ && scene) inspect_input(*scene);
    draw(scene);
  }

  void scene_unloading(Scene&) override {
    warned_.clear();
    selected_ = nullptr;
  }

  bool save_screenshot(const std::string& path) override {
    if (!dev_->offscreen()) {
      // A window's back buffer is gone once presented: draw the picture again, kept this time.
      dev_->capture_next_frame();
      Engine* e = Engine::current();
      draw(e ? e->scene() : nullptr);
    } else if (!drawn_) {
      Engine* e = Engine::current();
      draw(e ? e->scene() : nullptr);
    }
    bool ok = dev_->save_png(path);
    if (ok) log("Screenshot written: " + path);
    return ok;
  }

  void set_debug_overlay(bool on) override { debug_ = on; }
  bool debug_overlay() const override { return debug_; }
  void select(GameObject* g) override { selected_ = g; }
  GameObject* selected() const override {
    GameObject* g = selected_.get();
    return g && !g->destroying() ? g : nullptr;
  }
  std::vector<std::string> debug_lines(Scene* scene) override;
  void toggle_fullscreen() override { dev_->set_fullscreen(!dev_->fullscreen()); }
  void set_fullscreen(bool on) override { dev_->set_fullscreen(on); }
  bool fullscreen() const override { return dev_->fullscreen(); }
  void set_whole_pixels(bool on) override { dev_->set_whole_pixels(on); }
  bool set_vsync(bool on) override { return dev_->set_vsync(on); }
  Vec2 window_to_logical(Vec2 window_px) const override { return dev_->window_to_logical(window_px); }
  Vec2 logical_size() const override {
    return {static_cast<float>(dev_->logical_w()), static_cast<float>(dev_->logical_h())};
  }
  // The letterbox is worked out afresh each frame; the UI lays out against the logical size,
  // which a resize does not change.
  void on_resize() override { set_screen_size(logical_size()); }
  const RenderStats& stats() const override { return stats_; }
  bool read_frame(std::vector<std::uint8_t>& rgba, int& w, int& h) override { return dev_->read_pixels(rgba, w, h); }
  void capture_next_frame() override { dev_->capture_next_frame(); }
  void set_window_size(int w, int h) override { dev_->set_window_size(w, h); }
  std::string driver_name() const override { return dev_->driver_name(); }
  void set_recording(bool on) override { dev_->set_recording(on); }
  const std::vector<gfx::DrawRecord>& recorded() const override { return dev_->recorded(); }

  void draw(Scene* scene) override;

 private:
  struct TexEntry {
    std::weak_ptr<Texture> owner;
    gfx::TextureId id;
    int page = -1;  // >= 0: a block of that atlas page, at `at`
    Vec2 at;
    bool opaque = false;  // no texel below full alpha
  };
  // Small pixel-art textures share big pages: llvmpipe pays dearly for every texture switch
  // between sprites (600 sprites over 16 textures cost twice the frame of one texture), and
  // the game makes a texture per picture. Rows of blocks, filled top to bottom; a page goes
  // when its last texture does.
  struct AtlasPage {
    gfx::TextureId id;
    int row_x = 0, row_y = 0, row_h = 0;
    int users = 0;
  };
  static constexpr int kPageSize = 2048;
  static constexpr int kAtlasMaxSide = 256;
  // Each block carries a one-texel border copied from its edge, so a sample that strays past
  // the edge reads what the texture's own clamp would have given.
  static constexpr int kBorder = 1;
  // Where a texture is drawn from: the id, and where its pixels start in it.
  struct TexSlot {
    gfx::TextureId id;
    Vec2 at;
    bool opaque = false;
    explicit operator bool() const { return static_cast<bool>(id); }
  };

  TexSlot texture_slot(const TextureRef& t);
  gfx::TextureId texture(const TextureRef& t) { return texture_slot(t).id; }
  bool place_in_atlas(const Texture& t, TexEntry& e);
  void release(TexEntry& e);
  // A sprite's rectangle in the texture it is drawn from (an empty rect is the whole texture).
  static Rect source_rect(const Sprite& sp, const TexSlot& slot) {
    Rect r = sp.rect;
    if (r.w <= 0 || r.h <= 0)
      r = {0, 0, static_cast<float>(sp.texture->width()), static_cast<float>(sp.texture->height())};
    return {r.x + slot.at.x, r.y + slot.at.y, r.w, r.h};
  }
  void sweep_textures();
  // One walk over the scene per frame for everything the frame draws (sprite renderers, lights,
  // cameras, canvases), in scene order, active and enabled ones only; an inactive object's
  // children are not visited. Each component's class is tested once, not per frame.
  void gather(Scene& s);
  void gather_tree(GameObject& g);
  std::uint8_t kind_of(const Component& c);
  void collect();
  void draw_camera_world(const Camera& cam, const View& v, bool to_target);
  void draw_sprite(const SpriteRenderer& sr, const View& v, Color light);
  void draw_ui(Scene& s);
  void draw_ui_tree(GameObject& g);
  void draw_image(const Image& img, const Rect& r);
  void draw_joystick(const Joystick& j);
  void draw_debug(Scene& s, const Camera* main);
  void inspect_input(Scene& s);
  void warn_once(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log_warning(text);
  }
  gfx::LightDraw light_draw(const Light2D& l, const View& v) const;

  std::unique_ptr<gfx::Device> dev_;
  RendererDef def_;
  RenderStats stats_;
  bool debug_ = false;
  bool drawn_ = false;
  double frame_ms_ = 0;
  std::uint32_t frame_no_ = 0;
  std::unordered_map<const Texture*, TexEntry> textures_;
  std::vector<AtlasPage> pages_;
  std::vector<std::uint8_t> block_;  // a texture with its border, on its way to a page
  std::vector<std::string> warned_;
  Ref<GameObject> selected_;

  // This frame's scene contents.
  std::unordered_map<const std::type_info*, std::uint8_t> kinds_;
  std::vector<SpriteRenderer*> all_sprites_;
  std::vector<Light2D*> all_lights_;
  std::vector<Camera*> all_cameras_;
  std::vector<Canvas*> all_canvases_;
  std::vector<SpriteRenderer*> sprites_;
  std::vector<Light2D*> point_lights_;
  Color ambient_ = Color::black();
  bool any_light_ = false;
  std::vector<Item> items_;
  std::vector<gfx::LightDraw> lights_;  // this camera's lights on screen
};

}  // namespace tw::render_impl
