#pragma once
// Our own (not the design's): captions of the game's sound cues, for players who cannot hear
// them. A cue is written at the bottom of the screen in brackets, with a mark for the side it
// came from ("[dogs running ←]"), and stays a few seconds; the same cue again only renews it.
// Shown only while the captions setting is on. Dialogue lines are not captions: the writer
// shows them until the player moves on.
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

// Writes a cue in the active scene's board (made when first needed). `from` is where the sound
// is in the world: a cue more than kSideUnits to the left or right of the main camera gets "←"
// or "→"; `directional` false writes the cue without a mark.
void CaptionCue(const std::string& cue, tw::Vec2 from, bool directional = true);

class CaptionBoard : public tw::Component {
  TW_COMPONENT(CaptionBoard)
 public:
  static constexpr float kShowSeconds = 4.0f;  // real seconds a cue stays
  static constexpr float kSideUnits = 1.5f;    // nearer the middle than this: no mark
  static constexpr std::size_t kMostLines = 3;

  tw::Ref<tw::Text> label;

  void Show(const std::string& line);
  // The lines on the board now, oldest first.
  std::vector<std::string> Lines() const;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  struct Line {
    std::string text;
    float left;  // real seconds still to show
  };
  std::vector<Line> lines_;
  void Refresh();
};

// Captions a sound source while it plays loud enough to hear: beside the source, on the object
// that moves with the sound (a dog's run, a giant's steps, the phone, a heartbeat). The cue is
// written when the sound starts and renewed every `repeat` real seconds while it goes on.
class SoundCaption : public tw::Component {
  TW_COMPONENT(SoundCaption)
 public:
  tw::Ref<tw::AudioSource> source;
  std::string cue;
  bool directional = true;
  float minVolume = 0.05f;  // quieter than this (a far giant) is not captioned
  float repeat = 3.0f;

  void update() override;
  void fields(tw::Fields& f) override;

 private:
  float wait_ = 0;
};
