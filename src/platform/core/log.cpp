/*
 * Keeps every log line in one in-memory list and echoes it to stderr when echo is on and the level
 * is high enough. The plain, warning and error calls all end in log_at, which captures first and
 * then decides on the echo.
 */
#include "platform/core/log.hpp"

#include <cstdio>

namespace tw {
namespace {
std::vector<LogLine>& capture() {
  static std::vector<LogLine> lines;
  return lines;
}
bool g_echo = true;
LogLevel g_echo_level = LogLevel::Plain;
// Neither trimming nor log_clear lowers this, so line numbers keep rising.
std::size_t g_total = 0;
constexpr std::size_t kCaptureLimit = 200000;  // a long autoplay run must not grow without bound
}  // namespace

void log_at(LogLevel level, std::string_view text) {
  auto& lines = capture();
  // Dropping half at once, 100000 of 200000 lines, means the costly shift of the rest happens
  // rarely instead of on each line.
  if (lines.size() >= kCaptureLimit) lines.erase(lines.begin(), lines.begin() + kCaptureLimit / 2);
  lines.push_back({level, std::string(text)});
  ++g_total;
  if (g_echo && static_cast<int>(level) >= static_cast<int>(g_echo_level)) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // The view may lack a terminating zero, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
}
void log(std::string_view text) { log_at(LogLevel::Plain, text); }
void log_warning(std::string_view text) { log_at(LogLevel::Warning, text); }
void log_error(std::string_view text) { log_at(LogLevel::Error, text); }
const std::vector<LogLine>& log_lines() { return capture(); }
void log_clear() { capture().clear(); }
std::size_t log_total() { return g_total; }
void log_set_echo(bool echo) { g_echo = echo; }
void log_set_echo_level(LogLevel level) { g_echo_level = level; }

}  // namespace tw
