// --content-preview writes every sprite and sound, and says so when it cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/lib/seams.hpp"
#include "content/art.hpp"
#include "content/sound.hpp"
#include "platform/core/log.hpp"

namespace fs = std::filesystem;

// The expected picture count is summed from the art itself, frame by frame, so new sprites need no
// change here. The process id in the folder's name keeps parallel runs apart.
TEST(ContentPreview, WritesTheSheetEveryFrameAndEverySound) {
  tw::log_set_echo(false);
  fs::path dir = fs::temp_directory_path() / ("tw_preview_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(tw::app::write_content_preview(dir.string()), 0);
  EXPECT_GT(fs::file_size(dir / "sprite_sheet.png"), 0u);
  EXPECT_GT(fs::file_size(dir / "ending_sheet.png"), 0u);
  std::size_t frames = 0;
  for (const auto& [name, art] : tw::content::night_art()) frames += art.frames.size();
  auto count = [](const fs::path& p) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(p)) n += e.is_regular_file();
    return n;
  };
  // Equality catches extras as well as gaps: two frames written under one name would leave the
  // count one short.
  EXPECT_EQ(count(dir / "art"), frames);
  EXPECT_EQ(count(dir / "sounds"), tw::content::night_sound_names().size());
  fs::remove_all(dir);
}

TEST(ContentPreview, AFolderThatCannotBeMadeIsExitOneWithALogLine) {
  tw::log_set_echo(false);
  fs::path file = fs::temp_directory_path() / ("tw_preview_not_a_folder_" + std::to_string(::getpid()));
  // A regular file stands where the parent folder should be, so nothing can be made below it.
  std::ofstream(file) << "x";
  std::size_t before = tw::log_total();
  EXPECT_EQ(tw::app::write_content_preview((file / "inside").string()), 1);
  // Fatal on purpose: the next line reads the last log line, which must exist.
  ASSERT_GT(tw::log_total(), before);
  EXPECT_NE(tw::log_lines().back().text.find("cannot make folders"), std::string::npos);
  fs::remove(file);
}
