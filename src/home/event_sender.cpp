/*
 * Turns settings on a sender into a circular trigger and passes its message to a text writer.
 * `CreateCollider` copies the sender's values into an `EventCollider` once, at build time, so
 * control runs from sender to zone and never back. On enter and exit the zone checks the other
 * collider's tag, then looks up the writer on `EventRec` and tells it to write or clear. `SetCall`
 * picks the action from the stored night and rebuilds the zone afterwards, because changing a
 * sender's field alone does not reach a zone that already stands.
 */
#include "home/event_sender.hpp"

#include <utility>

#include "common/keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"

namespace {
constexpr const char* kZoneTemplate = "EventCol";
// `CreateCollider` finds the previous zone by this name. It must match the name the instantiated
// copy of `kZoneTemplate` gets, or old zones would pile up under the sender.
constexpr const char* kZoneName = "EventCol(Clone)";
constexpr const char* kReceiverTag = "EventRec";
constexpr float kZoneTextHeight = 90;

void add_act(tw::Fields& f, const char* n, EventReciever::actions& a) {
  f.add(n, a, {"Sleep", "Poem1", "Poem2", "Call1", "Call2", "Call3", "Shop"});
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void EventSender::start() { CreateCollider(); }

void EventSender::SetMessage(std::string mess, bool withBut, EventReciever::actions newAct, int prior) {
  textMessage = std::move(mess);
  withButton = withBut;
  act = newAct;
  priority = prior;
  CreateCollider();
}

void EventSender::CreateCollider() {
  tw::Scene& s = scene();
  // Goes first, so that two zones do not answer the same collider, one of them with the old
  // message.
  if (tw::GameObject* old = game_object().find_child(kZoneName)) s.destroy_now(*old);

  tw::GameObject& tmpl = s.create_template(kZoneTemplate);
  auto& circle = tmpl.add_component<tw::CircleCollider2D>();
  eventCol = &circle;
  circle.set_radius(eventColRad);
  circle.set_trigger(true);
  circle.set_offset({eventColOffsetX, eventColOffsetY});
  // The template is filled before it is instantiated, so the copy starts with its message, writer
  // and action in place. A value set on the template after that point would not be seen in the
  // zone.
  auto& zone = tmpl.add_component<EventCollider>();
  zone.TextPos = TextPos;
  zone.textMessage = textMessage;
  zone.EventRec = EventRec;
  zone.withButton = withButton;
  zone.act = act;
  zone.priority = priority;
  zone.textBoxWidth = textBoxWidth;

  s.instantiate(tmpl, transform().position(), tw::Vec3(0, 0, 0), &game_object());
  s.destroy_now(tmpl);
}

void EventSender::fields(tw::Fields& f) {
  f.add("eventCol", eventCol);
  f.add("EventRec", EventRec);
  f.add("eventColRad", eventColRad);
  f.add("eventColOffsetX", eventColOffsetX);
  f.add("eventColOffsetY", eventColOffsetY);
  f.add("textBoxWidth", textBoxWidth);
  f.add("TextPos", TextPos);
  f.add("withButton", withButton);
  add_act(f, "act", act);
  f.add("textMessage", textMessage);
  f.add("priority", priority);
  f.op("CreateCollider", [this] { CreateCollider(); });
}

// ---------------------------------------------------------------------------------------------

EventReciever* EventCollider::Writer(tw::GameObject* player) {
  EventReciever* w = player ? player->get_component<EventReciever>() : nullptr;
  if (!w)
    tw::log_warning("EventCollider: no text writer for the zone of " +
                    (game_object().parent() ? game_object().parent()->name : name()));
  return w;
}

void EventCollider::on_trigger_enter(tw::Collider2D& other) {
  if (other.game_object().compare_tag(kReceiverTag)) SendText(textMessage, EventRec.get(), TextPos);
}

void EventCollider::on_trigger_exit(tw::Collider2D& other) {
  if (other.game_object().compare_tag(kReceiverTag)) ClearText(EventRec.get());
}

void EventCollider::SendText(const std::string& text, tw::GameObject* player, tw::Vec2 textPos) {
  EventReciever* w = Writer(player);
  if (!w) return;
  // The label is placed from the zone's world position: a zone at (3, 1) with `TextPos` (0, 2)
  // writes at (3, 3), keeping the zone's z.
  const tw::Vec3 at = transform().position();
  w->WriteText(text, textBoxWidth, {textPos.x + at.x, textPos.y + at.y, at.z}, priority, withButton, act,
               kZoneTextHeight);
}

void EventCollider::ClearText(tw::GameObject* player) {
  if (EventReciever* w = Writer(player)) w->ClearText();
}

void EventCollider::fields(tw::Fields& f) {
  f.add("textMessage", textMessage);
  f.add("TextPos", TextPos);
  f.add("EventRec", EventRec);
  f.add("withButton", withButton);
  add_act(f, "act", act);
  f.add("priority", priority);
  f.add("textBoxWidth", textBoxWidth);
}

// ---------------------------------------------------------------------------------------------

void SetCall::start() {
  const int night = tw::prefs().get_int(keys::kLevel);
  eventS = get_component<EventSender>();
  if (!eventS) {
    tw::log_warning("SetCall: no EventSender on " + name());
    return;
  }
  using A = EventReciever::actions;
  switch (night) {
    // Assigning `act` changes the sender alone; the rebuild at the end of the method carries it
    // into the zone. That works whichever of the two components starts first, since the sender's
    // own start builds from the same field.
    case 1: eventS->act = A::Call1; break;
    case 2: eventS->act = A::Call2; break;
    case 3: eventS->act = A::Call3; break;
    case 4:
      // The last day: nobody calls.
      if (auto* ring = get_component<tw::AudioSource>()) ring->stop();
      if (auto* anim = get_component<tw::Animator>()) anim->set_bool("recieved", true);
      eventS->SetMessage("there have been no calls today", false, A::Sleep, 1);
      break;
    // For a night outside 1 to 4 the sender keeps the action it was set up with.
    default: break;
  }
  eventS->CreateCollider();
}

void SetCall::fields(tw::Fields& f) { f.add("eventS", eventS); }
