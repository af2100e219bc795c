#pragma once
// The settings screen and the night's pause screen, built for the scenes that show them.
#include "platform/core/scene.hpp"
#include "platform/render/ui.hpp"

class SettingsScreen;
class PauseMenu;
class movement;

// The settings screen under `canvas`, hidden; its Back row and Escape run its back listeners.
// The brightness screen is made under `canvas` too, after it (`page->brightness`).
SettingsScreen& build_settings_panel(tw::Scene& s, tw::GameObject& canvas);

// "PauseCanvas" over the night's HUD: the pause button in the top right corner, the pause
// screen (Resume, Settings, Quit to menu) and the settings screen, worked by "Pause".
PauseMenu& build_pause_screen(tw::Scene& s, movement& player, tw::Button& reviveButton);
