/*
 * Runs the options panel and the small displays around it. A press reaches `OptionsReact`, which
 * swaps the menu's buttons for the panel, fires the animator triggers and starts a cooldown; the
 * panel's toggles appear when that wait ends. `PanelSlide` watches the animator's state and does
 * the visible movement. The toggles flip values in the stored prefs, and `show_fps` and
 * `PrefToggleLook` read those prefs every frame, so the stored value, not a toggle's own state, is
 * what the parts share.
 */
#include "home/options.hpp"

#include <algorithm>
#include <cmath>

#include "common/keys.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace {

// Reads the key (default 0), stores 1 unless it was 1, then 0; saves.
void flip_stored(const char* key) {
  tw::Prefs& p = tw::prefs();
  p.set_int(key, p.get_int(key, 0) != 1 ? 1 : 0);
  p.save();
}

void show_toggle(tw::Toggle& t, bool on) {
  t.interactable = on;
  t.game_object().set_active(on);
}

}  // namespace

// ---- Options -----------------------------------------------------------------------------------

void Options::start() {
  for (auto& t : btnToShow)
    if (t) show_toggle(*t, false);
}

// Presses during the cooldown are dropped, not queued. This keeps an opening and a closing from
// overlapping, so one wait cannot end by showing toggles that the other has just hidden.
void Options::OptionsReact() {
  if (isCooldown) {
    tw::log_warning(kCooldownWarning);
    return;
  }
  if (opened) {
    HideOptions();
    opened = false;
  } else {
    ShowOptions();
    opened = true;
  }
}

// Expects the panel to be closed: a second call without `HideOptions` between would record the
// buttons as hidden, at their parked position, and closing would then restore exactly that.
void Options::ShowOptions() {
  lastPos.clear();
  before_.clear();
  for (auto& b : btnToDisable) {
    if (!b) {
      // Keeps lastPos in step with the list, so the others come back to their own places.
      lastPos.push_back({});
      before_.push_back({});
      continue;
    }
    // The state is saved before the next lines change it; saved later, it would read as hidden and
    // not interactable for every button.
    before_.push_back({b->game_object().active_self(), b->interactable});
    b->interactable = false;
    b->game_object().set_active(false);
    lastPos.push_back(b->transform().position());
    b->transform().set_position({10000, 10000, 0});
  }
  if (btnAnim) btnAnim->set_trigger(hideOption);
  if (panelAnim) panelAnim->set_trigger(showOption);
  start_sequence(StartCooldown(CooldownT, true));
}

void Options::HideOptions() {
  for (std::size_t i = 0; i < btnToDisable.size(); ++i) {
    tw::Button* b = btnToDisable[i].get();
    if (!b) continue;
    // With no saved entry, as when nothing was opened before, the button comes back active and
    // interactable and stays where it is.
    Before was = i < before_.size() ? before_[i] : Before{};
    b->game_object().set_active(was.active);
    b->interactable = was.interactable;
    if (i < lastPos.size()) b->transform().set_position(lastPos[i]);
  }
  lastPos.clear();
  before_.clear();
  // On closing, the toggles vanish at once, while on opening they wait for the cooldown, so they
  // cannot be pressed while the panel is still moving in.
  for (auto& t : btnToShow)
    if (t) show_toggle(*t, false);
  if (btnAnim) btnAnim->set_trigger(showOption);
  if (panelAnim) panelAnim->set_trigger(hideOption);
  start_sequence(StartCooldown(CooldownT, false));
  showing = false;
}

// `r` says whether the toggles end up shown. With the default 0.6, opening gives 0.6 real seconds
// in which presses are refused, then the toggles appear.
tw::Sequence Options::StartCooldown(float t, bool r) {
  isCooldown = true;
  co_await tw::wait_real(t);
  isCooldown = false;
  for (auto& tg : btnToShow)
    if (tg) show_toggle(*tg, r);
}

void Options::ToggleFps(bool) { flip_stored(keys::kFps); }

void Options::ToggleGraphics(bool) { flip_stored(keys::kPFx); }

void Options::fields(tw::Fields& f) {
  f.add("hideOption", hideOption);
  f.add("showOption", showOption);
  f.add("btnAnim", btnAnim);
  f.add("panelAnim", panelAnim);
  f.add("btnToDisable", btnToDisable);
  f.add("btnToShow", btnToShow);
  f.add("isCooldown", isCooldown);
  f.add("CooldownT", CooldownT);
  f.add("opened", opened);
  f.add("showing", showing);
  f.op("OptionsReact", [this] { OptionsReact(); });
  f.op("ToggleFps", {tw::param_bool("toggle", "false")}, [this](const tw::OpArgs& a) { ToggleFps(a.get_bool(0)); });
  f.op("ToggleGraphics", {tw::param_bool("toggle", "false")},
       [this](const tw::OpArgs& a) { ToggleGraphics(a.get_bool(0)); });
}

// ---- show_fps ----------------------------------------------------------------------------------

void show_fps::update() {
  // Moves a tenth of the way to the newest frame time. Starting from 0 with steady frames of 0.016
  // s it holds 0.0016 and then about 0.003, so the rate reads far too high at first (about 625)
  // and settles near 63. It runs before the checks below, so the average stays current while the
  // counter is hidden.
  deltaTime += (tw::time().unscaled_delta_time() - deltaTime) * 0.1f;
  if (!fpsText) return;
  if (tw::prefs().get_int(keys::kFps, 0) == 1) {
    fpsText->text.clear();
    return;
  }
  // Only a frame of no time at all leaves nothing to divide by: shown as 0, not as "inf".
  const double rate = deltaTime > 0 ? std::ceil(1.0 / static_cast<double>(deltaTime)) : 0.0;
  // The cap keeps the conversion to an integer in range when the averaged time is tiny.
  fpsText->text = "Fps :" + std::to_string(static_cast<long long>(std::min(rate, 1e9)));
}

void show_fps::fields(tw::Fields& f) {
  f.add("fpsText", fpsText);
  f.add("deltaTime", deltaTime);
}

// ---- LoadingImg --------------------------------------------------------------------------------

void LoadingImg::update() {
  tw::Image* image = img.get();
  // The ends are tested before the step, so an overshoot is put right on the next frame.
  // Restarting at 0.99 or 0.01, just inside the range, keeps the same end from being hit again at
  // once, and switching the fill direction there makes the image empty the opposite way from how
  // it filled.
  if (prog >= 1) {
    prog = 0.99f;
    rev = true;
    if (image) image->fill_clockwise = true;
  }
  if (prog <= 0) {
    prog = 0.01f;
    rev = false;
    if (image) image->fill_clockwise = false;
  }
  const float dt = tw::time().delta_time();
  prog += rev ? -dt : dt;
  if (image) image->fill_amount = std::fmod(prog, 1.0f);
}

void LoadingImg::fields(tw::Fields& f) {
  f.add("img", img);
  f.add("prog", prog);
  f.add("rev", rev);
}

// ---- PanelSlide ----------------------------------------------------------------------------------

void PanelSlide::update() {
  const bool shown = anim && anim->current_state() == shownState;
  const float target = shown ? 1.0f : 0.0f;
  // The first frame jumps straight to its place, so a panel that starts hidden is not seen sliding
  // away.
  if (progress < 0) {
    progress = target;
  } else {
    // A frame of 0.045 s with a duration of 0.45 moves a tenth of the way; a duration of 0 or less
    // arrives in one frame. A change of state midway turns back from the current progress.
    const float step = duration > 0 ? tw::time().unscaled_delta_time() / duration : 1.0f;
    progress = progress < target ? std::min(target, progress + step) : std::max(target, progress - step);
  }
  // Eases in and out: progress 0.25 gives about 0.16, 0.5 gives 0.5, and both ends stay exact.
  const float e = progress * progress * (3 - 2 * progress);
  if (rect) rect->anchored_position = hiddenPos + (shownPos - hiddenPos) * e;
  if (image) {
    const tw::SpriteRef& look = progress >= 0.5f ? shownSprite : hiddenSprite;
    // An unset sprite leaves the image's current picture alone.
    if (look) image->sprite = look;
  }
  if (label) label->text = progress >= 0.5f ? shownText : hiddenText;
}

void PanelSlide::fields(tw::Fields& f) {
  f.add("anim", anim);
  f.add("rect", rect);
  f.add("shownState", shownState);
  f.add("hiddenPos", hiddenPos);
  f.add("shownPos", shownPos);
  f.add("duration", duration);
  f.add("image", image);
  f.add("label", label);
  f.add("shownText", shownText);
  f.add("hiddenText", hiddenText);
  f.add("progress", progress);
}

// ---- PrefToggleLook --------------------------------------------------------------------------------

void PrefToggleLook::update() {
  tw::Toggle* t = toggle.get();
  if (!t || key.empty()) return;
  // With `onWhenOne` false, a stored 0 or a missing key shows the toggle on and a stored 1 shows
  // it off; with it true, the reverse.
  const bool on = (tw::prefs().get_int(key, 0) == 1) == onWhenOne;
  // The quiet setter matters: a handler such as `ToggleFps` flips the stored value on each change,
  // so a notifying call would undo the very value being shown.
  if (t->is_on() != on) t->set_is_on_without_notify(on);
  tw::GameObject* mark = t->checkmark.get();
  if (mark && mark->active_self() != on) mark->set_active(on);
}

void PrefToggleLook::fields(tw::Fields& f) {
  f.add("toggle", toggle);
  f.add("key", key);
  f.add("onWhenOne", onWhenOne);
}

// ---- OptionsKeys -------------------------------------------------------------------------------------

void OptionsKeys::update() {
  Options* o = options.get();
  if (!o) return;
  const tw::Input& in = tw::input();
  if (in.key_down(openKey) || (o->opened && in.key_down(tw::Key::Escape))) {
    o->OptionsReact();
    return;
  }
  // Paired by position with `btnToShow`: the first toggle answers `fpsKey`, the second
  // `graphicsKey`. Reordering that list swaps what the keys do.
  const tw::Key toggleKeys[] = {fpsKey, graphicsKey};
  for (std::size_t i = 0; i < 2 && i < o->btnToShow.size(); ++i) {
    tw::Toggle* t = o->btnToShow[i].get();
    if (!t || !in.key_down(toggleKeys[i])) continue;
    // As a press on it does: only while it is shown and can be pressed.
    if (t->game_object().active_in_hierarchy() && t->enabled() && t->interactable) t->set_is_on(!t->is_on());
  }
}

void OptionsKeys::fields(tw::Fields& f) { f.add("options", options); }
