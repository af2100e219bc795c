/*
 * Holds the player's settings, moves them between memory and a JSON file, and answers input
 * questions through the bindings in them. Load starts from defaults and takes the file's values
 * only if Parse accepts the format; Save writes the text of ToJson. Neither pushes values out:
 * Apply does that, to audio, accessibility and the display listener. The action and shortcut
 * queries ask settings() at each call, so a changed binding or an installed store counts at once.
 * The pause flag is shared state that shuts the developer shortcuts.
 */
#include "play/game_settings.hpp"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_engine.hpp"
#include "platform/core/log.hpp"

namespace {

using nlohmann::json;

// Parse accepts this number alone. Raising it makes Load treat files with the old number as
// damaged: they are set aside and the defaults are used.
constexpr int kVersion = 1;

// The order is that of NightAction, whose value is the index. The names are also the file's keys,
// so after a rename a saved binding is no longer found and its default is used. The assert checks
// the count, not the order.
const char* const kActionNames[] = {"WalkUp", "WalkDown", "WalkLeft", "WalkRight", "Attack",
                                    "Eye",    "Sprint",   "Accept",   "Pause"};
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == kNightActionCount);

// These three tables follow the order of their enums: Parse casts the index found here to the enum
// and ToJson indexes with it, so "Fast" is 2 both ways.
const char* const kTextSpeeds[] = {"Slow", "Normal", "Fast", "Instant"};
const char* const kTextSizes[] = {"Small", "Normal", "Large"};
const char* const kSprintModes[] = {"Hold", "Toggle"};

// A missing name is no error: out stays as it was and nothing is reported. A wrong type or an
// unknown word also leaves out alone, but adds the name to bad.
template <std::size_t N>
bool read_choice(const json& root, const char* name, const char* const (&names)[N], int& out, std::string& bad) {
  auto it = root.find(name);
  if (it == root.end()) return false;
  if (it->is_string())
    for (std::size_t i = 0; i < N; ++i)
      if (it->get<std::string>() == names[i]) {
        out = static_cast<int>(i);
        return true;
      }
  bad += std::string(bad.empty() ? "" : ", ") + name;
  return false;
}

void read_volume(const json& root, const char* name, float& out, std::string& bad) {
  auto it = root.find(name);
  if (it == root.end()) return;
  if (it->is_number()) {
    double d = it->get<double>();
    // Numbers out of range are refused, not clamped: 1.5 keeps the value already in out and is
    // reported.
    if (std::isfinite(d) && d >= 0 && d <= 1) {
      out = static_cast<float>(d);
      return;
    }
  }
  bad += std::string(bad.empty() ? "" : ", ") + name;
}

void read_bool(const json& root, const char* name, bool& out, std::string& bad) {
  auto it = root.find(name);
  if (it == root.end()) return;
  if (it->is_boolean()) {
    out = it->get<bool>();
    return;
  }
  bad += std::string(bad.empty() ? "" : ", ") + name;
}

SettingsStore* g_settings = nullptr;
bool g_paused = false;

}  // namespace

const char* NightActionName(NightAction a) {
  auto i = static_cast<int>(a);
  return i >= 0 && i < kNightActionCount ? kActionNames[i] : "None";
}

std::array<tw::Key, kNightActionCount> GameSettings::DefaultKeys() {
  using tw::Key;
  return {Key::W, Key::S, Key::A, Key::D, Key::Space, Key::E, Key::LeftShift, Key::Enter, Key::Escape};
}

std::array<tw::PadButton, kNightActionCount> GameSettings::DefaultPad() {
  using tw::PadButton;
  return {PadButton::DPadUp, PadButton::DPadDown,     PadButton::DPadLeft, PadButton::DPadRight, PadButton::X,
          PadButton::Y,      PadButton::RightTrigger, PadButton::A,        PadButton::Start};
}

float GameSettings::TextSpeedFactor(TextSpeed s) {
  switch (s) {
    case TextSpeed::Slow: return 1.6f;
    case TextSpeed::Normal: return 1.0f;
    case TextSpeed::Fast: return 0.5f;
    case TextSpeed::Instant: return 0.0f;
  }
  return 1.0f;
}

float GameSettings::TextSizeFactor(TextSize s) {
  switch (s) {
    case TextSize::Small: return 0.85f;
    case TextSize::Normal: return 1.0f;
    case TextSize::Large: return 1.3f;
  }
  return 1.0f;
}

bool IsWindowKey(tw::Key k) { return k == tw::Key::F3 || k == tw::Key::F11 || k == tw::Key::F12; }

bool IsShortcutKey(tw::Key k) {
  using tw::Key;
  switch (k) {
    case Key::F8:
    case Key::U:
    case Key::P:
    case Key::Backspace:
    case Key::Y:
    case Key::B:
    case Key::T:
    case Key::G: return true;
    default: return false;
  }
}

// --- the store ---------------------------------------------------------------------------------

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, tw::FileSystem& fs) : path_(std::move(path)), fs_(&fs) {
  if (path_.empty()) {
    // A null fs_ marks the store as in-memory: Load then only restores defaults, and Save returns
    // true without writing.
    fs_ = nullptr;
    return;
  }
  Load();
}

std::string SettingsStore::PathBeside(const std::string& prefs_path) {
  if (prefs_path.empty()) return {};
  const std::string dir = tw::parent_dir(prefs_path);
  // The root already ends in a slash, so "/" gives "/settings.json" while "/a" gives
  // "/a/settings.json".
  return (dir == "/" ? dir : dir + "/") + "settings.json";
}

bool SettingsStore::Parse(const std::string& text, GameSettings& out, std::string& bad) {
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return false;
  auto version = root.find("version");
  // The checks on the whole text end here, before the first write to out, so a false return leaves
  // out untouched. A version written as 1.0 is a floating-point number to the JSON library and is
  // refused.
  if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != kVersion) return false;

  read_volume(root, "musicVolume", out.musicVolume, bad);
  read_volume(root, "effectsVolume", out.effectsVolume, bad);
  read_volume(root, "voiceVolume", out.voiceVolume, bad);
  read_bool(root, "fullscreen", out.fullscreen, bad);
  read_bool(root, "pixelPerfect", out.pixelPerfect, bad);
  read_bool(root, "vsync", out.vsync, bad);
  read_bool(root, "developerShortcuts", out.developerShortcuts, bad);
  int choice = 0;
  // After a failed read choice may still hold the index of an earlier setting, so it is used only
  // when the call returns true.
  if (read_choice(root, "textSpeed", kTextSpeeds, choice, bad)) out.textSpeed = static_cast<TextSpeed>(choice);
  if (read_choice(root, "textSize", kTextSizes, choice, bad)) out.textSize = static_cast<TextSize>(choice);
  if (read_choice(root, "sprintMode", kSprintModes, choice, bad)) out.sprintMode = static_cast<SprintMode>(choice);

  AccessSettings::Read(root, out.access, bad);
  auto keys = root.find("keys");
  if (keys != root.end() && keys->is_object()) {
    for (int i = 0; i < kNightActionCount; ++i) {
      auto it = keys->find(kActionNames[i]);
      if (it == keys->end()) continue;
      tw::Key k = it->is_string() ? tw::key_from_name(it->get<std::string>()) : tw::Key::None;
      if (k == tw::Key::None) bad += std::string(bad.empty() ? "" : ", ") + "keys." + kActionNames[i];
      else out.keys[static_cast<std::size_t>(i)] = k;
    }
  } else if (keys != root.end()) {
    bad += std::string(bad.empty() ? "" : ", ") + "keys";
  }
  // The window's keys never do an action, nor a developer shortcut's while the shortcuts are on.
  for (int i = 0; i < kNightActionCount; ++i) {
    tw::Key& k = out.keys[static_cast<std::size_t>(i)];
    if (!IsWindowKey(k) && !(out.developerShortcuts && IsShortcutKey(k))) continue;
    // This pass needs developerShortcuts and all the keys read first. Sprint on G goes back to
    // LeftShift while the shortcuts are on, and keeps G while they are off. No default is itself a
    // refused key, so the replacement holds in both cases.
    k = GameSettings::DefaultKeys()[static_cast<std::size_t>(i)];
    bad += std::string(bad.empty() ? "" : ", ") + "keys." + kActionNames[i];
  }
  auto pad = root.find("pad");
  if (pad != root.end() && pad->is_object()) {
    for (int i = 0; i < kNightActionCount; ++i) {
      auto it = pad->find(kActionNames[i]);
      if (it == pad->end()) continue;
      tw::PadButton b = it->is_string() ? tw::pad_button_from_name(it->get<std::string>()) : tw::PadButton::Count;
      if (b == tw::PadButton::Count) bad += std::string(bad.empty() ? "" : ", ") + "pad." + kActionNames[i];
      else out.pad[static_cast<std::size_t>(i)] = b;
    }
  } else if (pad != root.end()) {
    bad += std::string(bad.empty() ? "" : ", ") + "pad";
  }
  return true;
}

std::string SettingsStore::ToJson() const {
  const GameSettings& v = values_;
  json root = json::object();
  root["version"] = kVersion;
  // Volumes in hundredths: the file reads as the sliders show them.
  auto vol = [](float f) { return std::round(static_cast<double>(f) * 100.0) / 100.0; };
  // As a double, the float 0.8 is about 0.80000001; times 100 and rounded it is 80, and the file
  // gets 0.8.
  root["musicVolume"] = vol(v.musicVolume);
  root["effectsVolume"] = vol(v.effectsVolume);
  root["voiceVolume"] = vol(v.voiceVolume);
  root["fullscreen"] = v.fullscreen;
  root["pixelPerfect"] = v.pixelPerfect;
  root["vsync"] = v.vsync;
  root["textSpeed"] = kTextSpeeds[static_cast<int>(v.textSpeed)];
  root["textSize"] = kTextSizes[static_cast<int>(v.textSize)];
  root["sprintMode"] = kSprintModes[static_cast<int>(v.sprintMode)];
  root["developerShortcuts"] = v.developerShortcuts;
  json keys = json::object(), pad = json::object();
  for (int i = 0; i < kNightActionCount; ++i) {
    keys[kActionNames[i]] = tw::key_name(v.keys[static_cast<std::size_t>(i)]);
    pad[kActionNames[i]] = tw::pad_button_name(v.pad[static_cast<std::size_t>(i)]);
  }
  v.access.Write(root);
  root["keys"] = std::move(keys);
  root["pad"] = std::move(pad);
  return root.dump(2) + "\n";
}

void SettingsStore::Load() {
  // Defaults go in first, so each early return below leaves a complete set of values, not those
  // from before the call.
  values_ = GameSettings{};
  if (!fs_) return;
  std::string text;
  tw::ReadStatus status = fs_->read_file(path_, text);
  if (status == tw::ReadStatus::Missing) return;
  GameSettings read;
  std::string bad;
  if (status == tw::ReadStatus::Ok && Parse(text, read, bad)) {
    values_ = read;
    if (!bad.empty()) tw::log_warning("Settings file " + path_ + ": bad values use their defaults (" + bad + ")");
    return;
  }
  // A failed read says nothing about the content, so the file is left in place, unlike one that
  // Parse rejects.
  if (status == tw::ReadStatus::Failed) {
    tw::log_warning("Settings file " + path_ + " cannot be read; using the default settings");
    return;
  }
  // Set aside, so the next save does not wipe what a player may want to mend by hand.
  const std::string aside = path_ + ".damaged";
  const bool moved = fs_->rename(path_, aside);
  tw::log_warning("Settings file " + path_ + " is damaged; using the default settings" +
                  (moved ? " (the file is kept as " + aside + ")" : ""));
}

bool SettingsStore::Save() {
  if (!fs_) return true;
  const std::string dir = tw::parent_dir(path_);
  std::string error;
  // Something other than a regular file at the path, such as a folder, is refused before anything
  // is written. The chain stops at its first failure, and each one ends in the single error line
  // below.
  const tw::FileKind kind = fs_->kind(path_);
  if (kind != tw::FileKind::Missing && kind != tw::FileKind::Regular)
    error = "it is not a file that can be replaced (" + fs_->last_error() + ")";
  else if (!fs_->make_dirs(dir)) error = "cannot create folder " + dir;
  else if (tw::write_file_atomic(*fs_, path_, ToJson(), error)) {
    fs_->sync_dir(dir);  // a folder that cannot be synced still holds the whole new file
    return true;
  }
  tw::log_error("Could not save settings to " + path_ + ": " + error);
  return false;
}

void SettingsStore::Apply() {
  tw::AudioEngine& a = tw::audio();
  a.set_bus_volume(tw::AudioBus::Music, values_.musicVolume);
  a.set_bus_volume(tw::AudioBus::Effects, values_.effectsVolume);
  a.set_bus_volume(tw::AudioBus::Voice, values_.voiceVolume);
  values_.access.Apply();
  // The listener is optional, and calling an empty std::function throws.
  if (onDisplay) onDisplay(values_);
}

bool SettingsStore::BindKey(NightAction a, tw::Key k) {
  const auto i = static_cast<std::size_t>(a);
  if (i >= values_.keys.size() || k == tw::Key::None || k >= tw::Key::Count) return false;
  if (IsWindowKey(k)) return false;
  if (values_.developerShortcuts && IsShortcutKey(k)) return false;
  // The swap must come before the new key is stored, while keys[i] still holds the old one. With
  // Attack on Space and Eye on E, binding Attack to E first gives Eye Space, then Attack E, so
  // neither action is left without a key.
  for (tw::Key& other : values_.keys)
    if (other == k) other = values_.keys[i];
  values_.keys[i] = k;
  return true;
}

void SettingsStore::BindPad(NightAction a, tw::PadButton b) {
  const auto i = static_cast<std::size_t>(a);
  // A refused call changes nothing and, unlike BindKey, does not tell the caller. No pad button is
  // reserved.
  if (i >= values_.pad.size() || b >= tw::PadButton::Count) return;
  for (tw::PadButton& other : values_.pad)
    if (other == b) other = values_.pad[i];
  values_.pad[i] = b;
}

SettingsStore& settings() {
  static SettingsStore fallback;
  return g_settings ? *g_settings : fallback;
}

// Keeps only the pointer: the store must outlive its use here, and null brings back the fallback.
// Values changed in the fallback are not carried over, and Apply is left to the caller.
void set_settings(SettingsStore* store) { g_settings = store; }

bool ActionHeld(NightAction a) {
  const auto i = static_cast<std::size_t>(a);
  const GameSettings& v = settings().values();
  if (i >= v.keys.size()) return false;
  const tw::Input& in = tw::input();
  return in.key(v.keys[i]) || in.pad_button(v.pad[i]);
}

bool ActionDown(NightAction a) {
  const auto i = static_cast<std::size_t>(a);
  const GameSettings& v = settings().values();
  if (i >= v.keys.size()) return false;
  const tw::Input& in = tw::input();
  return in.key_down(v.keys[i]) || in.pad_button_down(v.pad[i]);
}

namespace DevShortcuts {
// Held and Down both pass through this test. ActionHeld and ActionDown do not look at the pause
// flag, so their callers must ask GamePaused where it matters.
bool On() { return settings().values().developerShortcuts && !g_paused; }
bool Held(tw::Key k) { return On() && tw::input().key(k); }
bool Down(tw::Key k) { return On() && tw::input().key_down(k); }
}  // namespace DevShortcuts

void SetGamePaused(bool paused) { g_paused = paused; }
bool GamePaused() { return g_paused; }
