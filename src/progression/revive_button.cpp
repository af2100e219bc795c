// The revive button's binding, kept apart from the offer itself so that the offer links
// without the gameplay manager.
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"

void bind_revive_button(tw::Button& button, movement& player, GameplayManager& manager) {
  tw::Ref<movement> p(&player);
  tw::Ref<GameplayManager> m(&manager);
  button.add_listener([p, m] {
    if (p) p->ReviveAccepted();
    if (m) m->Respawn();
  });
}
