// Fuzzes the console's script runner: any text run against "ConsoleTest" must end with exit
// code 0, 1 or 2, never a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/lib/console.hpp"
#include "common/scene_names.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "scenes/test_scenes.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tw::log_set_echo(false);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::log_clear();
  std::string script(reinterpret_cast<const char*>(data), size);
  // A fresh engine and store per script: a script may load scenes, change time and store keys.
  tw::Prefs store;  // in memory
  tw::set_prefs(&store);
  {
    tw::Engine engine;
    register_test_scenes(engine);
    engine.load_now(scene_names::kConsoleTest);
    std::ostringstream out, err;
    tw::ConsoleResult r = tw::run_console(engine, script, "fuzz.tws", out, err);
    if (r.exit_code < 0 || r.exit_code > 2) {
      std::fprintf(stderr, "fuzz_console: exit code %d\n", r.exit_code);
      std::abort();
    }
  }
  tw::set_prefs(nullptr);
  return 0;
}
