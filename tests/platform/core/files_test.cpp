// The file layer on a real folder, the failing double's counting, and text assets found through
// the data folders.
#include "platform/core/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/text_asset.hpp"

using namespace tw;
namespace fs = std::filesystem;

namespace {

struct FilesTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    std::string tmpl = (fs::temp_directory_path() / "tw_files_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    ::unsetenv("TW_DATA_DIR");
    set_data_dir("");
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void spit(const std::string& name, const std::string& text) const {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
  }
};

TEST_F(FilesTest, ReadStatus) {
  FileSystem& f = real_file_system();
  std::string out = "stale";
  EXPECT_EQ(f.read_file(at("none"), out), ReadStatus::Missing);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(f.read_file(dir.string(), out), ReadStatus::Failed);  // a folder is not a file
  EXPECT_EQ(f.read_file(at("none/deeper"), out), ReadStatus::Missing);

  // Larger than one read buffer, with zero bytes inside.
  std::string big(100000, 'x');
  big[5] = '\0';
  big[70000] = '\n';
  spit("big.bin", big);
  EXPECT_EQ(f.read_file(at("big.bin"), out), ReadStatus::Ok);
  EXPECT_EQ(out, big);
  EXPECT_TRUE(read_text_file(at("big.bin"), out));
  EXPECT_FALSE(read_text_file(at("none"), out));
  spit("empty", "");
  EXPECT_EQ(f.read_file(at("empty"), out), ReadStatus::Ok);
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, WriteSyncRenameRemove) {
  FileSystem& f = real_file_system();
  ASSERT_TRUE(f.make_dirs(at("a/b/c")));
  EXPECT_TRUE(f.make_dirs(at("a/b/c")));  // already there
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  spit("plain", "x");
  EXPECT_FALSE(f.make_dirs(at("plain/sub")));  // a file in the way

  int h = f.open_write(at("a/b/c/t.tmp"));
  ASSERT_GE(h, 0);
  EXPECT_TRUE(f.write(h, "hello", 5));
  EXPECT_TRUE(f.sync(h));
  EXPECT_TRUE(f.close(h));
  EXPECT_TRUE(f.sync_dir(at("a/b/c")));
  spit("a/b/c/t", "old");
  EXPECT_TRUE(f.rename(at("a/b/c/t.tmp"), at("a/b/c/t")));
  std::string out;
  EXPECT_EQ(f.read_file(at("a/b/c/t"), out), ReadStatus::Ok);
  EXPECT_EQ(out, "hello");
  EXPECT_FALSE(f.exists(at("a/b/c/t.tmp")));
  EXPECT_TRUE(f.exists(at("a/b/c/t")));
  EXPECT_TRUE(f.remove(at("a/b/c/t")));
  EXPECT_FALSE(f.remove(at("a/b/c/t")));
  EXPECT_FALSE(f.rename(at("gone"), at("x")));
  EXPECT_EQ(f.open_write(at("no/such/folder/f")), -1);
  EXPECT_FALSE(f.sync_dir(at("no/such/folder")));

  // Opening truncates what was there.
  h = f.open_write(at("plain"));
  ASSERT_GE(h, 0);
  EXPECT_TRUE(f.close(h));
  EXPECT_EQ(f.read_file(at("plain"), out), ReadStatus::Ok);
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, FailingDoubleFailsExactlyTheChosenCall) {
  spit("f", "data");
  FailingFileSystem ffs;
  std::string out;
  ffs.fail_nth(FileOp::Read, 2);
  EXPECT_EQ(ffs.read_file(at("f"), out), ReadStatus::Ok);
  EXPECT_EQ(ffs.read_file(at("f"), out), ReadStatus::Failed);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ffs.read_file(at("f"), out), ReadStatus::Ok);
  EXPECT_TRUE(ffs.exists(at("f")));  // other operations are not affected
  EXPECT_EQ(ffs.calls(FileOp::Read), 3);
  EXPECT_EQ(ffs.calls(FileOp::Exists), 1);
  EXPECT_EQ(ffs.failures(), 1);

  ffs.fail_nth(FileOp::Rename, 1, /*every_after=*/true);
  EXPECT_EQ(ffs.calls(FileOp::Read), 0);  // counting starts again
  EXPECT_FALSE(ffs.rename(at("f"), at("g")));
  EXPECT_FALSE(ffs.rename(at("f"), at("g")));
  EXPECT_TRUE(fs::exists(at("f")));  // a failed call never reaches the real one
  ffs.reset();
  EXPECT_TRUE(ffs.rename(at("f"), at("g")));

  // A close made to fail still releases the handle: the file can be removed and its
  // descriptor number is free again.
  ffs.fail_nth(FileOp::Close, 1);
  int h = ffs.open_write(at("c"));
  ASSERT_GE(h, 0);
  EXPECT_FALSE(ffs.close(h));
  int h2 = ffs.open_write(at("d"));
  EXPECT_EQ(h2, h);
  EXPECT_TRUE(ffs.close(h2));
}

// Only regular files are read. A pipe is never opened for reading (that waits for a writer),
// so a data file that is a pipe fails at once instead of hanging the start.
TEST_F(FilesTest, WhatIsNotARegularFileFailsAtOnceWithTheReason) {
  FileSystem& f = real_file_system();
  fs::create_directories(dir / "data" / "maps");
  ASSERT_EQ(::mkfifo(at("data/maps/forest.json").c_str(), 0644), 0);
  fs::create_directories(dir / "data" / "odd" / "folder.txt");
  ASSERT_EQ(::mkfifo(at("data/odd/pipe.txt").c_str(), 0644), 0);
  fs::create_symlink("/dev/full", dir / "device");
  const struct {
    std::string path;
    FileKind kind;
    const char* reason;
  } cases[] = {
      {at("data/maps/forest.json"), FileKind::Other, "a named pipe, not a regular file"},
      {at("data"), FileKind::Folder, "Is a directory"},
      {at("device"), FileKind::Other, "a device, not a regular file"},
      {at("none"), FileKind::Missing, "No such file or directory"},
  };
  ::alarm(20);  // fail loudly rather than wait for good
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out = "stale";
    EXPECT_EQ(f.kind(c.path), c.kind);
    EXPECT_EQ(f.read_file(c.path, out), c.kind == FileKind::Missing ? ReadStatus::Missing : ReadStatus::Failed);
    EXPECT_EQ(f.last_error(), c.reason);
    EXPECT_TRUE(out.empty());
  }
  ::setenv("TW_DATA_DIR", at("data").c_str(), 1);
  std::string out;
  EXPECT_FALSE(load_text_asset("odd/pipe.txt", out));
  EXPECT_FALSE(load_text_asset("odd/folder.txt", out));
  ::alarm(0);
  EXPECT_EQ(f.kind(at("data/maps")), FileKind::Folder);
}

TEST_F(FilesTest, FailingDoubleCountsEveryCallAndFailsForGood) {
  FailingFileSystem ffs;
  ffs.set_error_code(ENOSPC);
  ffs.set_short_writes(true);
  ffs.fail_nth_call(3, /*for_good=*/true);
  int h = ffs.open_write(at("f"));  // 1
  ASSERT_GE(h, 0);
  EXPECT_TRUE(ffs.write(h, "abcd", 4));   // 2
  EXPECT_FALSE(ffs.write(h, "efgh", 4));  // 3: half of it reaches the file
  EXPECT_EQ(ffs.last_error(), std::strerror(ENOSPC));
  EXPECT_EQ(ffs.last_error_code(), ENOSPC);
  EXPECT_FALSE(ffs.sync(h));   // 4: and every call after it
  EXPECT_FALSE(ffs.close(h));  // the handle is released all the same
  EXPECT_EQ(ffs.total_calls(), 5);
  EXPECT_EQ(ffs.failures(), 3);
  EXPECT_EQ(ffs.trace(),
            (std::vector<FileOp>{FileOp::OpenWrite, FileOp::Write, FileOp::Write, FileOp::Sync, FileOp::Close}));
  std::string out;
  ffs.reset();
  EXPECT_EQ(ffs.read_file(at("f"), out), ReadStatus::Ok);
  EXPECT_EQ(out, "abcdef");
  // The wrapped file system's own reasons come through.
  EXPECT_EQ(ffs.read_file(dir.string(), out), ReadStatus::Failed);
  EXPECT_EQ(ffs.last_error(), "Is a directory");
}

// The lock is exclusive between handles, also within one process, until it is closed.
TEST_F(FilesTest, LockIsExclusiveUntilClosed) {
  FileSystem& f = real_file_system();
  int a = f.lock(at("x.lock"));
  ASSERT_GE(a, 0);
  EXPECT_EQ(f.lock(at("x.lock")), -1);
  EXPECT_EQ(f.last_error_code(), EWOULDBLOCK);
  EXPECT_TRUE(f.close(a));
  int b = f.lock(at("x.lock"));
  EXPECT_GE(b, 0);
  f.close(b);
  EXPECT_NE(temp_name_for(at("p")), temp_name_for(at("p")));
}

TEST(FilePaths, ParentDir) {
  EXPECT_EQ(parent_dir("prefs.json"), ".");
  EXPECT_EQ(parent_dir("/prefs.json"), "/");
  EXPECT_EQ(parent_dir("/a/b/prefs.json"), "/a/b");
  EXPECT_EQ(parent_dir("a/prefs.json"), "a");
}

TEST_F(FilesTest, TextAssetsFromTheDataFolder) {
  spit("data/dialogue/call1.txt", "Hello?\nWho is this?\n");
  spit("data/..notparent", "dots in a name are fine");
  ::setenv("TW_DATA_DIR", at("data").c_str(), 1);
  auto dirs = text_asset_dirs();
  ASSERT_FALSE(dirs.empty());
  EXPECT_EQ(dirs[0], at("data"));

  std::string out;
  EXPECT_TRUE(load_text_asset("dialogue/call1.txt", out));
  EXPECT_EQ(out, "Hello?\nWho is this?\n");
  EXPECT_TRUE(load_text_asset("..notparent", out));
  EXPECT_TRUE(load_text_asset("./dialogue/call1.txt", out));
  EXPECT_EQ(std::count_if(log_lines().begin(), log_lines().end(),
                          [](const LogLine& l) { return l.level != LogLevel::Plain; }),
            0);

  log_clear();
  EXPECT_FALSE(load_text_asset("dialogue/call9.txt", out));
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(log_lines().size(), 1u);
  EXPECT_EQ(log_lines()[0].level, LogLevel::Error);
  EXPECT_NE(log_lines()[0].text.find("dialogue/call9.txt"), std::string::npos);
}

// The program's --data-dir comes right after $TW_DATA_DIR and before the folders found by
// default (the source tree's data/ too, which this test program, inside the build tree, sees).
TEST_F(FilesTest, GivenDataFolderWinsOverTheDefaultsButNotOverTheEnvironment) {
  spit("given/dialogue/call1.txt", "given");
  spit("env/dialogue/call1.txt", "env");
  set_data_dir(at("given"));
  std::string out;
  EXPECT_TRUE(load_text_asset("dialogue/call1.txt", out));
  EXPECT_EQ(out, "given");
  ::setenv("TW_DATA_DIR", at("env").c_str(), 1);
  EXPECT_TRUE(load_text_asset("dialogue/call1.txt", out));
  EXPECT_EQ(out, "env");
  auto dirs = text_asset_dirs();
  ASSERT_GE(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], at("env"));
  EXPECT_EQ(dirs[1], at("given"));
  if (const char* source = std::getenv("TW_TEST_DATA")) {
    EXPECT_EQ(dirs.back(), std::string(source) + "/data");
  }

  set_data_dir("");
  ::unsetenv("TW_DATA_DIR");
  dirs = text_asset_dirs();
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), at("given")), 0);
}

TEST_F(FilesTest, TextAssetNamesMayNotLeaveTheDataFolder) {
  spit("data/inner/x.txt", "inside");
  spit("secret.txt", "outside");
  ::setenv("TW_DATA_DIR", at("data/inner").c_str(), 1);
  const std::vector<std::string> names = {"../../secret.txt", "..", "../x.txt",      "inner/../../secret.txt", "a/..",
                                          at("secret.txt"),   "",   "..\\secret.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    log_clear();
    std::string out = "stale";
    EXPECT_FALSE(load_text_asset(name, out));
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(log_lines().size(), 1u);
    EXPECT_EQ(log_lines()[0].level, LogLevel::Warning);
  }
}

}  // namespace
