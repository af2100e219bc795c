#pragma once
// The end sequence of "TheVoid": the closing pictures and the scrolling titles that follow the
// final stab. The player's controller activates it (its `showAfterDeath`); the sequence starts
// when its object first becomes active and ends by fading to "Menu".
//
// Objects:
//   EndSequence      under "Camera2D" (so the pictures hang in view wherever the walk ended),
//                    inactive: ShowAfterDeath (the director), FadeObjects once active
//     EndPicture1..3 SpriteRenderer (a framed picture), Light2D; child 0 "shadow" (SpriteRenderer)
// Template "EndTitles": the titles made by the director, renamed "ffffrrt" when made
//   UpScroller on the root, moving the panel
//   TitlesCanvas     child 0: screen-space canvas (its render camera becomes "Camera2D"'s)
//     Panel          the scrolling panel, one Text per line
#include <string>

#include "platform/core/scene.hpp"

class ShowAfterDeath;

// The pictures hang in a column on the left, from the top down; the player stays in the middle;
// the titles roll up on the right, so the pictures stay in view. Laid out for a view 10 units
// tall centred on the director (a director under the camera keeps them there).
struct EndSequenceDef {
  tw::Vec2 firstPicture{-5.2f, 3.0f};  // the first picture's centre, from the director
  tw::Vec2 step{0, -3.0f};             // from one picture to the next
  float titlesAnchorX = 0.8f;          // the titles' centre line, 0..1 of the screen's width
  float titlesWidth = 470;             // canvas units
  std::string sortingLayer = "Default";
  int sortingOrder = 20;      // above the void's floor and the player
  int initDelay = 2;          // seconds from the stab to the first picture
  int delay = 3;              // seconds each picture takes to fade in
  float endTitlesDelay = 11;  // seconds from the first picture to the titles
  float scrollSpeed = 70;     // canvas units per second
};

// Builds the sequence's root object "EndSequence" (inactive) and everything under it: under
// "Camera2D" when the scene has one (made before this is called), else a root object.
tw::GameObject& build_end_sequence(tw::Scene& s);

// Adds the ShowAfterDeath to `director` with its pictures (made as its children) and the titles
// template. The director should be inactive until the sequence is to begin.
ShowAfterDeath& build_end_sequence_content(tw::Scene& s, tw::GameObject& director, const EndSequenceDef& def = {});
