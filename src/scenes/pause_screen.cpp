// The pause screen, the settings screen and the brightness screen.
//
//   PauseCanvas          canvas over the HUD (sorting order 40)
//     PauseButton        top right under the options gear, 84 px (10 mm on a 6-inch phone; TouchSizer
//                        keeps it 9 mm): pauses
//     PausePanel         hidden: a dark veil, "Paused", Resume / Settings / QuitToMenu, the focus
//     SettingsPanel      hidden: the settings screen (build_settings_panel), with AccessPanel
//                        (the accessibility page) inside it
//     BrightnessScreen   hidden: BrightnessGround (the darkest ground; SymbolPost, SymbolArms,
//                        SymbolHead), BrightnessValue, BrightnessTrack (BrightnessKnob),
//                        BrightnessDone; opened by the page's "Brightness screen..." row
//   Pause                PauseMenu
#include "scenes/pause_screen.hpp"

#include <string>

#include "content/assets.hpp"
#include "content/night_ground.hpp"
#include "play/brightness_screen.hpp"
#include "play/focus_column.hpp"
#include "play/movement.hpp"
#include "play/pause_menu.hpp"
#include "play/settings_screen.hpp"

namespace {

const tw::Color kVeil{0.01f, 0.012f, 0.02f, 0.92f};
const tw::Color kFocus{0.85f, 0.8f, 0.6f, 0.55f};
const tw::Color kCaption{0.87f, 0.84f, 0.76f, 1};

tw::RectTransform& place(tw::GameObject& go, tw::Vec2 anchor, tw::Vec2 centre, tw::Vec2 size) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = r.anchor_max = anchor;
  r.anchored_position = centre;
  r.size_delta = size;
  return r;
}

void fill_parent(tw::GameObject& go) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {0, 0};
}

tw::Text& text(tw::Scene& s, tw::GameObject& parent, const std::string& t, float size) {
  tw::GameObject& go = s.create_object("Label", &parent);
  fill_parent(go);
  auto& label = go.add_component<tw::Text>();
  label.text = t;
  label.font_size = size;
  label.color = kCaption;
  return label;
}

tw::GameObject& veil(tw::Scene& s, tw::GameObject& parent, const char* name) {
  tw::GameObject& go = s.create_object(name, &parent);
  fill_parent(go);
  auto& img = go.add_component<tw::Image>();
  img.color = kVeil;
  img.raycast_target = true;  // nothing under the screen takes a click
  return go;
}

tw::GameObject& focus_frame(tw::Scene& s, tw::GameObject& parent) {
  tw::GameObject& go = s.create_object("Focus", &parent);
  place(go, {0.5f, 0.5f}, {0, 0}, {100, 40});
  auto& img = go.add_component<tw::Image>();
  img.color = kFocus;
  img.raycast_target = false;
  return go;
}

tw::Button& button(tw::Scene& s, tw::GameObject& parent, const char* name, const std::string& caption, tw::Vec2 anchor,
                   tw::Vec2 centre, tw::Vec2 size, float font) {
  tw::GameObject& go = s.create_object(name, &parent);
  place(go, anchor, centre, size);
  go.add_component<tw::Image>().sprite = tw::content::sprite("button");
  auto& b = go.add_component<tw::Button>();
  text(s, go, caption, font);
  return b;
}

// The brightness screen: the darkest ground with its symbol in the middle, the slider under it.
BrightnessScreen& build_brightness_screen(tw::Scene& s, tw::GameObject& canvas) {
  tw::GameObject& go = veil(s, canvas, "BrightnessScreen");
  go.get_component<tw::Image>()->color = tw::Color{0, 0, 0, 1};  // nothing but the patch lights the eye
  auto& screen = go.add_component<BrightnessScreen>();
  screen.groundSprite = tw::content::ground_sprite();

  tw::GameObject& title = s.create_object("Title", &go);
  place(title, {0.5f, 1}, {0, -44}, {900, 50});
  text(s, title, "Brightness", 40);
  tw::GameObject& how = s.create_object("Instructions", &go);
  place(how, {0.5f, 1}, {0, -104}, {1000, 60});
  text(s, how, "Move the slider until the sign in the square is only just visible, then press Done.", 22);

  tw::GameObject& patch = s.create_object("BrightnessGround", &go);
  place(patch, {0.5f, 0.5f}, {0, 70}, {300, 300});
  auto& ground = patch.add_component<tw::Image>();
  ground.raycast_target = false;
  screen.ground = &ground;
  // The sign: a post with arms and a head, like a totem.
  const struct {
    const char* name;
    tw::Vec2 at, size;
  } parts[] = {
      {"SymbolPost", {0, -28}, {44, 170}}, {"SymbolArms", {0, 26}, {150, 30}}, {"SymbolHead", {0, 86}, {76, 60}}};
  for (const auto& p : parts) {
    tw::GameObject& part = s.create_object(p.name, &patch);
    place(part, {0.5f, 0.5f}, p.at, p.size);
    auto& img = part.add_component<tw::Image>();
    img.raycast_target = false;
    screen.symbol.emplace_back(&img);
  }

  tw::GameObject& value = s.create_object("BrightnessValue", &go);
  place(value, {0.5f, 0.5f}, {0, -118}, {600, 36});
  screen.valueLabel = &text(s, value, "", 26);
  // The track: 76 px high, a touch target of 9 mm on a 6-inch phone.
  tw::GameObject& track = s.create_object("BrightnessTrack", &go);
  place(track, {0.5f, 0.5f}, {0, -180}, {640, 76});
  auto& bar = track.add_component<tw::Image>();
  bar.sprite = tw::content::sprite("bar_frame");
  track.add_component<tw::Button>();
  screen.track = &track;
  tw::GameObject& knob = s.create_object("BrightnessKnob", &track);
  place(knob, {0.5f, 0.5f}, {0, 0}, {26, 64});
  auto& k = knob.add_component<tw::Image>();
  k.color = kCaption;
  k.raycast_target = false;
  screen.knob = &knob;

  tw::Button& done = button(s, go, "BrightnessDone", "Done", {0.5f, 0.5f}, {0, -272}, {300, 80}, 30);
  tw::Ref<BrightnessScreen> ref = &screen;
  done.add_listener([ref] {
    if (ref) ref->Done();
  });
  tw::GameObject& hint = s.create_object("Hint", &go);
  place(hint, {0.5f, 0}, {0, 40}, {1100, 30});
  text(s, hint, "Left / Right or drag the slider, Enter when done", 18);
  go.set_active(false);
  return screen;
}

}  // namespace

SettingsScreen& build_settings_panel(tw::Scene& s, tw::GameObject& canvas) {
  tw::GameObject& panel = veil(s, canvas, "SettingsPanel");
  tw::GameObject& title = s.create_object("Title", &panel);
  place(title, {0.5f, 1}, {0, -40}, {600, 50});
  text(s, title, "Settings", 40);
  tw::GameObject& frame = focus_frame(s, panel);

  auto& column = panel.add_component<FocusColumn>();
  auto& screen = panel.add_component<SettingsScreen>();
  screen.column = &column;
  column.focusFrame = &frame;

  // Three columns: sound and display, text and play, the controls; the focus runs down each in
  // turn. The first two are touch targets (76 px: 9 mm on a 6-inch phone); the controls are
  // rebound with keys and pads, so their rows are smaller.
  constexpr float kTop = 240;
  tw::Ref<SettingsScreen> ref = &screen;
  auto row = [&](SettingKind kind, NightAction action, float x, int i) {
    const bool control = kind == SettingKind::Control;
    const float step = control ? 46.0f : 86.0f;
    const tw::Vec2 size = control ? tw::Vec2{390, 40} : tw::Vec2{390, 76};
    std::string name = "Setting" + std::to_string(column.items.size());
    tw::Button& b = button(s, panel, name.c_str(), "", {0.5f, 0.5f}, {x, kTop - step * static_cast<float>(i)}, size,
                           control ? 20.0f : 24.0f);
    auto& r = b.game_object().add_component<SettingRow>();
    r.kind = kind;
    r.action = action;
    r.label = b.game_object().child(0)->get_component<tw::Text>();
    tw::Ref<SettingRow> rr = &r;
    b.add_listener([ref, rr] {
      if (ref && rr) ref->Press(*rr);
    });
    column.items.emplace_back(&b.game_object());
  };
  const SettingKind first[] = {SettingKind::MusicVolume, SettingKind::EffectsVolume, SettingKind::VoiceVolume,
                               SettingKind::Fullscreen,  SettingKind::PixelPerfect,  SettingKind::Vsync};
  const SettingKind second[] = {SettingKind::TextSpeed,          SettingKind::TextSize,      SettingKind::SprintMode,
                                SettingKind::DeveloperShortcuts, SettingKind::Accessibility, SettingKind::Back};
  int i = 0;
  for (SettingKind k : first) row(k, NightAction::Attack, -420, i++);
  i = 0;
  for (SettingKind k : second) row(k, NightAction::Attack, 0, i++);
  for (int a = 0; a < kNightActionCount; ++a) row(SettingKind::Control, static_cast<NightAction>(a), 420, a);

  tw::GameObject& hint = s.create_object("Hint", &panel);
  place(hint, {0.5f, 0}, {0, 70}, {1100, 30});
  screen.hint = &text(s, hint, "", 18);
  tw::GameObject& list = s.create_object("Shortcuts", &panel);
  place(list, {0.5f, 0}, {0, 36}, {1240, 30});
  screen.shortcutList = &text(s, list, "", 16);

  // The accessibility page over the panel, with a Back of its own.
  tw::GameObject& page = veil(s, panel, "AccessPanel");
  page.get_component<tw::Image>()->color = tw::Color{0.01f, 0.012f, 0.02f, 0.97f};
  tw::GameObject& pageTitle = s.create_object("Title", &page);
  place(pageTitle, {0.5f, 1}, {0, -40}, {600, 50});
  text(s, pageTitle, "Accessibility", 40);
  tw::GameObject& pageFrame = focus_frame(s, page);
  auto& pageColumn = page.add_component<FocusColumn>();
  auto& pageScreen = page.add_component<SettingsScreen>();
  pageScreen.column = &pageColumn;
  pageColumn.focusFrame = &pageFrame;
  tw::Ref<SettingsScreen> pageRef = &pageScreen;
  const SettingKind access[] = {SettingKind::ReduceFlashing, SettingKind::ShakeStrength, SettingKind::JumpScares,
                                SettingKind::Captions,       SettingKind::Brightness,    SettingKind::BrightnessCheck,
                                SettingKind::ContentNote,    SettingKind::Back};
  i = 0;
  for (SettingKind k : access) {
    std::string name = "Access" + std::to_string(i);
    tw::Button& b =
        button(s, page, name.c_str(), "", {0.5f, 0.5f}, {0, 262 - 68 * static_cast<float>(i)}, {520, 62}, 24);
    auto& r = b.game_object().add_component<SettingRow>();
    r.kind = k;
    r.label = b.game_object().child(0)->get_component<tw::Text>();
    tw::Ref<SettingRow> rr = &r;
    b.add_listener([pageRef, rr] {
      if (pageRef && rr) pageRef->Press(*rr);
    });
    pageColumn.items.emplace_back(&b.game_object());
    ++i;
  }
  tw::GameObject& pageHint = s.create_object("Hint", &page);
  place(pageHint, {0.5f, 0}, {0, 70}, {1100, 30});
  pageScreen.hint = &text(s, pageHint, "", 18);
  screen.page = &pageScreen;
  pageScreen.add_back_listener([ref] {
    if (ref) ref->ClosePage();
  });
  page.set_active(false);
  // Over the panel and the page (made after them), and shown alone at the first start.
  pageScreen.brightness = &build_brightness_screen(s, canvas);

  panel.set_active(false);
  return screen;
}

PauseMenu& build_pause_screen(tw::Scene& s, movement& player, tw::Button& reviveButton) {
  tw::GameObject& canvasGo = s.create_object("PauseCanvas");
  canvasGo.add_component<tw::Canvas>().sorting_order = 40;

  // Under the options gear of the top right corner (its centre 60 px in, 76 px wide).
  tw::Button& pauseButton = button(s, canvasGo, "PauseButton", "II", {1, 1}, {-60, -(60 + 38 + 24 + 42)}, {84, 84}, 34);

  tw::GameObject& panel = veil(s, canvasGo, "PausePanel");
  tw::GameObject& title = s.create_object("Title", &panel);
  place(title, {0.5f, 0.5f}, {0, 170}, {600, 80});
  text(s, title, "Paused", 56);
  tw::GameObject& frame = focus_frame(s, panel);
  const tw::Vec2 size{300, 80};  // 9.6 mm high on a 6-inch phone
  tw::Button& resume = button(s, panel, "Resume", "Resume", {0.5f, 0.5f}, {0, 50}, size, 30);
  tw::Button& open = button(s, panel, "Settings", "Settings", {0.5f, 0.5f}, {0, -46}, size, 30);
  tw::Button& quit = button(s, panel, "QuitToMenu", "Quit to menu", {0.5f, 0.5f}, {0, -142}, size, 30);
  auto& column = panel.add_component<FocusColumn>();
  column.focusFrame = &frame;
  for (tw::Button* b : {&resume, &open, &quit}) column.items.emplace_back(&b->game_object());
  tw::GameObject& hint = s.create_object("Hint", &panel);
  place(hint, {0.5f, 0.5f}, {0, -205}, {1100, 30});  // above the night's key hints
  text(s, hint, "Up / Down to choose, Enter to press, Escape to go on", 18);

  SettingsScreen& settingsScreen = build_settings_panel(s, canvasGo);

  tw::GameObject& pauseGo = s.create_object("Pause");
  auto& pause = pauseGo.add_component<PauseMenu>();
  pause.panel = &panel;
  pause.settingsPanel = &settingsScreen.game_object();
  pause.pauseButton = &pauseButton.game_object();
  pause.player = &player;
  pause.reviveOffer = &reviveButton.game_object();

  tw::Ref<PauseMenu> p = &pause;
  pauseButton.add_listener([p] {
    if (p) p->Pause();
  });
  resume.add_listener([p] {
    if (p) p->Resume();
  });
  open.add_listener([p] {
    if (p) p->OpenSettings();
  });
  quit.add_listener([p] {
    if (p) p->QuitToMenu();
  });
  settingsScreen.add_back_listener([p] {
    if (p) p->CloseSettings();
  });
  return pause;
}
