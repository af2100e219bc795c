#pragma once
// The console: scripts of commands that drive the running game headless (load a scene, press
// keys, advance time, read and write fields, expect values and log lines).
//
// One command per line, `#` starts a comment (outside quotes). The whole script is checked
// before anything runs: an unknown command or a malformed argument stops it with exit code 2
// and nothing is played. While it runs, a line that cannot be carried out (no such object for
// `set`, no such field, a value that does not fit the field) stops it with exit code 2 as well.
// A failed expectation prints `FAIL <line>: <expected> / <found>` and the run goes on; the
// result is 1 after the last line if any expectation failed, else 0.
#include <functional>
#include <iosfwd>
#include <string>

namespace tw {

class Engine;

struct ConsoleHost {
  // Draws the current frame and writes it as a PNG; false (with a reason) when it cannot.
  std::function<bool(const std::string& path, std::string& why)> screenshot;
};

struct ConsoleResult {
  int exit_code = 0;  // 0 all held, 1 an expectation failed, 2 a bad line
  int failures = 0;
  int lines_run = 0;
};

// Runs a script on the engine, one line at a time, between frames. `source` names the script
// in error messages. `out` gets print lines, FAIL lines and notes; `err` gets errors.
ConsoleResult run_console(Engine& engine, const std::string& script, const std::string& source, std::ostream& out,
                          std::ostream& err, const ConsoleHost& host = {});

// The same, for a file; a file that cannot be read is exit code 2.
ConsoleResult run_console_file(Engine& engine, const std::string& path, std::ostream& out, std::ostream& err,
                               const ConsoleHost& host = {});

}  // namespace tw
