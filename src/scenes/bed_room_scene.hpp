#pragma once
// "BedRoom": home between nights. The object layout is described at the top of
// bed_room_scene.cpp; the day-night cycle, the shop, the console scripts and the tests find the
// scene's objects by those names.
#include "platform/core/engine.hpp"

void build_bed_room_scene(tw::Scene& s);
void register_bed_room_scene(tw::Engine& engine);
