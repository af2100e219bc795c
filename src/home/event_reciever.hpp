#pragma once
// The home's text writer: one short text at a time in a world-space label, written letter by
// letter with a typing sound and removed letter by letter; an action button shown once a text
// with an action is complete; the phone's dialogues, read line by line with taps or clicks.
//
// The writer's timed sequences (writing, deleting, the phone light's fade, the dialogue's
// closing wait) all run on the writer, and "stopping the writer" stops every one of them.
//
// Texts are UTF-8; a character is a code point, so a letter is never cut in half on screen.
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"

// The typing sound: each letter restarts the clip at a random point of its first part, at a
// slightly random pitch. On an object with an audio source whose clip is the typing sound.
class playTypeAudio : public tw::Component {
  TW_COMPONENT(playTypeAudio)
 public:
  enum class audioSt { playing, inactive };  // declared with the sound, not used

  tw::Ref<tw::AudioSource> typeAudio;  // the source on this object, taken at start
  float audioTime = 0;                 // clip length in seconds, read at start
  static constexpr float deafultStartTime = 0.0f;
  static constexpr float deafultPitch = 1.0f;
  float deafultPitchFluctuation = 0.2f;
  float audioTimeFluctuationPercent = 0.2f;
  float audioTimeDiff = 0;  // audioTime * audioTimeFluctuationPercent
  audioSt audioStatus = audioSt::playing;

  void SetAudio();
  void PlayAudio();
  void StopAudio();

  void start() override;
  void fields(tw::Fields& f) override;
};

class EventReciever : public tw::Component {
  TW_COMPONENT(EventReciever)
 public:
  enum class actions { Sleep, Poem1, Poem2, Call1, Call2, Call3, Shop };
  enum class State { messages, dialogue };

  static constexpr int MAXTEXTLENGHT = 255;
  static constexpr const char* MAXLENTRAERR =
      "Text Building Error: Can't write new text, Max Length of Text was Transgressed";
  // Declared and never logged: no text is refused for a running text or for its priority.
  static constexpr const char* TEXTBUILDINGERR =
      "Text Building Error: Can't write new text, as Text is currently building";
  static constexpr const char* TEXTCURRENTLYTAKEN =
      "Text Building Error: Can't write new text, as Text of same or higher priority takes space";

  // Fields in their authored order. The label must sit directly under a world-space canvas.
  tw::Ref<tw::Text> text;
  tw::Ref<tw::RectTransform> canvas;  // not read
  float textSpeed = 0.1f;             // scaled seconds between two letters
  int delSpeedMlp = 1;                // deletion waits textSpeed / delSpeedMlp
  tw::Ref<playTypeAudio> textAudio;
  tw::Ref<tw::Button> button;           // on an object of its own
  tw::Ref<tw::GameObject> DialogueBox;  // may be absent
  // The three phone dialogues: data files (e.g. "dialogue/call1.txt"), one line per line.
  std::string Dialogue1, Dialogue2, Dialogue3;
  movement::State lastPlayerState = movement::State::Move;
  std::string Dialogue1AsString, Dialogue2AsString, Dialogue3AsString;
  std::vector<std::string> Dialogue1Lines, Dialogue2Lines, Dialogue3Lines;
  std::vector<std::vector<std::string>> DialogueList;
  bool textBuilding = false;  // writing, or a cut-off write whose deletion has not finished
  bool textDeleting = false;
  int currentTextPriority = 0;  // recorded, never compared
  std::string curText;
  tw::Ref<movement> player;
  int currentDial = 0;
  float buildingTime = 0;  // not used
  State currState = State::messages;
  actions currAction = actions::Sleep;
  int line = 0;  // never set back: one dialogue per visit
  std::u32string textArr2;
  bool withButton2 = false;
  actions action2 = actions::Sleep;

  // A new text always replaces what is shown; 256 characters or more are refused.
  void WriteText(std::string myString, float width, tw::Vec3 textNewPos, int priority, bool withButton, actions action,
                 float height);
  void ClearText();
  void DeleteText();
  void CreateButton(actions action, tw::Vec2 pos);
  // A click of the primary button, or one finger (exactly one) touching down, this frame.
  static bool CheckForTouch();
  static bool CheckBounds(const std::string& arrS, tw::Vec2 bounds);
  static bool CheckBounds(const std::u32string& arrS, tw::Vec2 bounds);

  void ChandleAction();
  void AnserwPhone();
  void InitiateDialogue(const std::vector<std::string>& dialogue);
  void ManageDialogue(int currDial);
  void DrawDialogueLine(const std::string& dialogue);
  void ExitWriting();
  void DestroyDialogue();

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

  // Splits a dialogue text at every line feed, keeping empty pieces (a trailing line feed
  // gives an empty last line) and anything else, carriage returns included.
  static std::vector<std::string> SplitLines(const std::string& text);

 private:
  tw::Sequence WriteChars(std::u32string textArr, bool withButton, actions action);
  tw::Sequence ClearChars();
  tw::Sequence WaitForTextToClear();
  void LoadDialogues();
  void PlaceLabel(tw::Vec3 world, float width, float height);
  void TypeSound();
};
