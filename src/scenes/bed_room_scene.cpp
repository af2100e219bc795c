// "BedRoom": home between nights. A small bedroom at night seen from above, rain on the window;
// the player walks up to the bed, the phone, two poem pages and the jar of souls, and each one
// speaks through the text writer.
//
// Objects (roots in creation order; children indented). Names are what other code finds:
//   GlobalLight        the room's global Light2D (the day-night cycle's `globalLight`); built at
//                      night: intensity kNightAmbient in kNightAmbientColor
//   NightLight         the bedside lamp's point Light2D (the day-night cycle's `nightLight`); built
//                      on at kLampIntensity (its `nightLightInt`)
//   Room               floor, walls (box colliders), rug, door, window
//     window           the rain: animated sprite, the rain loop, a cold WindowLight
//   bed                sprite (the sleeping picture swaps in), box collider, AudioSource (the
//                      bed's rustle, played by GoToSleep), EventSender with the day's message
//                      (the day-night cycle's `bed`: it gets "Go to bed" with a Sleep button at
//                      nightfall, at once on later visits)
//   lampTable          the lamp's table (collider); NightLight stands over it
//   desk               collider; the phone and the first page lie on it
//   phone              sprite, Animator (bool "recieved": ringing / quiet), ringing AudioSource,
//                      Light2D (dimmed when answered), EventSender + SetCall. No children of its
//                      own: its first child is always its zone.
//   poemPage1          on the desk, EventSender (Poem1)
//   poemPage2          on the floor, EventSender (Poem2)
//   wardrobe           collider
//   soulJar            the shop's object: sprite, collider, a faint light, EventSender (Shop)
//   Player             from build_player_actor (Menu state, rain footsteps, no weapon or torch)
//     shadow           the shadow at its feet (shadow_generator)
//     EventRec         tag "EventRec": trigger circle and the text writer `EventReciever`
//   TypeSound          `playTypeAudio` and the typing sound
//   MessageCanvas      world-space canvas (1 canvas unit = kCanvasScale world units)
//     DialogueBox      the box behind dialogue lines (hidden by the writer)
//     MessageText      the writer's label
//   HomeUI             screen canvas: Joystick, ActionButton/ActionButtonText
//   PoemCanvas         screen canvas over the rest: poem1, poem2 (hidden until read)
//   Controls           HomeKeys: Enter presses the button, a click/Enter/Escape closes a poem
//   ShopCanvas         the perk shop (build_shop_menu): Shop, ShopKeys, the hidden ShopMenu
//   DayNight           `DayNightCycle`: the first day's light, nightfall, the bed's night message
#include "scenes/bed_room_scene.hpp"

#include <string>
#include <vector>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "home/day_night_cycle.hpp"
#include "home/event_reciever.hpp"
#include "home/event_sender.hpp"
#include "home/home_keys.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/text_asset.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/settings_screen.hpp"
#include "scenes/effects_kit.hpp"
#include "scenes/player_actor.hpp"
#include "scenes/scene_kit.hpp"
#include "scenes/shop_menu.hpp"

namespace {

using tw::Color;
using tw::Vec2;
using A = EventReciever::actions;

// --- authored values -------------------------------------------------------------------------

// 64 screen pixels per unit at 1280 x 720: the room's 32-pixel art at exactly twice its size.
constexpr float kOrthoSize = 5.625f;
const Vec2 kCameraAt{0, 0.2f};

// Night in the room: a dim blue ambient, the lamp warm, the window cold.
constexpr float kNightAmbient = 0.5f;
const Color kNightAmbientColor{0.55f, 0.6f, 0.95f, 1};
constexpr float kLampIntensity = 1.1f;
constexpr float kLampRange = 4.8f;
const Color kLampColor{1.0f, 0.78f, 0.5f, 1};

// The first day: a warm full light that sinks into the night's ambient over about a minute.
// Colours on the 0-1 scale the lights use (the cycle's own defaults are 0-255 numbers).
constexpr float kDaySeconds = 60;
constexpr float kDayAmbient = 1.0f;
const Color kDayAmbientColor{1.0f, 0.9f, 0.8f, 1};
// What the bed says until night falls; nightfall gives it "Go to bed" and its button.
constexpr const char* kBedDayMessage = "Not tired yet. It's still light out.";

// The floor runs x -8..8, y -4.4..3.6; the back wall's face stands above it.
constexpr float kFloorTop = 3.6f, kFloorBottom = -4.4f, kFloorHalfWidth = 8.0f;

// The writer's label: 1 canvas unit is 0.015 world units, so a zone's 330 x 90 is about
// 5 x 1.35 units and a dialogue line's 1000 x 200 spans most of the view's width.
constexpr float kCanvasScale = 0.015f;
constexpr float kMessageFont = 30;
// Messages of the objects at the back wall are written on the wall above them.
constexpr float kWallTextY = 4.4f;

const Vec2 kPlayerStart{1.5f, -2.0f};
constexpr float kPlayerSpeed = 2.6f;  // a slow walk indoors

const std::vector<std::string> kSortingLayers = {"background", "Default", "Characters", "Trees",
                                                 "Giants",     "Sky",     "Overlay"};

// --- helpers ---------------------------------------------------------------------------------

tw::GameObject& at(tw::Scene& s, const char* name, Vec2 p, tw::GameObject* parent = nullptr) {
  tw::GameObject& g = s.create_object(name, parent);
  g.transform().set_position({p.x, p.y, 0});
  return g;
}

// Furniture sorts by its feet: lower on the screen draws later.
tw::SpriteRenderer& prop(tw::GameObject& g, const char* art, int lift = 0) {
  return kit::sprite(g, art, "Default", static_cast<int>(-g.transform().position().y * 10) + lift);
}

void block(tw::GameObject& g, Vec2 size, Vec2 offset = {}) {
  auto& b = g.add_component<tw::BoxCollider2D>();
  b.set_size(size);
  b.set_offset(offset);
}

// A dark band of wall, drawn with the plain white sprite (4 px) tinted and stretched.
void wall(tw::Scene& s, tw::GameObject& room, const char* name, Vec2 centre, Vec2 size, bool drawn = true) {
  tw::GameObject& g = at(s, name, centre, &room);
  if (drawn) {
    auto& r = kit::sprite(g, "white", "Default", 500);
    r.color = Color{0.09f, 0.09f, 0.11f, 1};
    g.transform().set_local_scale({size.x / 0.125f, size.y / 0.125f, 1});
    block(g, {0.125f, 0.125f});  // the collider scales with the object
  } else {
    block(g, size);
  }
}

struct SenderDef {
  std::string message;
  bool withButton = true;
  A act = A::Sleep;
  int priority = 1;
  float radius = 1.3f;
  Vec2 offset;   // of the circle from the object
  Vec2 textPos;  // of the label from the object
  float width = 330;
};

EventSender& sender(tw::GameObject& g, tw::GameObject& writer, const SenderDef& d) {
  auto& e = g.add_component<EventSender>();
  e.EventRec = &writer;
  e.eventColRad = d.radius;
  e.eventColOffsetX = d.offset.x;
  e.eventColOffsetY = d.offset.y;
  e.TextPos = d.textPos;
  e.textMessage = d.message;
  e.withButton = d.withButton;
  e.act = d.act;
  e.priority = d.priority;
  e.textBoxWidth = d.width;
  return e;
}

tw::RectTransform& rect(tw::GameObject& g, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  auto& r = g.add_component<tw::RectTransform>();
  r.anchor_min = anchorMin;
  r.anchor_max = anchorMax;
  r.anchored_position = pos;
  r.size_delta = size;
  return r;
}

tw::AnimatorControllerRef looping(const char* name, const char* art) {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = name;
  tw::AnimState st;
  st.name = "loop";
  st.frames = tw::content::frames(art);
  st.fps = tw::content::frames_fps(art);
  c->states.push_back(st);
  return c;
}

// The phone rings until "recieved" is set, then lies quiet.
tw::AnimatorControllerRef phone_controller() {
  static const tw::AnimatorControllerRef c = [] {
    auto p = std::make_shared<tw::AnimatorController>();
    p->name = "phone";
    p->params.push_back({"recieved", tw::AnimParamType::Bool, 0});
    tw::AnimState ringing;
    ringing.name = "ringing";
    ringing.frames = tw::content::frames("home_phone_ring");
    ringing.fps = tw::content::frames_fps("home_phone_ring");
    tw::AnimState quiet;
    quiet.name = "quiet";
    quiet.frames = tw::content::frames("home_phone");
    p->states = {ringing, quiet};
    tw::AnimTransition down;
    down.from = "*";
    down.to = "quiet";
    down.conditions = {{"recieved", tw::AnimConditionMode::If, 0}};
    tw::AnimTransition up;
    up.from = "*";
    up.to = "ringing";
    up.conditions = {{"recieved", tw::AnimConditionMode::IfNot, 0}};
    p->transitions = {down, up};
    return p;
  }();
  return c;
}

// A poem page shown over everything, hidden until read. A missing text shows an empty page
// (the loader has logged which file).
tw::GameObject& poem_page(tw::Scene& s, tw::GameObject& canvas, const char* name, const char* file) {
  tw::GameObject& g = s.create_object(name, &canvas);
  rect(g, {0, 0}, {1, 1}, {}, {});
  auto& dim = g.add_component<tw::Image>();
  dim.color = Color{0, 0, 0, 0.72f};
  dim.raycast_target = false;
  tw::GameObject& paper = s.create_object("Paper", &g);
  rect(paper, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {520, 636});
  auto& img = paper.add_component<tw::Image>();
  img.sprite = tw::content::sprite("home_poem_paper");
  img.raycast_target = false;
  tw::GameObject& words = s.create_object("Words", &paper);
  rect(words, {0, 0}, {1, 1}, {0, 10}, {-90, -120});
  auto& t = words.add_component<tw::Text>();
  std::string poem;
  tw::load_text_asset(file, poem);
  t.text = poem;
  t.rich_text = false;
  words.add_component<SettingsTextSize>();
  t.font_size = 25;
  t.line_spacing = 1.15f;
  t.italic = true;
  t.color = Color{0.16f, 0.13f, 0.14f, 1};
  t.alignment = tw::TextAlign::MiddleCenter;
  tw::GameObject& hint = s.create_object("Hint", &g);
  rect(hint, {0.5f, 0}, {0.5f, 0}, {0, 24}, {700, 30});
  auto& h = hint.add_component<tw::Text>();
  h.text = "Tap, click or press Enter to put it down";
  h.font_size = 20;
  h.color = Color{0.7f, 0.7f, 0.72f, 1};
  g.set_active(false);
  return g;
}

}  // namespace

void build_bed_room_scene(tw::Scene& s) {
  tw::set_sorting_layers(kSortingLayers);

  // --- the two lights the day-night cycle drives ---
  auto& global = s.create_object("GlobalLight").add_component<tw::Light2D>();
  global.light_type = tw::LightType::Global;
  global.intensity = kNightAmbient;
  global.color = kNightAmbientColor;
  tw::GameObject& lampLight = at(s, "NightLight", {-5.35f, 3.15f});
  auto& lamp = kit::point_light(lampLight, kLampRange, kLampIntensity, kLampColor);
  lamp.falloff_intensity = 0.6f;

  tw::GameObject& camGo = at(s, "Camera2D", kCameraAt);
  camGo.transform().set_position({kCameraAt.x, kCameraAt.y, -10});
  auto& cam = camGo.add_component<tw::Camera>();
  cam.orthographic_size = kOrthoSize;
  cam.background = Color{0.02f, 0.02f, 0.03f, 1};
  auto& post = camGo.add_component<tw::PostProcessVolume>();
  post.vignette_intensity = 0.4f;
  post.vignette_smoothness = 0.5f;
  post.grain_intensity = 0.1f;
  post.grading_tint = Color{0.9f, 0.92f, 1.04f, 1};
  post.grading_saturation = 0.8f;

  // --- the room ---
  tw::GameObject& room = s.create_object("Room");
  tw::GameObject& floor = at(s, "floor", {0, (kFloorTop + kFloorBottom) / 2}, &room);
  kit::sprite(floor, "home_floor", "background", -100);
  tw::GameObject& back = at(s, "backWall", {0, kFloorTop}, &room);
  kit::sprite(back, "home_wall_back", "background", -90);
  wall(s, room, "backWallBlock", {0, kFloorTop + 0.35f}, {2 * kFloorHalfWidth + 1, 0.7f}, false);
  wall(s, room, "leftWall", {-kFloorHalfWidth - 0.25f, 0.4f}, {0.5f, 10.4f});
  wall(s, room, "rightWall", {kFloorHalfWidth + 0.25f, 0.4f}, {0.5f, 10.4f});
  wall(s, room, "frontWall", {0, kFloorBottom - 0.2f}, {2 * kFloorHalfWidth + 1, 0.4f});
  kit::sprite(at(s, "door", {0, kFloorBottom - 0.2f}, &room), "home_door", "Default", 501);
  kit::sprite(at(s, "rug", {0, -0.6f}, &room), "home_rug", "background", -50);
  tw::GameObject& window = at(s, "window", {-1.2f, 4.35f}, &room);
  kit::sprite(window, "home_window", "background", -80);
  kit::animator(window, looping("window", "home_window"));
  kit::audio(window, "rain_loop", true, 0.45f, true);
  tw::GameObject& windowLight = at(s, "WindowLight", {-1.2f, 3.3f}, &window);
  kit::point_light(windowLight, 5.0f, 0.45f, Color{0.55f, 0.65f, 1.0f, 1}).falloff_intensity = 0.8f;

  // --- the player and the writer that moves with it ---
  tw::GameObject& poemCanvasGo = s.create_object("PoemCanvas");
  poemCanvasGo.add_component<tw::Canvas>().sorting_order = 20;
  tw::GameObject& poem1 = poem_page(s, poemCanvasGo, "poem1", "poems/poem1.txt");
  tw::GameObject& poem2 = poem_page(s, poemCanvasGo, "poem2", "poems/poem2.txt");

  tw::GameObject& ui = s.create_object("HomeUI");
  ui.add_component<tw::Canvas>().sorting_order = 10;
  tw::GameObject& stick = s.create_object("Joystick", &ui);
  rect(stick, {0, 0}, {0.5f, 1}, {}, {});
  auto& joystick = stick.add_component<tw::Joystick>();
  joystick.radius_px = 90;
  tw::GameObject& buttonGo = s.create_object("ActionButton", &ui);
  rect(buttonGo, {1, 0}, {1, 0}, {-196, 96}, {300, 100});
  auto& buttonImg = buttonGo.add_component<tw::Image>();
  buttonImg.sprite = tw::content::sprite("button");
  auto& button = buttonGo.add_component<tw::Button>();
  tw::GameObject& buttonText = s.create_object("ActionButtonText", &buttonGo);
  rect(buttonText, {0, 0}, {1, 1}, {}, {});
  auto& bt = buttonText.add_component<tw::Text>();
  bt.text = "Use (Enter)";
  bt.font_size = 32;

  PlayerDef def;
  def.state = movement::State::Menu;
  def.weapon = def.flashlight = def.lights = def.revive = false;
  def.footsteps = "footstep_rain";
  def.footstepVolume = 0.5f;
  def.position = kPlayerStart;
  def.speed = kPlayerSpeed;
  def.joystick = &joystick;
  def.poem1 = &poem1;
  def.poem2 = &poem2;
  def.sleepSprite = tw::content::sprite("home_bed_sleep");
  PlayerActor player = build_player_actor(s, def);
  player.controller->rainFootsteps = tw::content::clip("footstep_rain");

  tw::GameObject& rec = s.create_object("EventRec", player.object);
  rec.tag = "EventRec";
  auto& feel = rec.add_component<tw::CircleCollider2D>();
  feel.set_trigger(true);
  feel.set_radius(0.3f);
  feel.set_offset({0, 0.25f});  // the player's feet
  auto& writer = rec.add_component<EventReciever>();
  // A shadow at the player's feet, as in the night.
  fx::add_ground_layer();
  fx::give_shadow(*player.object);

  tw::GameObject& typeGo = s.create_object("TypeSound");
  kit::audio(typeGo, "typing", false, 0.5f).bus = tw::AudioBus::Voice;
  auto& typing = typeGo.add_component<playTypeAudio>();

  tw::GameObject& canvasGo = s.create_object("MessageCanvas");
  canvasGo.transform().set_local_scale({kCanvasScale, kCanvasScale, 1});
  auto& canvas = canvasGo.add_component<tw::Canvas>();
  canvas.mode = tw::Canvas::Mode::WorldSpace;
  canvas.render_camera = &cam;
  auto& canvasRect = rect(canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1400, 800});
  tw::GameObject& box = s.create_object("DialogueBox", &canvasGo);
  rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3.67f / kCanvasScale}, {1060, 230});
  auto& boxImg = box.add_component<tw::Image>();
  boxImg.sprite = tw::content::sprite("home_dialogue_box");
  boxImg.raycast_target = false;
  tw::GameObject& labelGo = s.create_object("MessageText", &canvasGo);
  rect(labelGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {330, 90});
  auto& label = labelGo.add_component<tw::Text>();
  label.font_size = kMessageFont;
  label.color = Color{0.93f, 0.9f, 0.83f, 1};
  label.rich_text = false;  // written a letter at a time: half a tag must not vanish
  labelGo.add_component<SettingsTextSize>();

  writer.text = &label;
  writer.canvas = &canvasRect;
  writer.textAudio = &typing;
  writer.button = &button;
  writer.DialogueBox = &box;
  writer.Dialogue1 = "dialogue/call1.txt";
  writer.Dialogue2 = "dialogue/call2.txt";
  writer.Dialogue3 = "dialogue/call3.txt";

  // --- furniture and the things that speak ---
  tw::GameObject& bed = at(s, "bed", {-7.0f, 2.1f});
  prop(bed, "home_bed");
  block(bed, {2.0f, 3.0f});
  kit::audio(bed, "bed_rustle", false, 0.8f);
  EventSender& bedSender =
      sender(bed, rec, {kBedDayMessage, false, A::Sleep, 1, 1.5f, {0.8f, -1.6f}, {1.6f, kWallTextY - 2.1f}});

  tw::GameObject& lampTable = at(s, "lampTable", {-5.35f, 3.05f});
  prop(lampTable, "home_lamp_table");
  block(lampTable, {1.1f, 1.0f});

  tw::GameObject& deskGo = at(s, "desk", {3.6f, 3.0f});
  prop(deskGo, "home_desk");
  block(deskGo, {3.5f, 1.2f});

  tw::GameObject& phone = at(s, "phone", {2.5f, 3.1f});
  prop(phone, "home_phone_ring", 5);
  kit::animator(phone, phone_controller());
  kit::caption(phone, kit::audio(phone, "phone_ring", true, 0.6f, true), "phone ringing", false);
  kit::point_light(phone, 1.8f, 1.2f, Color{1.0f, 0.85f, 0.6f, 1});
  EventSender& phoneSender =
      sender(phone, rec, {"The phone is ringing.", true, A::Call1, 2, 1.3f, {0, -1.4f}, {0, kWallTextY - 3.1f}});
  phone.add_component<SetCall>();

  tw::GameObject& page1 = at(s, "poemPage1", {4.5f, 3.05f});
  prop(page1, "home_page", 5);
  sender(page1, rec,
         {"A page in your own handwriting. You don't remember writing it.",
          true,
          A::Poem1,
          1,
          1.2f,
          {0, -1.4f},
          {0, kWallTextY - 3.05f},
          380});

  tw::GameObject& page2 = at(s, "poemPage2", {-2.6f, -2.9f});
  kit::sprite(page2, "home_page_folded", "background", -40);
  sender(page2, rec, {"A folded page, damp from the window.", true, A::Poem2, 1, 1.0f, {}, {0, 1.3f}});

  tw::GameObject& wardrobe = at(s, "wardrobe", {6.9f, 2.95f});
  prop(wardrobe, "home_wardrobe");
  block(wardrobe, {1.75f, 1.2f});

  tw::GameObject& jar = at(s, "soulJar", {7.2f, -1.2f});
  prop(jar, "home_jar");
  kit::animator(jar, looping("souls", "home_jar"));
  block(jar, {0.9f, 1.1f}, {0, -0.1f});  // its whole footprint: nobody stands behind the glass
  kit::point_light(jar, 2.2f, 0.7f, Color{0.6f, 0.95f, 0.9f, 1});
  sender(jar, rec, {"A jar of souls. They whisper prices.", true, A::Shop, 1, 1.5f, {-0.6f, 0}, {-2.6f, 1.1f}});

  // --- keys ---
  auto& keysC = s.create_object("Controls").add_component<HomeKeys>();
  keysC.writer = &writer;
  keysC.player = player.controller;

  // --- the perk shop, opened by the jar's message ---
  ShopMenuDef shopDef;
  shopDef.canvasToDisable = {&ui, &canvasGo};  // the stick and the action button, the jar's words
  shopDef.player = player.controller;
  build_shop_menu(s, shopDef);

  // --- day and night ---
  auto& cycle = s.create_object("DayNight").add_component<DayNightCycle>();
  cycle.cycleDuration = kDaySeconds;
  cycle.globalLight = &global;
  cycle.nightLight = &lamp;
  cycle.nightLightInt = kLampIntensity;
  cycle.eventR = &writer;
  cycle.StartIntensity = kDayAmbient;
  cycle.EndIntensity = kNightAmbient;
  cycle.dayColor = kDayAmbientColor;
  cycle.nightColor = kNightAmbientColor;
  cycle.bed = &bedSender;
  cycle.phone = &phoneSender;
}

void register_bed_room_scene(tw::Engine& engine) { engine.register_scene(scene_names::kBedRoom, build_bed_room_scene); }
