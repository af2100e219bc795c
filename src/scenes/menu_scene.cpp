// "Menu": the scene the game opens on.
//
// Objects (roots in creation order; children indented):
//   Main Camera     the view: 64 pixels per unit, so the title's art is drawn at twice its size
//   Backdrop        the forest behind it all: blurred (BlurAnimated; T switches it), breathing
//                   slowly (Breathe); drawn plainly while "PFx" is 1 (GraphicsEffectsSwitch)
//   menuSprite      the title picture: SpriteRenderer + Animator (bool "continue": the awake look)
//   MenuAmbience    the wind, quietly
//   Canvas          the controls
//     Focus         the frame around the focused button (MenuControls moves it and stacks the
//                   shown buttons below the title)
//     Continue      Button + Label: cont(), then "BedRoom"; hidden by LoadMenu with nothing stored
//     NewGame       Button + Label: ResetData(), then "BedRoom"
//     Options       Button + Label: opens and closes the options panel ("Back" while open)
//     Settings      Button + Label: the settings screen (pause_screen.cpp) over the menu
//     Quit          Button + Label: desktop only, closes the game
//     Hint          how to use the menu without a mouse
//     StoreNotice   MenuNotice: the store's notice about the saved game, once; hidden without one
//     OptionsPanel  the panel: FpsToggle, GraphicsToggle (fx::build_options)
//   LoadGame        LoadGame (menuSprite, conButton) and MenuControls (keys and the pad's d-pad, A)
//   OptionsManager  Options (the other buttons are taken away while the panel is open),
//                   OptionsKeys (O, F, G, Escape), the toggles' looks
//   ContentNoteCanvas, ContentNote   the content note a new game passes (Begin, Begin and skip
//                   for good, Back); hidden until New game is pressed
//   SettingsCanvas  over the rest: the hidden settings screen, and the brightness screen
//                   (BrightnessScreen), shown first at the first start: until it is done the
//                   menu's keys and the options keys wait
#include "scenes/menu_scene.hpp"

#include <memory>
#include <string>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "home/options.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/brightness_screen.hpp"
#include "play/content_note.hpp"
#include "play/focus_column.hpp"
#include "play/load_game.hpp"
#include "play/menu_controls.hpp"
#include "play/menu_notice.hpp"
#include "play/scene_changer.hpp"
#include "play/settings_screen.hpp"
#include "scenes/effects_kit.hpp"
#include "scenes/pause_screen.hpp"

namespace {

// --- The menu's authored values ----------------------------------------------------------------

// 720 px / (2 x 5.625) = 64 px per unit: the 32 px-per-unit title art doubled, pixel for pixel.
constexpr float kViewHalfHeight = 5.625f;
constexpr tw::Vec3 kTitlePosition{0, 2.3f, 0};
// Buttons down the middle, below the title (canvas units from the centre, y up).
constexpr float kFirstButtonY = -20;
constexpr float kButtonStep = 62;
constexpr tw::Vec2 kButtonSize{160, 48};
constexpr tw::Vec2 kFocusSize{176, 60};
constexpr float kAmbienceVolume = 0.35f;
const tw::Color kBackground{0.03f, 0.035f, 0.055f, 1};
const tw::Color kLabelColour{0.87f, 0.84f, 0.76f, 1};
// The backdrop fills the view (20 x 11.25 units) with room to breathe; dimmed under the title.
constexpr float kBackdropScale = 1.08f;
const tw::Color kBackdropTint{0.6f, 0.62f, 0.7f, 1};
const tw::Color kNoticeColour{0.92f, 0.76f, 0.5f, 1};

// The game closes from the menu on desktop; phones and browsers close it themselves.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
constexpr bool kHasQuit = false;
#else
constexpr bool kHasQuit = true;
#endif

// --- helpers -------------------------------------------------------------------------------------

tw::AnimatorControllerRef title_animation() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "menu";
  c->params = {{"continue", tw::AnimParamType::Bool}};
  for (const char* look : {"menu_title", "menu_title_continue"}) {
    tw::AnimState st;
    st.name = look == std::string("menu_title") ? "title" : "continue";
    st.frames = tw::content::frames(look);
    st.fps = tw::content::frames_fps(look);
    st.loop = true;
    c->states.push_back(st);
  }
  tw::AnimTransition awake{"title", "continue", {{"continue", tw::AnimConditionMode::If}}};
  tw::AnimTransition asleep{"continue", "title", {{"continue", tw::AnimConditionMode::IfNot}}};
  c->transitions = {awake, asleep};
  return c;
}

tw::RectTransform& place(tw::GameObject& go, tw::Vec2 centre, tw::Vec2 size) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = r.anchor_max = {0.5f, 0.5f};
  r.anchored_position = centre;
  r.size_delta = size;
  return r;
}

tw::Text& label(tw::Scene& s, tw::GameObject& parent, const std::string& text, float size, tw::Color colour) {
  tw::GameObject& go = s.create_object("Label", &parent);
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {0, 0};
  auto& t = go.add_component<tw::Text>();
  t.text = text;
  t.font_size = size;
  t.color = colour;
  return t;
}

tw::Button& button(tw::Scene& s, tw::GameObject& canvas, const char* name, const char* caption, int row) {
  tw::GameObject& go = s.create_object(name, &canvas);
  place(go, {0, kFirstButtonY - kButtonStep * static_cast<float>(row)}, kButtonSize);
  go.add_component<tw::Image>().sprite = tw::content::sprite("button");
  auto& b = go.add_component<tw::Button>();
  label(s, go, caption, 26, kLabelColour);
  return b;
}

void build_menu(tw::Scene& s) {
  tw::GameObject& camGo = s.create_object("Main Camera");
  camGo.transform().set_position({0, 0, -10});
  auto& cam = camGo.add_component<tw::Camera>();
  cam.orthographic_size = kViewHalfHeight;
  cam.background = kBackground;

  tw::GameObject& backdrop = s.create_object("Backdrop");
  backdrop.transform().set_local_scale({kBackdropScale, kBackdropScale, 1});
  auto& forest = backdrop.add_component<tw::SpriteRenderer>();
  forest.sprite = tw::content::sprite("menu_backdrop");
  forest.lit = false;
  forest.sorting_order = -100;
  forest.color = kBackdropTint;
  auto blurMaterial = std::make_shared<tw::Material>();
  blurMaterial->effect = tw::MaterialEffect::Blur;
  blurMaterial->name = "MenuBlur";
  forest.material = blurMaterial;
  auto& blur = backdrop.add_component<BlurAnimated>();
  blur.material = blurMaterial;
  blur.blurActive = true;
  backdrop.add_component<Breathe>();

  tw::GameObject& title = s.create_object("menuSprite");
  title.transform().set_position(kTitlePosition);
  auto& picture = title.add_component<tw::SpriteRenderer>();
  picture.sprite = tw::content::sprite("menu_title");
  picture.lit = false;
  title.add_component<tw::Animator>().controller = title_animation();

  tw::GameObject& ambience = s.create_object("MenuAmbience");
  auto& wind = ambience.add_component<tw::AudioSource>();
  wind.clip = tw::content::clip("wind_loop");
  wind.loop = true;
  wind.volume = kAmbienceVolume;
  wind.play_on_awake = true;

  tw::GameObject& canvasGo = s.create_object("Canvas");
  canvasGo.add_component<tw::Canvas>();

  tw::GameObject& focus = s.create_object("Focus", &canvasGo);
  place(focus, {0, kFirstButtonY}, kFocusSize);
  auto& ring = focus.add_component<tw::Image>();
  ring.sprite = tw::content::sprite("menu_focus");
  ring.raycast_target = false;

  int row = 0;
  tw::Button& cont = button(s, canvasGo, "Continue", "Continue", row++);
  tw::Button& fresh = button(s, canvasGo, "NewGame", "New game", row++);
  tw::Button& options = button(s, canvasGo, "Options", "Options", row++);
  tw::Button& settingsButton = button(s, canvasGo, "Settings", "Settings", row++);
  tw::Button* quit = kHasQuit ? &button(s, canvasGo, "Quit", "Quit", row++) : nullptr;

  tw::GameObject& hint = s.create_object("Hint", &canvasGo);
  place(hint, {0, -330}, {900, 30});
  label(s, hint, "Up / Down or W / S to choose, Enter to press, O for options", 18, {0.55f, 0.56f, 0.6f, 1});

  // What the store has to say about the saved game (set aside, restored, refused), once.
  tw::GameObject& notice = s.create_object("StoreNotice", &canvasGo);
  place(notice, {0, 315}, {1100, 60});
  notice.add_component<MenuNotice>().label = &label(s, notice, "", 20, kNoticeColour);

  tw::GameObject& menuGo = s.create_object("LoadGame");
  auto& menu = menuGo.add_component<LoadGame>();
  menu.menuSprite = &title;
  menu.conButton = &cont.game_object();
  auto& controls = menuGo.add_component<MenuControls>();
  controls.focusFrame = &focus;
  controls.firstY = kFirstButtonY;
  controls.step = kButtonStep;
  for (tw::Button* b : {&cont, &fresh, &options, &settingsButton, quit})
    if (b) controls.buttons.emplace_back(&b->game_object());

  // The controls' bindings: each scene change goes once, through the fade.
  tw::Ref<LoadGame> game = &menu;
  tw::Ref<MenuControls> leaving = &controls;
  cont.add_listener([game, leaving] {
    if (!game || !leaving || !leaving->Leave()) return;
    game->cont();
    SceneChanger::ChangeScene(scene_names::kBedRoom);
  });
  // A new game passes the content note first (unless it was skipped for good), over the rest.
  tw::GameObject& noteCanvas = s.create_object("ContentNoteCanvas");
  noteCanvas.add_component<tw::Canvas>().sorting_order = 35;
  tw::GameObject& noteGo = s.create_object("ContentNote", &noteCanvas);
  auto& noteRect = noteGo.add_component<tw::RectTransform>();
  noteRect.anchor_min = {0, 0};
  noteRect.anchor_max = {1, 1};
  noteRect.size_delta = {0, 0};
  auto& veil = noteGo.add_component<tw::Image>();
  veil.color = tw::Color{0.01f, 0.012f, 0.02f, 0.96f};
  veil.raycast_target = true;
  tw::GameObject& noteText = s.create_object("NoteText", &noteGo);
  place(noteText, {0, 120}, {900, 260});
  label(s, noteText, ContentNote::kText, 28, kLabelColour);
  auto& note = noteGo.add_component<ContentNote>();
  auto& noteColumn = noteGo.add_component<FocusColumn>();
  tw::GameObject& noteFocus = s.create_object("Focus", &noteGo);
  place(noteFocus, {0, 0}, {500, 64});
  noteFocus.add_component<tw::Image>().color = tw::Color{0.85f, 0.8f, 0.6f, 0.55f};
  noteFocus.get_component<tw::Image>()->raycast_target = false;
  noteColumn.focusFrame = &noteFocus;
  tw::Ref<ContentNote> noteRef = &note;
  const char* const noteButtons[][2] = {
      {"ContentBegin", "Begin"}, {"ContentBeginSkip", "Begin, and don't show this again"}, {"ContentBack", "Back"}};
  for (int k = 0; k < 3; ++k) {
    tw::GameObject& b = s.create_object(noteButtons[k][0], &noteGo);
    place(b, {0, -60 - 74.0f * static_cast<float>(k)}, {480, 56});
    b.add_component<tw::Image>().sprite = tw::content::sprite("button");
    auto& bb = b.add_component<tw::Button>();
    label(s, b, noteButtons[k][1], 24, kLabelColour);
    bb.add_listener([noteRef, k] {
      if (!noteRef) return;
      if (k == 2) noteRef->Back();
      else noteRef->Begin(k == 1);
    });
    noteColumn.items.emplace_back(&b);
  }
  noteGo.set_active(false);

  auto newGame = [game, leaving] {
    if (!game || !leaving || !leaving->Leave()) return;
    game->ResetData();
    SceneChanger::ChangeScene(scene_names::kBedRoom);
  };
  note.onBegin = [leaving, newGame] {
    if (leaving) leaving->set_enabled(true);
    newGame();
  };
  note.onBack = [leaving] {
    if (leaving) leaving->set_enabled(true);
  };
  fresh.add_listener([noteRef, leaving, newGame] {
    if (!leaving || leaving->left) return;
    if (noteRef && !noteRef->shown() && noteRef->Open()) {
      leaving->set_enabled(false);
      return;
    }
    newGame();
  });
  // The panel opens under the options button, which the column lifts to the top while the other
  // buttons are away.
  fx::OptionsPlace panel;
  panel.anchor = {0.5f, 0.5f};
  panel.shownPos = {0, kFirstButtonY - 145};
  panel.hiddenPos = {0, -560};
  fx::build_options(s, canvasGo, &options, {&cont, &fresh, &settingsButton, quit}, panel);
  auto& effects = s.create_object("GraphicsEffects").add_component<GraphicsEffectsSwitch>();
  effects.effectSprites.emplace_back(&forest);
  // The settings screen over the menu, made after the menu's controls so that the press that
  // closes it is not seen again by them in the same frame.
  tw::GameObject& settingsCanvas = s.create_object("SettingsCanvas");
  settingsCanvas.add_component<tw::Canvas>().sorting_order = 30;
  tw::Ref<SettingsScreen> screen = &build_settings_panel(s, settingsCanvas);
  settingsButton.add_listener([screen, leaving] {
    if (!screen || !leaving || leaving->left) return;
    leaving->set_enabled(false);
    screen->game_object().set_active(true);
  });
  screen->add_back_listener([screen, leaving] {
    if (screen) screen->game_object().set_active(false);
    if (leaving) leaving->set_enabled(true);
  });
  // The first start: the brightness is set before anything else.
  BrightnessScreen* brightness = screen->page ? screen->page->brightness.get() : nullptr;
  if (brightness && BrightnessScreen::Wanted()) {
    tw::GameObject* manager = s.find("OptionsManager");
    tw::Ref<OptionsKeys> optionKeys = manager ? manager->get_component<OptionsKeys>() : nullptr;
    controls.set_enabled(false);
    if (optionKeys) optionKeys->set_enabled(false);
    brightness->Open(
        [leaving, optionKeys] {
          if (leaving) leaving->set_enabled(true);
          if (optionKeys) optionKeys->set_enabled(true);
        },
        false);
  }
  if (quit)
    quit->add_listener([leaving] {
      if (!leaving || !leaving->Leave()) return;
      tw::log("Menu: quit");
      if (tw::Engine* e = tw::Engine::current()) e->request_quit();
    });
}

}  // namespace

void register_menu_scene(tw::Engine& engine) { engine.register_scene(scene_names::kMenu, build_menu); }
