#pragma once
// The death picture screen: a list of full-screen pictures, each a scene object shown or
// hidden whole, and the starter that shows the one for the stored kill code and moves on home.
#include <string>
#include <vector>

#include "platform/core/object.hpp"

class SpriteSceneManager : public tw::Component {
  TW_COMPONENT(SpriteSceneManager)
 public:
  enum class sceneName { dogDeath, giantDeath, trapDeath };

  std::vector<tw::Ref<tw::GameObject>> spriteScenes;  // addressed by index
  std::vector<sceneName> spriteScenesName;            // the name of the picture at the same index

  // Shows picture `index`, then fades to `scene` after `changeSceneDur` seconds of game time.
  // An index with no picture shows nothing (one warning) and the scene change follows as usual.
  void ShowSpriteScene(int index, const std::string& scene, float changeSceneDur);
  // Without this overload a string literal would pick the bool one below (pointer to bool is a
  // standard conversion, to std::string a user-defined one).
  void ShowSpriteScene(int index, const char* scene, float changeSceneDur) {
    ShowSpriteScene(index, std::string(scene), changeSceneDur);
  }
  // Shows picture `index`; with `destroy`, hides it again after `destroyDur` seconds of game time.
  void ShowSpriteScene(int index, bool destroy, float destroyDur);

  void awake() override;
  void fields(tw::Fields& f) override;

  static const char* NameOf(sceneName n);

 private:
  void DisableSpriteScenes();
  // Shows the picture and logs its name; false when there is no picture at that index.
  bool Open(int index);
  tw::Sequence spriteSceneDisable(float delay, int index);
  tw::Sequence SceneChange(float delay, std::string scene);
};

// Starts the death picture screen: the picture of the stored "deathScene", then home.
class showDeathTip : public tw::Component {
  TW_COMPONENT(showDeathTip)
 public:
  tw::Ref<SpriteSceneManager> spriteSM;  // the manager on the same object, taken at start

  void start() override;
  void fields(tw::Fields& f) override;
};
