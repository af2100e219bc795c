/*
 * Checks, stores and applies the accessibility settings. Read takes them from the settings JSON
 * one by one, so a bad value costs only itself and its name is collected for the caller. Write
 * puts the same keys back, and Apply hands the three values the runtime needs to the renderer and
 * the camera shake.
 */
#include "play/access_settings.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/effects/shake.hpp"
#include "platform/render/renderer.hpp"
#include "play/game_settings.hpp"

namespace {

using nlohmann::json;

// Indexed by the JumpScare value in both Read and Write, so the order must match the enum.
const char* const kJumpScares[] = {"Full", "Dimmed", "CaptionOnly"};
// How long a light takes to come on or go out under reduce flashing: well under the three
// changes a second that would count as flashing, and quick enough to read as switching.
constexpr float kLightEasingSeconds = 0.6f;

void note(std::string& bad, const char* name) { bad += std::string(bad.empty() ? "" : ", ") + "access." + name; }

void read_bool(const json& a, const char* name, bool& out, std::string& bad) {
  auto it = a.find(name);
  if (it == a.end()) return;
  if (it->is_boolean()) out = it->get<bool>();
  else note(bad, name);
}

// Both ends are allowed. The check is made on the double, before narrowing to float; a value
// outside is reported, not clamped, so a shakeStrength of 1.5 leaves out as it was.
void read_range(const json& a, const char* name, float lo, float hi, float& out, std::string& bad) {
  auto it = a.find(name);
  if (it == a.end()) return;
  if (it->is_number()) {
    const double d = it->get<double>();
    if (std::isfinite(d) && d >= lo && d <= hi) {
      out = static_cast<float>(d);
      return;
    }
  }
  note(bad, name);
}

}  // namespace

// A missing "access" object or key is no error: out keeps what it held.
void AccessSettings::Read(const json& root, AccessSettings& out, std::string& bad) {
  auto it = root.find("access");
  if (it == root.end()) return;
  if (!it->is_object()) {
    bad += std::string(bad.empty() ? "" : ", ") + "access";
    return;
  }
  const json& a = *it;
  read_bool(a, "reduceFlashing", out.reduceFlashing, bad);
  read_range(a, "shakeStrength", 0, 1, out.shakeStrength, bad);
  read_bool(a, "captions", out.captions, bad);
  read_range(a, "exposure", kMinExposure, kMaxExposure, out.exposure, bad);
  read_bool(a, "contentNoteOff", out.contentNoteOff, bad);
  read_bool(a, "brightnessSet", out.brightnessSet, bad);
  auto js = a.find("jumpScare");
  if (js != a.end()) {
    bool found = false;
    // The string test guards get, which throws on another JSON type; a number here ends up
    // reported like an unknown name.
    for (int i = 0; i < 3 && js->is_string(); ++i)
      if (js->get<std::string>() == kJumpScares[i]) {
        out.jumpScare = static_cast<JumpScare>(i);
        found = true;
      }
    if (!found) note(bad, "jumpScare");
  }
}

void AccessSettings::Write(json& root) const {
  // Rounded as a double so the file stays readable: 0.7f widens to 0.69999998..., and is written
  // as 0.7.
  auto hundredths = [](float f) { return std::round(static_cast<double>(f) * 100.0) / 100.0; };
  json a = json::object();
  a["reduceFlashing"] = reduceFlashing;
  a["shakeStrength"] = hundredths(shakeStrength);
  a["jumpScare"] = kJumpScares[static_cast<int>(jumpScare)];
  a["captions"] = captions;
  a["exposure"] = hundredths(exposure);
  a["contentNoteOff"] = contentNoteOff;
  a["brightnessSet"] = brightnessSet;
  root["access"] = std::move(a);
}

void AccessSettings::Apply() const {
  tw::set_light_exposure(exposure);
  tw::set_light_easing(reduceFlashing ? kLightEasingSeconds : 0.0f);
  tw::set_shake_strength(shakeStrength);
}

const AccessSettings& access() { return settings().values().access; }
