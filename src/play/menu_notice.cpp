/*
 * Decides once, at start, between writing the store's notice into the label and switching its own
 * object off.
 */
#include "play/menu_notice.hpp"

#include <string>

#include "platform/core/prefs.hpp"

void MenuNotice::start() {
  const std::string notice = tw::prefs().take_notice();
  if (notice.empty()) {
    game_object().set_active(false);
    return;
  }
  if (label) label->text = notice;
}

void MenuNotice::fields(tw::Fields& f) { f.add("label", label); }
