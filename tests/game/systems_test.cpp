// Souls, the stored night and the scene changes around a night, on the real store and runtime.
#include "progression/systems.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "play/load_game.hpp"
#include "play/movement.hpp"
#include "play/scene_changer.hpp"
#include "scenes/placeholder_scenes.hpp"

namespace {

int count_lines(const std::string& text, tw::LogLevel level) {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += (l.text == text && l.level == level) ? 1 : 0;
  return n;
}

// A store kept in a file through a counting file layer, so a test can tell whether a save ran.
struct Store : ::testing::Test {
  tw::FailingFileSystem fs;
  std::string path;
  std::unique_ptr<tw::Prefs> store;

  void SetUp() override {
    tw::log_set_echo(false);
    // One file per test: ctest runs each test in its own process, side by side.
    path = ::testing::TempDir() + "systems_test_prefs_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    for (const char* end : {"", ".bak"}) std::remove((path + end).c_str());  // a backup would be restored
    store = std::make_unique<tw::Prefs>(path, fs);
    tw::set_prefs(store.get());
    tw::log_clear();
  }
  void TearDown() override {
    tw::set_prefs(nullptr);
    store.reset();
    for (const char* end : {"", ".bak", ".lock"}) std::remove((path + end).c_str());
  }
  int saves() const { return fs.calls(tw::FileOp::Rename); }  // a save renames once or more
  // What a fresh load of the file holds: what reached permanent storage.
  // Read from a copy: the store under test holds the file's lock, and a second store on the
  // same file would report it in use.
  int on_disk(const char* key) const {
    std::string text;
    const std::string copy = path + ".disk";
    if (tw::real_file_system().read_file(path, text) != tw::ReadStatus::Ok) return -12345;
    if (FILE* f = std::fopen(copy.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    int v = tw::Prefs(copy).get_int(key, -12345);
    for (const char* end : {"", ".lock"}) std::remove((copy + end).c_str());
    return v;
  }
};

TEST(Reward, SinglePrecisionFloorOfDogsPlusFourPerNight) {
  struct Case {
    int dogs, level, reward;
  };
  const Case cases[] = {
      {0, 1, 4},
      {7, 2, 15},
      {5, 3, 17},
      {4, 3, 16},
      {0, 0, 0},
      {-3, 0, -3},              // not refused here; AddMoney refuses what is not positive
      {16777217, 0, 16777216},  // float loses the last unit above 2^24
      {16777215, 1, 16777220},  // 16777219 is not a float either; rounds to even
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dogs) + " dogs, night " + std::to_string(c.level));
    EXPECT_EQ(Systems::LevelCompleted::calculateSoulReward(c.dogs, c.level), c.reward);
  }
  // Beyond int the conversion would be undefined: capped, with a warning.
  tw::log_set_echo(false);
  tw::log_clear();
  EXPECT_EQ(Systems::LevelCompleted::calculateSoulReward(INT_MAX, 4), INT_MAX);
  EXPECT_EQ(Systems::LevelCompleted::calculateSoulReward(INT_MIN, -4), INT_MIN);
  ASSERT_EQ(tw::log_lines().size(), 1u);
  EXPECT_EQ(tw::log_lines()[0].level, tw::LogLevel::Warning);
}

TEST_F(Store, AddAndRemoveChangeTheBalanceAndSave) {
  Systems::Money::AddMoney(5);  // absent balance counts as 0
  EXPECT_EQ(store->get_int("Souls"), 5);
  EXPECT_GT(saves(), 0);
  EXPECT_EQ(on_disk("Souls"), 5);
  Systems::Money::AddMoney(12);
  EXPECT_EQ(on_disk("Souls"), 17);

  store->set_int("Souls", 3);
  Systems::Money::RemoveMoney(5);  // no floor: the shop checks first
  EXPECT_EQ(store->get_int("Souls"), -2);
  EXPECT_EQ(on_disk("Souls"), -2);
  EXPECT_TRUE(tw::log_lines().empty());
}

TEST_F(Store, NonPositiveAmountsWarnAndWriteNothing) {
  store->set_int("Souls", 9);
  const int before = saves();
  int n = 0;
  for (int amount : {0, -1, INT_MIN}) {
    SCOPED_TRACE(amount);
    Systems::Money::AddMoney(amount);
    Systems::Money::RemoveMoney(amount);
    n += 2;
    EXPECT_EQ(store->get_int("Souls"), 9);
    EXPECT_EQ(count_lines("Wrong money value", tw::LogLevel::Warning), n);
  }
  EXPECT_EQ(saves(), before);
  EXPECT_EQ(on_disk("Souls"), -12345);  // the 9 never reached the file either
}

TEST_F(Store, BalanceSaturatesInsteadOfWrapping) {
  store->set_int("Souls", INT_MAX - 1);
  Systems::Money::AddMoney(10);
  EXPECT_EQ(store->get_int("Souls"), INT_MAX);
  store->set_int("Souls", INT_MIN + 1);
  Systems::Money::RemoveMoney(10);
  EXPECT_EQ(store->get_int("Souls"), INT_MIN);
  int warnings = 0;
  for (const auto& l : tw::log_lines()) warnings += l.level == tw::LogLevel::Warning;
  EXPECT_EQ(warnings, 2);
}

TEST_F(Store, ResetShopDataSetsPerksAndTwoBonusesWithoutSaving) {
  store->set_int("Axe", 3);
  store->set_int("Eye", 2);
  store->set_int("Sprint", 4);
  store->set_float("Axebonus", 1.8f);
  store->set_float("Sprintbonus", 2.25f);
  Systems::Money::ResetShopData();
  EXPECT_EQ(store->get_int("Axe"), 1);
  EXPECT_EQ(store->get_int("Eye"), 1);
  EXPECT_EQ(store->get_int("Sprint"), 1);
  EXPECT_FLOAT_EQ(store->get_float("Axebonus"), 1.0f);
  EXPECT_FLOAT_EQ(store->get_float("Eyebonus"), 2.0f);
  EXPECT_FLOAT_EQ(store->get_float("Sprintbonus"), 2.25f);
  EXPECT_EQ(saves(), 0);
}

TEST_F(Store, SaveStoresNightsUpToFourOnly) {
  struct Case {
    int level;
    int stored;  // what "Level" holds afterwards (it starts at 2)
    const char* line;
    tw::LogLevel at;
  };
  const Case cases[] = {
      {4, 4, nullptr, tw::LogLevel::Plain},
      {3, 3, nullptr, tw::LogLevel::Plain},
      {5, 2, "Max Level Reached", tw::LogLevel::Plain},
      {INT_MAX, 2, "Max Level Reached", tw::LogLevel::Plain},
      {0, 2, "LoadGame: night 0 is below 1, nothing stored", tw::LogLevel::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    store->set_int("Level", 2);
    store->save();
    tw::log_clear();
    const int before = saves();
    LoadGame::Save(c.level);
    EXPECT_EQ(store->get_int("Level"), c.stored);
    EXPECT_EQ(on_disk("Level"), c.stored);
    if (c.line) {
      EXPECT_EQ(count_lines(c.line, c.at), 1);
      EXPECT_EQ(saves(), before);
    } else {
      EXPECT_TRUE(tw::log_lines().empty());
      EXPECT_GT(saves(), before);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Scene changes

struct Scenes : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    register_placeholder_scenes(engine);
    engine.register_scene("BedRoom", [](tw::Scene&) {});  // the home has a scene of its own
    tw::log_clear();
  }
  void TearDown() override { tw::set_prefs(nullptr); }
  void seconds(double s) { engine.run_frames(static_cast<int>(s * 50 + 0.5), 0.02); }
  bool logged(const std::string& part) const {
    for (const auto& l : tw::log_lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Scenes, ChangeSceneFadesToBlackAtSpeedOne) {
  engine.register_scene("CountRewards", [](tw::Scene&) {});
  engine.register_scene("BedRoom", [](tw::Scene&) {});
  engine.load_now("CountRewards");
  SceneChanger::ChangeScene("BedRoom");
  ASSERT_TRUE(tw::scene_fade().busy());
  EXPECT_EQ(tw::scene_fade().color().r, 0);
  EXPECT_EQ(tw::scene_fade().color().a, 1);
  seconds(0.5);
  EXPECT_NEAR(tw::scene_fade().alpha(), 0.5f, 0.03f);
  EXPECT_EQ(engine.scene_name(), "CountRewards");
  seconds(0.52);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
}

// The last totem of nights 3 and 4 banks the reward at once and goes to the end scene.
TEST_F(Scenes, LastTwoNightsBankTheRewardAtTheLastTotem) {
  struct Case {
    int night, dogs, souls;
  };
  engine.register_scene("TheVoid", [](tw::Scene&) {});
  for (const Case c : {Case{3, 5, 17}, Case{4, 0, 16}}) {
    SCOPED_TRACE(c.night);
    mem.set_int("Level", c.night);
    mem.set_int("Souls", 0);
    mem.set_int("DogsKilled", 9);
    tw::Scene& night = engine.load_empty("Gameplay");
    auto& go = night.create_object("Player");
    go.add_component<tw::Rigidbody2D>();
    auto& m = go.add_component<movement>();
    m.rb = go.get_component<tw::Rigidbody2D>();
    m.anim = &go.add_component<tw::Animator>();
    m.pages2 = 1;
    night.load();
    seconds(0.1);
    m.dogsKilled = c.dogs;
    m.totemDestroyed();
    EXPECT_EQ(mem.get_int("Souls"), c.souls);
    EXPECT_EQ(mem.get_int("DogsKilled"), 0);
    EXPECT_EQ(mem.get_int("Level"), c.night);
    seconds(3.1);  // 2 real seconds, then the fade out
    EXPECT_EQ(engine.scene_name(), "TheVoid");
    seconds(1);
  }
}

}  // namespace
