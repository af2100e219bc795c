#pragma once
// The menu's line about the stored game when its last load needed attention (set aside as
// corrupt, restored from the backup, refused, in use by another copy). Shown once: the store
// hands the notice over and forgets it, so the next visit of the menu shows nothing. With no
// notice the object hides itself.
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class MenuNotice : public tw::Component {
  TW_COMPONENT(MenuNotice)
 public:
  tw::Ref<tw::Text> label;  // where the notice is written

  void start() override;
  void fields(tw::Fields& f) override;
};
