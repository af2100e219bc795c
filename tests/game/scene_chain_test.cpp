// Scene changes asked for by impatient hands: keys mashed through the menu, home and the night's
// way in never leave a screen waiting for a change that was dropped.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/placeholder_scenes.hpp"

namespace {

TEST(SceneChain, MashingKeysFromTheMenuAlwaysReachesTheNight) {
  tw::log_set_echo(false);
  for (int every : {2, 5, 9, 17, 31, 47, 59, 61, 73, 89, 97}) {
    SCOPED_TRACE(every);
    tw::Engine engine;
    tw::Prefs mem;
    tw::set_prefs(&mem);
    register_placeholder_scenes(engine);
    register_menu_scene(engine);
    engine.register_scene("Gameplay", [](tw::Scene&) {});
    ASSERT_TRUE(engine.load_now("Menu"));
    // Space and Enter by turns for four seconds: the menu's press, then home's "any key".
    for (int frame = 0, n = 0; frame < 240; ++frame) {
      if (frame % every == 0) engine.input().push_key(n++ % 2 ? tw::Key::Space : tw::Key::Enter, true);
      if (frame % every == 1 || every == 1) {
        engine.input().push_key(tw::Key::Space, false);
        engine.input().push_key(tw::Key::Enter, false);
      }
      engine.frame(1.0 / 60.0);
    }
    engine.input().push_key(tw::Key::Space, false);
    engine.input().push_key(tw::Key::Enter, false);
    engine.run_frames(180, 1.0 / 60.0);
    // Home asked once at the latest at 4 s; a change is never lost, so the night is reached.
    EXPECT_EQ(engine.scene_name(), "Gameplay");
    EXPECT_FALSE(tw::scene_fade().busy());
    EXPECT_EQ(mem.get_int("Level"), 1);
    tw::set_prefs(nullptr);
  }
}

}  // namespace
