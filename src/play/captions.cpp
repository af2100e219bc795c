/*
 * Turns sound cues into timed lines of text at the bottom of the screen. SoundCaption watches an
 * audio source each frame and calls CaptionCue, which builds the bracketed line and hands it to
 * the scene's live board, making one if there is none. CaptionBoard keeps its lines oldest first,
 * counts them down in update and rewrites its label through Refresh when a line comes or goes. The
 * timers run on unscaled time, so they also run at time scale 0.
 */
#include "play/captions.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"
#include "play/access_settings.hpp"

namespace {

CaptionBoard* board_of(tw::Scene& s) {
  for (CaptionBoard* b : s.find_objects_of_type<CaptionBoard>())
    if (!b->destroying()) return b;
  // Above every other canvas, along the bottom edge: clear of the HUD's corners and the middle.
  tw::GameObject& go = s.create_object("Captions");
  go.add_component<tw::Canvas>().sorting_order = 90;
  tw::GameObject& text = s.create_object("CaptionText", &go);
  auto& r = text.add_component<tw::RectTransform>();
  r.anchor_min = {0.2f, 0};
  r.anchor_max = {0.8f, 0};
  r.pivot = {0.5f, 0};
  r.anchored_position = {0, 24};
  r.size_delta = {0, 130};
  auto& t = text.add_component<tw::Text>();
  t.font_size = 30;
  t.color = tw::Color{1, 1, 0.92f, 1};
  t.alignment = tw::TextAlign::LowerCenter;
  t.rich_text = false;
  auto& b = go.add_component<CaptionBoard>();
  b.label = &t;
  return &b;
}

}  // namespace

void CaptionCue(const std::string& cue, tw::Vec2 from, bool directional) {
  if (!access().captions) return;
  tw::Engine* e = tw::Engine::current();
  tw::Scene* s = e ? e->scene() : nullptr;
  if (!s) return;
  std::string line = "[" + cue;
  if (directional)
    if (tw::Camera* cam = tw::Camera::main()) {
      // With the camera at x 10, a sound at 8 gives dx -2 and a left arrow; one at 11 gives dx 1
      // and no mark.
      const float dx = from.x - cam->transform().position().x;
      if (dx < -CaptionBoard::kSideUnits) line += " \u2190";
      else if (dx > CaptionBoard::kSideUnits) line += " \u2192";
    }
  board_of(*s)->Show(line + "]");
}

void CaptionBoard::Show(const std::string& line) {
  auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == line; });
  // Erasing and pushing again moves a repeated cue to the newest place with a full four seconds,
  // and keeps one text from standing twice.
  if (same != lines_.end()) lines_.erase(same);
  lines_.push_back({line, kShowSeconds});
  // Each call adds at most one line, so dropping the single oldest is enough to hold the limit.
  if (lines_.size() > kMostLines) lines_.erase(lines_.begin());
  Refresh();
}

std::vector<std::string> CaptionBoard::Lines() const {
  std::vector<std::string> out;
  for (const Line& l : lines_) out.push_back(l.text);
  return out;
}

void CaptionBoard::update() {
  // Real seconds: a cue heard just before the revive offer froze the game still goes away.
  const float dt = tw::time().unscaled_delta_time();
  const std::size_t before = lines_.size();
  for (Line& l : lines_) l.left -= dt;
  lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.left <= 0; }), lines_.end());
  if (lines_.size() != before || !access().captions) Refresh();
}

void CaptionBoard::Refresh() {
  if (!label) return;
  std::string text;
  if (access().captions)
    for (const Line& l : lines_) text += (text.empty() ? "" : "\n") + l.text;
  label->text = text;
}

void CaptionBoard::fields(tw::Fields& f) {
  f.add("label", label);
  f.op("Clear", [this] {
    lines_.clear();
    Refresh();
  });
}

void SoundCaption::update() {
  wait_ -= tw::time().unscaled_delta_time();
  tw::AudioSource* s = source.get();
  const bool heard = s && s->is_active_and_enabled() && s->is_playing() && !s->is_paused() && s->volume >= minVolume;
  if (!heard) {
    wait_ = 0;  // the next start is captioned at once
    return;
  }
  if (wait_ > 0) return;
  // With the default repeat of 3 and a line lasting 4 seconds, a sound that goes on renews its
  // line before it runs out.
  wait_ = repeat;
  CaptionCue(cue, transform().position().xy(), directional);
}

void SoundCaption::fields(tw::Fields& f) {
  f.add("source", source);
  f.add("cue", cue);
  f.add("directional", directional);
  f.add("minVolume", minVolume);
  f.add("repeat", repeat);
}
