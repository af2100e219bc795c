#pragma once
// Recorded input: every event a player (or the autoplayer) gives the game, with the frame it was
// given in, the seed, the first scene and the store the run began with. Played back headless it
// makes the same game again, frame for frame.
//
// The file is text, one record a line:
//   totemwood-input 1
//   seed N
//   scene NAME
//   pref int KEY V | pref float KEY V     the store at the start
//   first-start                           the settings had not recorded the brightness yet: the
//                                         menu opens on the brightness screen (without this
//                                         line a replay starts with the brightness set, as every
//                                         recording from before that screen was made)
//   F key down|up NAME                    F: frames run before the event was given
//   F mouse down|up, F move X Y, F touch ID began|moved|ended|canceled X Y
//   F joystick X Y, F joystick off, F release
//   F pad down|up BUTTON, F padstick X Y, F pad connected|disconnected, F focuslost
//   F dt SECONDS                          frame F ran this long (left out at 1/60 s)
//   F end                                 the run stopped after frame F
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"

namespace tw::app {

// Writes the file while the run goes on. Install after the first scene is loaded.
class InputRecorder : public EngineService, public Input::Observer {
 public:
  InputRecorder(Engine& e, const std::string& path, std::uint64_t seed, const std::string& scene);
  ~InputRecorder() override;  // writes the end line
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  bool ok() const { return file_ != nullptr; }

  void end_frame(Scene* scene, double real_dt) override;
  void key(Key k, bool down) override;
  void mouse_button(bool down) override;
  void mouse_move(Vec2 pos) override;
  void touch(int id, Vec2 pos, TouchPhase phase) override;
  void joystick(std::optional<Vec2> value) override;
  void release_all() override;
  void pad_button(PadButton b, bool down) override;
  void pad_stick(Vec2 v) override;
  void pad_connected(bool connected) override;
  void focus_lost() override;

 private:
  void line(const char* fmt, ...);
  Engine& engine_;
  std::FILE* file_ = nullptr;
};

struct Recording {
  struct Event {
    std::uint64_t frame = 0;
    std::string what;  // the rest of the line: "key down Space", "joystick 1 0", ...
  };
  std::uint64_t seed = 0;
  std::string scene;
  std::vector<std::pair<std::string, double>> int_prefs, float_prefs;
  bool first_start = false;  // the brightness screen comes first
  std::vector<Event> events;
  std::vector<std::pair<std::uint64_t, double>> dts;  // frame, seconds
  std::uint64_t end_frame = 0;
};

// Reads a recording; false with `why` (naming the line) when it is not one.
bool read_recording(const std::string& path, Recording& out, std::string& why);

// Plays a recording's events back at their frames. prime() gives the events of frame 0 (before
// the first frame); each end_frame gives those of the frame just run.
class InputReplayer : public EngineService {
 public:
  InputReplayer(Engine& e, const Recording& r) : engine_(e), rec_(r) {}
  void prime() { give(0); }
  void end_frame(Scene* scene, double real_dt) override;
  // The length of the next frame: as recorded, 1/60 s when not.
  double next_dt();
  bool done() const { return engine_.time().frame_count() >= rec_.end_frame; }

 private:
  void give(std::uint64_t frame);
  Engine& engine_;
  const Recording& rec_;
  std::size_t next_ = 0;
  std::size_t next_dt_ = 0;
};

// The state a replay is judged by: the store, and where the player and every dog and giant
// stand (rounded to 1/100 unit), as "replay: ..." lines, the last one a checksum of the rest.
std::vector<std::string> replay_state(Engine& e);

}  // namespace tw::app
