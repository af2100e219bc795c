/*
 * Turns the stored night number into a weekday on the label, then leaves for the gameplay scene
 * after a fixed wait. A missing label or an empty list only costs the title: start logs it and
 * still runs GTS, so the game moves on.
 */
#include "home/day_status.hpp"

#include <string>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "play/scene_changer.hpp"

namespace {
constexpr float kShowSeconds = 1.0f;
}  // namespace

void DayStatus::start() {
  day = tw::prefs().get_int(keys::kLevel, keys::kLevelDefaultDayTitle);
  const int count = static_cast<int>(daysOfTheWeek.size());
  std::string weekday;
  if (count == 0) {
    tw::log_warning("DayStatus: no weekdays to show");
  } else {
    int n = day;
    // A damaged store would index past the list: the nearest weekday stands in.
    if (n < 1 || n > count) {
      // With the five default names, a stored 0 shows "Monday" and a stored 9 shows "Friday"; day
      // itself keeps the stored number.
      n = n < 1 ? 1 : count;
      tw::log_warning("DayStatus: stored night " + std::to_string(day) + " has no weekday, showing " +
                      daysOfTheWeek[static_cast<std::size_t>(n - 1)]);
    }
    weekday = daysOfTheWeek[static_cast<std::size_t>(n - 1)];
  }
  if (text) text->text = weekday;
  else tw::log_warning("DayStatus: no label for the weekday");
  start_sequence(GTS(kShowSeconds));
}

tw::Sequence DayStatus::GTS(float time) {
  co_await tw::wait(time);
  SceneChanger::ChangeScene(scene_names::kGameplay);
}

void DayStatus::fields(tw::Fields& f) {
  f.add("text", text);
  f.add("day", day);
}
