// The renderer's UI pass: canvases drawn unlit on top of the world, in hierarchy order (images
// with their fills, buttons' tints, labels, the joystick).
#include <algorithm>
#include <cstring>

#include "platform/render/scene_renderer.hpp"

namespace tw::render_impl {

// Tints, fits, then fills. A linear fill crops the target and the source by the same share, so the
// picture is uncovered rather than squeezed; a radial fill is handed to the device whole, with its
// amount.
void SceneRenderer::draw_image(const Image& img, const Rect& r) {
  Color c = img.color;
  // Disabled wins over pressed. A Button component that is itself switched off adds no tint, so
  // the image keeps its own colour.
  if (const Button* b = img.game_object().get_component<Button>(); b && b->enabled())
    c = mul(c, !b->interactable ? b->disabled_color : b->pressed() ? b->pressed_color : b->normal_color);
  if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
  float a = clamp01(img.fill_amount);
  gfx::TextureId tex;
  Rect src;
  if (img.sprite && img.sprite->texture) {
    TexSlot slot = texture_slot(img.sprite->texture);
    // Leaving here keeps a texture that could not be made from falling through to the plain
    // rectangle below, which is meant for images without a sprite.
    if (!slot) return;
    tex = slot.id;
    src = source_rect(*img.sprite, slot);
  }
  Rect dst = r;
  if (img.preserve_aspect && tex && src.w > 0 && src.h > 0) {
    // The smaller ratio fits both sides: a 64 x 32 source in a 100 x 100 box gives min(1.5625,
    // 3.125), so it is drawn 100 x 50, moved down 25 to sit in the middle.
    float s = std::min(r.w / src.w, r.h / src.h);
    dst = {r.x + (r.w - src.w * s) * 0.5f, r.y + (r.h - src.h * s) * 0.5f, src.w * s, src.h * s};
  }
  if (img.fill_method == FillMethod::Radial360) {
    gfx::RadialFillDraw f;
    f.rect = dst;
    f.amount = a;
    // The double remainder brings negative origins into 0..3 as well: -1 becomes 3, which is 270
    // degrees.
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
    // With a 64-wide source at 0.25 from the right, x moves by 48 and 16 texels remain, matching
    // the quarter kept of the target.
    if (from_right) src.x += src.w * (1 - a);
    src.w *= a;
  } else if (img.fill_method == FillMethod::Vertical) {
    if (a <= 0) return;
    bool from_top = img.fill_origin == 1;
    // Screen y grows down, so filling from the bottom lowers the top edge: 40 high at 0.25 starts
    // 30 lower and is 10 high.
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
  // A crop thinner than one texel draws nothing: 64 wide at 0.01 leaves 0.64.
  if (d.src.w < 1 || d.src.h < 1) return;
  d.pos = {dst.x, dst.y};
  d.pivot = {0, 0};
  d.size = {dst.w, dst.h};
  d.color = c;
  dev_->draw_sprite(d);
}

void SceneRenderer::draw_joystick(const Joystick& j) {
  if (!j.active() || !j.drawn) return;
  // Semi-transparent: the world stays visible under the thumb.
  float r = j.radius_px;
  Vec2 c = j.center_px();
  gfx::RadialFillDraw ring;
  ring.rect = {c.x - r, c.y - r, 2 * r, 2 * r};
  ring.ellipse = true;
  ring.color = {1, 1, 1, 0.18f};
  dev_->draw_radial_fill(ring);
  // The knob shows the shaped value, dead zone and override included, not the raw finger position.
  // Up is positive on the stick, hence the minus.
  Vec2 k = c + Vec2{j.horizontal(), -j.vertical()} * r;
  float kr = r * 0.45f;
  gfx::RadialFillDraw knob;
  knob.rect = {k.x - kr, k.y - kr, 2 * kr, 2 * kr};
  knob.ellipse = true;
  knob.color = {1, 1, 1, 0.4f};
  dev_->draw_radial_fill(knob);
}

// An object is drawn before its children, so they lie on top of it. An inactive one hides its
// whole branch, while one without a screen rectangle is only skipped itself.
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

void SceneRenderer::draw_ui(Scene&) {
  // As ui::canvases orders them, from this frame's walk.
  std::vector<Canvas*> roots;
  for (Canvas* c : all_canvases_) {
    // A canvas inside another canvas belongs to it and is drawn with it.
    GameObject* p = c->game_object().parent();
    if (p && p->get_component_in_parent<Canvas>()) continue;
    roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  for (Canvas* c : roots) draw_ui_tree(c->game_object());
}

}  // namespace tw::render_impl
