// Writes the program's icon, drawn by the game's art code, as the hicolor theme lays icons out:
//   tw_icons OUT NAME SIZE...   ->  OUT/<SIZE>x<SIZE>/apps/NAME.png, OUT/scalable/apps/NAME.svg
//   tw_icons --sheet PATH SIZE...  ->  every size side by side on one picture, for review
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "content/app_icon.hpp"
#include "content/png_write.hpp"

namespace fs = std::filesystem;

namespace {

// The sizes side by side, bottoms aligned, on the dark grey of the review pictures.
int write_sheet(const std::string& path, const std::vector<int>& sizes) {
  // The gap stands before, between and after the icons. Sizes 16 and 32 give a sheet
  // 16+16+32+16+16 = 96 wide and 32+2*16 = 64 high.
  constexpr int kGap = 16;
  tw::content::Image sheet;
  for (int s : sizes) sheet.w += s + kGap;
  sheet.w += kGap;
  for (int s : sizes) sheet.h = std::max(sheet.h, s + 2 * kGap);
  // Fills all four bytes with the grey value 40; the loop below then raises every fourth byte, the
  // alpha, to make the sheet opaque.
  sheet.rgba.assign(std::size_t(sheet.w) * std::size_t(sheet.h) * 4, 40);
  for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
  int x = kGap;
  for (int s : sizes) {
    tw::content::Image icon = tw::content::app_icon(s);
    // Smaller icons start lower, so every icon ends kGap rows above the sheet's bottom edge.
    int top = sheet.h - kGap - s;
    for (int y = 0; y < s; ++y)
      for (int i = 0; i < s; ++i) {
        const std::uint8_t* p = &icon.rgba[(std::size_t(y) * std::size_t(s) + std::size_t(i)) * 4];
        std::uint8_t* q = &sheet.rgba[(std::size_t(top + y) * std::size_t(sheet.w) + std::size_t(x + i)) * 4];
        // Blends the icon over the grey by its own alpha: 200 at alpha 128 over 40 gives (200*128
        // + 40*127) / 255 = 120. The sheet's alpha is left at 255.
        for (int c = 0; c < 3; ++c) q[c] = std::uint8_t((p[c] * p[3] + q[c] * (255 - p[3])) / 255);
      }
    x += s + kGap;
  }
  return tw::content::write_png(sheet, path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--sheet") {
    std::vector<int> sizes;
    // atoi turns text that is not a number into 0, which the range check below refuses.
    for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    for (int s : sizes)
      if (s < 1 || s > 4096) return std::fprintf(stderr, "tw_icons: sizes are 1 to 4096\n"), 2;
    return write_sheet(argv[2], sizes);
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: tw_icons OUT NAME SIZE... | tw_icons --sheet PATH SIZE...\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string name = argv[2];
  std::error_code ec;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    // Trailing text such as "48px" leaves end on the 'p'. An empty argument parses as 0 and fails
    // the lower limit.
    if (*end || size < 1 || size > 4096) {
      std::fprintf(stderr, "tw_icons: '%s' is not a size from 1 to 4096\n", argv[i]);
      return 2;
    }
    fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(dir, ec);
    // A folder that already exists is no error. If the folder cannot be made, the icon is not
    // drawn at all; icons of earlier sizes stay on disk.
    if (ec || !tw::content::write_png(tw::content::app_icon(int(size)), (dir / (name + ".png")).string())) {
      std::fprintf(stderr, "tw_icons: cannot write the %ld px icon in %s\n", size, dir.c_str());
      return 1;
    }
  }
  fs::path dir = out / "scalable" / "apps";
  fs::create_directories(dir, ec);
  std::ofstream svg(dir / (name + ".svg"), std::ios::binary);
  svg << tw::content::app_icon_svg();
  // Closing flushes the buffered text, so a write that fails only then still shows in the stream
  // test below.
  svg.close();
  if (ec || !svg) {
    std::fprintf(stderr, "tw_icons: cannot write the scalable icon in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
