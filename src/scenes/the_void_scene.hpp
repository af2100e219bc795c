#pragma once
// "TheVoid": the end scene with the knife. Object names are listed at the top of
// the_void_scene.cpp.
#include "platform/core/engine.hpp"

void register_the_void_scene(tw::Engine& engine);
