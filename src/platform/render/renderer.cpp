#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/gfx/device.hpp"
#include "platform/render/gfx/meshes.hpp"
#include "platform/render/inspector.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

namespace tw {

namespace {
Vec2 g_screen_size{1280, 720};
}  // namespace

Vec2 screen_size() { return g_screen_size; }
void set_screen_size(Vec2 s) {
  if (s.x > 0 && s.y > 0) g_screen_size = s;
}

Renderer::~Renderer() = default;

namespace {

Vec2 rotate(Vec2 v, float deg) {
  float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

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
bool draws_unlit(const SpriteRenderer& s) {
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

gfx::HAlign h_align(TextAlign a) {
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

gfx::VAlign v_align(TextAlign a) {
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

  void draw(Scene* scene) override;

 private:
  struct TexEntry {
    std::weak_ptr<Texture> owner;
    gfx::TextureId id;
    int page = -1;  // >= 0: a block of that atlas page, at `at`
    Vec2 at;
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
    explicit operator bool() const { return static_cast<bool>(id); }
  };

  TexSlot texture_slot(const TextureRef& t);
  gfx::TextureId texture(const TextureRef& t) { return texture_slot(t).id; }
  bool place_in_atlas(const Texture& t, TexEntry& e);
  void release(TexEntry& e);
  // A sprite's rectangle in the texture it is drawn from (an empty rect is the whole texture).
  static Rect source_rect(const Sprite& sp, const TexSlot& slot) {
    Rect r = sp.rect;
    if (r.w <= 0 || r.h <= 0) r = {0, 0, static_cast<float>(sp.texture->width()), static_cast<float>(sp.texture->height())};
    return {r.x + slot.at.x, r.y + slot.at.y, r.w, r.h};
  }
  void sweep_textures();
  void collect(Scene& s);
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
  std::vector<SpriteRenderer*> sprites_;
  std::vector<Light2D*> point_lights_;
  Color ambient_ = Color::black();
  bool any_light_ = false;
  std::vector<Item> items_;
  std::vector<gfx::LightDraw> lights_;  // this camera's lights on screen
};

std::unique_ptr<Renderer> make(const RendererDef& def) {
  gfx::DeviceDef d;
  d.logical_w = def.logical_w;
  d.logical_h = def.logical_h;
  d.title = def.title;
  d.mode = def.window ? gfx::DeviceDef::Window : gfx::DeviceDef::Offscreen;
  d.prefer_software = def.prefer_software;
  d.vsync = def.vsync;
  d.driver = def.driver;
  d.light_map_divisor = def.light_map_divisor;
  auto dev = gfx::Device::create(d);
  if (!dev) return nullptr;
  return std::make_unique<SceneRenderer>(std::move(dev), def);
}

bool SceneRenderer::place_in_atlas(const Texture& t, TexEntry& e) {
  if (t.is_render_target() || t.smooth || t.pixels().empty()) return false;  // smooth ones would bleed
  int w = t.width(), h = t.height();
  if (w <= 0 || h <= 0 || w > kAtlasMaxSide || h > kAtlasMaxSide) return false;
  int bw = w + 2 * kBorder, bh = h + 2 * kBorder;
  auto fits = [&](AtlasPage& p) {
    if (p.row_x + bw > kPageSize) {  // next row
      p.row_x = 0;
      p.row_y += p.row_h;
      p.row_h = 0;
    }
    return p.row_y + bh <= kPageSize;
  };
  int index = -1;
  if (!pages_.empty() && fits(pages_.back())) index = static_cast<int>(pages_.size()) - 1;
  if (index < 0) {
    gfx::TextureId id = dev_->create_texture(kPageSize, kPageSize, nullptr, false);
    if (!id) return false;
    pages_.push_back({id});
    index = static_cast<int>(pages_.size()) - 1;
  }
  AtlasPage& p = pages_[static_cast<std::size_t>(index)];
  block_.resize(static_cast<std::size_t>(bw) * bh * 4);
  const std::uint8_t* src = t.pixels().data();
  for (int y = 0; y < bh; ++y) {
    int sy = std::clamp(y - kBorder, 0, h - 1);
    for (int x = 0; x < bw; ++x) {
      int sx = std::clamp(x - kBorder, 0, w - 1);
      std::memcpy(&block_[(static_cast<std::size_t>(y) * bw + x) * 4], &src[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
    }
  }
  if (!dev_->update_texture_rect(p.id, p.row_x, p.row_y, bw, bh, block_.data())) return false;
  e.id = p.id;
  e.page = index;
  e.at = {static_cast<float>(p.row_x + kBorder), static_cast<float>(p.row_y + kBorder)};
  p.row_x += bw;
  p.row_h = std::max(p.row_h, bh);
  ++p.users;
  return true;
}

void SceneRenderer::release(TexEntry& e) {
  if (e.page < 0) {
    dev_->destroy_texture(e.id);
    return;
  }
  AtlasPage& p = pages_[static_cast<std::size_t>(e.page)];
  if (--p.users > 0) return;
  // Emptied: the last page starts over, others go (their slots stay, so indices hold).
  if (e.page + 1 == static_cast<int>(pages_.size())) {
    p.row_x = p.row_y = p.row_h = 0;
  } else {
    dev_->destroy_texture(p.id);
    p.id = {};
    p.row_y = kPageSize;  // full: never chosen again
  }
}

SceneRenderer::TexSlot SceneRenderer::texture_slot(const TextureRef& t) {
  if (!t) return {};
  auto it = textures_.find(t.get());
  // The address may belong to a texture made after an old one at the same place was freed.
  if (it != textures_.end() && it->second.owner.lock() == t) return {it->second.id, it->second.at};
  if (it != textures_.end()) {
    release(it->second);
    textures_.erase(it);
  }
  TexEntry e;
  e.owner = t;
  if (!place_in_atlas(*t, e)) {
    if (t->is_render_target()) {
      e.id = dev_->create_render_target(t->width(), t->height(), t->smooth);
    } else {
      e.id = dev_->create_texture(t->width(), t->height(), t->pixels().empty() ? nullptr : t->pixels().data(), t->smooth);
    }
  }
  if (!e.id) {
    warn_once("tex:" + t->name(), "Texture '" + t->name() + "' could not be made; its sprites are not drawn");
    return {};
  }
  t->gpu_id = e.id.value;
  textures_[t.get()] = e;
  return {e.id, e.at};
}

void SceneRenderer::sweep_textures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      release(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::collect(Scene& s) {
  sprites_.clear();
  point_lights_.clear();
  ambient_ = Color::black();
  any_light_ = false;
  for (SpriteRenderer* sr : s.find_objects_of_type<SpriteRenderer>())
    if (!sr->destroying() && sr->sprite && sr->sprite->texture) sprites_.push_back(sr);
  for (Light2D* l : s.find_objects_of_type<Light2D>()) {
    if (l->destroying()) continue;
    any_light_ = true;
    if (l->light_type == LightType::Global) {
      // One light map serves every layer, so the brightest global light per channel sets it.
      Color c = l->color * std::max(0.0f, l->intensity);
      ambient_ = {std::max(ambient_.r, c.r), std::max(ambient_.g, c.g), std::max(ambient_.b, c.b), 1};
    } else if (l->intensity > 0 && l->point_light_outer_radius > 0 && l->point_light_outer_angle > 0) {
      point_lights_.push_back(l);
    }
  }
}

gfx::LightDraw SceneRenderer::light_draw(const Light2D& l, const View& v) const {
  gfx::LightDraw d;
  Vec3 p = l.transform().position();
  d.center = v.to_px({p.x, p.y});
  d.outer_radius = std::max(0.0f, l.point_light_outer_radius) * v.ppu;
  d.inner_radius = clampf(l.point_light_inner_radius, 0, l.point_light_outer_radius) * v.ppu;
  d.color = l.color;
  d.intensity = l.intensity;
  Vec3 up = l.transform().up();
  // 0 is straight up on screen, counter-clockwise positive; a rolled camera turns it back.
  d.direction = std::atan2(-up.x, up.y) * kRad2Deg - v.roll;
  d.outer_angle = clampf(l.point_light_outer_angle, 0, 360);
  d.inner_angle = clampf(l.point_light_inner_angle, 0, d.outer_angle);
  return d;
}

void SceneRenderer::draw_sprite(const SpriteRenderer& sr, const View& v, Color light) {
  const Sprite& sp = *sr.sprite;
  TexSlot slot = texture_slot(sp.texture);
  if (!slot) return;
  gfx::TextureId tex = slot.id;
  const Transform& t = sr.transform();
  Vec3 pos = t.position();
  Vec3 sc = t.lossy_scale();
  bool fx = sr.flip_x != (sc.x < 0), fy = sr.flip_y != (sc.y < 0);
  Vec2 units = sp.size_units();
  gfx::SpriteDraw d;
  d.texture = tex;
  d.src = source_rect(sp, slot);
  d.pos = v.to_px({pos.x, pos.y});
  d.size = {units.x * std::fabs(sc.x) * v.ppu, units.y * std::fabs(sc.y) * v.ppu};
  // The pivot's y counts from the bottom in sprites and from the top on screen; a flip
  // mirrors about the pivot, as the transform would.
  d.pivot = {sp.pivot.x, 1 - sp.pivot.y};
  if (fx) d.pivot.x = 1 - d.pivot.x;
  if (fy) d.pivot.y = 1 - d.pivot.y;
  d.flip_x = fx;
  d.flip_y = fy;
  d.rotation = t.rotation_z() - v.roll;
  Color c{clamp01(sr.color.r), clamp01(sr.color.g), clamp01(sr.color.b), clamp01(sr.color.a)};
  d.color = {c.r * clamp01(light.r), c.g * clamp01(light.g), c.b * clamp01(light.b), c.a};
  ++stats_.sprites_drawn;
  const Material* m = sr.material.get();
  if (!m || m->effect == MaterialEffect::None || m->effect == MaterialEffect::Unlit) {
    dev_->draw_sprite(d);
    return;
  }
  switch (m->effect) {
    case MaterialEffect::Additive:
      d.blend = gfx::Blend::Additive;
      dev_->draw_sprite(d);
      break;
    case MaterialEffect::Blur: dev_->draw_blurred(d, clampf(m->get_float("_BlurAmount", 0), 0, 4)); break;
    case MaterialEffect::Water: {
      TextureRef rt = m->get_texture("_RenderTex");
      gfx::TextureId wt = rt ? texture(rt) : gfx::TextureId{};
      if (!wt) {
        warn_once("water:" + m->name, "Water material '" + m->name + "' has no _RenderTex; drawn as a plain sprite");
        dev_->draw_sprite(d);
        break;
      }
      gfx::WaterDraw w;
      w.texture = wt;
      w.rect = {d.pos.x - d.pivot.x * d.size.x, d.pos.y - d.pivot.y * d.size.y, d.size.x, d.size.y};
      w.time = static_cast<float>(time().time());
      w.turbulence = m->get_float("_TurbulencesStrength", w.turbulence);
      w.speed = m->get_float("_WaterSpeed", w.speed);
      w.refraction = m->get_float("_Refraction", w.refraction);
      w.noise_scale = m->get_float("_NoiseScale", w.noise_scale);
      w.noise_power = m->get_float("_NoisePower", w.noise_power);
      w.oval_edge = m->get_float("_OvalEdge", 0);
      if (m->has_float("_PatternSizeReduction")) {
        float r = m->get_float("_PatternSizeReduction");
        w.pattern_size_reduction = {r, r};
      } else {
        Vec3 r = m->get_vector("_PatternSizeReduction");
        if (r.x > 0 && r.y > 0) w.pattern_size_reduction = {r.x, r.y};
      }
      w.color = mul(m->get_color("_Color"), d.color);
      dev_->draw_water(w);
      break;
    }
    default: dev_->draw_sprite(d); break;
  }
}

void SceneRenderer::draw_camera_world(const Camera& cam, const View& v, bool to_target) {
  // What this camera sees, in drawing order.
  items_.clear();
  std::size_t seq = 0;
  for (SpriteRenderer* sr : sprites_) {
    ++seq;
    if (!cam.hidden_layers.empty() &&
        std::find(cam.hidden_layers.begin(), cam.hidden_layers.end(), sr->sorting_layer) != cam.hidden_layers.end())
      continue;
    Rect b = sr->bounds();
    if (!b.overlaps(v.world)) {
      ++stats_.sprites_culled;
      continue;
    }
    Vec3 p = sr->transform().position();
    items_.push_back({sr, sorting_layer_index(sr->sorting_layer), sr->sorting_order, v.to_px({p.x, p.y}).y, seq});
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.screen_y != b.screen_y) return a.screen_y < b.screen_y;  // lower on screen: later, in front
    return a.seq < b.seq;
  });

  std::vector<gfx::LightDraw>& lights = lights_;
  lights.clear();
  for (Light2D* l : point_lights_) {
    gfx::LightDraw d = light_draw(*l, v);
    float r = d.outer_radius;
    if (d.center.x + r < 0 || d.center.y + r < 0 || d.center.x - r > v.px.x || d.center.y - r > v.px.y) continue;
    lights.push_back(d);
  }
  stats_.lights_drawn += static_cast<int>(lights.size());

  if (to_target) {
    // Render targets cannot take the screen's light map: each sprite gets the light at its
    // pivot instead, which is plenty for a blurred reflection.
    for (const Item& it : items_) {
      Color light = Color::white();
      if (any_light_ && !draws_unlit(*it.sr)) {
        Vec3 p = it.sr->transform().position();
        Vec2 px = v.to_px({p.x, p.y});
        light = ambient_;
        for (const gfx::LightDraw& l : lights) {
          float f = gfx::light_falloff(l, px) * l.intensity;
          light.r += l.color.r * f;
          light.g += l.color.g * f;
          light.b += l.color.b * f;
        }
      }
      draw_sprite(*it.sr, v, light);
    }
    return;
  }

  const PostProcessVolume* vol = cam.game_object().get_component<PostProcessVolume>();
  bool post = vol && vol->is_active_and_enabled() && (vol->vignette || vol->grain || vol->grading);
  gfx::PostDraw pd;
  if (post) {
    pd.vignette = vol->vignette;
    pd.vignette_strength = clamp01(vol->vignette_intensity);
    pd.vignette_softness = clamp01(vol->vignette_smoothness);
    pd.vignette_color = vol->vignette_color;
    pd.grain = vol->grain;
    pd.grain_amount = clamp01(vol->grain_intensity);
    pd.grain_frame = frame_no_;
    pd.grading = vol->grading;
    pd.grade_tint = vol->grading_tint;
    // The drawing layer can only lower contrast; raising it is left out.
    pd.grade_contrast = clamp01(vol->grading_contrast);
    stats_.post = true;
  }

  // Built before the world so llvmpipe need not reload the picture (see gfx::Device).
  if (any_light_) {
    dev_->begin_light_map(ambient_);
    for (const gfx::LightDraw& l : lights) dev_->draw_light(l);
    dev_->end_light_map(post ? &pd : nullptr);
  }
  for (const Item& it : items_)
    if (!any_light_ || !draws_unlit(*it.sr)) draw_sprite(*it.sr, v, Color::white());
  if (any_light_) {
    dev_->apply_light_map();
    for (const Item& it : items_)
      if (draws_unlit(*it.sr)) draw_sprite(*it.sr, v, Color::white());
  }
  if (post) dev_->apply_post(pd);
}

void SceneRenderer::draw_image(const Image& img, const Rect& r) {
  Color c = img.color;
  if (const Button* b = img.game_object().get_component<Button>(); b && b->enabled())
    c = mul(c, !b->interactable ? b->disabled_color : b->pressed() ? b->pressed_color : b->normal_color);
  if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
  float a = clamp01(img.fill_amount);
  gfx::TextureId tex;
  Rect src;
  if (img.sprite && img.sprite->texture) {
    TexSlot slot = texture_slot(img.sprite->texture);
    if (!slot) return;
    tex = slot.id;
    src = source_rect(*img.sprite, slot);
  }
  Rect dst = r;
  if (img.preserve_aspect && tex && src.w > 0 && src.h > 0) {
    float s = std::min(r.w / src.w, r.h / src.h);
    dst = {r.x + (r.w - src.w * s) * 0.5f, r.y + (r.h - src.h * s) * 0.5f, src.w * s, src.h * s};
  }
  if (img.fill_method == FillMethod::Radial360) {
    gfx::RadialFillDraw f;
    f.rect = dst;
    f.amount = a;
    f.start_angle = static_cast<float>(((img.fill_origin % 4) + 4) % 4) * 90.0f;
    f.clockwise = img.fill_clockwise;
    f.color = c;
    f.texture = tex;
    f.src = src;
    dev_->draw_radial_fill(f);
    return;
  }
  if (img.fill_method == FillMethod::Horizontal) {
    if (a <= 0) return;
    bool from_right = img.fill_origin == 1;
    if (from_right) dst.x += dst.w * (1 - a);
    dst.w *= a;
    if (from_right) src.x += src.w * (1 - a);
    src.w *= a;
  } else if (img.fill_method == FillMethod::Vertical) {
    if (a <= 0) return;
    bool from_top = img.fill_origin == 1;
    if (!from_top) dst.y += dst.h * (1 - a);
    dst.h *= a;
    if (!from_top) src.y += src.h * (1 - a);
    src.h *= a;
  }
  if (!tex) {
    dev_->draw_rect(dst, c);
    return;
  }
  gfx::SpriteDraw d;
  d.texture = tex;
  d.src = src;
  if (d.src.w < 1 || d.src.h < 1) return;
  d.pos = {dst.x, dst.y};
  d.pivot = {0, 0};
  d.size = {dst.w, dst.h};
  d.color = c;
  dev_->draw_sprite(d);
}

void SceneRenderer::draw_joystick(const Joystick& j) {
  if (!j.active()) return;
  // Semi-transparent: the world stays visible under the thumb.
  float r = j.radius_px;
  Vec2 c = j.center_px();
  gfx::RadialFillDraw ring;
  ring.rect = {c.x - r, c.y - r, 2 * r, 2 * r};
  ring.ellipse = true;
  ring.color = {1, 1, 1, 0.18f};
  dev_->draw_radial_fill(ring);
  Vec2 k = c + Vec2{j.horizontal(), -j.vertical()} * r;
  float kr = r * 0.45f;
  gfx::RadialFillDraw knob;
  knob.rect = {k.x - kr, k.y - kr, 2 * kr, 2 * kr};
  knob.ellipse = true;
  knob.color = {1, 1, 1, 0.4f};
  dev_->draw_radial_fill(knob);
}

void SceneRenderer::draw_ui_tree(GameObject& g) {
  if (!g.active_in_hierarchy() || g.destroying()) return;
  Rect r;
  if (ui::screen_rect_of(g, r)) {
    if (const Image* img = g.get_component<Image>(); img && img->enabled()) {
      draw_image(*img, r);
      ++stats_.ui_elements;
    }
    if (const Text* t = g.get_component<Text>(); t && t->enabled() && !t->text.empty()) {
      gfx::TextDraw td;
      td.text = t->text;
      td.box = r;
      td.size = t->font_size * ui::scale_of(g);
      td.color = t->color;
      td.bold = t->bold;
      td.italic = t->italic;
      td.align = h_align(t->alignment);
      td.valign = v_align(t->alignment);
      td.line_spacing = t->line_spacing;
      td.rich = t->rich_text;
      td.wrap = t->word_wrap;
      if (td.size > 0.5f && td.color.a > 0) dev_->draw_text(td);
      ++stats_.ui_elements;
    }
    if (const Joystick* j = g.get_component<Joystick>(); j && j->enabled()) draw_joystick(*j);
  }
  for (GameObject* ch : g.children()) draw_ui_tree(*ch);
}

void SceneRenderer::draw_ui(Scene& s) {
  for (Canvas* c : ui::canvases(s)) draw_ui_tree(c->game_object());
}

namespace {

// The camera the overlay works in: the screen camera drawn first.
Camera* first_screen_camera(Scene& s) {
  Camera* best = nullptr;
  for (Camera* c : s.find_objects_of_type<Camera>())
    if (!c->destroying() && !c->target_texture && (!best || c->depth < best->depth)) best = c;
  return best;
}

}  // namespace

void SceneRenderer::inspect_input(Scene& s) {
  Input& in = input();
  Camera* cam = first_screen_camera(s);
  if (!cam) return;
  // A press on a control belongs to the control; elsewhere it picks a sprite (or nothing).
  auto pick = [&](Vec2 p) {
    if (!ui::over_ui(s, p)) selected_ = inspector::pick_sprite(s, *cam, p);
  };
  if (in.mouse_button_down()) pick(in.mouse_position());
  for (const Touch& t : in.touches())
    if (t.phase == TouchPhase::Began) pick(t.position);
  if (in.key_down(Key::Tab)) selected_ = inspector::next_near_center(s, *cam, selected());
}

std::vector<std::string> SceneRenderer::debug_lines(Scene* scene) {
  std::vector<std::string> out;
  char line[256];
  double fps = frame_ms_ > 0 ? 1000.0 / frame_ms_ : 0;
  std::snprintf(line, sizeof line, "%.2f ms  %.0f fps  objects %zu  sprites %d (culled %d)  lights %d  %s", frame_ms_,
                fps, scene ? scene->object_count() : std::size_t{0}, stats_.sprites_drawn, stats_.sprites_culled,
                stats_.lights_drawn, dev_->driver_name());
  out.emplace_back(line);
  GameObject* g = selected();
  if (g && scene && &g->scene() == scene) {
    std::vector<std::string> more = inspector::lines(*g);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

void SceneRenderer::draw_debug(Scene& s, const Camera* main) {
  View v;
  if (main) {
    v = View::of(*main, screen_size());
    for (const physics::DebugShape& d : physics::debug_shapes(s)) {
      Color c = d.trigger ? Color{1, 0.8f, 0.1f, 0.9f} : d.is_static ? Color{0.3f, 0.6f, 1, 0.9f} : Color{0.2f, 1, 0.3f, 0.9f};
      for (std::size_t i = 0; i < d.outline.size(); ++i)
        dev_->draw_line(v.to_px(d.outline[i]), v.to_px(d.outline[(i + 1) % d.outline.size()]), c, 1.5f);
    }
  }
  std::vector<std::string> lines = debug_lines(&s);
  GameObject* sel = selected();
  if (main && sel) {
    // The selection's sprite bounds, or a small cross where a sprite-less object stands.
    Color mark{1, 0.3f, 0.9f, 1};
    if (const SpriteRenderer* sr = sel->get_component<SpriteRenderer>(); sr && sr->sprite) {
      Rect b = sr->bounds();
      Vec2 corners[4] = {v.to_px({b.x, b.y}), v.to_px({b.x + b.w, b.y}), v.to_px({b.x + b.w, b.y + b.h}),
                         v.to_px({b.x, b.y + b.h})};
      for (int i = 0; i < 4; ++i) dev_->draw_line(corners[i], corners[(i + 1) % 4], mark, 1.5f);
    } else {
      Vec3 p = sel->transform().position();
      Vec2 c = v.to_px({p.x, p.y});
      dev_->draw_line(c - Vec2{6, 0}, c + Vec2{6, 0}, mark, 1.5f);
      dev_->draw_line(c - Vec2{0, 6}, c + Vec2{0, 6}, mark, 1.5f);
    }
  }
  gfx::TextDraw td;
  td.box = {8, 8, 0, 0};
  td.size = 16;
  td.rich = false;  // field values may hold '<'
  td.text = lines.front();
  dev_->draw_rect({4, 4, dev_->measure_text(td).size.x + 8, 22}, {0, 0, 0, 0.6f});
  dev_->draw_text(td);
  if (lines.size() < 2) return;
  // The inspector panel under the frame line, cut to what fits on the screen.
  constexpr float kLine = 17, kTop = 32;
  std::size_t fit = static_cast<std::size_t>(std::max(2.0f, (screen_size().y - kTop - 8) / kLine));
  std::size_t shown = lines.size() - 1;
  if (shown > fit) {
    std::size_t hidden = shown - (fit - 1);
    shown = fit - 1;
    lines.resize(1 + shown);
    lines.push_back("  ... " + std::to_string(hidden) + " more");
    ++shown;
  }
  td.size = 14;
  float width = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    td.text = lines[i];
    width = std::max(width, dev_->measure_text(td).size.x);
  }
  dev_->draw_rect({4, kTop - 2, width + 8, static_cast<float>(shown) * kLine + 4}, {0, 0, 0, 0.6f});
  for (std::size_t i = 1; i < lines.size(); ++i) {
    td.text = lines[i];
    td.box = {8, kTop + static_cast<float>(i - 1) * kLine, 0, 0};
    td.color = lines[i].rfind("  ", 0) == 0 ? Color{0.85f, 0.85f, 0.85f, 1} : Color{1, 0.8f, 0.4f, 1};
    dev_->draw_text(td);
  }
}

void SceneRenderer::draw(Scene* scene) {
  stats_ = {};
  ++frame_no_;
  if (frame_no_ % 300 == 0) sweep_textures();
  set_screen_size(logical_size());
  std::vector<Camera*> screen_cams, target_cams;
  if (scene) {
    collect(*scene);
    for (Camera* c : scene->find_objects_of_type<Camera>()) {
      if (c->destroying()) continue;
      (c->target_texture ? target_cams : screen_cams).push_back(c);
    }
    auto by_depth = [](Camera* a, Camera* b) { return a->depth < b->depth; };
    std::stable_sort(screen_cams.begin(), screen_cams.end(), by_depth);
    std::stable_sort(target_cams.begin(), target_cams.end(), by_depth);
  }
  dev_->begin_frame(screen_cams.empty() ? Color::black() : screen_cams.front()->background);
  if (scene) {
    for (Camera* c : target_cams) {
      gfx::TextureId t = texture(c->target_texture);
      if (!t) continue;
      Vec2 px{static_cast<float>(c->target_texture->width()), static_cast<float>(c->target_texture->height())};
      dev_->begin_target(t, true, c->background);
      draw_camera_world(*c, View::of(*c, px), true);
      dev_->end_target();
      ++stats_.cameras;
    }
    for (Camera* c : screen_cams) {
      draw_camera_world(*c, View::of(*c, screen_size()), false);
      ++stats_.cameras;
    }
    draw_ui(*scene);
    if (debug_) draw_debug(*scene, screen_cams.empty() ? nullptr : screen_cams.front());
  }
  if (Engine* e = Engine::current()) {
    if (SceneFade* f = e->find_owned_service<SceneFade>(); f && f->alpha() > 0) {
      Color c = f->color();
      c.a = clamp01(f->alpha());
      dev_->draw_fade(c);
      stats_.fade = true;
    }
  }
  dev_->present();
  drawn_ = true;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::create(const RendererDef& def) { return make(def); }

}  // namespace tw
