#include "scenes/registry.hpp"

#include "scenes/test_scenes.hpp"

void register_all_scenes(tw::Engine& engine) {
  register_test_scenes(engine);
}
