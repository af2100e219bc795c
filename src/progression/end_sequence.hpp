#pragma once
// The end of the game in "TheVoid": after the final stab the player controller activates the
// director's object. Its pictures fade in one after another, each with its shadow and its
// light; a set time after they begin the end titles are made, scroll up, and the game goes back
// to "Menu". Everything starts when the director's object is activated.
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

// Makes pictures invisible and fades them in. A picture carries a sprite renderer, optionally
// a first child named "shadow" (tinted deep blue) and optionally a 2D light.
class FadeObjects : public tw::Component {
  TW_COMPONENT(FadeObjects)
 public:
  // Alpha 0 for every picture and its shadow; each picture's light intensity is appended to
  // lightInt (in list order) and the light put out.
  void setAlphaTo0(const std::vector<tw::Ref<tw::GameObject>>& obj, std::vector<float>& lightInt);
  // Fades the pictures in one after another, `duration` seconds each, from startIntensity to
  // endIntensity. The lights take lightInt from lightIndex on, one entry per picture that has a
  // light. Started by the caller on its own component; each fade runs on this one.
  tw::Sequence ShowObjects(std::vector<tw::Ref<tw::GameObject>> obj, int duration, float startIntensity,
                           float endIntensity, std::vector<float> lightInt, int lightIndex);

 private:
  tw::Sequence ShowObject(tw::Ref<tw::GameObject> obj, int dur, float startIntensity, float endIntensity,
                          std::vector<float> lightInt, int lightIndex);
};

class ShowAfterDeath : public tw::Component {
  TW_COMPONENT(ShowAfterDeath)
 public:
  std::vector<float> lightInt;                   // the pictures' light intensities; the scene may pre-fill it
  int lightIndex = 0;                            // where the pictures' lights begin in lightInt
  std::vector<tw::Ref<tw::GameObject>> objects;  // the pictures, in showing order
  int initDelay = 0;                             // game seconds from activation to the first picture
  float timer = 0;                               // game seconds since activation
  int delay = 0;                                 // seconds per picture, and between pictures
  bool oneTime = false;                          // the sequence has started
  float startIntensity = 0;
  float endIntensity = 1;
  tw::Ref<FadeObjects> fadeObjects;   // added at creation
  float endTitlesDelay = 0;           // seconds from the first picture to the titles
  tw::Ref<tw::GameObject> endTitles;  // template; its first child carries a canvas

  void awake() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence EndTitles(float delay);
};

// Scrolls the titles' panel and ends the game when it has gone far enough.
class UpScroller : public tw::Component {
  TW_COMPONENT(UpScroller)
 public:
  tw::Ref<tw::RectTransform> obj;  // the moving panel
  float speed = 0;                 // canvas units per second; 10 when not above 0
  float currPosY = 0;              // the panel's y, taken at start
  float delPosY = 0;               // the y at which the titles end
  int dir = 0;                     // 1 up, -1 down; 0 becomes 1

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void GameBeaten();
};
