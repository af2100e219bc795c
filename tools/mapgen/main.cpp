// tw_mapgen: writes the night forest's map file (and a preview picture) from a seed.
//   tw_mapgen --seed 1 --out data/maps/forest.json --preview docs/forest_map.png
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "content/map_data.hpp"
#include "content/map_gen.hpp"
#include "content/png_write.hpp"
#include "preview.hpp"

namespace {

// The exit code also picks the stream: 0, for requested help, prints to stdout, anything else to
// stderr. Callers return the result straight from main.
int usage(int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: tw_mapgen --seed N --out FILE.json [--preview FILE.png] [--ppu PIXELS]\n"
               "  Writes a forest map, checks it by loading it back, and optionally a top view\n"
               "  (PIXELS per world unit, default 5).\n");
  return code;
}

// Accepts only text that is a number to its last character: end == text means no digits were
// found, and a leftover character means trailing text. strtoull would take "-1" and wrap it to a
// huge value, hence the test for a minus sign. out is written even when the result is false.
bool parse_number(const char* text, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  tw::content::ForestGenDef def;
  std::string out_path, preview_path;
  unsigned long long ppu = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A known option given as the last argument has no value, so it falls through to the error
    // branch instead of reading past argv.
    bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") return usage(0);
    if (a == "--seed" && has_value) {
      unsigned long long v = 0;
      if (!parse_number(argv[++i], v)) return usage(2);
      def.seed = v;
    } else if (a == "--out" && has_value) {
      out_path = argv[++i];
    } else if (a == "--preview" && has_value) {
      preview_path = argv[++i];
    } else if (a == "--ppu" && has_value) {
      // The limits also keep the later cast of ppu to int exact.
      if (!parse_number(argv[++i], ppu) || ppu < 1 || ppu > 32) return usage(2);
    } else {
      std::fprintf(stderr, "tw_mapgen: unknown or incomplete option %s\n", a.c_str());
      return usage(2);
    }
  }
  if (out_path.empty()) return usage(2);

  tw::content::ForestMap map;
  std::string error;
  if (!tw::content::generate_forest_map(def, map, error)) {
    std::fprintf(stderr, "tw_mapgen: %s\n", error.c_str());
    return 1;
  }
  const std::string text = tw::content::forest_map_to_json(map);
  {
    // The stream is closed before the map is loaded back, so the loader sees the whole text, and a
    // failed flush is caught by the test after the close.
    std::ofstream f(out_path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) {
      std::fprintf(stderr, "tw_mapgen: cannot write %s\n", out_path.c_str());
      return 1;
    }
  }
  // What the game will read: check it the way the game does.
  tw::content::ForestMap back;
  // From here on the counts and the preview use back, not map, so they describe what the file
  // holds after writing and reading. A map that fails here stays on disk, but the exit code is 1.
  if (!tw::content::load_forest_map(out_path, back, error)) {
    std::fprintf(stderr, "tw_mapgen: the written map does not load: %s\n", error.c_str());
    return 1;
  }
  // Each giant path segment owns three control points, so 24 points are reported as 8 segments.
  // The two fixed indexes rely on the loaded map having at least two giant paths.
  std::printf(
      "%s: seed %llu, %zu trees, %zu bushes, %zu rocks, %zu clearings, %zu trails, markers %zu totems "
      "%zu spiders %zu traps, %zu spawn points, giant paths of %zu and %zu segments\n",
      out_path.c_str(), static_cast<unsigned long long>(def.seed), back.trees.size(), back.bushes.size(),
      back.rocks.size(), back.clearings.size(), back.trails.size(), back.markers.totems.size(),
      back.markers.spiders.size(), back.markers.traps.size(), back.spawn_points.size(),
      back.giant_paths[0].control_points.size() / 3, back.giant_paths[1].control_points.size() / 3);

  // The map file is already written and checked by now, so a preview that fails does not undo it.
  if (!preview_path.empty()) {
    if (!tw::content::write_png(mapgen::render_preview(back, static_cast<int>(ppu)), preview_path)) return 1;
    std::printf("%s: preview\n", preview_path.c_str());
  }
  return 0;
}
