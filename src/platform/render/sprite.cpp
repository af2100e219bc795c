/*
 * Holds the CPU side of textures and builds sprites over them. Pixels are either given at once,
 * made on first read, or absent for a render target; whenever they are given or made, the buffer
 * is forced to width * height * 4 bytes, so readers can index it by size.
 */
#include "platform/render/sprite.hpp"

namespace tw {

Texture::Texture(int w, int h, std::vector<std::uint8_t> rgba, std::string name)
    : w_(w), h_(h), rgba_(std::move(rgba)), name_(std::move(name)) {
  // A texture whose pixels do not match its size is drawn as a blank one of that size.
  if (w_ < 0) w_ = 0;
  if (h_ < 0) h_ = 0;
  if (rgba_.size() != static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4u)
    rgba_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4u, 0);
}

std::shared_ptr<Texture> Texture::render_target(int w, int h, std::string name) {
  auto t = std::make_shared<Texture>(w, h, std::vector<std::uint8_t>{}, std::move(name));
  // The constructor has just filled the buffer with blank pixels; a target must report none.
  t->rgba_.clear();
  t->target_ = true;
  return t;
}

std::shared_ptr<Texture> Texture::deferred(int w, int h, std::function<std::vector<std::uint8_t>()> make,
                                           std::string name) {
  // Built at 0 x 0 so that the constructor allocates nothing; the real size is set afterwards.
  auto t = std::make_shared<Texture>(0, 0, std::vector<std::uint8_t>{}, std::move(name));
  t->w_ = w < 0 ? 0 : w;
  t->h_ = h < 0 ? 0 : h;
  t->make_ = std::move(make);
  return t;
}

void Texture::make_pixels() const {
  // Cleared before the call, so a maker that reads this texture's pixels does not start itself
  // again, and its captures are freed once it has run.
  auto make = std::move(make_);
  make_ = nullptr;
  rgba_ = make ? make() : std::vector<std::uint8_t>{};
  if (rgba_.size() != static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4u)
    rgba_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4u, 0);
}

SpriteRef make_sprite(TextureRef tex, std::string name, Vec2 pivot, float ppu) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  // The size is read before the next line moves the reference away.
  if (tex) s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  s->texture = std::move(tex);
  s->pivot = pivot;
  s->pixels_per_unit = ppu;
  return s;
}

}  // namespace tw
