#pragma once
// "DeathTip": after a final death, the picture of how the player died with one line of advice,
// for 10 s, then home.
//
// Objects:
//   Main Camera     black background
//   Canvas          screen-space canvas
//     DogDeath      a picture (RectTransform over the whole canvas): Picture (Image), Tip (Text)
//     GiantDeath    likewise
//     TrapDeath     likewise
//   DeathTip        SpriteSceneManager (the pictures by kill code), showDeathTip, the wind
#include "platform/core/engine.hpp"

void register_death_tip_scene(tw::Engine& engine);
void build_death_tip_scene(tw::Scene& s);
