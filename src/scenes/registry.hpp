#pragma once
// Every scene of the game, registered by name on an engine.
namespace tw {
class Engine;
}

// Calls the registration function of every scene file; one line per file.
void register_all_scenes(tw::Engine& engine);
