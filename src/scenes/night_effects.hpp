#pragma once
// Shadows, puddles, the options panel and the frame-rate counter of "Gameplay" (the list is at the
// top of night_effects.cpp). Called last when the night is built, so everything it dresses exists.
#include "content/map_data.hpp"
#include "platform/core/scene.hpp"

void add_night_effects(tw::Scene& s, const tw::content::ForestMap& map);
