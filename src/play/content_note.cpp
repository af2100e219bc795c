/*
 * Shows or hides the note's object, remembers a wish to skip it for good, and reports the player's
 * choice through onBegin or onBack.
 */
#include "play/content_note.hpp"

#include "platform/core/input.hpp"
#include "platform/core/time.hpp"
#include "play/game_settings.hpp"

bool ContentNote::Open() {
  if (access().contentNoteOff) return false;
  game_object().set_active(true);
  openedFrame_ = tw::time().frame_count();
  return true;
}

bool ContentNote::shown() const { return game_object().active_self(); }

void ContentNote::Begin(bool skipFromNowOn) {
  if (!shown()) return;
  if (skipFromNowOn) {
    settings().values().access.contentNoteOff = true;
    settings().Save();
  }
  // Hidden before the callback runs: a second Begin or Back then stops at the shown() test, and a
  // callback that opens the note again is not undone here.
  game_object().set_active(false);
  if (onBegin) onBegin();
}

void ContentNote::Back() {
  if (!shown()) return;
  game_object().set_active(false);
  if (onBack) onBack();
}

void ContentNote::update() {
  const tw::Input& in = tw::input();
  if (tw::time().frame_count() == openedFrame_) return;  // the press that opened it
  if (in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::B)) Back();
}

void ContentNote::fields(tw::Fields& f) {
  f.op("Begin", [this] { Begin(false); });
  f.op("BeginAndSkip", [this] { Begin(true); });
  f.op("Back", [this] { Back(); });
}
