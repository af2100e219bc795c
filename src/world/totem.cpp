/*
 * Switches the totem's light by distance to the player and carries out the shattering.
 * TotemCollider filters contacts by ObjTag and hands them to DetectionCollided, which asks for the
 * Weapon tag as well; the held B shortcut reaches the same Shatter from update. Both ways in test
 * the shattered flag first, so sound, count and fade are not repeated.
 */
#include "world/totem.hpp"

#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "progression/fade_class.hpp"

void totem::awake() {
  // Placed already shattered: jump to the shattered look instead of playing up to it.
  if (shattered && anim) {
    anim->set_bool("shattered", true);
    anim->speed = 100;
  }
}

void totem::start() { Player = scene().find("Player"); }

void totem::update() {
  if (DevShortcuts::Held(tw::Key::B) && !shattered) Shatter();
  if (!Player) {
    if (!warnedNoPlayer_)
      tw::log_warning("totem " + game_object().name + ": no object named \"Player\"; light stays as it is");
    warnedNoPlayer_ = true;
    return;
  }
  distance = tw::Vec3::distance(Player->transform().position(), transform().position());
  // Changes the object's active state, not the Light2D on it that Shatter fades.
  if (Light) Light->set_active(distance < static_cast<float>(renderDistance));
}

void totem::DetectionCollided(tw::Collider2D& col) {
  if (col.game_object().compare_tag("Weapon") && !shattered) Shatter();
}

void totem::Shatter() {
  tw::log("worksTTT");
  if (audioS) {
    audioS->play();
    // Moves the sound just started to 0.35 s, skipping the clip's opening.
    audioS->set_time(0.35f);
  }
  shattered = true;
  game_object().tag = "Untagged";
  if (anim) anim->set_bool("shattered", shattered);
  // Without a player object or its movement component the totem still shatters, but uncounted.
  if (movement* m = Player ? Player->get_component<movement>() : nullptr) m->totemDestroyed();
  // Fades from whatever the light shows now, and reaches 0 even while the light is switched off.
  if (Light) start_sequence(fadeClass::FadeLight::StartFade(Light->get_component<tw::Light2D>(), 0.5f, 0.0f, false));
}

void totem::fields(tw::Fields& f) {
  f.add("audioS", audioS);
  f.add("anim", anim);
  f.add("Player", Player);
  f.add("Light", Light);
  f.add("distance", distance);
  f.add("shattered", shattered);
  f.add("renderDistance", renderDistance);
}

void TotemCollider::on_trigger_enter(tw::Collider2D& other) {
  if (ObjTag.empty() || !other.game_object().compare_tag(ObjTag)) return;
  if (totem) totem->DetectionCollided(other);
}

void TotemCollider::fields(tw::Fields& f) {
  f.add("ObjTag", ObjTag);
  f.add("totem", totem);
}
