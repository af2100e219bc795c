// Lifecycle order, destroys, references, instantiate and timed sequences on the real runtime.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"

using namespace tw;

namespace {
// Log shared by all Probe instances: each hook appends the probe's id plus an event, such as
// "a.start", and before() judges order by position. Being global, it outlives destroyed
// components, so tests can still read their last calls. Fixture::SetUp empties it so that one
// test's entries cannot satisfy another's checks.
std::vector<std::string> g_calls;

// Records its own lifecycle in g_calls. The entries use the id as it is at the moment of the call,
// so a hook that runs before the id is set logs under the default "p".
class Probe : public Component {
  TW_COMPONENT(Probe)
 public:
  std::string id = "p";
  Ref<GameObject> other;
  Ref<Probe> peer;
  // Both counters keep counting after the first call, while only the first call is logged. Tests
  // read updates for totals and g_calls for order.
  int updates = 0, fixed = 0;
  // InstantiateCopiesFieldsRemapsInnerReferencesAndNamesClone expects id, other and peer to carry
  // over to a clone. The fixed counter is not listed here.
  void fields(Fields& f) override {
    f.add("id", id);
    f.add("other", other);
    f.add("peer", peer);
    f.add("updates", updates);
  }
  void awake() override { g_calls.push_back(id + ".awake"); }
  void on_enable() override { g_calls.push_back(id + ".enable"); }
  void start() override { g_calls.push_back(id + ".start"); }
  void update() override {
    // Logging only the first update keeps g_calls short over many frames. The post-increment still
    // counts every call.
    if (updates++ == 0) g_calls.push_back(id + ".update");
  }
  void fixed_update() override {
    if (fixed++ == 0) g_calls.push_back(id + ".fixed");
  }
  void on_disable() override { g_calls.push_back(id + ".disable"); }
  void on_destroy() override { g_calls.push_back(id + ".destroy"); }
};

// Destroys another object from inside its update.
class Killer : public Component {
  TW_COMPONENT(Killer)
 public:
  // The test keeps no other handle in here: once the victim is destroyed this reference reads
  // empty, which is what stops the next update from destroying it again.
  Ref<GameObject> victim;
  bool now = false;
  void update() override {
    // On the frame after the kill the reference is empty, so update returns before dereferencing
    // it.
    if (!victim) return;
    // destroy_now removes the victim in the middle of the update pass, while destroy leaves it
    // alive until the end of the frame. Each path has its own test.
    if (now) game_object().scene().destroy_now(*victim);
    else game_object().scene().destroy(*victim);
  }
};

// GoogleTest builds a new fixture object for each test, so every TEST_F gets its own engine and an
// empty scene. Tests fill the scene first and then call scene->load(), which runs the create steps
// of the active objects.
struct Fixture : ::testing::Test {
  Engine engine;
  // Points at the scene returned by engine.load_empty, so it must not be used after the engine is
  // gone.
  Scene* scene = nullptr;
  void SetUp() override {
    g_calls.clear();
    // This switch is global and stays off after the test, which is why the log test at the end
    // turns echo on for itself.
    log_set_echo(false);
    engine.register_scene("Test", [](Scene&) {});
    scene = &engine.load_empty("Test");
  }
  // Object name and probe id are the same, so a test can use one string for both scene->find and
  // g_calls. The id is set only after add_component; before scene->load() that is early enough, as
  // awake has not run yet.
  Probe& probe(const std::string& name, GameObject* parent = nullptr) {
    auto& p = scene->create_object(name, parent).add_component<Probe>();
    p.id = name;
    return p;
  }
};

// Compares the first occurrence of each entry. A missing entry gives false, so
// EXPECT_TRUE(before(...)) also proves that both calls happened, but a false result does not prove
// the opposite order.
bool before(const std::string& a, const std::string& b) {
  auto ia = std::find(g_calls.begin(), g_calls.end(), a), ib = std::find(g_calls.begin(), g_calls.end(), b);
  return ia != g_calls.end() && ib != g_calls.end() && ia < ib;
}
}  // namespace

TEST_F(Fixture, CreateStepsRunForTheWholeSceneBeforeAnyStart) {
  probe("a");
  probe("b");
  auto& hidden = probe("hidden");
  // Switched off before load, so the create pass must pass over it.
  hidden.game_object().set_active(false);
  scene->load();
  // Accepts either timing for start: already run by load but after every create step, or not run
  // yet. The checks after the first frame are the strict ones.
  EXPECT_TRUE(before("b.awake", "a.start") || std::find(g_calls.begin(), g_calls.end(), "a.start") == g_calls.end());
  // A frame of 0.02 s is long enough for one fixed step, so the fixed entry exists and can be
  // compared with the update entry.
  engine.frame(0.02);
  EXPECT_TRUE(before("b.awake", "a.start"));
  EXPECT_TRUE(before("a.start", "a.fixed"));
  EXPECT_TRUE(before("a.fixed", "a.update"));
  // An inactive object gets its create step only when first activated.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "hidden.awake"), 0);
  // Activation runs awake inside this call, as the count right after it shows, but start still
  // waits for the next frame.
  hidden.game_object().set_active(true);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "hidden.awake"), 1);
  EXPECT_FALSE(hidden.started());
  engine.frame(0.02);
  EXPECT_TRUE(hidden.started());
}

TEST_F(Fixture, ObjectMadeDuringAFrameStartsNextFrameWithFieldsSetAfterCreation) {
  scene->load();
  engine.frame(1.0 / 60);
  class Spawner : public Component {
    TW_COMPONENT(Spawner)
   public:
    // Doubles as the guard that limits the spawner to one object, and as the test's handle to the
    // new probe.
    Probe* made = nullptr;
    void update() override {
      if (made) return;
      auto& p = scene().create_object("late").add_component<Probe>();
      p.id = "late";  // set after creation, before its start
      made = &p;
    }
  };
  // Added to a scene that is already running, between frames, so it starts and updates within the
  // very next frame. The probe it makes during that frame has to wait for the one after.
  auto& s = scene->create_object("spawner").add_component<Spawner>();
  engine.frame(1.0 / 60);  // spawner starts and makes "late"
  ASSERT_NE(s.made, nullptr);
  EXPECT_FALSE(s.made->started());
  EXPECT_EQ(s.made->updates, 0);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(s.made->started());
  EXPECT_EQ(s.made->updates, 1);
  EXPECT_TRUE(before("late.start", "late.update"));
}

TEST_F(Fixture, DestroyIsDeferredAndReferencesReadEmptyAfterwards) {
  auto& victim = probe("victim");
  probe("child", &victim.game_object());
  auto& k = scene->create_object("killer").add_component<Killer>();
  k.victim = &victim.game_object();
  // Taken before the kill. The plain reference `victim` dangles once the frame has run, so the
  // checks afterwards go through this reference and the scene lookups.
  Ref<Probe> ref = &victim;
  scene->load();
  engine.frame(1.0 / 60);
  EXPECT_FALSE(ref);  // gone at the end of the frame
  // Passing true includes inactive objects, so null here means the object is gone and not merely
  // hidden.
  EXPECT_EQ(scene->find("victim", true), nullptr);
  EXPECT_EQ(scene->find("child", true), nullptr);
  // Destroying the parent takes the child with it, and the child's on_destroy runs first.
  EXPECT_TRUE(before("child.destroy", "victim.destroy"));
  // A second destroy of a dead reference is harmless.
  engine.frame(1.0 / 60);
}

TEST_F(Fixture, DestroyNowDuringIterationSkipsTheVictim) {
  // Created before the victim so that its update comes first in the pass. In the other order the
  // victim would already have updated and the count of 0 below would fail.
  auto& k = scene->create_object("a_killer").add_component<Killer>();
  auto& victim = probe("victim");
  k.victim = &victim.game_object();
  k.now = true;
  scene->load();
  engine.frame(1.0 / 60);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "victim.update"), 0);
  EXPECT_EQ(scene->find("victim", true), nullptr);
  engine.frame(1.0 / 60);
}

// Runs an action once, from its update, on the frame it is armed.
class Switcher : public Component {
  TW_COMPONENT(Switcher)
 public:
  std::function<void()> action;
  void update() override {
    // The exchange empties the member before the call, so the action cannot run again next frame,
    // and a new action armed from inside it would not be overwritten.
    if (action) std::exchange(action, nullptr)();
  }
};

// Late updates only: the passes must still reach a class that has nothing else.
class LateOnly : public Component {
  TW_COMPONENT(LateOnly)
 public:
  int lates = 0;
  void late_update() override { ++lates; }
};

// Counts its updates outside itself, so the count outlives a destroyed component.
class Counted : public Component {
  TW_COMPONENT(Counted)
 public:
  // Must point at a live int before the first update, which dereferences it without a check.
  int* count = nullptr;
  void update() override { ++*count; }
};

// The per-frame passes keep their own lists; a change of activity made in the middle of a pass
// must reach it exactly as the flags say at the moment the pass comes to that component.
TEST_F(Fixture, ActivityChangedMidPassIsSeenWhereThePassHasNotYetBeen) {
  // One change made by the switch in the middle of a pass, with the number of updates each
  // neighbour should get in that frame and in the next.
  struct Case {
    const char* what;
    std::function<void(Component& earlier, Component& later)> act;
    int earlier_updates, later_updates;  // in the frame of the change
    int earlier_next, later_next;        // in the frame after it
  };
  // The update order is earlier, switch, later. Disabling the later one therefore gives 1 and 0 at
  // once, and 1 and 0 again next frame. Disabling the earlier one comes too late for the current
  // frame, giving 1 and 1, and shows only in the next, giving 0 and 1. Off and on again before the
  // pass arrives loses no update.
  const Case cases[] = {
      {"disable a later one", [](Component&, Component& l) { l.set_enabled(false); }, 1, 0, 1, 0},
      {"deactivate a later object", [](Component&, Component& l) { l.game_object().set_active(false); }, 1, 0, 1, 0},
      {"deactivate its parent", [](Component&, Component& l) { l.game_object().parent()->set_active(false); }, 1, 0, 1,
       0},
      {"destroy a later one", [](Component&, Component& l) { l.scene().destroy(l); }, 1, 0, 1, 0},
      {"destroy a later object", [](Component&, Component& l) { l.scene().destroy(l.game_object()); }, 1, 0, 1, 0},
      {"disable and enable again", [](Component&, Component& l) { l.set_enabled(false), l.set_enabled(true); }, 1, 1, 1,
       1},
      {"disable an earlier one", [](Component& e, Component&) { e.set_enabled(false); }, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A separate engine for each case, because several cases destroy or switch off objects that
    // the next case needs.
    Engine eng;
    eng.register_scene("T", [](Scene&) {});
    Scene& s = eng.load_empty("T");
    int earlier_n = 0, later_n = 0;
    // Creation order sets the order of the pass, so the switch has to be created between the two
    // counted components.
    auto& earlier = s.create_object("earlier").add_component<Counted>();
    earlier.count = &earlier_n;
    auto& sw = s.create_object("switch").add_component<Switcher>();
    auto& parent = s.create_object("parent");
    auto& later = s.create_object("later", &parent).add_component<Counted>();
    later.count = &later_n;
    s.load();
    eng.frame(1.0 / 60);
    eng.frame(1.0 / 60);
    // Both frames must have reached the later component before the change; otherwise an expected 0
    // could pass for the wrong reason.
    ASSERT_EQ(later_n, 2);
    // Captures by reference, which works because the action runs inside the next frame call, while
    // the case and both components still exist.
    sw.action = [&] { c.act(earlier, later); };
    int e0 = earlier_n, l0 = later_n;
    eng.frame(1.0 / 60);
    EXPECT_EQ(earlier_n - e0, c.earlier_updates);
    EXPECT_EQ(later_n - l0, c.later_updates);
    // From here only the local counters are read, since in the destroy cases `later` no longer
    // refers to a live component.
    e0 = earlier_n;
    l0 = later_n;
    eng.frame(1.0 / 60);
    EXPECT_EQ(earlier_n - e0, c.earlier_next);
    EXPECT_EQ(later_n - l0, c.later_next);
  }
}

TEST_F(Fixture, ReenabledAndReactivatedComponentsComeBackAndOnlyTheWaitingStart) {
  auto& p = probe("p");
  auto& hidden = probe("hidden");
  hidden.game_object().set_active(false);
  auto& late = scene->create_object("late").add_component<LateOnly>();
  auto& sw = scene->create_object("switch").add_component<Switcher>();
  scene->load();
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_EQ(late.lates, 2);
  EXPECT_EQ(p.updates, 2);
  // Off for a frame, between frames.
  p.set_enabled(false);
  engine.frame(1.0 / 60);
  EXPECT_EQ(p.updates, 2);
  p.set_enabled(true);
  engine.frame(1.0 / 60);
  EXPECT_EQ(p.updates, 3);
  // An object first activated from an update: created and enabled at once, started in the next
  // frame (after the pass that activated it), updated from then on; its start runs once.
  EXPECT_FALSE(hidden.awoken());
  // The activation happens inside the update pass, unlike the direct set_active calls elsewhere in
  // this test.
  sw.action = [&] { hidden.game_object().set_active(true); };
  engine.frame(1.0 / 60);
  EXPECT_TRUE(hidden.awoken());
  EXPECT_FALSE(hidden.started());
  EXPECT_EQ(hidden.updates, 0);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(hidden.started());
  EXPECT_EQ(hidden.updates, 1);
  // Off and on between frames must neither repeat start nor cost an update: the start count stays
  // at 1 while updates goes from 1 to 2.
  hidden.game_object().set_active(false);
  hidden.game_object().set_active(true);
  engine.frame(1.0 / 60);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "hidden.start"), 1);
  EXPECT_EQ(hidden.updates, 2);
  // A component added to a live object between frames joins every pass.
  auto& extra = p.game_object().add_component<LateOnly>();
  engine.frame(1.0 / 60);
  EXPECT_EQ(extra.lates, 1);
  // One late update for each of the eight frames this test has run, untouched by the changes made
  // to the other components.
  EXPECT_EQ(late.lates, 8);
}

TEST_F(Fixture, DestroyAfterDelayUsesScaledTime) {
  auto& p = probe("timed");
  scene->load();
  // The delay counts scaled time: 20 frames of 0.02 s give 0.4 s, the 100 frames at scale 0 add
  // nothing, and 6 more frames bring it to 0.52 s, past the 0.5 s limit.
  scene->destroy(p.game_object(), 0.5f);
  Ref<GameObject> ref = &p.game_object();
  engine.run_frames(20, 0.02);  // 0.4 s
  EXPECT_TRUE(ref);
  engine.time().set_time_scale(0);
  engine.run_frames(100, 0.02);
  EXPECT_TRUE(ref);
  engine.time().set_time_scale(1);
  engine.run_frames(6, 0.02);
  EXPECT_FALSE(ref);
}

TEST_F(Fixture, InstantiateCopiesFieldsRemapsInnerReferencesAndNamesClone) {
  // A small tree with references in both directions: the root points at its own child, and the
  // child points at an object outside the tree. Cloning has to treat the two kinds differently.
  GameObject& tmpl = scene->create_template("Dog");
  auto& root = tmpl.add_component<Probe>();
  root.id = "dogroot";
  GameObject& eye = scene->create_object("eye", &tmpl);
  auto& eyep = eye.add_component<Probe>();
  eyep.id = "dogeye";
  auto& outside = probe("outside");
  root.other = &eye;                    // inside: remapped
  root.peer = &eyep;                    // inside: remapped
  eyep.other = &outside.game_object();  // outside: kept
  scene->load();
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "dogroot.awake"), 0);  // templates never run
  // Even a search that includes inactive objects does not find a template.
  EXPECT_EQ(scene->find("Dog", true), nullptr);

  GameObject& copy = scene->instantiate(tmpl, Vec3{3, 4, 0});
  EXPECT_EQ(copy.name, "Dog(Clone)");
  EXPECT_FLOAT_EQ(copy.transform().position().x, 3);
  auto* cp = copy.get_component<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->id, "dogroot");
  // The clone must point at its own child. A plain copy of the reference would still point at the
  // template's eye.
  EXPECT_EQ(cp->other.get(), copy.child(0));
  EXPECT_EQ(cp->peer.get(), copy.child(0)->get_component<Probe>());
  EXPECT_EQ(copy.child(0)->get_component<Probe>()->other.get(), &outside.game_object());
  // The entry reads "dogroot" and not the default "p", so the fields were copied before awake ran.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "dogroot.awake"), 1);  // create step at once
  EXPECT_FALSE(cp->started());
  engine.frame(1.0 / 60);
  EXPECT_TRUE(cp->started());
}

TEST_F(Fixture, ParentChangeKeepsWorldPosition) {
  GameObject& a = scene->create_object("a");
  a.transform().set_position({10, 0, 0});
  // With a turned 90 degrees about z, the world offset from a to b, (0, 5), becomes (5, 0) in a's
  // local space.
  a.transform().set_local_euler_angles({0, 0, 90});
  GameObject& b = scene->create_object("b");
  b.transform().set_position({10, 5, 0});
  b.set_parent(&a);
  EXPECT_NEAR(b.transform().position().x, 10, 1e-4);
  EXPECT_NEAR(b.transform().position().y, 5, 1e-4);
  EXPECT_NEAR(b.transform().local_position().x, 5, 1e-4);  // a is turned by 90 degrees
  EXPECT_NEAR(b.transform().local_position().y, 0, 1e-4);
  // Moving the parent carries the child along: the local (5, 0) turned by 90 degrees gives the
  // world position (0, 5).
  a.transform().set_position({0, 0, 0});
  EXPECT_NEAR(b.transform().position().y, 5, 1e-4);
  EXPECT_NEAR(b.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(a.transform().up().x, -1, 1e-4);
  EXPECT_NEAR(b.transform().up().y, 1, 1e-4);  // b kept its world rotation
}

TEST_F(Fixture, FindByNameTagTypeAndPath) {
  auto& p = probe("Player");
  p.game_object().tag = "Player";
  GameObject& axe = scene->create_object("axe", &p.game_object());
  axe.tag = "Weapon";
  // Inactive objects are left out of lookups by default and appear only when the extra argument is
  // true, so the axe is checked both ways.
  axe.set_active(false);
  scene->load();
  EXPECT_EQ(scene->find("axe"), nullptr);
  EXPECT_EQ(scene->find("axe", true), &axe);
  EXPECT_EQ(scene->find_path("Player/axe", true), &axe);
  EXPECT_EQ(scene->find_with_tag("Player"), &p.game_object());
  EXPECT_EQ(scene->find_with_tag("Weapon"), nullptr);
  EXPECT_EQ(scene->find_all_with_tag("Weapon", true).size(), 1u);
  EXPECT_EQ(scene->find_object_of_type<Probe>(), &p);
  EXPECT_EQ(scene->find_component_by_type_name("Probe"), &p);
  GameObject& plain = scene->create_object("plain");
  EXPECT_TRUE(plain.compare_tag("Untagged"));
  EXPECT_TRUE(plain.compare_tag(""));
}

// --- sequences --------------------------------------------------------------------------

namespace {
// Holds coroutines that append to log as they advance. Starting one runs it up to its first
// co_await; later parts run from engine frames once the wait is over.
class Seq : public Component {
  TW_COMPONENT(Seq)
 public:
  std::vector<std::string> log;
  Sequence scaled(float t) {
    // Logged before the first wait, so a test can tell that a sequence began even if it is stopped
    // before it resumes.
    log.push_back("first");
    co_await wait(t);
    log.push_back("scaled");
  }
  Sequence real(float t) {
    co_await wait_real(t);
    log.push_back("real");
  }
  Sequence until(bool* flag) {
    // The lambda copies the pointer, not the flag, so the caller's bool must stay alive as long as
    // the sequence may still poll it.
    co_await wait_until([flag] { return *flag; });
    log.push_back("until");
  }
  Sequence frames() {
    co_await next_frame();
    log.push_back("frame1");
    co_await next_frame();
    log.push_back("frame2");
  }
  Sequence parent() {
    // Awaiting another sequence runs it to its end first, so the log reads "first", "scaled",
    // "parent".
    co_await scaled(0.1f);
    log.push_back("parent");
  }
  Sequence self_destroy() {
    co_await wait(0.05f);
    scene().destroy(game_object());
    log.push_back("after");  // a deferred destroy: the object lives to the end of the frame
    // The object is gone at the end of this frame, long before 1 s has passed, so the sequence is
    // dropped here and never resumes.
    co_await wait(1.0f);
    log.push_back("never");
  }
  // Static because the component no longer exists when it is incremented; writing to the log
  // member at that point would touch destroyed memory.
  static inline int steps_after_destroy_now = 0;
  Sequence self_destroy_now() {
    co_await wait(0.05f);
    scene().destroy_now(game_object());
    ++steps_after_destroy_now;  // the step goes on to its end, touching nothing of `this`
  }
  int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
};
}  // namespace

TEST_F(Fixture, SequenceTimingTable) {
  // One run: the time scale, how many frames of 1/60 s to play, which log entry to look for and
  // how often it should be there.
  struct Case {
    const char* name;
    float scale;
    int frames;
    const char* expect;
    int expected;
  };
  // At 1/60 s per frame; a wait of 0.5 s is over in frame 30 (0.5 s passed).
  const Case cases[] = {
      {"scaled wait not yet over", 1, 29, "scaled", 0},
      {"scaled wait over", 1, 30, "scaled", 1},
      {"scaled wait frozen at time scale 0", 0, 120, "scaled", 0},
      {"real wait goes on at time scale 0", 0, 30, "real", 1},
      {"real wait not yet over", 0, 29, "real", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Scene& s = e.load_empty("S");
    auto& q = s.create_object("q").add_component<Seq>();
    s.load();
    e.time().set_time_scale(c.scale);
    e.frame(0);  // join
    // Both sequences run in every case, and the case picks which one is checked. At 29 frames
    // 0.483 s have passed, at 30 frames 0.5 s; at scale 0 only the real wait advances.
    q.start_sequence(q.scaled(0.5f));
    q.start_sequence(q.real(0.5f));
    EXPECT_EQ(q.count("first"), 1);  // first step runs at once
    for (int i = 0; i < c.frames; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(q.count(c.expect), c.expected);
  }
}

TEST_F(Fixture, SequenceStopUntilFramesChildAndEndings) {
  auto& q = scene->create_object("q").add_component<Seq>();
  scene->load();
  engine.frame(0);
  bool flag = false;
  SequenceId a = q.start_sequence(q.scaled(0.1f));
  q.start_sequence(q.until(&flag));
  q.start_sequence(q.frames());
  // Stopped before any frame has run. The ten frames below last about 0.17 s, so the 0.1 s wait
  // would have ended by then if the stop had failed.
  q.stop_sequence(a);
  engine.frame(1.0 / 60);
  // Each next_frame costs one frame, so a single frame gets past the first but not the second.
  EXPECT_EQ(q.count("frame1"), 1);
  EXPECT_EQ(q.count("frame2"), 0);
  flag = true;
  engine.run_frames(10, 1.0 / 60);
  EXPECT_EQ(q.count("until"), 1);
  EXPECT_EQ(q.count("frame2"), 1);
  EXPECT_EQ(q.count("scaled"), 0);  // stopped

  // A sequence waiting on a child resumes after it.
  q.log.clear();
  q.start_sequence(q.parent());
  engine.run_frames(10, 1.0 / 60);
  // The log was cleared, so exactly three entries also shows that none of the earlier sequences is
  // still writing.
  ASSERT_EQ(q.log.size(), 3u);
  EXPECT_EQ(q.log[1], "scaled");
  EXPECT_EQ(q.log[2], "parent");

  // Stop all, including ones another component started on it.
  q.log.clear();
  q.start_sequence(q.scaled(0.1f));
  q.start_sequence(q.real(0.1f));
  q.stop_all_sequences();
  engine.run_frames(20, 1.0 / 60);
  EXPECT_EQ(q.count("scaled") + q.count("real"), 0);

  // Deactivation ends them.
  q.start_sequence(q.scaled(0.1f));
  // Deactivating the object ends its sequences for good; switching it back on at once does not
  // revive them.
  q.game_object().set_active(false);
  q.game_object().set_active(true);
  engine.run_frames(20, 1.0 / 60);
  EXPECT_EQ(q.count("scaled"), 0);
  EXPECT_EQ(scene->sequence_count(), 0u);
}

TEST_F(Fixture, SequenceMayDestroyItsOwnObject) {
  auto& q = scene->create_object("q").add_component<Seq>();
  scene->load();
  engine.frame(0);
  // The component's log dies with the object, so this test watches the reference and the scene's
  // sequence count instead.
  Ref<GameObject> ref = &q.game_object();
  q.start_sequence(q.self_destroy());
  engine.run_frames(10, 1.0 / 60);
  EXPECT_FALSE(ref);
  // A leftover sequence, still inside its 1 s wait, would show up here as a count of 1.
  EXPECT_EQ(scene->sequence_count(), 0u);

  auto& q2 = scene->create_object("q2").add_component<Seq>();
  // A frame of zero length lets the new object join the scene without using up any of the wait.
  engine.frame(0);
  Ref<GameObject> ref2 = &q2.game_object();
  q2.start_sequence(q2.self_destroy_now());
  engine.run_frames(10, 1.0 / 60);
  EXPECT_FALSE(ref2);
  EXPECT_EQ(Seq::steps_after_destroy_now, 1);
  EXPECT_EQ(scene->sequence_count(), 0u);
}

TEST(Input, KeyDownSeenByExactlyOneFixedStepAndOneFrame) {
  Engine e;
  Scene& s = e.load_empty("S");
  class Reader : public Component {
    TW_COMPONENT(Reader)
   public:
    int fixed_seen = 0, update_seen = 0;
    // Counts the steps in which the press is visible, so a press seen twice would give 2.
    void fixed_update() override { fixed_seen += input().key_down(Key::U); }
    void update() override { update_seen += input().key_down(Key::U); }
  };
  auto& r = s.create_object("r").add_component<Reader>();
  s.load();
  e.frame(0.02);
  // A frame with no fixed step: the latch waits for the next one.
  e.input().push_key(Key::U, true);
  // Too short for a fixed step of 0.02 s, so only update sees the press.
  e.frame(0.005);
  EXPECT_EQ(r.update_seen, 1);
  EXPECT_EQ(r.fixed_seen, 0);
  // The leftover 0.005 s plus 0.05 s covers two steps of 0.02 s. The first takes the press, the
  // second no longer sees it, and update does not see it a second time.
  e.frame(0.05);  // two fixed steps, one sees it
  EXPECT_EQ(r.fixed_seen, 1);
  EXPECT_EQ(r.update_seen, 1);
  // The key is still held, so key stays true although key_down has already been used up.
  EXPECT_TRUE(e.input().key(Key::U));
}

TEST(Time, ScaledDeltaIsClampedAndFixedStepsFollowScaledTime) {
  Engine e;
  Scene& s = e.load_empty("S");
  class Counter : public Component {
    TW_COMPONENT(Counter)
   public:
    int steps = 0;
    void fixed_update() override { ++steps; }
  };
  auto& c = s.create_object("c").add_component<Counter>();
  s.load();
  e.frame(0);
  // Only the scaled delta is clamped; the unscaled one keeps the full 2 s. One third of a second
  // holds 16 whole steps of 0.02 s, with about 0.013 s left over.
  e.frame(2.0);  // clamped to 1/3 s
  EXPECT_NEAR(e.time().delta_time(), 1.0 / 3, 1e-6);
  EXPECT_NEAR(e.time().unscaled_delta_time(), 2.0, 1e-6);
  EXPECT_EQ(c.steps, 16);
  e.time().set_time_scale(0);
  e.run_frames(10, 0.02);
  EXPECT_EQ(c.steps, 16);
  e.time().set_time_scale(1);
  // 50 frames of 0.02 s add 50 steps to the 16. The remainder kept from the clamped frame is too
  // small to add another.
  e.run_frames(50, 0.02);
  EXPECT_EQ(c.steps, 66);
}

TEST(Random, RangesAndDeterminism) {
  // Equal seeds must give equal streams, checked draw by draw.
  tw::Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next_u32(), b.next_u32());
  tw::Random r(7);
  bool saw_min = false, saw_max = false;
  for (int i = 0; i < 20000; ++i) {
    // The integer range excludes its upper end, so -5 to 5 yields -5 through 4; the flags make
    // sure both ends really occur. The float range may include its upper end.
    int v = r.range(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LT(v, 5);
    saw_min |= v == -5;
    saw_max |= v == 4;
    float f = r.range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
  }
  EXPECT_TRUE(saw_min && saw_max);
  // An empty range returns its lower bound.
  EXPECT_EQ(r.range(3, 3), 3);
}

TEST(Time, WaitsEndingOnAFrameBoundaryResumeOnThatFrame) {
  Engine e;
  Scene& s = e.load_empty("S");
  auto& q = s.create_object("q").add_component<Seq>();
  s.load();
  e.frame(0);
  q.start_sequence(q.scaled(0.5f));
  // 24 frames make 0.48 s. Since 0.02 has no exact binary form, the summed time may miss 0.5 by a
  // rounding error, yet the wait must still end on frame 25 and not one later.
  e.run_frames(24, 0.02);
  EXPECT_EQ(q.count("scaled"), 0);
  e.frame(0.02);  // 25 frames of 0.02 s: exactly 0.5 s
  EXPECT_EQ(q.count("scaled"), 1);
}

// Quiet runs echo only warnings and errors; the capture that tests read keeps every line.
TEST(Log, EchoLevelHidesPlainLinesFromStderrButNotFromTheCapture) {
  // Echo is global and Fixture::SetUp turns it off, so this test cannot rely on the setting it
  // finds.
  tw::log_set_echo(true);
  // Drops lines logged by earlier tests, so that the count of 3 below is exact.
  tw::log_clear();
  tw::log_set_echo_level(tw::LogLevel::Warning);
  testing::internal::CaptureStderr();
  tw::log("chatty");
  tw::log_warning("careful");
  tw::log_error("broken");
  std::string echoed = testing::internal::GetCapturedStderr();
  // Put back before the checks, because a failing ASSERT leaves the test early and the level would
  // stay raised for later tests.
  tw::log_set_echo_level(tw::LogLevel::Plain);
  EXPECT_EQ(echoed, "warning: careful\nerror: broken\n");
  ASSERT_EQ(tw::log_lines().size(), 3u);
  EXPECT_EQ(tw::log_lines()[0].text, "chatty");

  // With the level at Plain again, ordinary lines reach stderr, and without a prefix.
  testing::internal::CaptureStderr();
  tw::log("chatty again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chatty again\n");
}
