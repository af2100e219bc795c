#pragma once
// The options panel (one button opens and closes it; two toggles inside flip the stored "fps"
// and "PFx"), the frame-rate counter and the turning loading image. Below them, three small
// helpers of our own that the scenes use with the panel: the panel's slide, a toggle that shows
// the stored value, and desktop keys.
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class Options : public tw::Component {
  TW_COMPONENT(Options)
 public:
  std::string hideOption = "Hide";
  std::string showOption = "Show";
  tw::Ref<tw::Animator> btnAnim;
  tw::Ref<tw::Animator> panelAnim;
  std::vector<tw::Ref<tw::Button>> btnToDisable;
  std::vector<tw::Ref<tw::Toggle>> btnToShow;
  bool isCooldown = false;
  float CooldownT = 0.6f;  // real seconds: the panel opens and closes at time scale 0 too
  bool opened = false;
  bool showing = false;  // cleared on closing, never read
  std::vector<tw::Vec3> lastPos;

  static constexpr const char* kCooldownWarning = "Cant open options (cooldown left) ";

  void OptionsReact();
  // The toggle's own state is not read: every value change flips the stored value.
  void ToggleFps(bool toggle);
  void ToggleGraphics(bool toggle);
  void ShowOptions();
  void HideOptions();
  tw::Sequence StartCooldown(float t, bool r);

  void start() override;
  void fields(tw::Fields& f) override;

 private:
  // How each taken button was before the panel opened: a button that was hidden (the menu's
  // Continue with nothing stored) or switched off comes back the same, not shown.
  struct Before {
    bool active = true;
    bool interactable = true;
  };
  std::vector<Before> before_;
};

// The frame-rate counter: a smoothed real frame time, shown as "Fps :N" unless "fps" is 1.
class show_fps : public tw::Component {
  TW_COMPONENT(show_fps)
 public:
  tw::Ref<tw::Text> fpsText;
  float deltaTime = 0;

  void update() override;
  void fields(tw::Fields& f) override;
};

// A radial image that fills in about a second and empties in about a second, on scaled time.
class LoadingImg : public tw::Component {
  TW_COMPONENT(LoadingImg)
 public:
  tw::Ref<tw::Image> img;
  float prog = 0;
  bool rev = false;

  void update() override;
  void fields(tw::Fields& f) override;
};

// Ours: moves a control between a hidden and a shown place as its animator enters and leaves
// `shownState`, eased over `duration` real seconds, and shows `shownSprite` or `hiddenSprite` on
// its image from halfway. The runtime's animator plays sprite frames only; this is the panel's
// and the options button's "animation" that the Options component fires by trigger.
class PanelSlide : public tw::Component {
  TW_COMPONENT(PanelSlide)
 public:
  tw::Ref<tw::Animator> anim;
  tw::Ref<tw::RectTransform> rect;
  std::string shownState = "Shown";
  tw::Vec2 hiddenPos;
  tw::Vec2 shownPos;
  float duration = 0.45f;
  tw::Ref<tw::Image> image;
  tw::SpriteRef shownSprite;
  tw::SpriteRef hiddenSprite;
  tw::Ref<tw::Text> label;  // when set, shows shownText or hiddenText from halfway
  std::string shownText;
  std::string hiddenText;
  float progress = -1;  // 0 hidden .. 1 shown; below 0 until the first frame places it

  void update() override;
  void fields(tw::Fields& f) override;
};

// Ours: keeps a toggle's look (its on state and checkmark) on the stored value of `key`, without
// running its handlers, so the panel never shows the opposite of what is stored (the menu stores
// "fps" 1 on every visit; a toggle's own state would drift from it).
class PrefToggleLook : public tw::Component {
  TW_COMPONENT(PrefToggleLook)
 public:
  tw::Ref<tw::Toggle> toggle;
  std::string key;
  bool onWhenOne = false;  // false: the toggle reads on while the stored value is not 1

  void update() override;
  void fields(tw::Fields& f) override;
};

// Ours: the panel by keyboard. `openKey` presses the options button, Escape closes an open
// panel, and the toggle keys press the panel's first and second toggle while they are shown.
class OptionsKeys : public tw::Component {
  TW_COMPONENT(OptionsKeys)
 public:
  tw::Ref<Options> options;
  tw::Key openKey = tw::Key::O;
  tw::Key fpsKey = tw::Key::F;
  tw::Key graphicsKey = tw::Key::G;

  void update() override;
  void fields(tw::Fields& f) override;
};
