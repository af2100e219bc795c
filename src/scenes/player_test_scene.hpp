#pragma once
// "PlayerTest": the player controller alone in a lit clearing, for hands-on tries and scripts.
#include "platform/core/engine.hpp"

void register_player_test_scene(tw::Engine& engine);
