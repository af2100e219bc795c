#pragma once
// The settings screen (our own), reached from the menu and the pause screen. Each row is a
// button with a caption; pressing it (click, tap, Enter, the pad's A) steps its value, Left and
// Right step it down and up; a control row waits for the next key or pad button and binds it
// (Escape keeps the old one). Every change takes effect at once and is saved. Escape or the
// pad's B leaves the screen (its back listeners run).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"
#include "play/game_settings.hpp"

class BrightnessScreen;
class FocusColumn;

// The brightness setting's next value, a tenth up or down (by +1 or -1), kept in its range.
float StepExposure(float v, int by);

// Keeps the label on its object at its authored size times the player's text size (the
// writer's messages, the poems).
class SettingsTextSize : public tw::Component {
  TW_COMPONENT(SettingsTextSize)
 public:
  float baseSize = 0;  // the authored size, taken at the start
  void start() override;
  void late_update() override;
  void fields(tw::Fields& f) override;
};

enum class SettingKind {
  MusicVolume,
  EffectsVolume,
  VoiceVolume,
  Fullscreen,
  PixelPerfect,
  Vsync,
  TextSpeed,
  TextSize,
  SprintMode,
  DeveloperShortcuts,
  // Accessibility (play/access_settings.hpp).
  ReduceFlashing,
  ShakeStrength,
  JumpScares,
  Captions,
  Brightness,
  ContentNote,
  BrightnessCheck,  // opens the brightness screen
  Accessibility,    // opens the accessibility page
  Control,
  Back
};

class SettingRow : public tw::Component {
  TW_COMPONENT(SettingRow)
 public:
  SettingKind kind = SettingKind::Back;
  NightAction action = NightAction::Attack;  // for Control rows
  tw::Ref<tw::Text> label;

  // Steps the value (by -1 or +1), applies and saves it.
  void Adjust(int by);
  std::string Caption() const;
  void fields(tw::Fields& f) override;
};

class SettingsScreen : public tw::Component {
  TW_COMPONENT(SettingsScreen)
 public:
  tw::Ref<FocusColumn> column;
  tw::Ref<tw::Text> hint;          // what the keys do; a control row's question while it waits
  tw::Ref<tw::Text> shortcutList;  // the fixed developer keys, listed apart
  int listening = -1;              // index of the control row waiting for a key
  // The accessibility page: a screen of its own over this one, opened by its row. While it is
  // open this screen leaves the keys to it; its Back comes back here.
  tw::Ref<SettingsScreen> page;
  // The brightness screen, opened by its row; it keeps the keys while it is shown.
  tw::Ref<BrightnessScreen> brightness;

  void Press(SettingRow& row);
  void Back();
  void OpenPage();
  void ClosePage();
  void OpenBrightness();
  void add_back_listener(std::function<void()> fn) { onBack_.push_back(std::move(fn)); }
  // Keys were taken by this screen in this frame (or are being waited for): others leave them.
  bool TookKeys() const;

  void on_enable() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Refresh();
  std::vector<std::function<void()>> onBack_;
  std::uint64_t tookFrame_ = 0;
  std::uint64_t openedFrame_ = 0;
};
