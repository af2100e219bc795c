/*
 * Writes and deletes one label's text as timed sequences and runs the action offered with it.
 * WriteText empties and places the label and starts WriteChars, which shows the button after the
 * last letter. A press reaches ChandleAction through the listener set in start; a call goes on to
 * InitiateDialogue, and update then runs ManageDialogue each frame until the dialogue is closed.
 * The sequences share the label and the flags textBuilding and textDeleting. A stopped sequence
 * never reaches the lines that reset its flags, so whoever stops one has to mind them.
 */
#include "home/event_reciever.hpp"

#include <utility>

#include "home/event_sender.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/text_asset.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/game_settings.hpp"
#include "progression/fade_class.hpp"
#include "progression/shop.hpp"

namespace {

// --- UTF-8, a code point at a time ---------------------------------------------------------

std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. A continuation byte found here, 0x80
    // to 0xBF, gets 0 and is kept as a stray below.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A stray or cut-off byte counts as one character of its own.
    if (c >= 0xF8 || i + static_cast<std::size_t>(extra) >= s.size()) extra = 0;
    // Stray bytes are kept above the code point range, so they go back out unchanged.
    constexpr char32_t kStray = 0x110000;
    // The mask strips the length bits from the lead byte. For the bytes C3 A9, extra is 1 and the
    // mask 0x1F, which leaves 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? (c < 0x80 ? c : kStray | c) : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Only the lead byte is used up when a continuation byte is wrong, so the bytes after it are
    // decoded afresh and a good character among them is not lost.
    if (!ok) {
      extra = 0;
      cp = kStray | c;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The inverse of decode: the size of the code point picks one to four bytes. 0xE9 lies below 0x800
// and becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
void append(std::string& s, char32_t cp) {
  if (cp < 0x80 || cp > 0x10FFFF) {
    s.push_back(static_cast<char>(cp & 0xFF));  // stray bytes go back as they came
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) append(out, c);
  return out;
}

// Both tables follow the order in which the enumerators are declared in actions and State. fields
// passes the entries on by index, so a new enumerator needs its name here and in the lists there.
const char* const kActionNames[] = {"Sleep", "Poem1", "Poem2", "Call1", "Call2", "Call3", "Shop"};
const char* const kStateNames[] = {"messages", "dialogue"};

// Dialogue lines: wide, low on the screen, over the box.
constexpr float kDialogueWidth = 1000;
constexpr float kDialogueHeight = 200;
// A world position, while the width and height above are canvas units; PlaceLabel converts between
// the two.
const tw::Vec3 kDialoguePos{0, -3.67f, 0};

// The shop's action opens the shop found in the scene; a home without one says so.
void ShowShopMenu(tw::Scene& scene) {
  if (Shop* shop = scene.find_object_of_type<Shop>()) {
    shop->ShowMenu();
    return;
  }
  tw::log_error("EventReciever: no Shop in the scene for the Shop action");
}

// Enter and Escape (a pad's A and B) read a dialogue on as a tap does.
bool AdvanceKeyDown() {
  const tw::Input& in = tw::input();
  return in.key_down(tw::Key::Enter) || in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::A) ||
         in.pad_button_down(tw::PadButton::B);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The typing sound

void playTypeAudio::start() {
  typeAudio = get_component<tw::AudioSource>();
  if (!typeAudio) {
    tw::log_warning("playTypeAudio: no audio source on " + name());
    return;
  }
  // WriteChars does not stop the sound after its last letter, so the clip has to end by itself.
  typeAudio->loop = false;
  typeAudio->stop();
  // With a fluctuation of 0.2, a clip of 2 seconds gives an audioTimeDiff of 0.4, and SetAudio
  // starts each letter somewhere in the first 0.4 seconds. Without a clip both values are 0.
  audioTime = typeAudio->clip ? static_cast<float>(typeAudio->clip->length()) : 0.0f;
  audioTimeDiff = audioTime * audioTimeFluctuationPercent;
}

void playTypeAudio::SetAudio() {
  if (!typeAudio) return;
  typeAudio->pitch = deafultPitch + tw::random().range(-deafultPitchFluctuation, deafultPitchFluctuation);
  // A position written while the source plays would be lost to play()'s rewind: stop first.
  typeAudio->stop();
  typeAudio->set_time(deafultStartTime + tw::random().range(0.0f, audioTimeDiff));
  typeAudio->play();
}

void playTypeAudio::PlayAudio() { SetAudio(); }

void playTypeAudio::StopAudio() {
  if (typeAudio) typeAudio->stop();
}

void playTypeAudio::fields(tw::Fields& f) {
  f.add("typeAudio", typeAudio);
  f.add("audioTime", audioTime);
  f.add("deafultPitchFluctuation", deafultPitchFluctuation);
  f.add("audioTimeFluctuationPercent", audioTimeFluctuationPercent);
  f.add("audioTimeDiff", audioTimeDiff);
  f.add("audioStatus", audioStatus, {"playing", "inactive"});
  f.op("PlayAudio", [this] { PlayAudio(); });
  f.op("StopAudio", [this] { StopAudio(); });
}

// ---------------------------------------------------------------------------------------------
// Start-up

void EventReciever::start() {
  if (tw::GameObject* p = scene().find("Player")) player = p->get_component<movement>();
  if (!player) tw::log_warning("EventReciever: no player controller on an object \"Player\"");
  if (button) {
    button->game_object().set_active(false);
    tw::Ref<EventReciever> self(this);
    // The button sits on an object of its own and may outlast the writer, so the listener holds a
    // reference and tests it at each press instead of keeping a bare this.
    button->add_listener([self] {
      if (self) self->ChandleAction();
    });
  }
  if (DialogueBox) DialogueBox->set_active(false);
  DeleteText();
  currentTextPriority = 0;
  LoadDialogues();
}

std::vector<std::string> EventReciever::SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find('\n', from);
    if (at == std::string::npos) {
      // A line feed at the very end leaves from equal to the size, where substr is still valid and
      // gives the empty last piece: "a\nb\n" becomes "a", "b" and "". An empty text gives one
      // empty piece.
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

void EventReciever::LoadDialogues() {
  struct Slot {
    const std::string& asset;
    std::string& whole;
    std::vector<std::string>& lines;
  };
  // Each slot only refers to the members, so the loop below fills the writer's own strings and
  // lists.
  Slot slots[] = {{Dialogue1, Dialogue1AsString, Dialogue1Lines},
                  {Dialogue2, Dialogue2AsString, Dialogue2Lines},
                  {Dialogue3, Dialogue3AsString, Dialogue3Lines}};
  for (Slot& s : slots) {
    // A missing or unreadable file is logged by the loader, naming it; its call then has no
    // line at all (rather than one empty line) and shows nothing.
    if (s.asset.empty() || !tw::load_text_asset(s.asset, s.whole)) {
      if (s.asset.empty()) tw::log_error("EventReciever: a phone dialogue has no text file");
      s.whole.clear();
      continue;
    }
    for (std::string& l : SplitLines(s.whole)) s.lines.push_back(std::move(l));
  }
  // The position in this list is the number that ChandleAction puts in currentDial: 0, 1 and 2.
  // The entries are copies, so a later change to Dialogue1Lines would alter the opening line,
  // which is taken from there, but not the lines ManageDialogue reads. Each push appends, so the
  // load must run only once.
  DialogueList.push_back(Dialogue1Lines);
  DialogueList.push_back(Dialogue2Lines);
  DialogueList.push_back(Dialogue3Lines);
}

// ---------------------------------------------------------------------------------------------
// Writing and deleting

void EventReciever::WriteText(std::string myString, float width, tw::Vec3 textNewPos, int priority, bool withButton,
                              actions action, float height) {
  // Counted in code points, not bytes: 255 two-byte letters pass although they take 510 bytes. The
  // check comes before anything is stopped or emptied, so a refused text leaves the shown one as
  // it is.
  std::u32string chars = decode(myString);
  if (chars.size() > static_cast<std::size_t>(MAXTEXTLENGHT)) {
    tw::log_error(MAXLENTRAERR);
    return;
  }
  // A deletion after a complete text runs on: the two then share the label (kept as designed).
  if (textBuilding) {
    // textBuilding also stays set while a cut-off write is being deleted, so that deletion is
    // stopped here too. The flags are reset by hand because the stopped sequences no longer can.
    stop_all_sequences();
    textBuilding = false;
    textDeleting = false;
  }
  DeleteText();
  PlaceLabel(textNewPos, width, height);
  currentTextPriority = priority;
  curText = std::move(myString);
  start_sequence(WriteChars(std::move(chars), withButton, action));
}

// The label's pivot goes to `world`; its rectangle becomes width x height canvas units.
void EventReciever::PlaceLabel(tw::Vec3 world, float width, float height) {
  if (!text) return;
  auto* rt = text->get_component<tw::RectTransform>();
  if (!rt) return;
  tw::GameObject* parent = text->game_object().parent();
  const tw::Canvas* c = parent ? parent->get_component<tw::Canvas>() : nullptr;
  if (!c || c->mode != tw::Canvas::Mode::WorldSpace) {
    tw::log_warning("EventReciever: the label is not directly under a world-space canvas; not moved");
    return;
  }
  // The canvas's own rectangle, in its units, as the layout sees it.
  const auto* crt = parent->get_component<tw::RectTransform>();
  // Anchors are fractions of the parent's rectangle, so its size and pivot are needed to turn them
  // into canvas units.
  const tw::Vec2 size = crt ? crt->size_delta : c->reference_resolution;
  const tw::Vec2 piv = crt ? crt->pivot : tw::Vec2{0.5f, 0.5f};
  // The canvas's lower left corner, measured from its pivot. A canvas of 1000 x 600 with its pivot
  // in the middle gives (-500, -300).
  const tw::Vec2 p0{-piv.x * size.x, -piv.y * size.y};
  const tw::Vec2 amin{p0.x + rt->anchor_min.x * size.x, p0.y + rt->anchor_min.y * size.y};
  const tw::Vec2 amax{p0.x + rt->anchor_max.x * size.x, p0.y + rt->anchor_max.y * size.y};
  const tw::Vec3 local = parent->transform().inverse_transform_point(world);
  // size_delta is what the rectangle has beyond the span of its anchors. With both anchors on one
  // point the span is 0 and size_delta is the wanted size; stretched across a canvas 1000 wide, a
  // label of width 330 needs 330 - 1000 = -670.
  rt->size_delta = {width - (amax.x - amin.x), height - (amax.y - amin.y)};
  // anchored_position counts from the anchor span's point at the label's pivot, not from the
  // canvas's pivot. With both anchors on the left edge at -500, a local x of 20 becomes 520.
  rt->anchored_position = {local.x - tw::lerpf(amin.x, amax.x, rt->pivot.x),
                           local.y - tw::lerpf(amin.y, amax.y, rt->pivot.y)};
}

void EventReciever::TypeSound() {
  if (!textAudio) return;
  if (textAudio->typeAudio) textAudio->typeAudio->stop();
  textAudio->SetAudio();
}

// The characters are taken by value because the sequence lives on after WriteText has returned; a
// reference to its local string would dangle after the first pause.
tw::Sequence EventReciever::WriteChars(std::u32string textArr, bool withButton, actions action) {
  textArr2 = textArr;
  withButton2 = withButton;
  action2 = action;
  textBuilding = true;
  for (std::size_t i = 0; i < textArr.size(); ++i) {
    if (text) append(text->text, textArr[i]);
    // A space joins the letter before it: the sound and the pause come after the space.
    // The player's text speed scales the pace; at "instant" the whole text stands at once.
    const float pace = GameSettings::TextSpeedFactor(settings().values().textSpeed);
    // There is no pause after the last letter. "Hi yo" pauses after "H", after the space and after
    // "y", so at a pace of 1 and the default textSpeed it takes 0.3 seconds. The pace is read
    // again for each letter, so a change of the setting takes effect within a running text.
    if (pace > 0 && i + 1 < textArr.size() && textArr[i + 1] != U' ') {
      TypeSound();
      co_await tw::wait(textSpeed * pace);
    }
  }
  textBuilding = false;
  if (withButton) {
    // Set only once the text is complete, together with the button: a write cut off earlier leaves
    // currAction as it was.
    currAction = action;
    const tw::RectTransform* rt = text ? text->get_component<tw::RectTransform>() : nullptr;
    CreateButton(action, rt ? rt->anchored_position : tw::Vec2{});
  }
}

void EventReciever::CreateButton(actions /*action*/, tw::Vec2 /*pos*/) {
  // The button keeps the place and look the scene gives it; it runs currAction.
  if (button) button->game_object().set_active(true);
}

void EventReciever::ClearText() {
  // Only a running deletion refuses the call. A running write is stopped instead, and the letters
  // it has got to are deleted.
  if (textDeleting) {
    tw::log_warning("Text is building : can't delete");
    return;
  }
  // Has to come before the start of ClearChars, which it would otherwise stop as well.
  // textBuilding is left as it is, so after a cut-off write it stays set until the deletion is
  // done.
  stop_all_sequences();
  start_sequence(ClearChars());
  if (button) button->game_object().set_active(false);
}

tw::Sequence EventReciever::ClearChars() {
  currentTextPriority = -1;
  textDeleting = true;
  // A delSpeedMlp of 2 halves the pause, from 0.1 to 0.05 seconds at the default textSpeed. The
  // player's text speed setting plays no part in deletion.
  float divisor = static_cast<float>(delSpeedMlp);
  if (!(divisor > 0)) {
    // No multiplier would make every pause endless and the writer would never delete again.
    tw::log_warning("EventReciever: delSpeedMlp " + std::to_string(delSpeedMlp) + " is not above 0, deleting at 1");
    divisor = 1;
  }
  // Fixed before the first letter goes. If a new text is written into the label meanwhile, this
  // deletion still takes away n letters at most and then ends.
  const std::size_t n = text ? decode(text->text).size() : 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!text || text->text.empty()) break;
    // Read anew each round, since the label may have changed during the pause.
    std::u32string chars = decode(text->text);
    chars.pop_back();
    text->text = encode(chars);
    // The pause depends on the second-to-last character left, so some letters go in pairs.
    const std::size_t L = chars.size();
    // The bound of 2 is tested first because chars[L - 2] would reach before the start of a
    // shorter text. From "a bc", removing "c" leaves "a b" with a space second to last, so "b"
    // goes at once; "a " then pauses, and the rest goes without a further pause.
    if (CheckBounds(text->text, {2, 10000}) && chars[L - 2] != U' ') {
      TypeSound();
      co_await tw::wait(textSpeed / divisor);
    }
  }
  textBuilding = false;
  textDeleting = false;
}

void EventReciever::DeleteText() {
  if (text) text->text.clear();
}

bool EventReciever::CheckBounds(const std::string& arrS, tw::Vec2 bounds) { return CheckBounds(decode(arrS), bounds); }

bool EventReciever::CheckBounds(const std::u32string& arrS, tw::Vec2 bounds) {
  // Both ends count as inside: with {2, 10000}, lengths of 2 and of 10000 pass and 1 does not.
  const auto len = static_cast<float>(arrS.size());
  return bounds.x <= len && bounds.y >= len;
}

bool EventReciever::CheckForTouch() {
  const tw::Input& in = tw::input();
  if (in.mouse_button_down()) return true;
  return in.touch_count() == 1 && in.touches().front().phase == tw::TouchPhase::Began;
}

// ---------------------------------------------------------------------------------------------
// Actions

void EventReciever::ChandleAction() {
  movement* pm = nullptr;
  if (tw::GameObject* p = scene().find("Player")) pm = p->get_component<movement>();
  // Saved before the action runs, because a call sets the player to Freezed; saved any later, that
  // would be the state the end of the dialogue gives back.
  if (pm) lastPlayerState = pm->playerState;
  else tw::log_warning("EventReciever: no player controller for the action");

  auto call = [this](const std::vector<std::string>& lines, int index) {
    // Goes first because it has the phone's sender build the zone that is switched off at the end
    // of this lambda.
    AnserwPhone();
    InitiateDialogue(lines);
    // ManageDialogue picks its list by this number, and update does not run before this call is
    // over, so setting it after the first line is drawn is early enough.
    currentDial = index;
    if (button) button->game_object().set_active(false);
    // The phone's first child is its new zone: walking to the phone now shows nothing.
    if (tw::GameObject* phone = scene().find("phone"))
      if (tw::GameObject* zone = phone->child(0))
        if (auto* col = zone->get_component<tw::Collider2D>()) col->set_enabled(false);
  };
  switch (currAction) {
    case actions::Sleep:
      if (pm) pm->GoToSleep();
      ClearText();
      // For the rest of the visit no text can show a button.
      if (button) scene().destroy(button->game_object());
      break;
    case actions::Poem1:
    case actions::Poem2:
      if (pm) pm->readPoem(currAction == actions::Poem1 ? 1 : 2);
      if (button) button->game_object().set_active(false);
      break;
    case actions::Call1: call(Dialogue1Lines, 0); break;
    case actions::Call2: call(Dialogue2Lines, 1); break;
    case actions::Call3: call(Dialogue3Lines, 2); break;
    case actions::Shop: ShowShopMenu(scene()); break;
  }
}

// Serves a call that is taken and, through DayNightCycle, one that is missed: either way the phone
// falls silent and dark and turns into a plain message. Each component is looked up by itself, so
// a phone that lacks one still gets the rest.
void EventReciever::AnserwPhone() {
  tw::GameObject* phone = scene().find("phone");
  if (!phone) {
    tw::log_warning("EventReciever: no object \"phone\" to answer");
    return;
  }
  if (auto* ring = phone->get_component<tw::AudioSource>()) ring->stop();
  if (auto* light = phone->get_component<tw::Light2D>())
    start_sequence(fadeClass::FadeLight::StartFade(light, 1.0f, 0.0f, false));
  if (auto* sender = phone->get_component<EventSender>()) {
    // The message, action and priority are set before CreateCollider is called, as BedGoesToSleep
    // does for the bed.
    sender->textMessage = "You are tired";
    sender->withButton = false;
    sender->act = actions::Sleep;
    sender->priority = 1;
    sender->CreateCollider();
  }
  if (auto* anim = phone->get_component<tw::Animator>()) anim->set_bool("recieved", true);
}

// ---------------------------------------------------------------------------------------------
// Dialogues

void EventReciever::InitiateDialogue(const std::vector<std::string>& dialogue) {
  // Expects lastPlayerState to be saved already. With no lines the player gets that state back at
  // once and currState stays at messages, so update never enters the dialogue. Otherwise the first
  // line is drawn here, which matches line starting at 0.
  movement* pm = nullptr;
  if (tw::GameObject* p = scene().find("Player")) pm = p->get_component<movement>();
  if (pm) pm->playerState = movement::State::Freezed;
  if (dialogue.empty()) {
    tw::log_error("dialogue is empty");
    if (pm) pm->playerState = lastPlayerState;
    return;
  }
  DrawDialogueLine(dialogue[0]);
  if (DialogueBox) DialogueBox->set_active(true);
  currState = State::dialogue;
}

void EventReciever::DrawDialogueLine(const std::string& dialogue) {
  // With withButton false the action is only a filler: WriteChars never copies it to currAction.
  WriteText(dialogue, kDialogueWidth, kDialoguePos, 1, false, actions::Sleep, kDialogueHeight);
}

// Resets by hand the flags that the stopped sequences would have reset at their end. It leaves the
// label alone, so ManageDialogue empties that itself.
void EventReciever::ExitWriting() {
  stop_all_sequences();
  textBuilding = false;
  textDeleting = false;
}

void EventReciever::ManageDialogue(int /*currDial*/) {
  if (currentDial < 0 || static_cast<std::size_t>(currentDial) >= DialogueList.size()) {
    DestroyDialogue();
    return;
  }
  const std::vector<std::string>& lines = DialogueList[static_cast<std::size_t>(currentDial)];
  const auto count = static_cast<int>(lines.size());
  // Catches an index that is already at or past the end, before it is used and without waiting for
  // a tap.
  if (line >= count) {
    DestroyDialogue();
    return;
  }
  if (!CheckForTouch() && !AdvanceKeyDown()) return;
  if (textBuilding) {
    // Cut short: the line vanishes at once and is not completed.
    DeleteText();
    ExitWriting();
  }
  line += 1;
  if (line == count) {
    DestroyDialogue();
    return;
  }
  DrawDialogueLine(lines[static_cast<std::size_t>(line)]);
}

void EventReciever::DestroyDialogue() {
  // Comes before the wait is started, because ClearText stops all of the writer's sequences and
  // would end the wait too.
  ClearText();
  start_sequence(WaitForTextToClear());
}

tw::Sequence EventReciever::WaitForTextToClear() {
  while (textBuilding) co_await tw::next_frame();
  if (DialogueBox) DialogueBox->set_active(false);
  // Gives back the state ChandleAction saved. Setting currState to messages afterwards is what
  // keeps update from calling ManageDialogue again.
  if (player) player->playerState = lastPlayerState;
  currState = State::messages;
}

// ---------------------------------------------------------------------------------------------
// The frame

void EventReciever::update() {
  // Developer keys: a test message at the writer's parent, and its deletion.
  if (DevShortcuts::Down(tw::Key::T)) {
    // A writer without a parent uses its own position.
    const tw::GameObject* at = game_object().parent() ? game_object().parent() : &game_object();
    WriteText("yolo looo", 330, at->transform().position(), 0, false, actions::Sleep, 90);
  }
  if (DevShortcuts::Down(tw::Key::Y)) ClearText();
  if (currState == State::dialogue) ManageDialogue(currentDial);
}

void EventReciever::fields(tw::Fields& f) {
  f.add("text", text);
  f.add("canvas", canvas);
  f.add("textSpeed", textSpeed);
  f.add("delSpeedMlp", delSpeedMlp);
  f.add("textAudio", textAudio);
  f.add("button", button);
  f.add("DialogueBox", DialogueBox);
  f.add("Dialogue1", Dialogue1);
  f.add("Dialogue2", Dialogue2);
  f.add("Dialogue3", Dialogue3);
  f.add("lastPlayerState", lastPlayerState, {"Move", "Death", "Attack", "Freezed", "Menu", "Poem", "End", "KnockBack"});
  // The whole texts are listed but the split lines are not; LoadDialogues builds those from the
  // files at start.
  f.add("Dialogue1AsString", Dialogue1AsString);
  f.add("Dialogue2AsString", Dialogue2AsString);
  f.add("Dialogue3AsString", Dialogue3AsString);
  f.add("textBuilding", textBuilding);
  f.add("textDeleting", textDeleting);
  f.add("currentTextPriority", currentTextPriority);
  f.add("curText", curText);
  f.add("player", player);
  f.add("currentDial", currentDial);
  f.add("buildingTime", buildingTime);
  f.add("currState", currState, {kStateNames[0], kStateNames[1]});
  f.add("currAction", currAction,
        {kActionNames[0], kActionNames[1], kActionNames[2], kActionNames[3], kActionNames[4], kActionNames[5],
         kActionNames[6]});
  f.add("line", line);
  f.add("withButton2", withButton2);
  f.add("action2", action2,
        {kActionNames[0], kActionNames[1], kActionNames[2], kActionNames[3], kActionNames[4], kActionNames[5],
         kActionNames[6]});
  f.op("ClearText", [this] { ClearText(); });
  f.op("DeleteText", [this] { DeleteText(); });
  f.op("ChandleAction", [this] { ChandleAction(); });
  f.op("AnserwPhone", [this] { AnserwPhone(); });
}
