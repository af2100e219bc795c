#pragma once
// The home's light over the day before the first night: the global light dims and turns from a
// warm day colour to a blue night colour over cycleDuration scaled seconds; then the night light
// fades in, the bed offers "Go to bed" and a call not taken by then is missed. Every later visit
// starts at night at once.
//
// Once night has fallen the component disables itself for good; the night light's fade runs on
// it and goes on, since a disabled component's sequences run on.
#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class DayNightCycle : public tw::Component {
  TW_COMPONENT(DayNightCycle)
 public:
  float cycleDuration = 0;  // length of the day, scaled seconds
  tw::Ref<tw::Light2D> globalLight;
  tw::Ref<tw::Light2D> nightLight;  // off by day
  float nightLightInt = 0;
  tw::Ref<EventReciever> eventR;
  float timer = 0;      // scaled seconds of the day gone
  float intensity = 0;  // not used
  float StartIntensity = 8;
  float EndIntensity = 3;
  short R = 0, G = 0, B = 0;  // not used
  // Channels on the 0-255 scale as the design holds them; a scene lit with 0-1 colours sets
  // its own. The blend works on whatever four numbers are here.
  tw::Color nightColor{64, 63, 103, 255};
  tw::Color dayColor{255, 230, 203, 255};
  tw::Ref<EventSender> bed;
  tw::Ref<EventSender> phone;  // not read: the writer finds the phone by name

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Nigth();
  void InstantNight();
  void BedGoesToSleep();
  bool over_ = false;  // night has come; the updates are stopped for good
};
