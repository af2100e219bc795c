#pragma once
// The one-line scene loader for components and scene controls.
#include <string>

#include "platform/core/object.hpp"

class SceneChanger : public tw::Component {
  TW_COMPONENT(SceneChanger)
 public:
  // Fades to black at speed 1, loads the scene, fades back in.
  static void ChangeScene(std::string scene);
};
