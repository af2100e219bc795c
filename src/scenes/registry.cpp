#include "scenes/registry.hpp"

#include "scenes/bed_room_scene.hpp"
#include "scenes/count_rewards_scene.hpp"
#include "scenes/day_status_scene.hpp"
#include "scenes/death_tip_scene.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/placeholder_scenes.hpp"
#include "scenes/player_test_scene.hpp"
#include "scenes/test_scenes.hpp"
#include "scenes/the_void_scene.hpp"

void register_all_scenes(tw::Engine& engine) {
  register_placeholder_scenes(engine);  // first: the real scenes registered after replace them
  register_test_scenes(engine);
  register_player_test_scene(engine);
  register_gameplay_scene(engine);
  register_count_rewards_scene(engine);
  register_day_status_scene(engine);
  register_bed_room_scene(engine);
  register_menu_scene(engine);
  register_the_void_scene(engine);
  register_death_tip_scene(engine);
}
