/*
 * Turns presses on setting rows into changes of the shared settings store and keeps the captions
 * in line with it. Press() sends a row to Adjust(), to another screen, or into a wait where
 * listening holds the row's index until update() binds a key or button. tookFrame_ marks the frame
 * whose input is already used, and column->frozen holds the focus column still while a wait or
 * another screen owns the keys. update() checks the brightness screen first, then the page, then a
 * wait, and only then its own Escape, so the innermost screen gets the keys.
 */
#include "play/settings_screen.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "play/brightness_screen.hpp"
#include "play/focus_column.hpp"

namespace {

const char* on_off(bool v) { return v ? "On" : "Off"; }

// Rounds to the nearest whole percent instead of cutting off, so 0.699 shows as 70 %.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + " %"; }

// Works in whole tenths so that repeated steps do not pile up float error: 0.7 up gives round(7 +
// 1) / 10 = 0.8. A value between tenths stops at full before it wraps: 0.96 up rounds to 1.1 and
// becomes 1.0, and only the next press gives 0. Stepping down stops at 0 and does not wrap.
float step_volume(float v, int by) {
  float next = std::round(v * 10.0f + static_cast<float>(by)) / 10.0f;
  // Pressing past full comes round to silence, so one button goes through every value.
  if (next > 1.0001f) next = by > 0 && v >= 0.999f ? 0.0f : 1.0f;
  if (next < 0) next = 0;
  return next;
}

// Steps an enum around its count values in both directions. The remainder keeps the sign in C++,
// so 0 stepped by -1 with a count of 4 gives -1, and adding the count makes it 3. The enumerators
// must run from 0 to count - 1 without gaps.
template <class E>
E step_choice(E v, int by, int count) {
  int i = (static_cast<int>(v) + by) % count;
  return static_cast<E>(i < 0 ? i + count : i);
}

std::string title_of(NightAction a) {
  switch (a) {
    case NightAction::WalkUp: return "Walk up";
    case NightAction::WalkDown: return "Walk down";
    case NightAction::WalkLeft: return "Walk left";
    case NightAction::WalkRight: return "Walk right";
    case NightAction::Attack: return "Attack";
    case NightAction::Eye: return "Eye";
    case NightAction::Sprint: return "Sprint";
    case NightAction::Accept: return "Accept revive";
    case NightAction::Pause: return "Pause";
    case NightAction::Count: break;
  }
  // Reached for Count and for a value outside the enum, so a caption still gets some text.
  return "?";
}

}  // namespace

// --- text size -----------------------------------------------------------------------------------

void SettingsTextSize::start() {
  // Has to be read before late_update() first scales the label, or the scaled size would be taken
  // as the authored one.
  if (auto* t = get_component<tw::Text>()) baseSize = t->font_size;
}

void SettingsTextSize::late_update() {
  // Scales from baseSize each time and not from the current font size, so the factor never
  // compounds and a change of text size shows in the same frame. A baseSize of 0 leaves the label
  // alone.
  if (auto* t = get_component<tw::Text>(); t && baseSize > 0)
    t->font_size = baseSize * GameSettings::TextSizeFactor(settings().values().textSize);
}

void SettingsTextSize::fields(tw::Fields& f) { f.add("baseSize", baseSize); }

float StepExposure(float v, int by) {
  // Tenths, from the darkest to the brightest; past either end stays there.
  const float next = std::round(v * 10.0f + static_cast<float>(by)) / 10.0f;
  // Unlike step_volume() this does not wrap, so a press at the brightest value cannot throw the
  // player into the darkest.
  return std::clamp(next, AccessSettings::kMinExposure, AccessSettings::kMaxExposure);
}

// --- rows ----------------------------------------------------------------------------------------

void SettingRow::Adjust(int by) {
  // v refers to the store's own values, so each case below edits the live settings in place. The
  // on/off kinds ignore the sign of by: Left and Right both flip them.
  SettingsStore& store = settings();
  GameSettings& v = store.values();
  switch (kind) {
    case SettingKind::MusicVolume: v.musicVolume = step_volume(v.musicVolume, by); break;
    case SettingKind::EffectsVolume: v.effectsVolume = step_volume(v.effectsVolume, by); break;
    case SettingKind::VoiceVolume: v.voiceVolume = step_volume(v.voiceVolume, by); break;
    case SettingKind::Fullscreen: v.fullscreen = !v.fullscreen; break;
    case SettingKind::PixelPerfect: v.pixelPerfect = !v.pixelPerfect; break;
    case SettingKind::Vsync: v.vsync = !v.vsync; break;
    case SettingKind::TextSpeed: v.textSpeed = step_choice(v.textSpeed, by, 4); break;
    case SettingKind::TextSize: v.textSize = step_choice(v.textSize, by, 3); break;
    case SettingKind::SprintMode: v.sprintMode = step_choice(v.sprintMode, by, 2); break;
    case SettingKind::DeveloperShortcuts:
      v.developerShortcuts = !v.developerShortcuts;
      // Back on, a shortcut key must not also do an action: such bindings go back to their defaults.
      if (v.developerShortcuts)
        for (std::size_t i = 0; i < v.keys.size(); ++i)
          if (IsShortcutKey(v.keys[i])) store.BindKey(static_cast<NightAction>(i), GameSettings::DefaultKeys()[i]);
      break;
    case SettingKind::ReduceFlashing: v.access.reduceFlashing = !v.access.reduceFlashing; break;
    case SettingKind::ShakeStrength: v.access.shakeStrength = step_volume(v.access.shakeStrength, by); break;
    case SettingKind::JumpScares: v.access.jumpScare = step_choice(v.access.jumpScare, by, 3); break;
    case SettingKind::Captions: v.access.captions = !v.access.captions; break;
    case SettingKind::Brightness: v.access.exposure = StepExposure(v.access.exposure, by); break;
    case SettingKind::ContentNote: v.access.contentNoteOff = !v.access.contentNoteOff; break;
    // These rows have no value to step, so they return before anything is applied or saved;
    // Press() handles them itself.
    case SettingKind::BrightnessCheck:
    case SettingKind::Accessibility:
    case SettingKind::Control:
    case SettingKind::Back: return;
  }
  // Applied first so that the change takes effect at once, then written out; the caption is built
  // last, from the new value.
  store.Apply();
  store.Save();
  if (label) label->text = Caption();
}

std::string SettingRow::Caption() const {
  const GameSettings& v = settings().values();
  // Both tables are indexed by the enum's number, so their order and length must match the enum
  // and the count given to step_choice() in Adjust().
  static const char* const kSpeeds[] = {"Slow", "Normal", "Fast", "Instant"};
  static const char* const kSizes[] = {"Small", "Normal", "Large"};
  switch (kind) {
    case SettingKind::MusicVolume: return "Music   < " + percent(v.musicVolume) + " >";
    case SettingKind::EffectsVolume: return "Effects   < " + percent(v.effectsVolume) + " >";
    case SettingKind::VoiceVolume: return "Voice   < " + percent(v.voiceVolume) + " >";
    case SettingKind::Fullscreen: return std::string("Display: ") + (v.fullscreen ? "Full screen" : "Window");
    case SettingKind::PixelPerfect: return std::string("Scaling: ") + (v.pixelPerfect ? "Whole pixels" : "Smooth");
    case SettingKind::Vsync: return std::string("Vsync: ") + on_off(v.vsync);
    case SettingKind::TextSpeed: return std::string("Text speed: ") + kSpeeds[static_cast<int>(v.textSpeed)];
    case SettingKind::TextSize: return std::string("Text size: ") + kSizes[static_cast<int>(v.textSize)];
    case SettingKind::SprintMode:
      return std::string("Sprint: ") + (v.sprintMode == SprintMode::Hold ? "Hold" : "Toggle");
    case SettingKind::DeveloperShortcuts: return std::string("Developer shortcuts: ") + on_off(v.developerShortcuts);
    case SettingKind::ReduceFlashing: return std::string("Reduce flashing: ") + on_off(v.access.reduceFlashing);
    case SettingKind::ShakeStrength: return "Camera shake   < " + percent(v.access.shakeStrength) + " >";
    case SettingKind::JumpScares: {
      static const char* const kScares[] = {"Full", "Dimmed", "Caption only"};
      return std::string("Jump scares: ") + kScares[static_cast<int>(v.access.jumpScare)];
    }
    case SettingKind::Captions: return std::string("Captions: ") + on_off(v.access.captions);
    case SettingKind::Brightness: return "Brightness   < " + percent(v.access.exposure) + " >";
    case SettingKind::ContentNote:
      return std::string("Content note before a new game: ") + (v.access.contentNoteOff ? "Off" : "On");
    case SettingKind::BrightnessCheck: return "Brightness screen...";
    case SettingKind::Accessibility: return "Accessibility...";
    case SettingKind::Control: {
      const auto i = static_cast<std::size_t>(action);
      // An action outside the bindings, such as Count, gives a placeholder and not a read past the
      // end. The same index then reads pad, which needs an entry for each key's action.
      if (i >= v.keys.size()) return "?";
      return title_of(action) + ":  " + tw::key_name(v.keys[i]) + "  /  " + tw::pad_button_name(v.pad[i]);
    }
    case SettingKind::Back: return "Back";
  }
  return {};
}

void SettingRow::fields(tw::Fields& f) {
  // The names follow the order of the SettingKind enumerators, so a kind added in the middle needs
  // its name in the same place.
  f.add("kind", kind, {"MusicVolume",    "EffectsVolume",   "VoiceVolume",   "Fullscreen", "PixelPerfect",
                       "Vsync",          "TextSpeed",       "TextSize",      "SprintMode", "DeveloperShortcuts",
                       "ReduceFlashing", "ShakeStrength",   "JumpScares",    "Captions",   "Brightness",
                       "ContentNote",    "BrightnessCheck", "Accessibility", "Control",    "Back"});
  f.add("action", action,
        {"WalkUp", "WalkDown", "WalkLeft", "WalkRight", "Attack", "Eye", "Sprint", "Accept", "Pause"});
  f.add("label", label);
  f.op("Left", [this] { Adjust(-1); });
  f.op("Right", [this] { Adjust(1); });
}

// --- the screen ----------------------------------------------------------------------------------

void SettingsScreen::Press(SettingRow& row) {
  // While a control row waits, a press is ignored; otherwise Enter or a click could change another
  // row as well as being taken as the answer.
  if (listening >= 0) return;
  if (row.kind == SettingKind::Back) {
    Back();
    return;
  }
  if (row.kind == SettingKind::Accessibility) {
    OpenPage();
    return;
  }
  if (row.kind == SettingKind::BrightnessCheck) {
    OpenBrightness();
    return;
  }
  if (row.kind != SettingKind::Control) {
    row.Adjust(1);
    return;
  }
  // The wait is stored as an index into the column, so a row that is not among its items leaves
  // listening at -1 and no wait begins.
  if (!column) return;
  for (std::size_t i = 0; i < column->items.size(); ++i)
    if (column->items[i].get() == &row.game_object()) listening = static_cast<int>(i);
  if (listening < 0) return;
  // Freezing the column keeps the awaited key from moving the focus, and the frame mark keeps the
  // press that began the wait from being bound as its answer.
  column->frozen = true;
  tookFrame_ = tw::time().frame_count();
}

// Drops a pending wait without binding anything, then runs the listeners on a copy of the list, so
// a listener that adds another does not disturb the loop.
void SettingsScreen::Back() {
  listening = -1;
  if (column) column->frozen = false;
  tookFrame_ = tw::time().frame_count();
  auto listeners = onBack_;  // a listener may hide this screen
  for (auto& fn : listeners) fn();
}

void SettingsScreen::OpenPage() {
  if (!page) return;
  page->game_object().set_active(true);
  // The column stays frozen as long as the page is active; update() releases it once the page is
  // closed and its last key is spent.
  if (column) column->frozen = true;
  tookFrame_ = tw::time().frame_count();
}

void SettingsScreen::ClosePage() {
  if (page) page->game_object().set_active(false);
  // The column comes back in the next frame: the key that closed the page is not for it.
  tookFrame_ = tw::time().frame_count();
}

void SettingsScreen::OpenBrightness() {
  if (!brightness) return;
  if (column) column->frozen = true;
  tookFrame_ = tw::time().frame_count();
  // The callback runs later, perhaps after this screen is gone, so it holds a Ref that it can test
  // and not a bare this.
  tw::Ref<SettingsScreen> self = this;
  brightness->Open([self] {
    // The column comes back in the next frame: the key that closed the screen is not for it.
    if (self) self->tookFrame_ = tw::time().frame_count();
    if (self) self->Refresh();
  });
}

// True while the page or the brightness screen is open, while a control row waits, and for the
// rest of a frame in which this screen used a press.
bool SettingsScreen::TookKeys() const {
  if (page && page->game_object().active_self()) return true;
  if (brightness && brightness->shown()) return true;
  return listening >= 0 || tookFrame_ == tw::time().frame_count();
}

// Clears a wait left from the last time the screen was hidden, so it does not reopen frozen.
// openedFrame_ keeps an Escape pressed in this same frame from closing it again.
void SettingsScreen::on_enable() {
  listening = -1;
  if (column) column->frozen = false;
  openedFrame_ = tw::time().frame_count();
  Refresh();
}

// Rewrites every caption from the store, not just the changed row's, because one change can touch
// others: turning the developer shortcuts on may reset key bindings.
void SettingsScreen::Refresh() {
  if (column)
    for (const auto& item : column->items)
      if (item)
        if (auto* row = item->get_component<SettingRow>(); row && row->label) row->label->text = row->Caption();
  if (hint) {
    // The index is checked against the column again, since its items may have changed since the
    // wait began; if it no longer fits, the ordinary hint is shown.
    if (listening >= 0 && column && static_cast<std::size_t>(listening) < column->items.size()) {
      auto* row = column->items[static_cast<std::size_t>(listening)]->get_component<SettingRow>();
      hint->text =
          "Press a key or pad button for " + (row ? title_of(row->action) : std::string("it")) + " (Escape keeps it)";
    } else {
      hint->text = "Up / Down to choose, Left / Right or Enter to change, Escape to go back";
    }
  }
  if (shortcutList) {
    shortcutList->text = settings().values().developerShortcuts
                             ? "Developer shortcuts (fixed): F8 respawn, U or P end the night, Backspace dies, "
                               "Y kills dogs, B shatters totems, T / Y test message, T / G perk levels"
                             : "Developer shortcuts are off";
  }
}

void SettingsScreen::update() {
  const tw::Input& in = tw::input();
  const std::uint64_t frame = tw::time().frame_count();
  if (brightness) {
    if (brightness->shown() || frame == tookFrame_) {
      if (column) column->frozen = true;
      return;
    }
    // Released only when no control row waits, because a wait needs the column to stay frozen.
    if (column && listening < 0) column->frozen = false;
  }
  if (page) {
    const bool open = page->game_object().active_self();
    // page->TookKeys() covers the frame in which the page closes itself: it is already inactive,
    // but its Escape must not also close this screen.
    if (open || page->TookKeys() || frame == tookFrame_) {
      if (column) column->frozen = true;
      return;
    }
    if (column && listening < 0) column->frozen = false;
  }
  if (listening >= 0) {
    if (frame == tookFrame_) return;  // the press that started the wait
    // Null when the column, the item or its SettingRow is missing; the wait then ends below
    // without a binding.
    SettingRow* row = column && static_cast<std::size_t>(listening) < column->items.size() &&
                              column->items[static_cast<std::size_t>(listening)]
                          ? column->items[static_cast<std::size_t>(listening)]->get_component<SettingRow>()
                          : nullptr;
    bool done = false;
    // Tested ahead of the loops, so Escape and B cancel the wait and can never be bound here.
    if (in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::B)) {
      done = true;
    } else if (row) {
      // The first pressed key in enum order wins. done is set before BindKey() is asked, so a
      // refused key also ends the wait, with the reason only in the log. The pad buttons are
      // looked at only if no key was pressed.
      for (int k = 1; k < static_cast<int>(tw::Key::Count) && !done; ++k) {
        const auto key = static_cast<tw::Key>(k);
        if (!in.key_down(key)) continue;
        done = true;
        if (!settings().BindKey(row->action, key))
          tw::log(std::string("Settings: ") + tw::key_name(key) + " is kept by the game and cannot be bound");
      }
      for (int b = 0; b < static_cast<int>(tw::PadButton::Count) && !done; ++b) {
        const auto button = static_cast<tw::PadButton>(b);
        if (!in.pad_button_down(button)) continue;
        done = true;
        settings().BindPad(row->action, button);
      }
    } else {
      done = true;
    }
    if (done) {
      listening = -1;
      if (column) column->frozen = false;
      // listening is -1 by now, so this mark is what makes TookKeys() stay true for the rest of
      // the frame and keeps others from acting on the key just bound.
      tookFrame_ = frame;
      settings().Save();
    }
    Refresh();
    return;
  }
  // Runs in each frame that gets this far, so captions also follow settings changed elsewhere,
  // such as on the accessibility page.
  Refresh();
  if (frame != openedFrame_ && (in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::B))) Back();
}

void SettingsScreen::fields(tw::Fields& f) {
  f.add("column", column);
  f.add("hint", hint);
  f.add("shortcutList", shortcutList);
  f.add("listening", listening);
  f.add("page", page);
  f.add("brightness", brightness);
  f.op("Back", [this] { Back(); });
}
