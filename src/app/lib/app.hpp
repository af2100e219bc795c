#pragma once
// The program: options in, a scene running in a window or headless, an exit code out.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/lib/options.hpp"

namespace tw {

class Engine;

// Headless frames when nothing else says how long to run (10 s of game time).
constexpr long kDefaultHeadlessFrames = 600;

// Runs the program with parsed options on an engine whose scenes are registered. Exit codes:
// 0 fine, 1 a failed expectation or a run-time failure (no window could be opened for a run
// that is not headless), 2 bad arguments or a bad script line.
int run_app(Engine& engine, const AppOptions& options, std::ostream& out, std::ostream& err);

// main(): parses argv, registers every scene, runs.
int app_main(int argc, char** argv, const char* version);

}  // namespace tw
