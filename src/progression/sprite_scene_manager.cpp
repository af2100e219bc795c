/*
 * Shows one full-screen picture for a stored code, then fades home. All pictures are hidden in
 * awake, and this has to happen before showDeathTip's start, which reads the code and asks the
 * manager to show a picture; hiding later would blank the one just opened. Both ShowSpriteScene
 * overloads go through Open and leave the delayed step to a sequence.
 */
#include "progression/sprite_scene_manager.hpp"

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"

namespace {

constexpr const char* kHomeScene = scene_names::kBedRoom;
// How long the picture stays before the way home.
constexpr float kPictureSeconds = 10.0f;
// Stored codes from here on mean "no picture": straight home.
constexpr int kNoPicture = 3000;

void change_scene(const std::string& scene) { tw::fade_to_scene(scene, tw::Color::black(), 1.0f); }

}  // namespace

const char* SpriteSceneManager::NameOf(sceneName n) {
  switch (n) {
    case sceneName::dogDeath: return "dogDeath";
    case sceneName::giantDeath: return "giantDeath";
    case sceneName::trapDeath: return "trapDeath";
  }
  return "?";
}

void SpriteSceneManager::fields(tw::Fields& f) { f.add("spriteScenes", spriteScenes); }

void SpriteSceneManager::awake() { DisableSpriteScenes(); }

void SpriteSceneManager::DisableSpriteScenes() {
  for (auto& picture : spriteScenes)
    if (picture) picture->set_active(false);
}

bool SpriteSceneManager::Open(int index) {
  // A hand-edited store can hold any number: outside the list nothing is shown.
  if (index < 0 || static_cast<std::size_t>(index) >= spriteScenes.size() || !spriteScenes[index]) {
    tw::log_warning("SpriteSceneManager: no picture " + std::to_string(index) + " (" +
                    std::to_string(spriteScenes.size()) + " pictures); showing none");
    return false;
  }
  spriteScenes[index]->set_active(true);
  // The name list may be shorter than the picture list; that changes only the log line.
  if (static_cast<std::size_t>(index) < spriteScenesName.size())
    tw::log(std::string(NameOf(spriteScenesName[index])) + " : opened");
  else tw::log("SpriteScene has no name");
  return true;
}

void SpriteSceneManager::ShowSpriteScene(int index, const std::string& scene, float changeSceneDur) {
  Open(index);
  start_sequence(SceneChange(changeSceneDur, scene));
}

void SpriteSceneManager::ShowSpriteScene(int index, bool destroy, float destroyDur) {
  // Open stands first so that the picture is shown even when destroy is false.
  if (Open(index) && destroy) start_sequence(spriteSceneDisable(destroyDur, index));
}

tw::Sequence SpriteSceneManager::spriteSceneDisable(float delay, int index) {
  co_await tw::wait(delay);
  // Checked again because the list may have changed during the wait.
  if (static_cast<std::size_t>(index) < spriteScenes.size() && spriteScenes[index])
    spriteScenes[index]->set_active(false);
}

// The scene name is taken by value: the sequence outlives the call that started it, so a reference
// could dangle by the time the wait ends.
tw::Sequence SpriteSceneManager::SceneChange(float delay, std::string scene) {
  co_await tw::wait(delay);
  change_scene(scene);
}

void showDeathTip::fields(tw::Fields& f) { f.add("spriteSM", spriteSM); }

void showDeathTip::start() {
  const int index = tw::prefs().get_int(keys::kDeathScene, 0);
  spriteSM = get_component<SpriteSceneManager>();
  // With three pictures, code 3 still waits ten seconds with none shown, while 3000 leaves at
  // once.
  if (index >= kNoPicture) {
    change_scene(kHomeScene);
    return;
  }
  if (!spriteSM) {
    tw::log_warning("showDeathTip: no SpriteSceneManager on " + name() + "; going home");
    change_scene(kHomeScene);
    return;
  }
  spriteSM->ShowSpriteScene(index, kHomeScene, kPictureSeconds);
}
