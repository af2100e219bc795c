#pragma once
// The player's own settings (our own, not the design's): volumes, display, text, sprint, the
// developer shortcuts and the controls. They live in "settings.json" beside the progress store
// and never in its keys, saved the store's crash-safe way (the file layer's atomic write):
//
//   {"version": 1, "musicVolume": 0.8, ..., "keys": {"Attack": "Space", ...},
//    "pad": {"Attack": "X", ...}}
//
// A file that cannot be read as this format gives the defaults with one warning and is kept
// aside as "settings.json.damaged"; a single bad value gives that value's default, and all such
// values of one file are named in one warning. The progress store is never read or written here.
#include <array>
#include <functional>
#include <string>

#include "platform/core/files.hpp"
#include "platform/core/input.hpp"
#include "play/access_settings.hpp"

// What a key or pad button does in the night. The walking keys also walk at home.
enum class NightAction { WalkUp, WalkDown, WalkLeft, WalkRight, Attack, Eye, Sprint, Accept, Pause, Count };
inline constexpr int kNightActionCount = static_cast<int>(NightAction::Count);
const char* NightActionName(NightAction a);

enum class TextSpeed { Slow, Normal, Fast, Instant };
enum class TextSize { Small, Normal, Large };
enum class SprintMode { Hold, Toggle };

struct GameSettings {
  float musicVolume = 1;  // music, ambience and the glitch loop
  float effectsVolume = 1;
  float voiceVolume = 1;  // voices and the writer's typing
  bool fullscreen = false;
  bool pixelPerfect = false;  // whole-number scaling of the picture; off: smooth scaling to fit
  bool vsync = true;
  TextSpeed textSpeed = TextSpeed::Normal;
  TextSize textSize = TextSize::Normal;
  SprintMode sprintMode = SprintMode::Hold;
  bool developerShortcuts = true;  // F8, U, P, Backspace, Y, B, T, G as the game's design has them
  std::array<tw::Key, kNightActionCount> keys = DefaultKeys();
  std::array<tw::PadButton, kNightActionCount> pad = DefaultPad();
  AccessSettings access;

  static std::array<tw::Key, kNightActionCount> DefaultKeys();
  static std::array<tw::PadButton, kNightActionCount> DefaultPad();
  // The writer's seconds per letter for a text speed, as a factor of its authored pace (0 for
  // instant).
  static float TextSpeedFactor(TextSpeed s);
  static float TextSizeFactor(TextSize s);
};

// Keys the window and the runtime keep: F3 (the debug overlay), F11 (full screen), F12 (a picture).
bool IsWindowKey(tw::Key k);

// The developer shortcuts' keys: fixed, listed apart on the controls screen, never bound to an
// action while the shortcuts are on.
bool IsShortcutKey(tw::Key k);

class SettingsStore {
 public:
  // In memory: nothing is read or written; save() succeeds.
  SettingsStore();
  // Kept at path and loaded now ("" in memory). `fs` must outlive the store.
  explicit SettingsStore(std::string path, tw::FileSystem& fs = tw::real_file_system());
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // "settings.json" in the folder of the progress store at prefs_path.
  static std::string PathBeside(const std::string& prefs_path);

  // Replaces the values with the file's (defaults when missing or damaged). Never fails.
  void Load();
  // Writes every value; on failure one error line, the old file stays and false is returned.
  bool Save();
  // Pushes the values to what uses them at once: volumes to the audio engine, the display to
  // the program's listener. Called after load and after every change.
  void Apply();

  GameSettings& values() { return values_; }
  const GameSettings& values() const { return values_; }
  const std::string& path() const { return path_; }

  // Binds an action to a key, swapping with the action that had it. False (nothing changes)
  // for no key, a window key, or a shortcut key while the shortcuts are on.
  bool BindKey(NightAction a, tw::Key k);
  void BindPad(NightAction a, tw::PadButton b);

  // The program applies fullscreen, scaling and vsync here (none in headless runs and tests).
  std::function<void(const GameSettings&)> onDisplay;

  std::string ToJson() const;
  // Reads text into out; false when it is not the format. Bad single values keep out's value
  // and are added to `bad`.
  static bool Parse(const std::string& text, GameSettings& out, std::string& bad);

 private:
  std::string path_;
  tw::FileSystem* fs_ = nullptr;
  GameSettings values_;
};

// The settings the game uses: an in-memory store until the program installs one.
SettingsStore& settings();
void set_settings(SettingsStore* store);

// Reads of the night's controls through the bindings: the bound key or pad button.
bool ActionHeld(NightAction a);
bool ActionDown(NightAction a);

// The developer shortcuts' keys, refused while the setting is off or the night is paused.
namespace DevShortcuts {
bool On();
bool Held(tw::Key k);
bool Down(tw::Key k);
}  // namespace DevShortcuts

// Set by the pause screen while the night is paused.
void SetGamePaused(bool paused);
bool GamePaused();
