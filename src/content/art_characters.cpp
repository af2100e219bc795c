// Characters and props drawn as palette text art, assembled into frames by code (legs and
// weapons are separate parts, so a walk cycle is a few small texts instead of many frames).
// Long because it is mostly art tables: one text picture per character and prop.
#include <cmath>
#include <string>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr const char* kPalette = R"(
  k = 120f16
  s = d8b494
  S = a47c64
  h = 3c2a22
  H = 5e4432
  c = 3a5266
  C = 26364a
  l = 56748a
  p = 2e2c38
  P = 1e1c26
  b = 261e1c
  w = e6e6de
  e = 16161c
  m = aab0ba
  M = 6e7280
  t = 7a5434
  T = 523a24
  d = 4a403c
  D = 302a28
  f = 6a5c52
  y = e0a848
  g = e6dcc8
  r = 5c2626
  q = 5a564e
  Q = 3c3a36
  u = 7c766a
  v = 4a5a3c
  V = 334028
  o = f0e0a0
  x = 1e1a24
  X = 3a3244
  i = c8d8c8
  n = 7e5a3a
  N = 4e3624
  j = 2e2018
  R = c88438
  L = ffd890
  B = 3c78dc
  E = 78b4ff
  F = c4e4ff
  W = e8f2ff
  K = 18161c
  G = 3a3e50
  Y = 8c8270
)";

// ---- player parts (14 wide) ----

constexpr const char* kHeadSouth = R"(
  ....kkkkkk....
  ..kkhhhhhhkk..
  .khhHHHhhhhhk.
  .khHHhhhhhhhk.
  khhhhhhhhhhhhk
  khhsshhhhsshhk
  khsssssssssshk
  khssessssesshk
  khssessssesshk
  kSssssssssssSk
  .kSsssSSsssSk.
  ..kkSSSSSSkk..
)";

constexpr const char* kHeadNorth = R"(
  ....kkkkkk....
  ..kkhhhhhhkk..
  .khhhHHHHhhhk.
  .khhHHhhHHhhk.
  khhhhhhhhhhhhk
  khhhhhHhhhhhhk
  khhhhhhhhhhhhk
  khhhhhhhhhhhhk
  kShhhhhhhhhhSk
  kShhhhhhhhhhSk
  .kSShhhhhhSSk.
  ..kkSSSSSSkk..
)";

constexpr const char* kHeadSide = R"(
  ....kkkkkk....
  ..kkhhhhhhkk..
  .khhhhhHHhhhk.
  .khhhhhhHHhhk.
  khhhhhhhhhhhhk
  khhhhhhsssssk.
  khhhhhssssssk.
  khhhhSsssessk.
  khhhhSsssesssk
  kShhhSssssssk.
  .kShhSssssSSk.
  ..kkSSSSSSkk..
)";

constexpr const char* kTorsoSouth = R"(
  .kcccccccccck.
  klccccCCcccclk
  klcCccCCccCclk
  kccCccCCccCcck
  kccCccCCccCcck
  kssCccCCccCssk
  kSSkCCCCCCkSSk
)";

constexpr const char* kTorsoNorth = R"(
  .kcccccccccck.
  klcccccccccclk
  klcCccccccCclk
  kccCccccccCcck
  kccCccCCccCcck
  kssCccccccCssk
  kSSkCCCCCCkSSk
)";

constexpr const char* kTorsoSide = R"(
  .kcccccccccck.
  kcccCllCccccck
  kcccCllCccccck
  kCccCllCcccCck
  kCccCllCcccCck
  kCccCssCcccCck
  .kCCkSSkCCCCk.
)";

// Frame 0 standing, frame 1 one foot lifted (the other walk frame is its mirror).
constexpr const char* kLegsFront = R"(
  ...kppppppk...
  ...kppPPppk...
  ...kppkkppk...
  ...kppkkppk...
  ...kPpkkpPk...
  ...kbbkkbbk...
  ..kbbbkkbbbk..
  ..kkkk..kkkk..
  -
  ...kppppppk...
  ...kppPPppk...
  ...kppkkppk...
  ...kbbkkppk...
  ..kbbbkkPpk...
  ..kkkk.kbbk...
  .......kbbbk..
  .......kkkk...
)";

constexpr const char* kLegsSide = R"(
  ....kppppk....
  ....kppPpk....
  ....kpPppk....
  ....kppppk....
  ....kPppPk....
  ....kbbbbk....
  ....kbbbbbk...
  ....kkkkkkk...
  -
  ....kppppk....
  ...kpppPppk...
  ..kppk.kppk...
  .kppk...kppk..
  .kPpk...kpPk..
  kbbk.....kbbk.
  kbbbk....kbbbk
  kkkkk....kkkkk
)";

// Axe lying along +x, blade at the right end.
constexpr const char* kAxe = R"(
  .......kkkk.
  ......kmmmmk
  ......kmmmMk
  kkkkkkkmmMMk
  kTttttttkMMk
  kkkkkkkkkkk.
)";

// Axe pointing up and to the right.
constexpr const char* kAxeDiagonal = R"(
  ...kkkk...
  ..kmmmmk..
  ..kmmmMkk.
  ...kmMkTk.
  ....kkTk..
  ....kTk...
  ...kTk....
  ..kTk.....
  .kTk......
  .kk.......
)";

constexpr const char* kKnife = R"(
  ..............kk
  .............kmk
  ............kmMk
  ...........kmMk.
  ..........kmMk..
  .........kmMk...
  ........kmMk....
  .......kmMk.....
  ....kk.kMk......
  ....kTkkk.......
  .....kTk........
  ....kTkTk.......
  ...kTk.kk.......
  ..kTk...........
  .kTk............
  .kk.............
)";

// ---- dog (faces left) ----

constexpr const char* kDogBody = R"(
  ....kk....................
  ...kDdkk..................
  ..kddddDk.................
  .kdydydddk................
  kgddddddddkkkkkkkkkkkk..kk
  kkkkddddddddddfffffddddkDk
  ...kkdddddddddddddddddddk.
  .....kdddddddddddddddddk..
  .....kdddDDDDdddddddddDk..
  ......kDDk..kkDDDDDDDDk...
  .......kk.....kkkkkkkk....
  -
  ....kk....................
  ...kDdkk..................
  ..kddddDk.................
  .kdydydddk................
  kggdddddddkkkkkkkkkkkk..kk
  .krrkdddddddddfffffddddkDk
  kggkkdddddddddddddddddddk.
  .kk..kdddddddddddddddddk..
  .....kdddDDDDdddddddddDk..
  ......kDDk..kkDDDDDDDDk...
  .......kk.....kkkkkkkk....
  -
  ....kk....................
  ...kDdkk..................
  ..kddddDk.................
  .kdDdddddk................
  kgddddddddkkkkkkkkkkkk..kk
  kkkkddddddddddfffffddddkDk
  ...kkdddddddddddddddddddk.
  .....kdddddddddddddddddk..
  .....kdddDDDDdddddddddDk..
  ......kDDk..kkDDDDDDDDk...
  .......kk.....kkkkkkkk....
)";

// Run cycle: reach, straight, gathered, straight (the last two mirrored in time).
constexpr const char* kDogLegs = R"(
  .....kdk.........kdk......
  ....kdk...........kdk.....
  ...kdk.............kdk....
  ..kDk...............kDk...
  ..kk.................kk...
  -
  ......kdk.........kdk.....
  ......kdk.........kdk.....
  ......kdk.........kdk.....
  ......kDk.........kDk.....
  ......kkk.........kkk.....
  -
  .......kdk......kdk.......
  ........kdk....kdk........
  .........kdk..kdk.........
  .........kDk..kDk.........
  .........kk...kk..........
)";

// ---- spider (seen from above, faces left): body as text, legs drawn by code ----

constexpr const char* kSpider = R"(
  .........kkkkk..
  ..kkk...kxxxxxk.
  .kxXxk.kxxXXxxxk
  kixxxxkxxXxxXxxk
  kxxxxxxxxxXXxxxk
  kixxxxkxxXxxXxxk
  .kxXxk.kxxXXxxxk
  ..kkk...kxxxxxk.
  .........kkkkk..
)";

// ---- giant (faces left): silhouette, textured by code ----
// q body, Q far side, v moss, o eyes, k outline.
constexpr const char* kGiantUpper = R"(
  ..................kkkkkkkkkk............
  ...............kkkvvvvvvvvvkkk..........
  .............kkvvvVvvvvvvVvvvvkk........
  ...........kkvvVVvvqqqqqvvvvVvvvk.......
  ..........kvvvvqqqqqqqqqqqqvvvvvvk......
  .........kvvqqqqqqqqqqqqqqqqqqvvvvk.....
  ....kkkkkvqqqqqqqqqqqqqqqqqqqqqqvvk.....
  ...kqqqqkqqqqqqqqqqqqqqqqqqqqqqqqvvk....
  ..kqoqoqqkqqqqqqqqqqqqqqqqqqqqqqqqvk....
  ..kqqqqqqkqqqqqqqqqqqqqqqqqqqqqqqqqk....
  ..kQqqqqQkqqqqqqqqqqqqqqqqqqqqqqqqqqk...
  ...kQQQQkqqqqqqqqqqqqqqqqqqqqqqqqqqqk...
  ....kkkkqqqqQqqqqqqqqqqqqqqqqqqqqqqqk...
  .....kqqqqqQkqqqqqqqqqqqqqqqqqqqqqqqk...
  ....kqqqqqQk.kqqqqqqqqqqqqqqqqqqqqqqQk..
  ....kqqqqQk..kqqqqqqqqqqqqqqqqqqqqqQQk..
  ...kqqqqQk...kqqqqqqqqqqqqqqqqqqqqQQk...
  ...kqqqqQk...kqqqqqqqqqqqqqqqqqqqQQQk...
  ...kqqqQk....kQqqqqqqqqqqqqqqqqqQQQk....
  ..kqqqqQk.....kQqqqqqqqqqqqqqqqQQQk.....
  ..kqqqqQk.....kQQqqqqqqqqqqqqqQQQk......
  ..kqqqqqk......kQQQqqqqqqqqqQQQQk.......
  ..kqqqqqk.......kkQQQQQQQQQQQQkk........
  ..kqQqQqk.........kkkkkkkkkkkk..........
  ..kkQkQkk...............................
)";

// Legs: standing, left forward, standing, right forward.
constexpr const char* kGiantLegs = R"(
  ...........kqqqqk.....kqqqqk............
  ...........kqqqQk.....kqqqQk............
  ...........kqqqQk.....kqqqQk............
  ..........kqqqqQk.....kqqqqQk...........
  ..........kqqqqQk.....kqqqqQk...........
  .........kqqqqqQk.....kqqqqqQk..........
  .........kkkkkkkk.....kkkkkkkk..........
  -
  .........kqqqqk.........kqqqqk..........
  ........kqqqQk...........kqqqQk.........
  ........kqqqQk...........kqqqQk.........
  .......kqqqqQk............kqqqqQk.......
  .......kqqqqQk............kqqqqQk.......
  ......kqqqqqQk............kqqqqqQk......
  ......kkkkkkkk............kkkkkkkk......
)";

// ---- totem: a carved post, runes lit by code ----
constexpr const char* kTotem = R"(
  ......kkkkkkkk......
  .....knnnnnnnnk.....
  ....knNnnnnnnNnk....
  ...kknjjnnnnjjnkk...
  ..knnnjRjnnjRjnnnk..
  ..knNnnjjnnnjjnNnk..
  ..knnnnnnjjnnnnnnk..
  ..knnnNjjjjjjNnnnk..
  ..knnnnjRRRRjnnnnk..
  ...knnnnjjjjnnnnk...
  ...kkkkkkkkkkkkkk...
  ....knnnnnnnnnnk....
  ...knNnnnnnnnnNnk...
  ...knnjjjnnjjjnnk...
  ...knnjRjnnjRjnnk...
  ...knnjjjnnjjjnnk...
  ...knnnnnjjnnnnnk...
  ...knNnnnnnnnnNnk...
  ...knnnjjjjjjnnnk...
  ...knnnjRRRRjnnnk...
  ...knnnnjjjjnnnnk...
  ...kkkkkkkkkkkkkk...
  ....knnnnnnnnnnk....
  ...knNnnnnnnnnNnk...
  ...knnnnjRRjnnnnk...
  ...knnnnjRRjnnnnk...
  ...knNnnjjjjnnNnk...
  ...knnnnnnnnnnnnk...
  ...knNnnnnnnnnNnk...
  ..kknnnnnnnnnnnnkk..
  .knnNnnnnnnnnnnNnnk.
  .kNNnnnnnnnnnnnnNNk.
  ..kkkkkkkkkkkkkkkk..
)";

constexpr const char* kTotemStump = R"(
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  ....................
  .....k..kk...k......
  ...kknkknnk.knkk....
  ...knNnnnnnknnNnk...
  ...knnnjjjjjjnnnk...
  ...knnnjNNNNjnnnk...
  ...knnnnnnnnnnnnk...
  ...knNnnnnnnnnNnk...
  ..kknnnnnnnnnnnnkk..
  .knnNnnnnnnnnnnNnnk.
  .kNNnnnnnnnnnnnnNNk.
  ..kkkkkkkkkkkkkkkk..
)";

// ---- eye (cold blue) ----
constexpr const char* kEye = R"(
  ......kkkkkkkk......
  ....kkWWWWWWWWkk....
  ..kkWWWWBBBBWWWWkk..
  .kWWWWWBEEEEBWWWWWk.
  kWWWWWBEEkkEEBWWWWWk
  kWWWWWBEkkkkEBWWWWWk
  .kWWWWWBEEEEBWWWWWk.
  ..kkWWWWBBBBWWWWkk..
  ....kkWWWWWWWWkk....
  ......kkkkkkkk......
)";

// ---- crow, seen from above, flying up ----
constexpr const char* kCrow = R"(
  ........KK........
  .......KYYK.......
  .......KKKK.......
  KK....KGKKGK....KK
  KGKK.KKKKKKKK.KKGK
  .KGGKKKKKKKKKKGGK.
  ..KKKKKKGGKKKKKK..
  ....KKKKKKKKKK....
  ......KKKKKK......
  .......KKKK.......
  ......KKKKKK......
  .......K..K.......
  -
  ........KK........
  .......KYYK.......
  .......KKKK.......
  ......KGKKGK......
  KKKKKKKKKKKKKKKKKK
  .KGGGKKKGGKKKGGGK.
  ...KKKKKKKKKKKK...
  ......KKKKKK......
  .......KKKK.......
  .......KKKK.......
  ......KKKKKK......
  .......K..K.......
  -
  ........KK........
  .......KYYK.......
  .......KKKK.......
  ......KGKKGK......
  .....KKKKKKKK.....
  ....KKKKGGKKKK....
  ..KKKKKKKKKKKKKK..
  .KGGKK.KKKK.KKGGK.
  KGK....KKKK....KGK
  KK....KKKKKK....KK
  .......K..K.......
  ..................
)";

// ---- HUD icons, 16x16, drawn at double size on the buttons ----
constexpr const char* kIconAxe = R"(
  ...........kkk..
  ..........kmmmk.
  .........kmmmmMk
  ........kmmmmMk.
  .......kkmmmMk..
  ......kTkkMMk...
  .....kTk..kk....
  ....kTk.........
  ...kTk..........
  ..kTk...........
  .kTk............
  kTk.............
  kk..............
  ................
  ................
  ................
)";

constexpr const char* kIconEye = R"(
  ................
  ................
  ................
  ................
  .....kkkkkk.....
  ...kkWWWWWWkk...
  ..kWWWBBBBWWWk..
  .kWWWBEkkEBWWWk.
  .kWWWBEkkEBWWWk.
  ..kWWWBBBBWWWk..
  ...kkWWWWWWkk...
  .....kkkkkk.....
  ................
  ................
  ................
  ................
)";

constexpr const char* kIconSprint = R"(
  ................
  ................
  ..kk.....kk.....
  ..kwk....kwk....
  ...kwk....kwk...
  ....kwk....kwk..
  .....kwk....kwk.
  ......kwk....kwk
  ......kwk....kwk
  .....kwk....kwk.
  ....kwk....kwk..
  ...kwk....kwk...
  ..kwk....kwk....
  ..kk.....kk.....
  ................
  ................
)";

constexpr const char* kIconHeart = R"(
  s = 9c3a40
  S = 6a2228
  ................
  ................
  ...kkk....kkk...
  ..kSssk..kSssk..
  .kSsssskkSsssSk.
  .kSssssssssssSk.
  .kSssssssssssSk.
  ..kSssssssssSk..
  ...kSssssssSk...
  ....kSssssSk....
  .....kSssSk.....
  ......kSSk......
  .......kk.......
  ................
  ................
  ................
)";

// Parsed at each use: the texts are small, and a generation that shares nothing with an earlier
// one is what the determinism checks compare against.
std::vector<Image> part(const char* text, const char* name) { return text_frames(text, name); }

SpriteArt make_art(std::vector<Image> frames, float pivot_x, float pivot_y, float fps, bool loop) {
  SpriteArt a;
  a.frames = std::move(frames);
  a.pivot_x = pivot_x;
  a.pivot_y = pivot_y;
  a.fps = fps;
  a.loop = loop;
  return a;
}

// ---- player assembly ----

enum class Facing { South, North, Side };

struct PlayerPose {
  Facing facing = Facing::South;
  int legs = 0;       // 0 standing, 1 stride, 2 stride mirrored
  int body_dy = 0;    // bob: positive moves head and torso down
  int legs_drop = 0;  // rows of the legs hidden (kneeling)
};

// Draws the figure with its top-left at (x, y) on a canvas; 14 wide, 27 tall when standing.
void draw_player(Image& dst, int x, int y, const PlayerPose& pose) {
  const char* head = pose.facing == Facing::South ? kHeadSouth : pose.facing == Facing::North ? kHeadNorth : kHeadSide;
  const char* torso = pose.facing == Facing::South   ? kTorsoSouth
                      : pose.facing == Facing::North ? kTorsoNorth
                                                     : kTorsoSide;
  const auto& legs = part(pose.facing == Facing::Side ? kLegsSide : kLegsFront, "player legs");
  int li = pose.legs == 0 ? 0 : 1;
  bool mirror = pose.legs == 2;
  Image leg = legs[std::size_t(li)];
  if (pose.legs_drop > 0) {
    // Kneeling: the legs fold under the body, only their last rows show.
    Image cut = blank(leg.w, leg.h);
    for (int r = pose.legs_drop; r < leg.h; ++r)
      for (int c = 0; c < leg.w; ++c) put(cut, c, r, get(leg, c, r));
    leg = cut;
  }
  stamp(dst, leg, x, y + 19, mirror);
  stamp(dst, part(torso, "player torso")[0], x, y + 12 + pose.body_dy);
  stamp(dst, part(head, "player head")[0], x, y + pose.body_dy);
}

Image player_frame(int w, int h, const PlayerPose& pose) {
  Image img = blank(w, h);
  draw_player(img, (w - 14) / 2, h - 29, pose);
  return img;
}

void add_player(std::map<std::string, SpriteArt>& set) {
  struct Dir {
    const char* name;
    Facing facing;
  };
  const Dir dirs[] = {{"south", Facing::South}, {"north", Facing::North}, {"side", Facing::Side}};
  for (const Dir& d : dirs) {
    std::vector<Image> walk;
    walk.push_back(player_frame(24, 32, {d.facing, 1, 1, 0}));
    walk.push_back(player_frame(24, 32, {d.facing, 0, 0, 0}));
    walk.push_back(player_frame(24, 32, {d.facing, 2, 1, 0}));
    walk.push_back(player_frame(24, 32, {d.facing, 0, 0, 0}));
    set["player_" + std::string(d.name) + "_walk"] = make_art(walk, 0.5f, 3.0f / 32.0f, 8.0f, true);
    // Idle breathes: the body sinks a pixel now and then.
    std::vector<Image> idle = {player_frame(24, 32, {d.facing, 0, 0, 0}), player_frame(24, 32, {d.facing, 0, 0, 0}),
                               player_frame(24, 32, {d.facing, 0, 1, 0})};
    set["player_" + std::string(d.name) + "_idle"] = make_art(idle, 0.5f, 3.0f / 32.0f, 3.0f, true);
  }

  // Attacks: 40x40 frames, the figure in the middle with its feet where the walk frames have
  // them, the axe swung through three keys.
  Image axe = part(kAxe, "axe")[0];
  Image axe_diag = part(kAxeDiagonal, "axe diagonal")[0];
  Image axe_up = rotate_cw(rotate_cw(rotate_cw(axe)));
  Image axe_down = rotate_cw(axe);
  const int bx = 13, by = 11;  // figure's top-left in the 40x40 frame
  auto attack = [&](Facing f, auto&& place_axe) {
    std::vector<Image> frames;
    for (int k = 0; k < 3; ++k) {
      Image img = blank(40, 40);
      bool axe_behind = f == Facing::North || (f == Facing::Side && k == 0);
      if (axe_behind) place_axe(img, k);
      draw_player(img, bx, by, {f, k == 2 ? 1 : 0, k == 2 ? 1 : 0, 0});
      if (!axe_behind) place_axe(img, k);
      frames.push_back(std::move(img));
    }
    return frames;
  };
  auto south = attack(Facing::South, [&](Image& img, int k) {
    if (k == 0) stamp(img, axe_up, bx + 10, by - 8);
    if (k == 1) stamp(img, axe_diag, bx + 11, by + 4);
    if (k == 2) stamp(img, axe_down, bx + 9, by + 17);
  });
  auto north = attack(Facing::North, [&](Image& img, int k) {
    if (k == 0) stamp(img, axe_diag, bx + 10, by + 6);
    if (k == 1) stamp(img, axe_up, bx + 8, by - 6);
    if (k == 2) stamp(img, axe_up, bx + 4, by - 10);
  });
  auto side = attack(Facing::Side, [&](Image& img, int k) {
    if (k == 0) stamp(img, axe_diag, bx - 6, by - 2, true);
    if (k == 1) stamp(img, axe_diag, bx + 8, by - 2);
    if (k == 2) stamp(img, axe, bx + 8, by + 13);
  });
  set["player_attack_south"] = make_art(south, 0.5f, 3.0f / 40.0f, 12.0f, false);
  set["player_attack_north"] = make_art(north, 0.5f, 3.0f / 40.0f, 12.0f, false);
  set["player_attack_side"] = make_art(side, 0.5f, 3.0f / 40.0f, 12.0f, false);

  // Death: sway, knees give, slump, lie on the side.
  std::vector<Image> death;
  death.push_back(player_frame(32, 32, {Facing::South, 0, 0, 0}));
  death.push_back(player_frame(32, 32, {Facing::South, 0, 3, 3}));
  death.push_back(player_frame(32, 32, {Facing::South, 0, 6, 6}));
  {
    Image standing = blank(14, 27);
    draw_player(standing, 0, 0, {Facing::South, 0, 0, 0});
    Image lying = rotate_cw(standing);
    Image img = blank(32, 32);
    stamp(img, lying, (32 - lying.w) / 2, 32 - 2 - lying.h);
    death.push_back(std::move(img));
  }
  set["player_death"] = make_art(death, 0.5f, 3.0f / 32.0f, 6.0f, false);

  set["player_knife"] = make_art(part(kKnife, "knife"), 0.5f, 0.5f, 8.0f, false);
}

// ---- dog ----

// Moonlight from above: the top pixel of every column of the coat is a cold grey, so the
// night's faint ambient draws the dog's back as a thin rim on dark ground.
void moon_rim(Image& img) {
  const Rgba rim = rgb(0x9a, 0xa2, 0xb4);
  for (int x = 0; x < img.w; ++x)
    for (int y = 0; y < img.h; ++y) {
      if (get(img, x, y).a == 0) continue;
      // The outline itself stays dark (one pixel, or two on doubled art); the rim is the first
      // coat pixel under it.
      for (int k = 1; k <= 2; ++k) {
        const Rgba below = get(img, x, y + k);
        if (below.a == 0) break;
        if (below.r > 0x30) {
          put(img, x, y + k, mix(below, rim, 0.7f));
          break;
        }
      }
      break;
    }
}

Image dog_frame(int body, int legs, int body_dy, bool legs_mirror = false) {
  Image img = blank(30, 18);
  const auto& b = part(kDogBody, "dog body");
  const auto& l = part(kDogLegs, "dog legs");
  stamp(img, l[std::size_t(legs)], 2, 11, legs_mirror);
  stamp(img, b[std::size_t(body)], 2, 2 + body_dy);
  moon_rim(img);
  return img;
}

// The eyes alone, drawn unlit over the dog: each amber eye pixel glows full, with a faint
// halo around it. A frame with its eyes shut comes out empty.
Image eyes_of(const Image& frame) {
  Image out = blank(frame.w, frame.h);
  const Rgba eye = rgb(0xff, 0xd8, 0x70);
  for (int y = 0; y < frame.h; ++y)
    for (int x = 0; x < frame.w; ++x) {
      const Rgba c = get(frame, x, y);
      if (c.a == 0 || c.r != 0xe0 || c.g != 0xa8 || c.b != 0x48) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (get(out, x + dx, y + dy).a == 0) put(out, x + dx, y + dy, with_alpha(eye, 0.22f));
    }
  for (int y = 0; y < frame.h; ++y)
    for (int x = 0; x < frame.w; ++x) {
      const Rgba c = get(frame, x, y);
      if (c.a != 0 && c.r == 0xe0 && c.g == 0xa8 && c.b == 0x48) put(out, x, y, eye);
    }
  return out;
}

SpriteArt eyes_art(const SpriteArt& body) {
  SpriteArt a = body;
  for (Image& f : a.frames) f = eyes_of(f);
  return a;
}

void add_dog(std::map<std::string, SpriteArt>& set) {
  std::vector<Image> run = {dog_frame(0, 0, 0), dog_frame(0, 1, 1), dog_frame(0, 2, 1), dog_frame(0, 1, 0)};
  set["dog_run"] = make_art(run, 0.5f, 0.25f, 12.0f, true);
  std::vector<Image> bite = {dog_frame(1, 0, 0), dog_frame(0, 1, 1), dog_frame(1, 0, 0), dog_frame(0, 1, 1)};
  set["dog_attack"] = make_art(bite, 0.5f, 0.25f, 8.0f, true);
  Image stunned = dog_frame(2, 1, 1);
  tint(stunned, 0.85f, 0.85f, 0.9f);
  set["dog_stunned"] = make_art({stunned}, 0.5f, 0.25f, 1.0f, true);

  // Death: a stagger, down, then on its back with legs up.
  std::vector<Image> death = {dog_frame(2, 1, 1), dog_frame(2, 2, 2)};
  Image whole = dog_frame(2, 2, 0);
  Image on_back = blank(30, 18);
  for (int y = 0; y < whole.h; ++y)
    for (int x = 0; x < whole.w; ++x) put(on_back, x, whole.h - 1 - y + 1, get(whole, x, y));
  death.push_back(on_back);
  Image still = on_back;
  tint(still, 0.8f, 0.8f, 0.8f);
  death.push_back(still);
  set["dog_death"] = make_art(death, 0.5f, 0.25f, 8.0f, false);
  for (const char* n : {"dog_run", "dog_attack"}) set[std::string(n) + "_eyes"] = eyes_art(set[n]);
}

// ---- giant: text silhouette with noise-shaded stone and moss ----

Image texture_giant(Image img, std::uint32_t seed) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Rgba c = get(img, x, y);
      if (c.a == 0 || (c.r < 30 && c.g < 30)) continue;  // outline and eyes keep their colour
      if (c.r > 200) continue;
      float n = fbm(float(x) * 0.25f, float(y) * 0.25f, seed, 3);
      float crack = hash01(x, y, seed + 7) > 0.93f ? 0.75f : 1.0f;
      // Light from the upper left.
      float light = 1.08f - float(x) / float(img.w) * 0.25f - float(y) / float(img.h) * 0.15f;
      put(img, x, y, scale_rgb(c, (0.8f + n * 0.45f) * crack * light));
    }
  return img;
}

Image scale2(const Image& src) {
  Image out = blank(src.w * 2, src.h * 2);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) put(out, x, y, get(src, x / 2, y / 2));
  return out;
}

// The giant is drawn at half resolution and doubled: a heavy, blocky silhouette two units tall,
// then textured at full resolution so it still reads as stone and moss up close.
void add_giant(std::map<std::string, SpriteArt>& set) {
  Image upper = part(kGiantUpper, "giant")[0];
  const auto& legs = part(kGiantLegs, "giant legs");
  auto frame = [&](int legs_i, bool mirror, int dy, int arm_dy) {
    Image small = blank(44, 36);
    stamp(small, legs[std::size_t(legs_i)], 5, 36 - 1 - 7, mirror);
    // The hanging arm swings a little against the stride.
    Image body = upper;
    if (arm_dy != 0) {
      Image moved = blank(body.w, body.h);
      for (int y = 0; y < body.h; ++y)
        for (int x = 0; x < body.w; ++x) {
          bool arm = x < 10 && y >= 12;
          int sy = arm ? y - arm_dy : y;
          // The shoulder stays put: never pull the head down into the arm.
          if (arm && sy < 12) sy = y;
          put(moved, x, y, get(body, x, sy));
        }
      body = moved;
    }
    stamp(small, body, 2, 36 - 1 - 6 - 25 + dy);
    Image out = texture_giant(scale2(small), 41);
    moon_rim(out);  // the same moonlit back as the dogs: a shape at the edge of its own cone
    return out;
  };
  std::vector<Image> walk = {frame(0, false, 0, 0), frame(1, false, 1, 1), frame(0, false, 0, 0),
                             frame(1, true, 1, -1)};
  set["giant_walk"] = make_art(walk, 0.5f, 4.0f / 72.0f, 4.0f, true);

  // Attack: rear up, then the arm comes down in front.
  std::vector<Image> attack;
  attack.push_back(frame(0, false, -2, -3));
  attack.push_back(frame(0, false, -3, -6));
  attack.push_back(frame(1, false, 2, 3));
  set["giant_attack"] = make_art(attack, 0.5f, 4.0f / 72.0f, 6.0f, false);
}

// ---- spider ----

// Legs are jointed lines from the head: root, knee, tip, per side. `reach` bends them out (1) or
// tucks them in (0, asleep); `step` moves alternate legs for the crawl.
Image spider_frame(float reach, int step) {
  Image img = blank(32, 24);
  const Rgba leg = rgb(0x3a, 0x32, 0x44);
  struct Leg {
    float kx, ky, tx, ty;
  };
  const Leg legs[4] = {{-3, -4, -8, -3}, {-1, -5, -3, -9}, {2, -5, 5, -9}, {4, -4, 10, -3}};
  const float cy = 12.0f;
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < 4; ++i) {
      float rx = 11.0f + float(i), ry = cy + float(side) * 1.5f;
      // Alternate legs (and the opposite side) move against each other.
      float sway = (((i + (side > 0)) % 2) ? 1.0f : -1.0f) * float(step);
      float kx = rx + legs[i].kx * reach + sway * 0.5f, ky = ry - float(side) * legs[i].ky * (0.5f + 0.5f * reach);
      float tx = rx + legs[i].tx * reach + sway, ty = ry - float(side) * legs[i].ty * (0.35f + 0.65f * reach);
      draw_line(img, rx, ry, kx, ky, 1.0f, leg, 0.0f);
      draw_line(img, kx, ky, tx, ty, 1.0f, leg, 0.0f);
    }
  }
  stamp(img, part(kSpider, "spider")[0], 8, int(cy) - 4);
  outline(img, rgb(0x12, 0x0f, 0x16));
  return img;
}

void add_spider(std::map<std::string, SpriteArt>& set) {
  set["spider_crawl"] =
      make_art({spider_frame(1.0f, 1), spider_frame(1.0f, 0), spider_frame(1.0f, -1), spider_frame(1.0f, 0)}, 0.5f,
               0.5f, 10.0f, true);
  // Asleep: legs drawn in, a slow twitch.
  set["spider_sleep"] =
      make_art({spider_frame(0.35f, 0), spider_frame(0.35f, 0), spider_frame(0.4f, 0)}, 0.5f, 0.5f, 2.0f, true);
}

// ---- totem ----

// Re-lights the rune pixels: `level` 0 dark embers, 1 full glow.
Image light_runes(const Image& src, float level) {
  Image img = src;
  Rgba ember = rgb(110, 60, 30), hot = rgb(255, 214, 140);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Rgba c = get(img, x, y);
      if (c == rgb(0xc8, 0x84, 0x38)) put(img, x, y, mix(ember, hot, level));
    }
  return img;
}

void add_totem(std::map<std::string, SpriteArt>& set) {
  Image post = part(kTotem, "totem")[0];
  Image base = blank(24, 36);
  stamp(base, post, 2, 1);
  set["totem_intact"] = make_art({light_runes(base, 0.15f)}, 0.5f, 3.0f / 36.0f, 1.0f, true);
  // A slow swell of warm light; the steps are small so it never reads as a flash.
  std::vector<Image> glow;
  for (float lv : {0.55f, 0.7f, 0.85f, 1.0f, 0.85f, 0.7f}) glow.push_back(light_runes(base, lv));
  set["totem_glow"] = make_art(glow, 0.5f, 3.0f / 36.0f, 4.0f, true);

  // Shattering: cracks, pieces flying, the stump left with splinters around it.
  std::vector<Image> shatter;
  Image cracked = light_runes(base, 0.4f);
  draw_line(cracked, 9, 3, 13, 14, 1.0f, rgb(0x12, 0x0f, 0x16), 0.0f);
  draw_line(cracked, 13, 14, 10, 24, 1.0f, rgb(0x12, 0x0f, 0x16), 0.0f);
  shatter.push_back(cracked);
  Image stump = blank(24, 36);
  stamp(stump, part(kTotemStump, "totem stump")[0], 2, 1);
  Image flying = stump;
  Rng rng(77);
  for (int i = 0; i < 9; ++i) {
    float px = rng.range(3, 21), py = rng.range(2, 22);
    fill_rect(flying, int(px), int(py), 2 + rng.range_i(0, 2), 2, rgb(0x7e, 0x5a, 0x3a));
    put(flying, int(px), int(py) + 2, rgb(0x4e, 0x36, 0x24));
  }
  shatter.push_back(flying);
  Image rest = stump;
  for (int i = 0; i < 7; ++i) {
    int px = rng.range_i(1, 23), py = rng.range_i(28, 35);
    fill_rect(rest, px, py, 2, 1, rgb(0x6a, 0x4a, 0x30));
  }
  shatter.push_back(rest);
  set["totem_shattered"] = make_art(shatter, 0.5f, 3.0f / 36.0f, 10.0f, false);
}

// ---- eye ----

void add_eye(std::map<std::string, SpriteArt>& set) {
  Image eye = part(kEye, "eye")[0];
  auto with_pupil_shift = [&](int dx) {
    Image img = blank(24, 14);
    stamp(img, eye, 2, 2);
    if (dx != 0) {
      // Moves the iris and pupil sideways inside the white.
      Image moved = img;
      for (int y = 4; y < 10; ++y)
        for (int x = 7; x < 17; ++x) put(moved, x, y, rgb(0xe8, 0xf2, 0xff));
      for (int y = 4; y < 10; ++y)
        for (int x = 7; x < 17; ++x) {
          Rgba c = get(img, x, y);
          if (!(c == rgb(0xe8, 0xf2, 0xff))) put(moved, x + dx, y, c);
        }
      return moved;
    }
    return img;
  };
  set["eye_seek"] = make_art({with_pupil_shift(0), with_pupil_shift(-2), with_pupil_shift(0), with_pupil_shift(2)},
                             0.5f, 0.5f, 3.0f, true);
  // Found: the pupil narrows and the iris brightens; a gentle two-step pulse.
  Image found = with_pupil_shift(0);
  for (int y = 0; y < found.h; ++y)
    for (int x = 0; x < found.w; ++x) {
      Rgba c = get(found, x, y);
      if (c == rgb(0x3c, 0x78, 0xdc)) put(found, x, y, rgb(0x78, 0xb4, 0xff));
      else if (c == rgb(0x78, 0xb4, 0xff)) put(found, x, y, rgb(0xc4, 0xe4, 0xff));
    }
  put(found, 11, 6, rgb(0x78, 0xb4, 0xff));
  put(found, 12, 7, rgb(0x78, 0xb4, 0xff));
  Image found2 = found;
  tint(found2, 0.92f, 0.95f, 1.0f);
  set["eye_found"] = make_art({found, found2}, 0.5f, 0.5f, 2.0f, true);
  set["eye_blank"] = make_art({blank(24, 14)}, 0.5f, 0.5f, 1.0f, true);
}

void add_crow(std::map<std::string, SpriteArt>& set) {
  const auto& c = part(kCrow, "crow");
  set["crow_fly"] = make_art({c[0], c[1], c[2], c[1]}, 0.5f, 0.5f, 10.0f, true);
}

}  // namespace

namespace art {
Palette character_palette() { return parse_palette(kPalette, "characters"); }

// Icons for the HUD buttons (art_ui.cpp draws the buttons around them).
Image icon(const std::string& name) {
  if (name == "axe") return part(kIconAxe, "icon axe")[0];
  if (name == "eye") return part(kIconEye, "icon eye")[0];
  if (name == "sprint") return part(kIconSprint, "icon sprint")[0];
  return part(kIconHeart, "icon heart")[0];
}
}  // namespace art

void add_character_art(ArtBook& book) {
  // Each creature's sprites share their parts, so they are drawn together.
  book.add_together({"player_south_walk", "player_south_idle", "player_north_walk", "player_north_idle",
                     "player_side_walk", "player_side_idle", "player_attack_south", "player_attack_north",
                     "player_attack_side", "player_death", "player_knife"},
                    add_player);
  book.add_together({"dog_run", "dog_attack", "dog_stunned", "dog_death", "dog_run_eyes", "dog_attack_eyes"}, add_dog);
  book.add_together({"giant_walk", "giant_attack"}, add_giant);
  book.add_together({"spider_crawl", "spider_sleep"}, add_spider);
  book.add_together({"totem_intact", "totem_glow", "totem_shattered"}, add_totem);
  book.add_together({"eye_seek", "eye_found", "eye_blank"}, add_eye);
  book.add_together({"crow_fly"}, add_crow);
}

}  // namespace tw::content
