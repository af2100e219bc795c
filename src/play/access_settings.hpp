#pragma once
// Our own (not the design's): the accessibility settings, kept in "settings.json" with the other
// settings under "access". None of them changes what the game does, only how it is shown:
//
//   "access": {"reduceFlashing": false, "shakeStrength": 1, "jumpScare": "Full",
//              "captions": false, "exposure": 1, "contentNoteOff": false, "brightnessSet": false}
#include <string>

#include <nlohmann/json_fwd.hpp>

// The spider's picture: as drawn, dimmed and faded in, or not at all (its caption only).
enum class JumpScare { Full, Dimmed, CaptionOnly };

struct AccessSettings {
  // Replaces the glitch overlay's bursts and every light switched on or off with slow fades.
  bool reduceFlashing = false;
  float shakeStrength = 1;  // 0..1 of the camera shake
  JumpScare jumpScare = JumpScare::Full;
  bool captions = false;  // sound cues written at the bottom of the night's screen
  // The light map's exposure (the brightness setting); kMinExposure..kMaxExposure.
  float exposure = 1;
  bool contentNoteOff = false;  // the content note before a new game is skipped for good
  // The brightness screen was passed once: until then the menu shows it first. A settings file
  // without it (a first start, or one from before the screen) shows it once.
  bool brightnessSet = false;

  static constexpr float kMinExposure = 0.5f;
  static constexpr float kMaxExposure = 2.5f;

  // Reads the "access" object of root into out; bad single values keep out's value and are
  // named in `bad` (comma separated, as the other settings' are).
  static void Read(const nlohmann::json& root, AccessSettings& out, std::string& bad);
  void Write(nlohmann::json& root) const;
  // Pushes them to the runtime: the light map's exposure, the light easing, the shake strength.
  void Apply() const;
};

// The settings in use (those of the installed settings store).
const AccessSettings& access();
