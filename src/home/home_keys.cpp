/*
 * Translates keys, clicks and pad buttons into what touch does at home, in two steps of the frame:
 * `update` closes an open poem and hands movement back to the player, and `late_update` clicks the
 * writer's button.
 */
#include "home/home_keys.hpp"

#include "platform/core/input.hpp"

void HomeKeys::update() {
  if (!player || player->playerState != movement::State::Poem) return;
  const tw::Input& in = tw::input();
  if (!(in.key_down(tw::Key::Enter) || in.key_down(tw::Key::Escape) || in.mouse_button_down() ||
        in.pad_button_down(tw::PadButton::A) || in.pad_button_down(tw::PadButton::B)))
    return;
  // As a touch closes it (the player controller's poem step).
  if (player->poem2) player->poem2->set_active(false);
  if (player->poem1) player->poem1->set_active(false);
  // Leaving the Poem state also makes the check at the top stop further presses from being handled
  // here.
  player->playerState = movement::State::Move;
}

void HomeKeys::late_update() {
  const tw::Input& in = tw::input();
  if (!writer || !(in.key_down(tw::Key::Enter) || in.pad_button_down(tw::PadButton::A))) return;
  // Enter counts as the button just in the messages state, and below just while the button is
  // visible in the hierarchy.
  if (writer->currState != EventReciever::State::messages) return;
  tw::Button* b = writer->button.get();
  if (b && b->game_object().active_in_hierarchy()) b->click();
}

void HomeKeys::fields(tw::Fields& f) {
  f.add("writer", writer);
  f.add("player", player);
}
