/*
 * Turns the input events of a run into timestamped text lines, reads such a file back, and pushes
 * the events into the engine's input again at the same frame counts. The recorder writes the
 * opening settings first and then attaches itself as input observer, so events stream to disk as
 * they arrive. read_recording checks and sorts the lines into a Recording, which the replayer
 * walks with two forward-only cursors, one for events and one for frame lengths. Both sides stamp
 * by the engine's frame count, which is what keeps them aligned. replay_state then condenses the
 * result into lines that two runs can be compared by.
 */
#include "app/lib/input_record.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>

#include "app/lib/prefs_port.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/golem.hpp"

namespace tw::app {

namespace {

// Shared by both directions: the recorder leaves out frames of exactly this length and next_dt()
// puts it back, so changing it changes how existing recordings play.
constexpr double kFrame = 1.0 / 60.0;

// Stationary has no word of its own, so such a touch comes back from a recording as Moved.
const char* phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
  }
  return "moved";
}

// Takes the words phase_name() writes; for any other word the result is empty and give() falls
// back to Moved.
std::optional<TouchPhase> phase_from(const std::string& s) {
  if (s == "began") return TouchPhase::Began;
  if (s == "moved") return TouchPhase::Moved;
  if (s == "ended") return TouchPhase::Ended;
  if (s == "canceled") return TouchPhase::Canceled;
  return std::nullopt;
}

// FNV-1a over the text.
std::uint32_t fnv(const std::string& s, std::uint32_t h = 2166136261u) {
  // The product wraps at 32 bits. Passing an earlier result as h continues that hash, so hashing
  // pieces in order equals hashing them joined.
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

// --- recording ---------------------------------------------------------------------------------

InputRecorder::InputRecorder(Engine& e, const std::string& path, std::uint64_t seed, const std::string& scene)
    : engine_(e), file_(std::fopen(path.c_str(), "w")) {
  // With no file the observer is never attached, and line() and the destructor do nothing; ok()
  // tells the caller.
  if (!file_) {
    log_error("Input record " + path + " could not be written");
    return;
  }
  line("totemwood-input 1");
  line("seed %" PRIu64, seed);
  line("scene %s", scene.c_str());
  // Preferences that are neither Int nor Float are left out of the recording. Nine significant
  // digits are enough to restore a float exactly.
  for (const std::string& k : pref_keys()) {
    const PrefValue v = pref_read(k);
    if (v.kind == PrefValue::Int) line("pref int %s %d", k.c_str(), static_cast<int>(v.value));
    else if (v.kind == PrefValue::Float) line("pref float %s %.9g", k.c_str(), v.value);
  }
  if (!access().brightnessSet) line("first-start");
  // Attached last, so no event line can come before the settings.
  e.input().set_observer(this);
}

// Detaches before closing, so the input can't call an observer that is gone. This uses the engine,
// which therefore has to outlive the recorder.
InputRecorder::~InputRecorder() {
  if (!file_) return;
  engine_.input().set_observer(nullptr);
  line("%" PRIu64 " end", engine_.time().frame_count());
  std::fclose(file_);
}

void InputRecorder::line(const char* fmt, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(file_, fmt, args);
  va_end(args);
  std::fputc('\n', file_);
}

// Pasted in front of a format string, so the frame count must be the first argument after it.
#define TW_AT "%" PRIu64 " "

// The comparison is exact on purpose: a frame that differs even in the last bit gets a line, and
// 17 digits bring the same double back.
void InputRecorder::end_frame(Scene*, double real_dt) {
  if (real_dt != kFrame) line(TW_AT "dt %.17g", engine_.time().frame_count(), real_dt);
}
void InputRecorder::key(Key k, bool down) {
  line(TW_AT "key %s %s", engine_.time().frame_count(), down ? "down" : "up", key_name(k));
}
void InputRecorder::mouse_button(bool down) {
  line(TW_AT "mouse %s", engine_.time().frame_count(), down ? "down" : "up");
}
void InputRecorder::mouse_move(Vec2 p) { line(TW_AT "move %.9g %.9g", engine_.time().frame_count(), p.x, p.y); }
void InputRecorder::touch(int id, Vec2 p, TouchPhase phase) {
  line(TW_AT "touch %d %s %.9g %.9g", engine_.time().frame_count(), id, phase_name(phase), p.x, p.y);
}
void InputRecorder::joystick(std::optional<Vec2> v) {
  if (v) line(TW_AT "joystick %.9g %.9g", engine_.time().frame_count(), v->x, v->y);
  else line(TW_AT "joystick off", engine_.time().frame_count());
}
void InputRecorder::release_all() { line(TW_AT "release", engine_.time().frame_count()); }
void InputRecorder::pad_button(PadButton b, bool down) {
  line(TW_AT "pad %s %s", engine_.time().frame_count(), down ? "down" : "up", pad_button_name(b));
}
void InputRecorder::pad_stick(Vec2 v) { line(TW_AT "padstick %.9g %.9g", engine_.time().frame_count(), v.x, v.y); }
void InputRecorder::pad_connected(bool connected) {
  line(TW_AT "pad %s", engine_.time().frame_count(), connected ? "connected" : "disconnected");
}
void InputRecorder::focus_lost() { line(TW_AT "focuslost", engine_.time().frame_count()); }

#undef TW_AT

// --- reading -----------------------------------------------------------------------------------

bool read_recording(const std::string& path, Recording& out, std::string& why) {
  // Fields of `out` are filled as lines are read, so after a false return it may hold part of a
  // recording.
  std::ifstream in(path);
  if (!in) {
    why = path + ": cannot be read";
    return false;
  }
  std::string text;
  int n = 0;
  bool header = false, ended = false;
  // Always returns false, so a caller can set the reason and leave in one statement.
  auto bad = [&](const std::string& what) {
    why = path + ":" + std::to_string(n) + ": " + what;
    return false;
  };
  std::uint64_t last = 0;
  while (std::getline(in, text)) {
    ++n;
    if (text.empty()) continue;
    std::istringstream ls(text);
    std::string first;
    ls >> first;
    // The first line that isn't empty must be the header; later lines are only looked at once it
    // has passed.
    if (!header) {
      int version = 0;
      if (first != "totemwood-input" || !(ls >> version) || version != 1) return bad("not a totemwood input record");
      header = true;
      continue;
    }
    if (first == "seed") {
      if (!(ls >> out.seed)) return bad("a seed needs a number");
    } else if (first == "scene") {
      if (!(ls >> out.scene)) return bad("a scene needs a name");
    } else if (first == "first-start") {
      out.first_start = true;
    } else if (first == "pref") {
      std::string kind, key;
      double v = 0;
      if (!(ls >> kind >> key >> v) || (kind != "int" && kind != "float")) return bad("pref int|float KEY VALUE");
      (kind == "int" ? out.int_prefs : out.float_prefs).push_back({key, v});
    } else {
      char* end = nullptr;
      const unsigned long long f = std::strtoull(first.c_str(), &end, 10);
      // strtoull stops at the first character that isn't a digit, so "12x" leaves *end at 'x' and
      // is refused.
      if (first.empty() || *end) return bad("an event starts with its frame");
      // Equal frames are fine, since several events can share one. The order matters because the
      // replayer's cursors never step back.
      if (f < last) return bad("frames go backwards");
      last = f;
      // Keeps the event without its frame: "12 key down Space" is stored as frame 12 and "key down
      // Space".
      std::string rest;
      std::getline(ls >> std::ws, rest);
      std::istringstream rs(rest);
      std::string kind;
      rs >> kind;
      if (kind == "end") {
        out.end_frame = f;
        ended = true;
        break;
      }
      // Frame lengths go to a list of their own, as next_dt() needs them before the frame runs and
      // give() only after it.
      if (kind == "dt") {
        double dt = 0;
        if (!(rs >> dt) || !std::isfinite(dt) || dt < 0) return bad("dt needs seconds");
        out.dts.push_back({f, dt});
        continue;
      }
      // Only the event's first word is checked here; give() parses the rest.
      if (kind != "key" && kind != "mouse" && kind != "move" && kind != "touch" && kind != "joystick" &&
          kind != "release" && kind != "pad" && kind != "padstick" && kind != "focuslost")
        return bad("unknown event '" + kind + "'");
      out.events.push_back({f, rest});
    }
  }
  if (!header) return bad("empty");
  // The recorder writes the end line in its destructor, so a run that stopped abruptly lacks it.
  if (!ended) return bad("no end line: the recording was cut short");
  return true;
}

// --- playing back ------------------------------------------------------------------------------

void InputReplayer::give(std::uint64_t frame) {
  // Hands over events in file order up to and including `frame`. With events at 3, 3 and 7,
  // give(3) pushes two and leaves the cursor on the third until frame 7.
  Input& in = engine_.input();
  while (next_ < rec_.events.size() && rec_.events[next_].frame <= frame) {
    std::istringstream s(rec_.events[next_++].what);
    std::string kind, a;
    s >> kind;
    if (kind == "key") {
      std::string name;
      s >> a >> name;
      in.push_key(key_from_name(name), a == "down");
    } else if (kind == "mouse") {
      s >> a;
      in.push_mouse_button(a == "down");
    } else if (kind == "move") {
      float x = 0, y = 0;
      s >> x >> y;
      in.push_mouse_move({x, y});
    } else if (kind == "touch") {
      int id = 0;
      float x = 0, y = 0;
      s >> id >> a >> x >> y;
      in.push_touch(id, {x, y}, phase_from(a).value_or(TouchPhase::Moved));
    } else if (kind == "joystick") {
      // The second word is either "off" or the X value, so it is read as text first: "joystick 1
      // 0" gives a = "1" and y = 0.
      s >> a;
      if (a == "off") {
        in.set_joystick_override(std::nullopt);
      } else {
        float y = 0;
        s >> y;
        in.set_joystick_override(Vec2{std::strtof(a.c_str(), nullptr), y});
      }
    } else if (kind == "release") {
      in.release_all();
    } else if (kind == "pad") {
      // Connection changes and buttons share the word "pad"; the second word tells them apart.
      s >> a;
      if (a == "connected" || a == "disconnected") {
        in.push_pad_connected(a == "connected");
      } else {
        std::string name;
        s >> name;
        in.push_pad_button(pad_button_from_name(name), a == "down");
      }
    } else if (kind == "padstick") {
      float x = 0, y = 0;
      s >> x >> y;
      in.push_pad_stick({x, y});
    } else if (kind == "focuslost") {
      in.push_focus_lost();
    }
  }
}

// An event that arrived after frame 12 and before frame 13 was stamped 12, so it is given again
// once 12 has ended.
void InputReplayer::end_frame(Scene*, double) { give(engine_.time().frame_count()); }

// Call before running a frame: with 4 frames run it looks for a length stamped 5. The entry isn't
// consumed, so asking twice gives the same answer.
double InputReplayer::next_dt() {
  const std::uint64_t f = engine_.time().frame_count() + 1;
  while (next_dt_ < rec_.dts.size() && rec_.dts[next_dt_].first < f) ++next_dt_;
  if (next_dt_ < rec_.dts.size() && rec_.dts[next_dt_].first == f) return rec_.dts[next_dt_].second;
  return kFrame;
}

// --- the state a replay is judged by -------------------------------------------------------------

std::vector<std::string> replay_state(Engine& e) {
  // Without a scene the result is just the heading, the preferences and the checksum.
  std::vector<std::string> out;
  char buf[160];
  out.push_back("replay: scene " + e.scene_name() + ", frame " + std::to_string(e.time().frame_count()));
  for (const std::string& k : pref_keys()) {
    const PrefValue v = pref_read(k);
    if (v.kind == PrefValue::Int)
      std::snprintf(buf, sizeof buf, "replay: pref %s = %d", k.c_str(), static_cast<int>(v.value));
    else std::snprintf(buf, sizeof buf, "replay: pref %s = %.4f", k.c_str(), v.value);
    out.push_back(buf);
  }
  auto where = [&](const GameObject& g) {
    // For example 1.234 becomes 123.4, then 123, then 1.23; -0.004 rounds to -0, and adding 0.0
    // makes it 0.
    const Vec2 p = g.transform().position().xy();
    // Rounded, and -0 written as 0, so the figures do not flicker in the last place.
    const double x = std::round(p.x * 100) / 100 + 0.0, y = std::round(p.y * 100) / 100 + 0.0;
    std::snprintf(buf, sizeof buf, "replay: %s at (%.2f, %.2f)", g.name.c_str(), x, y);
    out.push_back(buf);
  };
  if (Scene* s = e.scene()) {
    if (GameObject* p = s->find("Player")) {
      where(*p);
      if (auto* m = p->get_component<movement>()) {
        std::snprintf(buf, sizeof buf, "replay: totems %d/%d, dogs killed %d, lives %d", m->currPages, m->pages2,
                      m->dogsKilled, m->lives);
        out.push_back(buf);
      }
    }
    // The checksum depends on the order of the lines, so it also depends on the order in which
    // these objects are found.
    for (Dog* d : s->find_objects_of_type<Dog>(true)) where(d->game_object());
    for (Golem* g : s->find_objects_of_type<Golem>(true)) where(g->game_object());
  }
  std::uint32_t h = 2166136261u;
  // The newline makes line boundaries count: "ab", "c" hashes differently from "a", "bc". The
  // checksum line is appended afterwards and isn't part of its own hash.
  for (const std::string& l : out) h = fnv(l + "\n", h);
  std::snprintf(buf, sizeof buf, "replay: checksum %08x", h);
  out.push_back(buf);
  return out;
}

}  // namespace tw::app
