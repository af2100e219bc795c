#pragma once
// The night's revive wiring, made by the scene: the offer's two ends and the accept button.
class GameplayManager;
class ReviveManager;
class movement;
namespace tw {
class Button;
}

// The offer's listeners: accepted enables the player's animation again; expired calls the
// controller's Revive, which makes the death final. The player is held weakly.
void bind_revive_offer(ReviveManager& offer, movement& player);

// The revive button: the controller's ReviveAccepted at the click, then the gameplay manager's
// Respawn (which resumes play 0.2 real seconds later). Both are held weakly, so a button
// outliving either does nothing for the missing one.
void bind_revive_button(tw::Button& button, movement& player, GameplayManager& manager);
