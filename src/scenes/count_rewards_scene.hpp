#pragma once
// "CountRewards": the soul reward screen after nights 1 and 2. The layout is described at the
// top of count_rewards_scene.cpp; tests and console scripts read the scene by those names.
namespace tw {
class Engine;
class Scene;
}  // namespace tw

void register_count_rewards_scene(tw::Engine& engine);
void build_count_rewards_scene(tw::Scene& s);
