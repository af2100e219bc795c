// The perk shop on a small home built in code: the menu as the scene builds it, driven frame by
// frame on the real runtime, with mouse, touch, keys and the console's click; the perk data
// files; and a bought level read by the next night.
#include "progression/shop.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/keys.hpp"
#include "content/map_data.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/text_asset.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"
#include "play/sprint.hpp"
#include "progression/perk.hpp"
#include "progression/systems.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/shop_menu.hpp"
#include "world/look_at.hpp"

namespace {

// One frame at 60 per second; waits given in seconds are divided by it, so one second is 60
// frames.
constexpr double kDt = 1.0 / 60.0;

// Counts the lines of exactly this level that contain the text; an error does not count as a
// warning here.
int lines_with(const std::string& part, tw::LogLevel level) {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += (l.level == level && l.text.find(part) != std::string::npos) ? 1 : 0;
  return n;
}

// A flat signal whose only useful property is its length: 0.5 s gives 22050 samples at 44100 per
// second.
tw::ClipRef tone(const char* name, float seconds) {
  return tw::AudioClip::from_mono(name, 44100, std::vector<float>(std::size_t(44100 * seconds), 0.1f));
}

// A home with a player, one other canvas and the shop. Scene named as the home, so the player
// walks in its home state.
struct ShopHome : ::testing::Test {
  // Members are destroyed in reverse order, so audio and mem go before the engine. TearDown()
  // therefore detaches both while they still exist.
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  // These pointers refer to objects of the current scene. build() sets them all again, so a
  // pointer a test copied before a second build() must not be used after it.
  tw::Scene* s = nullptr;
  Shop* shop = nullptr;
  movement* player = nullptr;
  tw::GameObject* hud = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    build([](Shop&) {});
  }
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
  }

  // Builds the home and runs its first frame. The tweak gets the shop after it is built but before
  // the scene loads, so changed perk data is in place when the scene starts. A test may call this
  // again to replace the home from SetUp().
  template <class Tweak>
  void build(Tweak tweak) {
    s = &engine.load_empty("BedRoom");
    auto& p = s->create_object("Player");
    player = &p.add_component<movement>();
    player->speed = player->baseSpeed = 3;
    hud = &s->create_object("HomeHUD");
    hud->add_component<tw::Canvas>();
    ShopMenuDef def;
    // The one canvas the menu has to hide when it opens and show again when it closes.
    def.canvasToDisable = {hud};
    def.player = player;
    shop = &build_shop_menu(*s, def);
    // Sounds of different lengths, so what plays can be told apart by when it ends.
    shop->Buy = tone("buy", 0.5f);
    shop->NoMoney = tone("nomoney", 2.0f);
    shop->Exit = tone("exit", 0.25f);
    tweak(*shop);
    s->load();
    // Lines written while building and loading are dropped, so the tests count only what they
    // cause themselves from the first frame on.
    tw::log_clear();
    frame();
  }

  void frame(int n = 1) { engine.run_frames(n, kDt); }
  // The open row of that name (a hidden menu's rows linger, marked, until the end of the frame).
  tw::GameObject* row(const char* name) {
    for (tw::GameObject* c : shop->Menu->children())
      if (c->name == name && !c->destroying()) return c;
    ADD_FAILURE() << "no open row " << name;
    return nullptr;
  }
  // Picks the rows out by the ending of their names, since the panel, title, balance and close
  // button are children of the same menu. Rows already marked for destruction are left out, as in
  // row().
  std::vector<tw::GameObject*> rows() {
    std::vector<tw::GameObject*> out;
    // The length test comes first because size() - 3 would wrap round for a shorter name and make
    // substr throw.
    for (tw::GameObject* c : shop->Menu->children())
      if (c->name.size() > 3 && c->name.substr(c->name.size() - 3) == "Row" && !c->destroying()) out.push_back(c);
    return out;
  }
  // Reads by position: 0 is the price, 1 the description, 2 the level, 3 the bonus. Once a maximal
  // row has lost its price at the end of the frame the positions shift, and such a row has to be
  // read by name.
  std::string text(tw::GameObject* r, int i) { return r->child(std::size_t(i))->get_component<tw::Text>()->text; }
  std::string name_under_icon(tw::GameObject* r) {
    return r->find_child("Icon")->child(0)->get_component<tw::Text>()->text;
  }
  // Null both for a missing button and for one marked to go. The second case is what a test meets
  // in the same frame as the last purchase.
  tw::Button* buy_button(tw::GameObject* r) {
    tw::GameObject* b = r->find_child("BuyButton");
    return b && !b->destroying() ? b->get_component<tw::Button>() : nullptr;
  }
  // Gives the middle of the object on the screen, the point the mouse and touch tests press.
  tw::Vec2 centre_of(tw::GameObject& go) {
    tw::Rect r;
    EXPECT_TRUE(tw::ui::screen_rect_of(go, r)) << go.name;
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Counts on the source for single sounds, which is not the one that loops the menu's music.
  int one_shots() { return tw::audio().one_shots_playing(shop->audioS->voice()); }
  // One-shots still playing `seconds` from now.
  int one_shots_after(double seconds) {
    // The added half rounds to the nearest frame, so 1.0 s runs 60 frames even if the division
    // lands just below 60.
    frame(int(seconds / kDt + 0.5));
    return one_shots();
  }
};

TEST_F(ShopHome, AFreshStoreShowsLevelOneRowsAndWritesTheBonusesAtOnce) {
  EXPECT_FALSE(shop->menuShown());
  EXPECT_TRUE(rows().empty());
  // Building and loading the home writes no bonus; only opening the menu does, as the next checks
  // show.
  EXPECT_FALSE(mem.has_key("Axebonus"));

  shop->ShowMenu();
  // Written as the menu shows, before any frame.
  EXPECT_FLOAT_EQ(mem.get_float("Axebonus", -1), 1.0f);
  // The default of -1 is no possible bonus, so a key that was never written fails the check
  // instead of passing by chance.
  EXPECT_FLOAT_EQ(mem.get_float("Eyebonus", -1), 2.0f);
  EXPECT_FLOAT_EQ(mem.get_float("Sprintbonus", -1), 1.5f);
  EXPECT_EQ(shop->Balance->text, "Balance: 0");
  EXPECT_TRUE(shop->menuShown());
  EXPECT_FALSE(hud->active_self());
  EXPECT_TRUE(shop->menuAudioS->is_playing());
  EXPECT_TRUE(shop->menuAudioS->loop);

  struct Want {
    const char* row;
    const char* cost;
    const char* bonus;
    const char* name;
  };
  // Level 1 of each perk. The bonus text carries the perk's own unit, x or seconds, and a whole
  // number shows no decimals.
  const Want want[] = {{"AxeRow", "Upgrade Cost: 10", "Bonus: 1x", "AXE"},
                       {"EyeRow", "Upgrade Cost: 8", "Bonus: 2 s", "EYE"},
                       {"SprintRow", "Upgrade Cost: 12", "Bonus: 1.5x", "SPRINT"}};
  std::vector<tw::GameObject*> built = rows();
  ASSERT_EQ(built.size(), 3u);
  // Starts far above any row; the spacing is checked only from the second row on.
  float lastY = 1e9f;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].row);
    tw::GameObject* r = built[i];
    EXPECT_EQ(r->name, want[i].row);  // in the order of Perks, running downwards
    float y = r->get_component<tw::RectTransform>()->anchored_position.y;
    // Each row must lie exactly one spacing below the one before it, which checks both the order
    // and the gap.
    if (i) {
      EXPECT_FLOAT_EQ(lastY - y, shop->spaceBetweenElements);
    }
    lastY = y;
    EXPECT_EQ(text(r, 0), want[i].cost);
    EXPECT_FALSE(text(r, 1).empty());
    EXPECT_EQ(text(r, 2), "LVL: 1");
    EXPECT_EQ(text(r, 3), want[i].bonus);
    EXPECT_NE(r->child(4)->get_component<tw::Image>()->sprite, nullptr);
    EXPECT_EQ(name_under_icon(r), want[i].name);
    EXPECT_NE(buy_button(r), nullptr);
  }

  // The player stands still while the menu is open, and walks again once it is closed.
  frame();
  // Checked after a frame has run with the menu open, not straight after ShowMenu().
  EXPECT_EQ(player->playerState, movement::State::Freezed);
  tw::Vec3 at = player->transform().position();
  // W stays down from here to the end of the test. While the menu is open it must not move the
  // player at all; after Escape the same held key has to move them, without a new press.
  engine.input().push_key(tw::Key::W, true);
  frame(20);
  EXPECT_EQ(player->transform().position().y, at.y);
  engine.input().push_key(tw::Key::Escape, true);
  frame();
  engine.input().push_key(tw::Key::Escape, false);
  EXPECT_FALSE(shop->menuShown());
  EXPECT_TRUE(hud->active_self());
  EXPECT_EQ(player->playerState, movement::State::Menu);
  frame(20);
  EXPECT_GT(player->transform().position().y, at.y + 0.5f);
  EXPECT_TRUE(rows().empty());
  // The shop's own list of rows must be emptied as well, or it would keep pointers to rows that
  // are gone.
  EXPECT_TRUE(shop->rendererPerks.empty());
  EXPECT_FALSE(shop->menuAudioS->is_playing());  // its source hides with the menu
}

// The pad alone: A presses the focused buy button (the first row's at first), the d-pad moves
// the focus, B closes the menu.
TEST_F(ShopHome, ThePadAloneBuysAlongTheFocusAndCloses) {
  // Enough for both purchases, 10 for the axe and 8 for the eye, so a missing level would mean the
  // focus and not the money.
  mem.set_int("Souls", 200);
  shop->ShowMenu();
  frame();
  // Press and release each get a frame, so the second A counts as a new press and not as the first
  // one still held.
  auto pad = [&](tw::PadButton b) {
    engine.input().push_pad_button(b, true);
    frame();
    engine.input().push_pad_button(b, false);
    frame();
  };
  pad(tw::PadButton::A);
  EXPECT_EQ(mem.get_int("Axe"), 2);
  pad(tw::PadButton::DPadDown);
  pad(tw::PadButton::A);
  EXPECT_EQ(mem.get_int("Eye"), 2);
  // The axe is still at level 2, so the second A went to the row the d-pad chose and not to the
  // first one again.
  EXPECT_EQ(mem.get_int("Axe"), 2);
  pad(tw::PadButton::B);
  EXPECT_FALSE(shop->menuShown());
}

TEST_F(ShopHome, EachClickBuysOneLevelUntilTheLastTurnsTheRowMaximal) {
  mem.set_int("Souls", 130);  // 10 + 20 + 35 + 55 = 120 buys every Axe level
  shop->ShowMenu();
  frame();
  // The same row is used through every purchase below: buying changes its texts in place and does
  // not build a new row.
  tw::GameObject* axe = row("AxeRow");
  ASSERT_NE(axe, nullptr);

  // Each way in: the mouse and a finger through the controls, the key 1, then the console's
  // click for the last level.
  auto by_mouse = [&] {
    // Worked out at each use from the button as it now lies, then moved to before the press so the
    // click lands on it.
    tw::Vec2 p = centre_of(*axe->find_child("BuyButton"));
    engine.input().push_mouse_move(p);
    engine.input().push_mouse_button(true);
    frame();
    engine.input().push_mouse_button(false);
    frame();
  };
  auto by_touch = [&] {
    tw::Vec2 p = centre_of(*axe->find_child("BuyButton"));
    // Both events carry the same finger number, which is what joins them into one tap.
    engine.input().push_touch(7, p, tw::TouchPhase::Began);
    frame();
    engine.input().push_touch(7, p, tw::TouchPhase::Ended);
    frame();
  };
  auto by_key = [&] {
    engine.input().push_key(tw::Key::Num1, true);
    frame();
    engine.input().push_key(tw::Key::Num1, false);
    frame();
  };
  struct Step {
    const char* how;
    std::function<void()> buy;
    int level, souls;
    const char* cost;
    const char* bonus;
    float stored;
  };
  // Each step pays the price shown before it: 130 - 10 = 120, 120 - 20 = 100, 100 - 35 = 65. The
  // cost in each entry is the next level's price, already shown after the purchase.
  const Step steps[] = {
      {"mouse", by_mouse, 2, 120, "Upgrade Cost: 20", "Bonus: 1.15x", 1.15f},
      {"touch", by_touch, 3, 100, "Upgrade Cost: 35", "Bonus: 1.3x", 1.3f},
      {"key 1", by_key, 4, 65, "Upgrade Cost: 55", "Bonus: 1.5x", 1.5f},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.how);
    st.buy();
    EXPECT_EQ(mem.get_int("Axe"), st.level);
    EXPECT_EQ(mem.get_int("Souls"), st.souls);
    EXPECT_EQ(text(axe, 0), st.cost);
    EXPECT_EQ(text(axe, 2), "LVL: " + std::to_string(st.level));
    EXPECT_EQ(text(axe, 3), st.bonus);
    EXPECT_FLOAT_EQ(mem.get_float("Axebonus"), st.stored);
    EXPECT_EQ(shop->Balance->text, "Balance: " + std::to_string(st.souls));
    EXPECT_EQ(mem.get_int("Eye", -1), -1);  // the other perks are left alone
  }

  // The last level: maximal at once, price and button gone at the end of the frame.
  buy_button(axe)->click();  // what the console's `click` runs
  // Level 5 costs 55, which takes the 65 souls left to 10.
  EXPECT_EQ(mem.get_int("Axe"), 5);
  EXPECT_EQ(mem.get_int("Souls"), 10);
  EXPECT_EQ(text(axe, 2), "LVL: MAX");
  EXPECT_EQ(text(axe, 3), "Bonus: 1.75x");
  EXPECT_FLOAT_EQ(mem.get_float("Axebonus"), 1.75f);
  // No frame has run since the click. The button is already marked to go, so a second click in the
  // same frame finds nothing to press.
  EXPECT_EQ(buy_button(axe), nullptr);
  frame();
  // Description, level, bonus and icon are what stays of the row.
  ASSERT_EQ(axe->children().size(), 4u);
  EXPECT_EQ(axe->find_child("Cost"), nullptr);
  EXPECT_EQ(axe->find_child("BuyButton"), nullptr);

  // Nothing more to buy: the key finds no button, a call from elsewhere is refused.
  by_key();
  shop->UpgradePerk("Axe");
  EXPECT_EQ(mem.get_int("Axe"), 5);
  EXPECT_EQ(mem.get_int("Souls"), 10);
  // Exactly one warning from two attempts: the key press ends quietly because there is no button,
  // and only the direct call is reported.
  EXPECT_EQ(lines_with("Axe is at its top level", tw::LogLevel::Warning), 1);
  EXPECT_EQ(axe->find_child("Level")->get_component<tw::Text>()->text, "LVL: MAX");
}

TEST_F(ShopHome, ABalanceShortOfThePricePlaysNoMoneyAndChangesNothing) {
  struct Case {
    int souls;
    bool buys;
  };
  // The price is 8: one soul short is refused, a negative balance is refused, and an exact match
  // buys and leaves 0.
  for (const Case c : {Case{7, false}, Case{-5, false}, Case{8, true}}) {
    SCOPED_TRACE(c.souls);
    // Clears the level bought or stored by the case before, so each case starts from level 1.
    mem.delete_all();
    mem.set_int("Souls", c.souls);
    shop->ShowMenu();
    frame();
    tw::GameObject* eye = row("EyeRow");  // the first level costs 8
    buy_button(eye)->click();
    // The default of 1 accepts a refused purchase whether the key is missing or holds 1.
    EXPECT_EQ(mem.get_int("Eye", 1), c.buys ? 2 : 1);
    EXPECT_EQ(mem.get_int("Souls"), c.buys ? 0 : c.souls);
    // The bonus is there even after a refusal, since opening the menu wrote level 1's 2 seconds.
    // Only a purchase raises it to 4.
    EXPECT_FLOAT_EQ(mem.get_float("Eyebonus"), c.buys ? 4.0f : 2.0f);
    EXPECT_EQ(text(eye, 2), c.buys ? "LVL: 2" : "LVL: 1");
    // One sound: the long no-money one still plays after a second, the short purchase not.
    EXPECT_EQ(one_shots(), 1);
    EXPECT_EQ(one_shots_after(1.0), c.buys ? 0 : 1);
    shop->HideMenu();
    // Two seconds let the no-money sound, the longest of the three, run out, so the next case
    // again counts a single sound.
    frame(int(2.0 / kDt));
  }
}

TEST_F(ShopHome, ShowHideShowBuildsThreeFreshRows) {
  shop->ShowMenu();
  frame();
  std::vector<tw::GameObject*> first = rows();
  // A Ref turns empty when its object is destroyed. That makes it possible to ask later whether
  // the old rows are gone, which the plain pointers could not tell.
  std::vector<tw::Ref<tw::GameObject>> firstRefs(first.begin(), first.end());
  shop->HideMenu();
  EXPECT_EQ(one_shots(), 1);  // the exit sound, on a source that stays shown
  shop->ShowMenu();
  shop->ShowMenu();  // twice without hiding: still one row per perk
  frame();
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(shop->rendererPerks.size(), 3u);
  // The old rows were only marked by HideMenu(); the frame in between is what really destroys
  // them.
  for (auto& r : firstRefs) EXPECT_FALSE(r) << "an old row outlived the hide";
  EXPECT_EQ(shop->Menu->children().size(), 4u + 3u);  // panel, title, balance, close, the rows
}

TEST_F(ShopHome, StoredLevelsOutsideTheRangeShowAsTheNearestLevel) {
  struct Case {
    int stored;
    const char* level;
    const char* cost;  // "" where there is no price
    float bonus;
    int afterBuy;  // the stored level after one click with plenty of souls; 0: no button
  };
  // Levels below 1 act as level 1, so buying from -3 stores 2 and not -2. Levels above 5 act as 5:
  // no price, no button and the top bonus of 2.2.
  const Case cases[] = {
      {0, "LVL: 1", "Upgrade Cost: 12", 1.5f, 2},
      {-3, "LVL: 1", "Upgrade Cost: 12", 1.5f, 2},
      {4, "LVL: 4", "Upgrade Cost: 60", 2.0f, 5},
      {5, "LVL: MAX", "", 2.2f, 0},
      {9, "LVL: MAX", "", 2.2f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    mem.set_int("Sprint", c.stored);
    mem.set_int("Souls", 1000);
    shop->ShowMenu();
    tw::GameObject* sprint = row("SprintRow");
    // Read before any frame runs, so even in a maximal row the price object is still there and the
    // level is still child 2.
    EXPECT_EQ(text(sprint, 2), c.level);
    EXPECT_FLOAT_EQ(mem.get_float("Sprintbonus"), c.bonus);
    if (c.afterBuy) {
      EXPECT_EQ(text(sprint, 0), c.cost);
      buy_button(sprint)->click();
      EXPECT_EQ(mem.get_int("Sprint"), c.afterBuy);
    } else {
      EXPECT_EQ(buy_button(sprint), nullptr);
      shop->UpgradePerk("sprint");  // any case
      // A stored 9 stays 9: it is brought into range for display and bonus, but neither opening
      // the menu nor a refused call writes the level back.
      EXPECT_EQ(mem.get_int("Sprint"), c.stored);
      EXPECT_EQ(mem.get_int("Souls"), 1000);
    }
    shop->HideMenu();
    frame();
  }
}

TEST_F(ShopHome, APerkWithOneLevelIsMaximalFromTheStart) {
  build([](Shop& sh) {
    // Levels, prices and bonuses must agree: there is one bonus per level and one price fewer, so
    // a perk with a single level has one bonus and no prices.
    Perk one = builtin_perk(Perks::Eye);
    one.maxLevel = 1;
    one.costs.clear();
    one.benefitValues = {3.0f};
    sh.perkData.push_back({Perks::Eye, std::make_shared<const Perk>(one)});  // the last entry wins
  });
  mem.set_int("Souls", 100);
  shop->ShowMenu();
  tw::GameObject* eye = row("EyeRow");
  // Checked by position before the frame that removes the price; after that frame the checks go by
  // name.
  EXPECT_EQ(text(eye, 2), "LVL: MAX");
  EXPECT_EQ(text(eye, 3), "Bonus: 3 s");
  EXPECT_FLOAT_EQ(mem.get_float("Eyebonus"), 3.0f);
  EXPECT_EQ(buy_button(eye), nullptr);
  frame();
  EXPECT_EQ(eye->find_child("BuyButton"), nullptr);
  EXPECT_EQ(eye->find_child("Cost"), nullptr);
  EXPECT_EQ(mem.get_int("Souls"), 100);
}

TEST_F(ShopHome, AMissingOrBrokenAssetIsOneErrorAndTheBuiltInValues) {
  build([](Shop& sh) {
    // The entries run Axe, Eye, Sprint. Taking out the last one leaves the axe at index 0 for the
    // change below.
    sh.perkData.erase(sh.perkData.begin() + 2);  // no Sprint entry
    Perk broken = builtin_perk(Perks::Axe);
    // Five levels take four prices, so a fifth makes the whole asset unusable, not just the extra
    // entry.
    broken.costs.push_back(99);  // one price too many
    sh.perkData[0].perkSO = std::make_shared<const Perk>(broken);
  });
  mem.set_int("Souls", 100);
  shop->ShowMenu();
  // The menu is opened twice on purpose: the errors are counted below and must be logged once, not
  // at each opening.
  shop->HideMenu();
  shop->ShowMenu();
  EXPECT_EQ(lines_with("no asset for Sprint", tw::LogLevel::Error), 1);
  EXPECT_EQ(lines_with("the Axe asset cannot be used", tw::LogLevel::Error), 1);
  EXPECT_EQ(text(row("SprintRow"), 0), "Upgrade Cost: 12");
  EXPECT_EQ(text(row("AxeRow"), 0), "Upgrade Cost: 10");
  // The purchase has to use the built-in price as well, not only show it: 100 - 10 leaves 90.
  buy_button(row("AxeRow"))->click();
  EXPECT_EQ(mem.get_int("Axe"), 2);
  EXPECT_EQ(mem.get_int("Souls"), 90);
}

TEST_F(ShopHome, TestModeKeysMoveEveryStoredLevelAndPurchasesAreLogged) {
  auto tap = [&](tw::Key k) {
    engine.input().push_key(k, true);
    frame();
    engine.input().push_key(k, false);
    frame();
  };
  tap(tw::Key::T);  // off in play: nothing
  EXPECT_FALSE(mem.has_key("Axe"));

  shop->testMode = true;
  tap(tw::Key::T);  // a missing level counts as 0 here
  // The default of -9 separates a key that was never written from any level the keys can reach
  // here.
  for (const char* k : {"Axe", "Eye", "Sprint"}) EXPECT_EQ(mem.get_int(k, -9), 1) << k;
  tap(tw::Key::T);
  tap(tw::Key::G);
  tap(tw::Key::G);
  tap(tw::Key::G);
  // T adds one and G takes one away with no limit at either end: 1, 2, then 1, 0 and -1.
  for (const char* k : {"Axe", "Eye", "Sprint"}) EXPECT_EQ(mem.get_int(k, -9), -1) << k;

  mem.set_int("Axe", 1);
  mem.set_int("Souls", 50);
  shop->ShowMenu();
  // Cleared after the menu opened, so the list below holds only what the purchase logs.
  tw::log_clear();
  buy_button(row("AxeRow"))->click();
  std::vector<std::string> log;
  for (const auto& l : tw::log_lines()) log.push_back(l.text);
  // The whole log is compared, so an extra line or another order fails too. The balance is logged
  // before and after the price of 10.
  EXPECT_EQ(log, (std::vector<std::string>{"Souls: 50", "bought: Axe lvl: 1", "SoulsLeft: 40"}));
}

TEST(ShopParse, EnumNamesAnyCase) {
  struct Case {
    const char* text;
    int value;  // -1: none
  };
  // Case is ignored, but the whole text has to match: a longer word, an empty text and a trailing
  // space give no value.
  for (const Case c : {Case{"Axe", 0}, Case{"axe", 0}, Case{"EYE", 1}, Case{"sPrInT", 2}, Case{"Axes", -1},
                       Case{"", -1}, Case{"Sprint ", -1}}) {
    std::optional<Perks> p = Shop::ParseEnum<Perks>(c.text);
    EXPECT_EQ(p ? int(*p) : -1, c.value) << '"' << c.text << '"';
  }
}

// ---- The data files --------------------------------------------------------------------------

// The committed file, from the source tree's data folder.
std::string source_data(const std::string& name) {
  std::string text;
  EXPECT_TRUE(tw::load_text_asset(name, text)) << name;
  return text;
}

// Compares field by field, so a failure names the field that differs. The bonuses must be exactly
// equal, with no tolerance.
void expect_same(const Perk& a, const Perk& b) {
  EXPECT_EQ(a.perk, b.perk);
  EXPECT_EQ(a.maxLevel, b.maxLevel);
  EXPECT_EQ(a.costs, b.costs);
  EXPECT_EQ(a.benefitValues, b.benefitValues);
  EXPECT_EQ(a.valueText, b.valueText);
  EXPECT_EQ(a.desc, b.desc);
  EXPECT_EQ(a.iconName, b.iconName);
}

TEST(PerkData, TheShippedFilesAreTheBuiltInValuesAndAgreeWithTheResetAndTheNight) {
  tw::log_set_echo(false);
  for (Perks p : {Perks::Axe, Perks::Eye, Perks::Sprint}) {
    SCOPED_TRACE(perk_name(p));
    Perk parsed;
    std::string error;
    // Stops here on a failure, since comparing a perk that was never filled would only add noise.
    ASSERT_TRUE(parse_perk(source_data(perk_file_name(p)), perk_file_name(p), p, parsed, error)) << error;
    expect_same(parsed, builtin_perk(p));
    EXPECT_EQ(check_perk(builtin_perk(p)), "");
    tw::log_clear();
    expect_same(load_perk(p), parsed);  // found in the source tree's data folder
    // The file and the built-in values are equal, so the values cannot show which one was used.
    // The empty log does: falling back from a damaged file logs an error.
    EXPECT_TRUE(tw::log_lines().empty());
  }
  // Level 1 of each perk is what a reset writes and what a night takes when nothing is stored.
  tw::Prefs mem;
  tw::set_prefs(&mem);
  // Writes level 1 and its bonus to the store set just above. For the sprint the default constant
  // is compared, not the stored key.
  Systems::Money::ResetShopData();
  EXPECT_FLOAT_EQ(mem.get_float(keys::kAxeBonus), builtin_perk(Perks::Axe).benefitValues[0]);
  EXPECT_FLOAT_EQ(mem.get_float(keys::kEyeBonus), builtin_perk(Perks::Eye).benefitValues[0]);
  EXPECT_FLOAT_EQ(keys::kSprintBonusDefault, builtin_perk(Perks::Sprint).benefitValues[0]);
  for (Perks p : {Perks::Axe, Perks::Eye, Perks::Sprint}) EXPECT_EQ(mem.get_int(perk_name(p)), 1);
  tw::set_prefs(nullptr);
  EXPECT_EQ(PerkData::PerkDict.at(Perks::Axe), "your primary weapon");
  EXPECT_EQ(PerkData::PerkDict.count(Perks::Sprint), 0u);
}

TEST(PerkData, ADamagedFileIsRefusedWithOneLineNamingItAndTheField) {
  const std::string good = source_data("perks/eye.json");
  // Replaces the first match in the good file. The check that the text was found matters: if the
  // file changes, a case would otherwise test an undamaged file.
  auto edit = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    const char* says;
  };
  // Each case breaks one rule and leaves the rest whole. With 5 levels the file needs 4 prices and
  // 5 bonuses. 4500000000 is more than an unsigned 32-bit number can hold, 4294967295.
  const Case cases[] = {
      {"{\"perk\": ", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {edit("\"desc\"", "\"descr\""), "unknown field \"descr\""},
      {edit("\"icon\": \"hud_eye\",", ""), "missing field \"icon\""},
      {edit("\"Eye\"", "\"Axe\""), "perk: \"Axe\" where \"Eye\" belongs"},
      {edit("\"maxLevel\": 5", "\"maxLevel\": 0"), "maxLevel"},
      {edit("\"maxLevel\": 5", "\"maxLevel\": 2.5"), "maxLevel"},
      {edit("[8, 16, 28, 45]", "[8, 16, 28]"), "costs: 3 prices for 5 levels"},
      {edit("[8, 16, 28, 45]", "[8, -16, 28, 45]"), "costs[1]"},
      {edit("[8, 16, 28, 45]", "[8, 16, 28, 4500000000]"), "costs[3]"},
      {edit("[2, 4, 6, 9, 12]", "[2, 4, 6, 9]"), "benefitValues: 4 bonuses for 5 levels"},
      {edit("[2, 4, 6, 9, 12]", "[2, 4, 0, 9, 12]"), "above 0"},
      {edit("[2, 4, 6, 9, 12]", "[2, 4, \"6\", 9, 12]"), "benefitValues[2]"},
      {edit("\" s\"", "7"), "valueText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // Starts as the axe while the eye is being parsed, so a refused file that had written even
    // part of its result could show.
    Perk out = builtin_perk(Perks::Axe);
    std::string error;
    EXPECT_FALSE(parse_perk(c.text, "perks/eye.json", Perks::Eye, out, error));
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with the file's name.
    EXPECT_EQ(error.rfind("perks/eye.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(out.perk, Perks::Axe);  // untouched
  }
}

TEST(PerkData, ADamagedFileInTheFirstDataFolderIsOneErrorAndTheBuiltIns) {
  tw::log_set_echo(false);
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "shop_test_data";
  // A run that stopped early may have left the folder behind, since a failed ASSERT below skips
  // the removal at the end.
  fs::remove_all(dir);
  fs::create_directories(dir / "perks");
  // A file cut off before its closing brace. The stream is a temporary and closes at the end of
  // the statement, so the text is on disk before it is loaded.
  std::ofstream(dir / "perks" / "sprint.json") << "{\"perk\": \"Sprint\", \"maxLevel\": 5";
  std::string axeText = source_data("perks/axe.json");
  // Only the first price changes, from 10 to 11. The file stays valid, and the 11 shows which
  // folder it was read from.
  axeText.replace(axeText.find("[10,"), 4, "[11,");
  std::ofstream(dir / "perks" / "axe.json") << axeText;
  setenv("TW_DATA_DIR", dir.c_str(), 1);
  tw::log_clear();
  Perk sprint = load_perk(Perks::Sprint);
  Perk axe = load_perk(Perks::Axe);  // a whole file in the first folder wins
  // Unset before the checks, because a failed ASSERT leaves the test at once and later tests would
  // go on reading this folder.
  unsetenv("TW_DATA_DIR");
  expect_same(sprint, builtin_perk(Perks::Sprint));
  EXPECT_EQ(axe.costs[0], 11u);
  // One line for two loads: the valid axe file logs nothing, and the damaged sprint file is not
  // reported a second time.
  ASSERT_EQ(tw::log_lines().size(), 1u);
  EXPECT_EQ(tw::log_lines()[0].level, tw::LogLevel::Error);
  EXPECT_NE(tw::log_lines()[0].text.find((dir / "perks" / "sprint.json").string()), std::string::npos);
  EXPECT_NE(tw::log_lines()[0].text.find("built-in Sprint values"), std::string::npos);
  fs::remove_all(dir);
}

// ---- Saving and the next night -------------------------------------------------------------

TEST(ShopStore, ABoughtLevelAndItsBonusReachTheFileTogether) {
  tw::log_set_echo(false);
  const std::string path = ::testing::TempDir() + "shop_test_prefs.json";
  std::remove(path.c_str());
  {
    // The store is declared before the engine, so the engine and its shop are destroyed first. The
    // block ends before the file is read again.
    tw::Prefs store(path);
    tw::set_prefs(&store);
    store.set_int("Souls", 30);
    tw::Engine engine;
    tw::Scene& s = engine.load_empty("BedRoom");
    Shop& shop = build_shop_menu(s);
    s.load();
    shop.ShowMenu();
    // No save() is called here, so level, bonus and balance must reach the file without the test's
    // help. Level 2 costs 8, which takes 30 souls to 22.
    shop.UpgradePerk("Eye");
    tw::set_prefs(nullptr);
  }
  tw::Prefs again(path);
  EXPECT_EQ(again.get_int("Eye"), 2);
  EXPECT_FLOAT_EQ(again.get_float("Eyebonus"), 4.0f);
  EXPECT_EQ(again.get_int("Souls"), 22);
  std::remove(path.c_str());
}

TEST(ShopStore, TheNextNightPlaysWithTheBoughtLevels) {
  tw::log_set_echo(false);
  tw::Engine engine;
  tw::Prefs mem;
  tw::set_prefs(&mem);
  const std::string map = tw::content::default_forest_map_path();
  // The real night on the real map, so the bonuses are read by the game's own code. The path is
  // copied into the lambda, which runs later, when the scene loads.
  engine.register_scene("Gameplay", [map](tw::Scene& s) { build_gameplay_scene(s, map); });
  engine.register_scene("BedRoom", [](tw::Scene& s) { build_shop_menu(s); });
  // Puts every perk at level 1 with its stored bonus, so each level checked in the night comes
  // from the purchases below.
  Systems::Money::ResetShopData();
  mem.set_int("Level", 2);
  mem.set_int("Souls", 100);

  ASSERT_TRUE(engine.load_now("BedRoom"));
  engine.run_frames(1, kDt);
  auto* shop = engine.scene()->find_object_of_type<Shop>();
  ASSERT_NE(shop, nullptr);
  shop->ShowMenu();
  // The eye is bought twice and pays two different prices, 8 and then 16. Together with 10 and 12
  // that is 46, leaving 54 souls.
  for (const char* p : {"Axe", "Eye", "Eye", "Sprint"}) shop->UpgradePerk(p);
  EXPECT_EQ(mem.get_int("Souls"), 100 - 10 - 8 - 16 - 12);

  // Replaces the home, so the shop pointer must not be used from here on. What was bought reaches
  // the night through the store alone.
  ASSERT_TRUE(engine.load_now("Gameplay"));
  engine.run_frames(1, kDt);
  tw::Scene& night = *engine.scene();
  // Axe and sprint are at level 2, giving 1.15 and 1.65. The eye is at level 3 and lasts 6
  // seconds.
  EXPECT_FLOAT_EQ(night.find("Player")->get_component<movement>()->attackSpeed, 1.15f);
  EXPECT_FLOAT_EQ(night.find_object_of_type<LookAt>(true)->eyeDuration, 6.0f);
  EXPECT_FLOAT_EQ(night.find_object_of_type<Sprint>(true)->sprintSpeedMLP, 1.65f);
  tw::set_prefs(nullptr);
}

}  // namespace
