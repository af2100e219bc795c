/*
 * Lets the player set the light exposure against the darkest piece of the night's ground. The
 * ground picture is searched once for that piece, and its mean colour also gives the symbol its
 * colour. Keys, the pad and a pointer held on the track all change the exposure through
 * SetExposure, which applies it at once; late_update then redraws ground, symbol, knob and label
 * from the values in use. Done records the choice, saves, hides the screen and calls the listener
 * given to Open.
 */
#include "play/brightness_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/render/renderer.hpp"
#include "play/game_settings.hpp"
#include "play/night_look.hpp"
#include "play/settings_screen.hpp"

namespace {

// A stored (encoded) channel as linear light, through a table: the ground picture is scanned whole.
float linear(std::uint8_t v) {
  // Built on the first call and kept, so the power function runs 256 times rather than three times
  // for each pixel read. A stored 128 comes out at about 0.216.
  static const auto table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const float c = static_cast<float>(i) / 255.0f;
      t[static_cast<std::size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return t;
  }();
  return table[v];
}

// The inverse of linear, for one channel in 0..1; input outside is clamped first, since the
// symbol's lift can push a bright channel past 1. For example 0.026 becomes about 0.176.
float encode(float linear) {
  linear = std::clamp(linear, 0.0f, 1.0f);
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

// Expects linear channels. The weights add up to 1, so white gives 1.
float luminance(tw::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

bool BrightnessScreen::Wanted() { return !access().brightnessSet; }

bool BrightnessScreen::shown() const { return game_object().active_self(); }

// Any drag left from an earlier showing is dropped. UINT64_MAX stands for no frame to skip, so
// update accepts keys from the first frame on.
void BrightnessScreen::Open(std::function<void()> onClose, bool byPress) {
  onClose_ = std::move(onClose);
  dragPointer_ = -2;
  game_object().set_active(true);
  openedFrame_ = byPress ? tw::time().frame_count() : UINT64_MAX;
}

// Does nothing while hidden, so the listener runs once for each opening.
void BrightnessScreen::Done() {
  if (!shown()) return;
  AccessSettings& a = settings().values().access;
  a.brightnessSet = true;
  settings().Save();
  tw::log("Brightness set to " + std::to_string(static_cast<int>(std::lround(a.exposure * 100))) + " %");
  game_object().set_active(false);
  // The listener is moved out and the member cleared before the call, so a listener that opens the
  // screen again does not have its new callback wiped.
  auto close = std::move(onClose_);
  onClose_ = nullptr;
  if (close) close();
}

void BrightnessScreen::Step(int by) { SetExposure(StepExposure(settings().values().access.exposure, by), true); }

// Changes the live settings and the renderer straight away. A drag passes save as false, since it
// comes here every frame, and update saves once when the pointer lets go.
void BrightnessScreen::SetExposure(float exposure, bool save) {
  AccessSettings& a = settings().values().access;
  a.exposure = std::clamp(exposure, AccessSettings::kMinExposure, AccessSettings::kMaxExposure);
  a.Apply();
  if (save) settings().Save();
}

void BrightnessScreen::start() { FindDarkestPatch(); }

// The night's ground is a picture of many tiles: the darkest square of it (by mean relative
// luminance) is what the symbol must be told apart from.
void BrightnessScreen::FindDarkestPatch() {
  // Set before the search, so a missing picture is also tried, and warned about, only once. A
  // groundSprite assigned later is not searched.
  if (patchFound_) return;
  patchFound_ = true;
  const tw::Sprite* sp = groundSprite.get();
  const tw::Texture* tex = sp && sp->texture ? sp->texture.get() : nullptr;
  if (!tex || tex->pixels().empty()) {
    tw::log_warning("BrightnessScreen: no ground picture; the symbol is shown on plain dark ground");
    patchAlbedo_ = {0.02f, 0.02f, 0.025f, 1};
    return;
  }
  const int x0 = static_cast<int>(sp->rect.x), y0 = static_cast<int>(sp->rect.y);
  const int w = static_cast<int>(sp->rect.w), h = static_cast<int>(sp->rect.h);
  // A sprite smaller than kPatchPixels on either side is searched with a smaller square.
  const int n = std::min({kPatchPixels, w, h});
  const auto& px = tex->pixels();
  // Above the highest possible luminance of 1, so the first square is always taken.
  float best = 2;
  int bx = x0, by = y0;
  tw::Color bestMean;
  // Squares overlap by half, so a dark spot across the border of two is still caught: a 256 pixel
  // side with n = 64 is tried at 0, 32, ... 192. Only squares wholly inside the sprite count.
  for (int py = y0; py + n <= y0 + h; py += n / 2)
    for (int pxl = x0; pxl + n <= x0 + w; pxl += n / 2) {
      double r = 0, g = 0, b = 0;
      for (int y = py; y < py + n; ++y)
        for (int x = pxl; x < pxl + n; ++x) {
          // Rows are as wide as the whole texture, not the sprite, with four bytes a pixel; the
          // fourth is not used.
          const std::size_t i =
              (static_cast<std::size_t>(y) * static_cast<std::size_t>(tex->width()) + static_cast<std::size_t>(x)) * 4;
          r += linear(px[i]);
          g += linear(px[i + 1]);
          b += linear(px[i + 2]);
        }
      const double k = 1.0 / (n * n);
      const tw::Color mean{static_cast<float>(r * k), static_cast<float>(g * k), static_cast<float>(b * k), 1};
      // Strictly less, so of equally dark squares the first one found stays.
      if (luminance(mean) < best) {
        best = luminance(mean);
        bx = pxl;
        by = py;
        bestMean = mean;
      }
    }
  patchAlbedo_ = bestMean;
  // A copy narrowed to the square found, so the night's own sprite keeps its rectangle.
  auto patch = std::make_shared<tw::Sprite>(*sp);
  patch->name = sp->name + " (darkest)";
  patch->rect = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(n), static_cast<float>(n)};
  patch_ = patch;
  if (ground) ground->sprite = patch_;
}

// The pointer that holds the slider: the mouse (-1) or a finger (its id); -2 for none. Once
// taken on the track, it keeps the slider until let go, wherever it goes.
bool BrightnessScreen::PointerX(float& x, bool& last) {
  // Returns false when the holding touch is cancelled or no longer listed; update then ends the
  // drag without moving the slider. On a normal release, last is set but x still counts, so the
  // final position is used.
  const tw::Input& in = tw::input();
  last = false;
  if (dragPointer_ == -1) {
    x = in.mouse_position().x;
    last = !in.mouse_button();
    return true;
  }
  for (const tw::Touch& t : in.touches())
    if (t.id == dragPointer_) {
      x = t.position.x;
      last = tw::touch_ended(t.phase);
      return t.phase != tw::TouchPhase::Canceled;
    }
  return false;
}

void BrightnessScreen::update() {
  const tw::Input& in = tw::input();
  tw::Button* b = track ? track->get_component<tw::Button>() : nullptr;
  tw::Rect r;
  // The button's pressed state starts a drag, but does not tell which pointer did it. The mouse is
  // assumed if its button is down, and a live touch inside the track takes precedence over it.
  if (dragPointer_ == -2 && b && b->pressed()) {
    dragPointer_ = in.mouse_button() ? -1 : -2;
    for (const tw::Touch& t : in.touches())
      if (!tw::touch_ended(t.phase) && tw::ui::screen_rect_of(*track, r) && r.contains(t.position)) dragPointer_ = t.id;
  }
  // The slider is where the pointer is along the track; saved when it is let go.
  if (dragPointer_ != -2) {
    float x = 0;
    bool last = false;
    const bool held = PointerX(x, last);
    if (held && track && tw::ui::screen_rect_of(*track, r) && r.w > 0) {
      // Clamped because the pointer may wander off the track while holding it. A third of the way
      // along, t = 0.33 gives 0.5 + 0.66 = 1.16, which snaps to 1.15.
      const float t = std::clamp((x - r.x) / r.w, 0.0f, 1.0f);
      const float range = AccessSettings::kMaxExposure - AccessSettings::kMinExposure;
      // In twentieths: fine enough to judge by, coarse enough to land on again.
      SetExposure(std::round((AccessSettings::kMinExposure + t * range) * 20.0f) / 20.0f, false);
    }
    if (!held || last) {
      dragPointer_ = -2;
      settings().Save();
    }
  }
  // Placed after the drag code, so only keys and pad buttons are ignored in the opening frame.
  if (tw::time().frame_count() == openedFrame_) return;  // the press that opened it
  using tw::Key;
  using tw::PadButton;
  if (in.key_down(Key::Left) || in.key_down(Key::A) || in.pad_button_down(PadButton::DPadLeft)) Step(-1);
  if (in.key_down(Key::Right) || in.key_down(Key::D) || in.pad_button_down(PadButton::DPadRight)) Step(1);
  if (in.key_down(Key::Enter) || in.key_down(Key::Space) || in.key_down(Key::Escape) ||
      in.pad_button_down(PadButton::A) || in.pad_button_down(PadButton::B))
    Done();
}

void BrightnessScreen::late_update() {
  // Returns at once when start has already searched; otherwise it makes sure the patch colour
  // exists before it is used below.
  FindDarkestPatch();
  const float exposure = tw::light_exposure();
  const tw::Color light = night_look::ambient_light(exposure);
  if (ground) {
    ground->sprite = patch_;
    ground->color = light;
  }
  // The symbol is ground of kSymbolLift times the patch's luminance, lit as the ground is: the
  // light map multiplies stored (encoded) colours, so the light goes on the encoded colour.
  const tw::Color shown{encode(patchAlbedo_.r * kSymbolLift) * light.r, encode(patchAlbedo_.g * kSymbolLift) * light.g,
                        encode(patchAlbedo_.b * kSymbolLift) * light.b, 1};
  for (auto& part : symbol)
    if (part) part->color = shown;
  const AccessSettings& a = access();
  // The reverse of the drag's mapping: exposure 1 gives t = 0.25, which puts the knob a quarter of
  // the track's width left of its anchor.
  const float t =
      (a.exposure - AccessSettings::kMinExposure) / (AccessSettings::kMaxExposure - AccessSettings::kMinExposure);
  if (track && knob)
    if (auto* tr = track->get_component<tw::RectTransform>())
      if (auto* kr = knob->get_component<tw::RectTransform>())
        kr->anchored_position.x = (std::clamp(t, 0.0f, 1.0f) - 0.5f) * tr->size_delta.x;
  if (valueLabel)
    valueLabel->text = "Brightness   < " + std::to_string(static_cast<int>(std::lround(a.exposure * 100))) + " % >";
}

void BrightnessScreen::fields(tw::Fields& f) {
  f.add("ground", ground);
  f.add("symbol", symbol);
  f.add("track", track);
  f.add("knob", knob);
  f.add("valueLabel", valueLabel);
  // These run the same Done and Step as the keys in update, but without the wait for the opening
  // frame.
  f.op("Done", [this] { Done(); });
  f.op("Left", [this] { Step(-1); });
  f.op("Right", [this] { Step(1); });
}
