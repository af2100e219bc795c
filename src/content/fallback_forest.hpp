#pragma once
// The small forest the night uses when its map file cannot be read.
#include "content/map_data.hpp"

namespace tw::content {

// About 80 x 80 units closed by a ring of trees, with enough markers, spawn points and two
// giant loops for the hardest night. The same forest on every run.
ForestMap fallback_forest();

}  // namespace tw::content
