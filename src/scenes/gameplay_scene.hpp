#pragma once
// "Gameplay": the night in the forest. The object layout is described at the top of
// gameplay_scene.cpp; the autoplayer, the console scripts and the benchmarks read the scene by
// those names.
#include <string>

#include "content/map_data.hpp"
#include "platform/core/engine.hpp"

// Registers "Gameplay", built from the forest map found by tw::content::default_forest_map_path().
void register_gameplay_scene(tw::Engine& engine);

// Builds the night from the map file at map_path. A missing or damaged file logs one error line
// naming it and builds the small built-in forest instead, so the night still runs.
void build_gameplay_scene(tw::Scene& s, const std::string& map_path);
// Builds the night from a map already in memory.
void build_gameplay_scene(tw::Scene& s, const tw::content::ForestMap& map);
