#pragma once
// "DayStatus": the day title screen between home and the night. The weekday of the coming night,
// large and centred on black, for one second; then the fade to "Gameplay". The ad hook sits on
// the same object.
namespace tw {
class Engine;
class Scene;
}  // namespace tw

void register_day_status_scene(tw::Engine& engine);
void build_day_status_scene(tw::Scene& s);
