// Writes the program's icon, drawn by the game's art code, as the hicolor theme lays icons out:
//   tw_icons OUT NAME SIZE...   ->  OUT/<SIZE>x<SIZE>/apps/NAME.png, OUT/scalable/apps/NAME.svg
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "content/app_icon.hpp"
#include "content/png_write.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tw_icons OUT NAME SIZE...\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string name = argv[2];
  std::error_code ec;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end || size < 1 || size > 4096) {
      std::fprintf(stderr, "tw_icons: '%s' is not a size from 1 to 4096\n", argv[i]);
      return 2;
    }
    fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(dir, ec);
    if (ec || !tw::content::write_png(tw::content::app_icon(int(size)), (dir / (name + ".png")).string())) {
      std::fprintf(stderr, "tw_icons: cannot write the %ld px icon in %s\n", size, dir.c_str());
      return 1;
    }
  }
  fs::path dir = out / "scalable" / "apps";
  fs::create_directories(dir, ec);
  std::ofstream svg(dir / (name + ".svg"), std::ios::binary);
  svg << tw::content::app_icon_svg();
  svg.close();
  if (ec || !svg) {
    std::fprintf(stderr, "tw_icons: cannot write the scalable icon in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
