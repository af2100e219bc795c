#pragma once
// The game's log: three levels, to stderr and to an in-memory capture that tests and the
// console read back.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class LogLevel { Plain, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

void log(std::string_view text);
void log_warning(std::string_view text);
void log_error(std::string_view text);
void log_at(LogLevel level, std::string_view text);

// Every line written since start (or since clear). Oldest first.
const std::vector<LogLine>& log_lines();
void log_clear();
// Lines ever written (the capture may have dropped the oldest); line i of log_lines() is
// number log_total() - log_lines().size() + i.
std::size_t log_total();
// Lines stop going to stderr (tests and headless runs that keep the console quiet).
void log_set_echo(bool echo);
// Only lines at `level` or above go to stderr (Plain: all of them, the default). The capture
// keeps every line whatever this says.
void log_set_echo_level(LogLevel level);

}  // namespace tw
