#include <cstdio>
// Replaced by the real program (options, window, headless runner, console) as it lands.
int tw_app_main(int, char**) {
  std::fprintf(stderr, "totemwood: not built yet\n");
  return 1;
}
