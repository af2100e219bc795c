#pragma once
// Trigger zones of the home: an EventSender on an interactive object (bed, phone, poems, the
// shop) builds an invisible circle as its child "EventCol(Clone)"; the zone writes the
// sender's message through the text writer while the collider tagged "EventRec" (which moves
// with the player) is inside it, and deletes it when that collider leaves. A sender builds its
// zone again whenever its message changes: what a zone shows is fixed when it is built.
#include <string>
#include <vector>

#include "home/event_reciever.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

class EventSender : public tw::Component {
  TW_COMPONENT(EventSender)
 public:
  tw::Ref<tw::CircleCollider2D> eventCol;  // the last build's template collider; not read after
  tw::Ref<tw::GameObject> EventRec;        // the object carrying the text writer
  float eventColRad = 2;
  float eventColOffsetX = 0;
  float eventColOffsetY = 0;
  float textBoxWidth = 330;
  tw::Vec2 TextPos;  // the label's place relative to the zone
  bool withButton = false;
  EventReciever::actions act = EventReciever::actions::Sleep;
  std::string textMessage;
  int priority = 0;

  // Replaces the zone (the old one is destroyed at once, so it can never fire again).
  void CreateCollider();
  void SetMessage(std::string mess, bool withBut, EventReciever::actions newAct, int prior);

  void start() override;
  void fields(tw::Fields& f) override;
};

// The zone itself; its fields are copied from the sender when the zone is built.
class EventCollider : public tw::Component {
  TW_COMPONENT(EventCollider)
 public:
  std::string textMessage;
  tw::Vec2 TextPos;
  tw::Ref<tw::GameObject> EventRec;
  bool withButton = false;
  EventReciever::actions act = EventReciever::actions::Sleep;
  int priority = 0;
  float textBoxWidth = 330;

  void SendText(const std::string& text, tw::GameObject* player, tw::Vec2 textPos);
  void ClearText(tw::GameObject* player);

  void on_trigger_enter(tw::Collider2D& other) override;
  void on_trigger_exit(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;

 private:
  EventReciever* Writer(tw::GameObject* player);
};

// On the phone: which call the phone offers, from the night reached.
class SetCall : public tw::Component {
  TW_COMPONENT(SetCall)
 public:
  std::vector<EventReciever::actions> actions;  // supplied, not read
  tw::Ref<EventSender> eventS;

  void start() override;
  void fields(tw::Fields& f) override;
};

class SetCallPhone : public tw::Component {
  TW_COMPONENT(SetCallPhone)
};
