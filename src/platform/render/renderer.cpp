/*
 * Draws one frame of a scene through the graphics device, and holds the screen and light settings
 * shared by the whole program. A frame walks the object tree once to gather enabled components,
 * reduces them to drawable sprites, an ambient colour and point lights, then draws each camera
 * from those lists. Cameras with a target texture come first, then the screen cameras, the UI, the
 * debug overlay and the fade. The gathered lists hold plain pointers and are refilled on each draw
 * with a scene, and the light easing must run before a camera reads the eased intensities.
 */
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
#include "platform/render/scene_renderer.hpp"
#include "platform/render/ui.hpp"

namespace tw {

namespace {
Vec2 g_screen_size{1280, 720};
float g_exposure = 1;
float g_easing = 0;

// The intensity a light is drawn with this frame: its field, or under easing a step towards it.
float eased(Light2D& l) {
  const float target = std::max(0.0f, l.intensity);
  const std::uint64_t frame = time().frame_count();
  // A light not drawn in the frame before (new, or just switched on) starts from nothing.
  if (g_easing <= 0) {
    l.drawn_intensity = target;
  } else if (l.drawn_intensity < 0 || frame > l.drawn_frame + 1) {
    l.drawn_intensity = 0;
  }
  if (g_easing > 0 && frame != l.drawn_frame) {
    // The step is a share of the larger of 1 and the intensities involved, so a rise from 0 to a
    // target of 1 or more takes about g_easing seconds. With a target of 2, an easing of 0.5 s and
    // frames of 0.1 s, the step is 2 * 0.1 / 0.5 = 0.4 and the light arrives in five frames. A
    // dimmer light arrives sooner. The frame check above keeps a second call in the same frame
    // from stepping twice.
    const float full = std::max({1.0f, target, l.drawn_intensity});
    const float step = full * time().unscaled_delta_time() / g_easing;
    l.drawn_intensity += std::clamp(target - l.drawn_intensity, -step, step);
  }
  l.drawn_frame = frame;
  return l.drawn_intensity;
}
float g_px_per_mm = kDefaultScreenPxPerMm;
SafeInsets g_safe;
}  // namespace

// A value that is not finite falls back to 1, the neutral factor, since it multiplies both the
// ambient colour and the point lights.
void set_light_exposure(float k) { g_exposure = std::isfinite(k) ? clampf(k, 0.25f, 4.0f) : 1.0f; }
float light_exposure() { return g_exposure; }
void set_light_easing(float seconds) { g_easing = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
float light_easing() { return g_easing; }

Vec2 screen_size() { return g_screen_size; }
void set_screen_size(Vec2 s) {
  // A zero, negative or NaN side leaves the old size in place, so code that divides by the height
  // can count on a positive one.
  if (s.x > 0 && s.y > 0) g_screen_size = s;
}

float screen_px_per_mm() { return g_px_per_mm; }
void set_screen_px_per_mm(float px_per_mm) {
  if (px_per_mm > 0 && px_per_mm < 1e6f) g_px_per_mm = px_per_mm;
}

SafeInsets screen_safe_insets() { return g_safe; }
void set_screen_safe_insets(SafeInsets insets) {
  // NaN fails both comparisons and infinity the second. One bad side rejects the whole set, so old
  // and new insets are not mixed.
  auto ok = [](float v) { return v >= 0 && v < 1e6f; };
  if (ok(insets.left) && ok(insets.right) && ok(insets.top) && ok(insets.bottom)) g_safe = insets;
}

Renderer::~Renderer() = default;

namespace render_impl {

// Returns null when no device can be created; otherwise the scene renderer takes ownership of the
// device.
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

namespace {
// Separate bits, so a component class that derives from one of these types can be matched by a
// single stored value.
enum Kind : std::uint8_t { kSprite = 1, kLight = 2, kCamera = 4, kCanvas = 8 };
}  // namespace

// The casts run once per concrete class and the result is kept by its type_info, so later frames
// pay for one lookup per component. A class that matches nothing is stored as 0 too, which keeps
// it from being cast again.
std::uint8_t SceneRenderer::kind_of(const Component& c) {
  const std::type_info* t = &typeid(c);
  auto it = kinds_.find(t);
  if (it != kinds_.end()) return it->second;
  std::uint8_t k = 0;
  if (dynamic_cast<const SpriteRenderer*>(&c)) k |= kSprite;
  if (dynamic_cast<const Light2D*>(&c)) k |= kLight;
  if (dynamic_cast<const Camera*>(&c)) k |= kCamera;
  if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
  kinds_.emplace(t, k);
  return k;
}

// A disabled component is skipped by itself and does not stop the walk into the children; an
// inactive object does. Depth-first order in the tree becomes the order of the lists, which later
// settles ties between sprites.
void SceneRenderer::gather_tree(GameObject& g) {
  if (!g.active_in_hierarchy()) return;  // nor are its children
  for (const auto& c : g.components()) {
    if (!c->enabled()) continue;
    std::uint8_t k = kind_of(*c);
    if (k == 0) continue;
    Component* p = c.get();
    // The static casts are valid because kind_of sets a bit only after the matching dynamic_cast
    // succeeded.
    if (k & kSprite) all_sprites_.push_back(static_cast<SpriteRenderer*>(p));
    if (k & kLight) all_lights_.push_back(static_cast<Light2D*>(p));
    if (k & kCamera) all_cameras_.push_back(static_cast<Camera*>(p));
    if (k & kCanvas) all_canvases_.push_back(static_cast<Canvas*>(p));
  }
  for (std::size_t i = 0; i < g.children().size(); ++i) gather_tree(*g.children()[i]);
}

void SceneRenderer::gather(Scene& s) {
  all_sprites_.clear();
  all_lights_.clear();
  all_cameras_.clear();
  all_canvases_.clear();
  for (std::size_t i = 0; i < s.roots().size(); ++i) gather_tree(*s.roots()[i]);
}

// Must follow gather and run once before the cameras are drawn, because it eases each light and
// light_draw only reads the result.
void SceneRenderer::collect() {
  sprites_.clear();
  point_lights_.clear();
  ambient_ = Color::black();
  any_light_ = false;
  for (SpriteRenderer* sr : all_sprites_)
    if (!sr->destroying() && sr->sprite && sr->sprite->texture) sprites_.push_back(sr);
  for (Light2D* l : all_lights_) {
    if (l->destroying()) continue;
    // Set even for a light of zero intensity. A scene whose lights are switched down to 0
    // therefore goes dark, while a scene without lights is drawn at full brightness.
    any_light_ = true;
    const float shown = eased(*l);
    if (l->light_type == LightType::Global) {
      // One light map serves every layer, so the brightest global light per channel sets it.
      Color c = l->color * (shown * g_exposure);
      // Global lights of (0.2, 0.5, 0.1) and (0.4, 0.3, 0.1) give (0.4, 0.5, 0.1); they do not add
      // up.
      ambient_ = {std::max(ambient_.r, c.r), std::max(ambient_.g, c.g), std::max(ambient_.b, c.b), 1};
    } else if (shown > 0 && l->point_light_outer_radius > 0 && l->point_light_outer_angle > 0) {
      point_lights_.push_back(l);
    }
  }
}

gfx::LightDraw SceneRenderer::light_draw(const Light2D& l, const View& v) const {
  gfx::LightDraw d;
  Vec3 p = l.transform().position();
  d.center = v.to_px({p.x, p.y});
  d.outer_radius = std::max(0.0f, l.point_light_outer_radius) * v.ppu;
  // The inner radius cannot pass the outer one. The range is in order because collect drops point
  // lights whose outer radius is not above 0.
  d.inner_radius = clampf(l.point_light_inner_radius, 0, l.point_light_outer_radius) * v.ppu;
  d.color = l.color;
  d.intensity = std::max(0.0f, l.drawn_intensity) * g_exposure;
  // An up axis of (0, 1) gives an angle of 0, and (-1, 0) gives 90.
  Vec3 up = l.transform().up();
  // 0 is straight up on screen, counter-clockwise positive; a rolled camera turns it back.
  d.direction = std::atan2(-up.x, up.y) * kRad2Deg - v.roll;
  d.outer_angle = clampf(l.point_light_outer_angle, 0, 360);
  d.inner_angle = clampf(l.point_light_inner_angle, 0, d.outer_angle);
  return d;
}

// The light colour is multiplied into the tint. Screen cameras pass white, because the light map
// does the lighting there; only target cameras pass a computed light.
void SceneRenderer::draw_sprite(const SpriteRenderer& sr, const View& v, Color light) {
  const Sprite& sp = *sr.sprite;
  TexSlot slot = texture_slot(sp.texture);
  if (!slot) return;
  gfx::TextureId tex = slot.id;
  const Transform& t = sr.transform();
  Vec3 pos = t.position();
  Vec3 sc = t.lossy_scale();
  // A flip and a negative scale cancel out: flip_x with a scale of -1 draws the picture
  // unmirrored. The size below takes the absolute scale, so the mirroring is carried by these
  // flags alone.
  bool fx = sr.flip_x != (sc.x < 0), fy = sr.flip_y != (sc.y < 0);
  Vec2 units = sp.size_units();
  gfx::SpriteDraw d;
  d.texture = tex;
  d.opaque = slot.opaque;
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
      // The texture is usually filled by a target camera earlier in the same frame. Without one
      // the sprite is still drawn, with its material effect left out.
      gfx::TextureId wt = rt ? texture(rt) : gfx::TextureId{};
      if (!wt) {
        warn_once("water:" + m->name, "Water material '" + m->name + "' has no _RenderTex; drawn as a plain sprite");
        dev_->draw_sprite(d);
        break;
      }
      gfx::WaterDraw w;
      w.texture = wt;
      // Water takes a top-left corner and not a pivot: a position of 100 with a pivot of 0.5 and a
      // width of 40 starts at 80. The sprite's rotation is not passed on.
      w.rect = {d.pos.x - d.pivot.x * d.size.x, d.pos.y - d.pivot.y * d.size.y, d.size.x, d.size.y};
      w.time = static_cast<float>(time().time());
      w.turbulence = m->get_float("_TurbulencesStrength", w.turbulence);
      w.speed = m->get_float("_WaterSpeed", w.speed);
      w.refraction = m->get_float("_Refraction", w.refraction);
      w.noise_scale = m->get_float("_NoiseScale", w.noise_scale);
      w.noise_power = m->get_float("_NoisePower", w.noise_power);
      w.oval_edge = m->get_float("_OvalEdge", 0);
      // The material may give one number for both axes or a vector. A vector without two positive
      // parts keeps the default of WaterDraw.
      if (m->has_float("_PatternSizeReduction")) {
        float r = m->get_float("_PatternSizeReduction");
        w.pattern_size_reduction = {r, r};
      } else {
        Vec3 r = m->get_vector("_PatternSizeReduction");
        if (r.x > 0 && r.y > 0) w.pattern_size_reduction = {r.x, r.y};
      }
      // d.color already holds the sprite's tint and light, so the material colour comes on top of
      // both.
      w.color = mul(m->get_color("_Color"), d.color);
      dev_->draw_water(w);
      break;
    }
    default: dev_->draw_sprite(d); break;
  }
}

// Both paths share the culling, the sort and the light list, and then part. A target camera lights
// each sprite by itself and returns early; a screen camera uses the light map and post-processing.
// Expects collect to have run for this frame, and v to belong to the same camera.
void SceneRenderer::draw_camera_world(const Camera& cam, const View& v, bool to_target) {
  // What this camera sees, in drawing order.
  items_.clear();
  std::size_t seq = 0;
  for (SpriteRenderer* sr : sprites_) {
    // Counted before the skips, so it is the place in sprites_. As the last sort key it makes the
    // order of equal sprites fixed from frame to frame, which std::sort does not promise by
    // itself.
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
  // Layer comes first, then order, then height on screen. Two sprites of the same layer and order
  // with pivots at y 300 and 340 are drawn in that order, so the one at 340 covers the other.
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
    // Drops a light whose surrounding square lies wholly outside the target. A centre off the
    // screen is kept as long as its radius reaches in.
    if (d.center.x + r < 0 || d.center.y + r < 0 || d.center.x - r > v.px.x || d.center.y - r > v.px.y) continue;
    lights.push_back(d);
  }
  stats_.lights_drawn += static_cast<int>(lights.size());

  if (to_target) {
    // Render targets cannot take the screen's light map: each sprite gets the light at its
    // pivot instead, which is plenty for a blurred reflection.
    for (const Item& it : items_) {
      Color light = Color::white();
      // Sprites stay white when the scene has no light or they are unlit. The others start from
      // the ambient colour and add each light's share at the pivot; draw_sprite clamps the sum to
      // 1 per channel.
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

  // The volume must sit on the camera's own object. One with its three effects switched off counts
  // as no post-processing.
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
    // The order matters from here on: the light map is finished first, lit sprites are drawn, the
    // map is applied over them, and only then come the unlit sprites, which would otherwise be
    // darkened too. pd has to be filled in before end_light_map receives it.
    dev_->begin_light_map(ambient_);
    for (const gfx::LightDraw& l : lights) dev_->draw_light(l);
    dev_->end_light_map(post ? &pd : nullptr);
  }
  // With no light in the scene this pass takes the unlit sprites as well, in plain sorted order.
  // With lights, unlit sprites land above the lit ones whatever their layer, since they wait for
  // the second pass.
  for (const Item& it : items_)
    if (!any_light_ || !draws_unlit(*it.sr)) draw_sprite(*it.sr, v, Color::white());
  if (any_light_) {
    dev_->apply_light_map();
    for (const Item& it : items_)
      if (draws_unlit(*it.sr)) draw_sprite(*it.sr, v, Color::white());
  }
  if (post) dev_->apply_post(pd);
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

// The mouse is handled before the touches and Tab last, so when several arrive in one frame the
// later one decides the selection. Without a screen camera the selection stays as it was.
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

// The frame line comes first and is written even without a scene or a selection; draw_debug relies
// on that when it reads the front line.
std::vector<std::string> SceneRenderer::debug_lines(Scene* scene) {
  std::vector<std::string> out;
  char line[256];
  // A frame of 20 ms shows as 50 fps; a frame time of 0 shows as 0 and avoids the division.
  double fps = frame_ms_ > 0 ? 1000.0 / frame_ms_ : 0;
  std::snprintf(line, sizeof line, "%.2f ms  %.0f fps  objects %zu  sprites %d (culled %d)  lights %d  %s", frame_ms_,
                fps, scene ? scene->object_count() : std::size_t{0}, stats_.sprites_drawn, stats_.sprites_culled,
                stats_.lights_drawn, dev_->driver_name());
  out.emplace_back(line);
  GameObject* g = selected();
  // A selection that belongs to another scene adds no lines.
  if (g && scene && &g->scene() == scene) {
    std::vector<std::string> more = inspector::lines(*g);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// Without a camera the shapes and the selection mark are left out, since v is not set up, but the
// text is still drawn because it works in screen pixels.
void SceneRenderer::draw_debug(Scene& s, const Camera* main) {
  View v;
  if (main) {
    v = View::of(*main, screen_size());
    for (const physics::DebugShape& d : physics::debug_shapes(s)) {
      Color c = d.trigger     ? Color{1, 0.8f, 0.1f, 0.9f}
                : d.is_static ? Color{0.3f, 0.6f, 1, 0.9f}
                              : Color{0.2f, 1, 0.3f, 0.9f};
      // The modulo joins the last point to the first and closes the outline.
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
  // At a height of 720 this is (720 - 32 - 8) / 17 = 40 lines. The minimum of 2 leaves room for
  // one real line and the "more" line on a very low screen, and keeps fit - 1 above zero.
  std::size_t fit = static_cast<std::size_t>(std::max(2.0f, (screen_size().y - kTop - 8) / kLine));
  std::size_t shown = lines.size() - 1;
  if (shown > fit) {
    // One place goes to the "more" line. With 50 lines and room for 40, 39 are kept and 11 are
    // reported as hidden.
    std::size_t hidden = shown - (fit - 1);
    shown = fit - 1;
    lines.resize(1 + shown);
    lines.push_back("  ... " + std::to_string(hidden) + " more");
    ++shown;
  }
  td.size = 14;
  float width = 0;
  // Measured in a pass of its own, because the background must be drawn before the text it lies
  // under and needs the widest line.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    td.text = lines[i];
    width = std::max(width, dev_->measure_text(td).size.x);
  }
  dev_->draw_rect({4, kTop - 2, width + 8, static_cast<float>(shown) * kLine + 4}, {0, 0, 0, 0.6f});
  for (std::size_t i = 1; i < lines.size(); ++i) {
    td.text = lines[i];
    td.box = {8, kTop + static_cast<float>(i - 1) * kLine, 0, 0};
    // rfind from position 0 tests only the start of the line: indented field lines are grey,
    // component headings orange.
    td.color = lines[i].rfind("  ", 0) == 0 ? Color{0.85f, 0.85f, 0.85f, 1} : Color{1, 0.8f, 0.4f, 1};
    dev_->draw_text(td);
  }
}

// Works without a scene as well: the frame is then black, with only the fade drawn over it.
void SceneRenderer::draw(Scene* scene) {
  stats_ = {};
  ++frame_no_;
  if (frame_no_ % 300 == 0) sweep_textures();
  // Done before the cameras are drawn, because their views and the overlay read screen_size().
  set_screen_size(logical_size());
  std::vector<Camera*> screen_cams, target_cams;
  if (scene) {
    gather(*scene);
    collect();
    for (Camera* c : all_cameras_) {
      if (c->destroying()) continue;
      (c->target_texture ? target_cams : screen_cams).push_back(c);
    }
    auto by_depth = [](Camera* a, Camera* b) { return a->depth < b->depth; };
    // Lower depth is drawn first. The stable sort leaves cameras of equal depth in tree order.
    std::stable_sort(screen_cams.begin(), screen_cams.end(), by_depth);
    std::stable_sort(target_cams.begin(), target_cams.end(), by_depth);
  }
  // Only the lowest screen camera gives the background; the others draw over its picture without
  // clearing it.
  dev_->begin_frame(screen_cams.empty() ? Color::black() : screen_cams.front()->background);
  if (scene) {
    // Targets are filled before the screen cameras run, so a material that samples one shows this
    // frame's picture and not the last one's.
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
    // Drawn after the cameras, so the UI is not touched by their light map or post-processing.
    draw_ui(*scene);
    if (debug_) draw_debug(*scene, screen_cams.empty() ? nullptr : screen_cams.front());
  }
  // The fade comes last and covers the UI and the debug overlay too. It belongs to the engine and
  // not to the scene, so it is drawn even when scene is null.
  if (Engine* e = Engine::current()) {
    if (SceneFade* f = e->find_owned_service<SceneFade>(); f && f->alpha() > 0) {
      Color c = f->color();
      c.a = clamp01(f->alpha());
      dev_->draw_fade(c);
      stats_.fade = true;
    }
  }
  dev_->present();
  stats_.passes = dev_->frame_counts();
  drawn_ = true;
}

}  // namespace render_impl

std::unique_ptr<Renderer> Renderer::create(const RendererDef& def) { return render_impl::make(def); }

}  // namespace tw
