// --content-preview DIR: every generated sprite and sound as files, for reviewing the art and
// the sound without running the game.
#include <filesystem>
#include <system_error>

#include "app/lib/seams.hpp"
#include "content/art.hpp"
#include "content/png_write.hpp"
#include "content/sound.hpp"
#include "platform/core/log.hpp"

namespace tw::app {

namespace {
// Sprite names become file names; keep them to a safe set of characters.
std::string file_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += ok ? c : '_';
  }
  return out.empty() ? std::string("unnamed") : out;
}
}  // namespace

int write_content_preview(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(dir) / "art", ec);
  if (!ec) fs::create_directories(fs::path(dir) / "sounds", ec);
  if (ec) {
    log_error("Content preview: cannot make folders in " + dir + ": " + ec.message());
    return 1;
  }
  const auto& art = content::night_art();
  int failed = 0, written = 0;
  std::string sheet = (fs::path(dir) / "sprite_sheet.png").string();
  if (content::write_png(content::sprite_sheet(art), sheet)) ++written;
  else ++failed;
  // The death and closing pictures on a sheet of their own.
  std::string ending = (fs::path(dir) / "ending_sheet.png").string();
  if (content::write_png(content::sprite_sheet(content::ending_art(), 1400), ending)) ++written;
  else ++failed;
  for (const auto& [name, sprite] : art) {
    for (std::size_t i = 0; i < sprite.frames.size(); ++i) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chained additions.
      std::string n = file_name(name);
      if (sprite.frames.size() > 1) n.append("_").append(std::to_string(i));
      n.append(".png");
      if (content::write_png(sprite.frames[i], (fs::path(dir) / "art" / n).string())) ++written;
      else ++failed;
    }
  }
  std::size_t sounds = content::night_sound_names().size();
  int sounds_written = content::write_sound_previews((fs::path(dir) / "sounds").string());
  written += sounds_written;
  failed += static_cast<int>(sounds) - sounds_written;
  if (failed) {
    log_error("Content preview: " + std::to_string(failed) + " files could not be written to " + dir);
    return 1;
  }
  log("Content preview: " + std::to_string(written) + " files written to " + dir);
  return 0;
}

}  // namespace tw::app
