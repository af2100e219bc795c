// The settings file beside the progress store: a round trip through a restart, a damaged file,
// bad single values, a failed save, the bindings' rules, and the sound groups following the
// volumes at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "play/game_settings.hpp"

namespace {

// An unopenable file and an empty one both come back as an empty string, so a comparison with
// slurp() cannot tell the two apart. Binary mode keeps the comparison byte for byte.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncation makes each text replace the last one whole. The stream closes on return, so a store
// built on the next line reads the complete text.
void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Counts log lines at Warning or Error that contain the given text; each match adds a bool, which
// counts as 1.
int warnings(const std::string& part) {
  int n = 0;
  for (const auto& l : tw::log_lines())
    n += (l.level == tw::LogLevel::Warning || l.level == tw::LogLevel::Error) && l.text.find(part) != std::string::npos;
  return n;
}

// Counts every line above Plain, whatever it says. Paired with warnings(), it shows that the
// expected line is also the only one.
int all_warnings() {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += l.level != tw::LogLevel::Plain;
  return n;
}

// Each test works in a temporary directory of its own and starts with an empty log, so files and
// warning counts cannot carry over from another test.
struct Settings : ::testing::Test {
  std::string dir, file, store;
  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tw_settings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    file = dir + "/settings.json";
    store = dir + "/prefs.json";
  }
  void TearDown() override {
    std::vector<std::string> names;
    // rmdir removes only an empty directory, so everything in it goes first, including files a
    // test never names itself, such as a kept damaged copy.
    tw::real_file_system().list(dir, names);
    for (const std::string& n : names) std::remove((dir + "/" + n).c_str());
    rmdir(dir.c_str());
    // The buses belong to the engine that tw::audio() returns, not to the fixture, so volumes set
    // by a test would otherwise still hold in the next one.
    tw::audio().set_bus_volume(tw::AudioBus::Music, 1);
    tw::audio().set_bus_volume(tw::AudioBus::Effects, 1);
    tw::audio().set_bus_volume(tw::AudioBus::Voice, 1);
  }
};

TEST_F(Settings, EveryValueAndARemappedKeySurviveARestart) {
  EXPECT_EQ(SettingsStore::PathBeside(store), file);
  {
    // The first store is gone before the second opens, so the values checked below can only have
    // come through the file.
    SettingsStore s(file);
    GameSettings& v = s.values();
    v.musicVolume = 0.3f;
    v.voiceVolume = 0;
    v.fullscreen = true;
    v.pixelPerfect = true;
    v.vsync = false;
    v.textSpeed = TextSpeed::Instant;
    v.textSize = TextSize::Large;
    v.sprintMode = SprintMode::Toggle;
    v.developerShortcuts = false;
    ASSERT_TRUE(s.BindKey(NightAction::Attack, tw::Key::K));
    s.BindPad(NightAction::Eye, tw::PadButton::LeftShoulder);
    ASSERT_TRUE(s.Save());
  }
  SettingsStore again(file);
  const GameSettings& v = again.values();
  EXPECT_FLOAT_EQ(v.musicVolume, 0.3f);
  // Not set above: a value left alone has to come back as its default of 1, not as 0.
  EXPECT_FLOAT_EQ(v.effectsVolume, 1);
  EXPECT_FLOAT_EQ(v.voiceVolume, 0);
  EXPECT_TRUE(v.fullscreen);
  EXPECT_TRUE(v.pixelPerfect);
  EXPECT_FALSE(v.vsync);
  EXPECT_EQ(v.textSpeed, TextSpeed::Instant);
  EXPECT_EQ(v.textSize, TextSize::Large);
  EXPECT_EQ(v.sprintMode, SprintMode::Toggle);
  EXPECT_FALSE(v.developerShortcuts);
  EXPECT_EQ(v.keys[static_cast<std::size_t>(NightAction::Attack)], tw::Key::K);
  EXPECT_EQ(v.pad[static_cast<std::size_t>(NightAction::Eye)], tw::PadButton::LeftShoulder);
  EXPECT_EQ(all_warnings(), 0);
}

TEST_F(Settings, ADamagedFileGivesTheDefaultsWithOneWarningAndLeavesTheStoreAlone) {
  tw::Prefs progress(store);
  progress.set_int("Level", 3);
  progress.set_int("Souls", 41);
  ASSERT_TRUE(progress.save());
  const std::string before = slurp(store);
  // Four kinds of damage: text cut off inside a number, valid JSON that is not an object, a
  // version of 7, and an empty file.
  for (const char* damaged : {"{\"version\": 1, \"musicVolume\": 0.", "[1, 2]", "{\"version\": 7}", ""}) {
    SCOPED_TRACE(damaged);
    tw::log_clear();
    spit(file, damaged);
    SettingsStore s(file);
    EXPECT_FLOAT_EQ(s.values().musicVolume, 1);
    EXPECT_TRUE(s.values().developerShortcuts);
    EXPECT_EQ(all_warnings(), 1);
    EXPECT_EQ(warnings("Settings file " + file + " is damaged"), 1);
    EXPECT_EQ(slurp(file + ".damaged"), damaged);  // kept for mending by hand
    EXPECT_TRUE(s.Save());
  }
  // Compared byte for byte after all four rounds, so even a rewrite of the progress store with
  // equal values in another layout would show.
  EXPECT_EQ(slurp(store), before);
  tw::Prefs reread(store);
  EXPECT_EQ(reread.get_int("Souls"), 41);
}

TEST_F(Settings, BadSingleValuesFallBackOneByOneInOneWarning) {
  // Six values are bad, each in its own way: out of range, wrong type, unknown name, unknown key,
  // a key already taken and a number for a pad button. effectsVolume and Eye are good and have to
  // survive among them.
  spit(file, R"({"version": 1, "musicVolume": 1.5, "effectsVolume": 0.4, "vsync": "yes",
                 "textSpeed": "Warp", "keys": {"Attack": "Nope", "Eye": "Q", "Pause": "P"},
                 "pad": {"Sprint": 3}})");
  SettingsStore s(file);
  const GameSettings& v = s.values();
  EXPECT_FLOAT_EQ(v.musicVolume, 1);
  EXPECT_FLOAT_EQ(v.effectsVolume, 0.4f);
  EXPECT_TRUE(v.vsync);
  EXPECT_EQ(v.textSpeed, TextSpeed::Normal);
  EXPECT_EQ(v.keys[static_cast<std::size_t>(NightAction::Attack)], tw::Key::Space);
  EXPECT_EQ(v.keys[static_cast<std::size_t>(NightAction::Eye)], tw::Key::Q);
  EXPECT_EQ(v.keys[static_cast<std::size_t>(NightAction::Pause)], tw::Key::Escape);  // P is a shortcut's
  EXPECT_EQ(v.pad[static_cast<std::size_t>(NightAction::Sprint)], tw::PadButton::RightTrigger);
  EXPECT_EQ(all_warnings(), 1);
  // The names must stand in one line, in this order and joined by a comma and a space; nested ones
  // carry their group, as in keys.Attack.
  EXPECT_EQ(warnings("musicVolume, vsync, textSpeed, keys.Attack, keys.Pause, pad.Sprint"), 1);
}

TEST_F(Settings, AFailedSaveKeepsTheOldFileAndSaysSoOnce) {
  {
    SettingsStore s(file);
    s.values().musicVolume = 0.5f;
    ASSERT_TRUE(s.Save());
  }
  const std::string before = slurp(file);
  // Each round breaks a different stage of writing. The old file holds 0.5 and the failed save
  // carries 0.1, so a partial overwrite would show in the comparison.
  for (tw::FileOp op : {tw::FileOp::OpenWrite, tw::FileOp::Write, tw::FileOp::Sync, tw::FileOp::Rename}) {
    SCOPED_TRACE(tw::file_op_name(op));
    tw::log_clear();
    // Declared before the store that is handed it, so it is destroyed after it. The failure is
    // armed once the store is built and so falls in Save().
    tw::FailingFileSystem fs;
    SettingsStore s(file, fs);
    s.values().musicVolume = 0.1f;
    fs.fail_nth(op, 1);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(warnings("Could not save settings"), 1);
    EXPECT_EQ(slurp(file), before);
    std::vector<std::string> names;
    ASSERT_TRUE(tw::real_file_system().list(dir, names));
    // A failed save also has to clear away its temporary file, whichever stage it had reached.
    for (const std::string& n : names) EXPECT_EQ(n.find("settings.json.tmp"), std::string::npos) << n;
  }
}

TEST_F(Settings, BindingsSwapAndRefuseTheShortcutKeysWhileTheyAreOn) {
  SettingsStore s;
  auto key = [&](NightAction a) { return s.values().keys[static_cast<std::size_t>(a)]; };
  // Attack starts on Space and Eye on E. After the swap each has the other's key, so no action
  // loses its key and no key serves two actions.
  EXPECT_TRUE(s.BindKey(NightAction::Attack, tw::Key::E));  // the eye's key: they swap
  EXPECT_EQ(key(NightAction::Attack), tw::Key::E);
  EXPECT_EQ(key(NightAction::Eye), tw::Key::Space);
  for (tw::Key k : {tw::Key::P, tw::Key::U, tw::Key::B, tw::Key::Backspace, tw::Key::F8, tw::Key::None, tw::Key::F11,
                    tw::Key::F12, tw::Key::F3})
    EXPECT_FALSE(s.BindKey(NightAction::Attack, k)) << tw::key_name(k);
  // A refused key changes nothing: Attack keeps the E it got from the swap.
  EXPECT_EQ(key(NightAction::Attack), tw::Key::E);
  // The flag is read at each BindKey() call, so B, refused a moment ago, is free without Apply()
  // or Save().
  s.values().developerShortcuts = false;
  EXPECT_TRUE(s.BindKey(NightAction::Attack, tw::Key::B));
}

TEST_F(Settings, VolumesReachTheirSoundGroupsAtOnce) {
  tw::AudioEngine& a = tw::audio();
  // step is never given a bus, which lets the check further down show that a new voice starts in
  // Effects.
  tw::VoiceId music = a.create_voice(), typing = a.create_voice(), step = a.create_voice();
  a.set_bus(music, tw::AudioBus::Music);
  a.set_bus(typing, tw::AudioBus::Voice);
  SettingsStore s;
  s.values().musicVolume = 0.2f;
  s.values().voiceVolume = 0;
  s.values().effectsVolume = 0.7f;
  // No frame runs between Apply() and the checks, so the volumes must be set by the call itself.
  s.Apply();
  EXPECT_FLOAT_EQ(a.bus_volume(tw::AudioBus::Music), 0.2f);
  EXPECT_FLOAT_EQ(a.bus_volume(tw::AudioBus::Voice), 0);
  EXPECT_FLOAT_EQ(a.bus_volume(tw::AudioBus::Effects), 0.7f);
  EXPECT_EQ(a.bus(step), tw::AudioBus::Effects);
  for (tw::VoiceId v : {music, typing, step}) a.destroy_voice(v);
}

}  // namespace
