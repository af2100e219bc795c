#include "scenes/end_sequence.hpp"

#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "play/scene_changer.hpp"

tw::GameObject& build_end_sequence(tw::Scene& s) {
  tw::GameObject& root = s.create_object("EndSequence");
  root.add_component<EndSequenceStandIn>();
  root.set_active(false);
  return root;
}

void EndSequenceStandIn::awake() {
  tw::log("End sequence: the closing pictures and the titles come here; back to the menu");
  start_sequence(ToMenu());
}

tw::Sequence EndSequenceStandIn::ToMenu() {
  co_await tw::wait_real(delay);
  SceneChanger::ChangeScene(scene_names::kMenu);
}

void EndSequenceStandIn::fields(tw::Fields& f) { f.add("delay", delay); }
