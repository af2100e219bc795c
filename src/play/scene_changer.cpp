/*
 * Passes the scene name to the platform's fade, in black.
 */
#include "play/scene_changer.hpp"

#include "platform/core/scene_fade.hpp"

void SceneChanger::ChangeScene(std::string scene) { tw::fade_to_scene(scene, tw::Color::black(), 1.0f); }
