#pragma once
// Our own (not the design's): the content note a new game passes first, unless the player
// skipped it for good. It names what the game holds (darkness, blood, jump scares, a violent
// ending) over the menu, with Begin, "Begin, and don't show this again" and Back. Keys and the
// pad work it through its FocusColumn; Escape or B is Back.
#include <functional>

#include "platform/core/object.hpp"

class ContentNote : public tw::Component {
  TW_COMPONENT(ContentNote)
 public:
  static constexpr const char* kText =
      "Before you begin\n\nTotemwood is a horror game. It has darkness, blood, sudden frights (jump scares) "
      "and a violent ending.\n\nThe accessibility settings can dim or caption the frights, reduce flashing "
      "and soften the camera.";

  // Shows the note (false: the player skipped it for good; nothing is shown).
  bool Open();
  void Begin(bool skipFromNowOn);
  void Back();
  bool shown() const;

  std::function<void()> onBegin;
  std::function<void()> onBack;

  void update() override;
  void fields(tw::Fields& f) override;

 private:
  std::uint64_t openedFrame_ = 0;
};
