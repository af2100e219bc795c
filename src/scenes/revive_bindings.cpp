/*
 * Connects the revive offer and its button to the player and the gameplay manager. The listeners
 * hold weak references and test them when they run, because either target may be gone by then.
 */
#include "scenes/revive_bindings.hpp"

#include "platform/render/ui.hpp"
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"

void bind_revive_offer(ReviveManager& offer, movement& player) {
  tw::Ref<movement> p(&player);
  offer.onAccepted = [p] {
    if (p && p->anim) p->anim->set_enabled(true);
  };
  offer.onExpired = [p] {
    if (p) p->Revive();
  };
}

void bind_revive_button(tw::Button& button, movement& player, GameplayManager& manager) {
  tw::Ref<movement> p(&player);
  tw::Ref<GameplayManager> m(&manager);
  button.add_listener([p, m] {
    if (p) p->ReviveAccepted();
    if (m) m->Respawn();
  });
}
