#pragma once
// "Menu": the main menu, the scene the game opens on. Object names are listed at the top of
// menu_scene.cpp; scripts and tests find the controls by them.
#include "platform/core/engine.hpp"

void register_menu_scene(tw::Engine& engine);
