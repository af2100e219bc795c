#pragma once
// The day title screen: the weekday of the coming night, for one second, then the night.
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class DayStatus : public tw::Component {
  TW_COMPONENT(DayStatus)
 public:
  tw::Ref<tw::Text> text;
  int day = 0;  // the stored night, as read at start
  // Night n shows entry n - 1; a stored night outside the list shows the nearest entry.
  std::vector<std::string> daysOfTheWeek{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

  // Waits that many scaled seconds, then fades to the night. Uses nothing of its component, so
  // any component may run it (the ad hook does, on an error report).
  static tw::Sequence GTS(float time);

  void start() override;
  void fields(tw::Fields& f) override;
};
