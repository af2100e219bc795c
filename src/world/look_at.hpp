#pragma once
// The eye: for a few seconds after use it points the way to the nearest intact totem, sitting
// on a circle around its centre, or on the totem itself once that is near.
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class LookAt : public tw::Component {
  TW_COMPONENT(LookAt)
 public:
  enum class States { totemsLeft, recharging, noTotems, cooldown };

  tw::Ref<tw::SpriteRenderer> sprtieR;  // the eye's own renderer, taken at start
  tw::Ref<tw::GameObject> target;       // what the eye points at; the nearest totem while showing
  float circlingDist = 0;
  tw::Ref<tw::GameObject> startPos;  // centre of the circle (the player)
  tw::Ref<tw::Animator> anim;
  float coolDownDur = 30;
  float useTime = 8;
  bool ready = false;
  tw::SpriteRef seeking;  // the renderer's sprite at start
  tw::SpriteRef found;
  tw::SpriteRef nullSprite;
  tw::Ref<tw::Light2D> light2DS;  // the eye's own light, taken at start
  int angleOffset = 0;
  float angle = 0;
  float eyeDuration = 0;  // bonus seconds from the perk
  States currState = States::cooldown;

  // The eye button calls this with its icon object.
  void UseAbility(tw::GameObject* icon);
  // Told by the player controller each time a totem is shattered: hide at once.
  void FoundTotem();
  void ChangeTaret(tw::GameObject* tra);

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

  // Index of the object nearest to position in the plane; ties keep the earlier, and nothing
  // nearer than 10000 units gives 0.
  static int GetShortestDistanceIndex(const std::vector<tw::GameObject*>& objects, tw::Vec3 position);

 private:
  void findTotems();
  void findAltar();
  void ChandlePointer();
  void Hide();
  tw::Sequence manageAbility();
  tw::Sequence AbilityUsed(tw::Ref<tw::GameObject> icon);

  tw::SequenceId showing_ = 0;
};
