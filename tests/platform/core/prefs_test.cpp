// The preference store on a real folder: typed reads, keys, exact floats, saves that fail at
// every step, corrupt files kept aside and the backup taken instead.
#include "platform/core/prefs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"

using namespace tw;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

int count_lines(LogLevel level) {
  int n = 0;
  for (const auto& l : log_lines())
    if (l.level == level) ++n;
  return n;
}

bool logged(LogLevel level, const std::string& part) {
  for (const auto& l : log_lines())
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  return false;
}

std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

struct PrefsTest : ::testing::Test {
  fs::path dir;
  std::string file;

  void SetUp() override {
    log_set_echo(false);
    log_clear();
    std::string tmpl = (fs::temp_directory_path() / "tw_prefs_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = (dir / "prefs.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Names in the folder, sorted, for "nothing else was left behind" checks.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> corrupt_files() const {
    std::vector<std::string> out;
    for (const auto& n : names())
      if (n.rfind("prefs.json.corrupt-", 0) == 0) out.push_back(n);
    return out;
  }
};

TEST_F(PrefsTest, TypedReadsAndDefaults) {
  Prefs p;  // in memory
  EXPECT_EQ(p.get_int("Level"), 0);
  EXPECT_EQ(p.get_int("Level", 1), 1);
  EXPECT_EQ(p.get_float("Sprintbonus"), 0.0f);
  EXPECT_EQ(p.get_float("Sprintbonus", 1.5f), 1.5f);
  EXPECT_FALSE(p.has_key("Level"));

  p.set_int("Level", 3);
  p.set_float("Eyebonus", 2.5f);
  EXPECT_EQ(p.get_int("Level", 7), 3);
  EXPECT_EQ(p.get_float("Eyebonus", 9.f), 2.5f);
  // A key holds one type: read as the other it is the default, 0 without one.
  EXPECT_EQ(p.get_float("Level"), 0.0f);
  EXPECT_EQ(p.get_float("Level", 4.f), 4.f);
  EXPECT_EQ(p.get_int("Eyebonus"), 0);
  EXPECT_EQ(p.get_int("Eyebonus", -1), -1);

  // A set of the other type replaces the type.
  p.set_float("Level", 0.5f);
  EXPECT_EQ(p.get_int("Level", 42), 42);
  EXPECT_EQ(p.get_float("Level"), 0.5f);
  p.set_int("Level", 0);
  EXPECT_EQ(p.get_float("Level", 8.f), 8.f);
  EXPECT_EQ(p.get_int("Level", 5), 0);
  EXPECT_TRUE(p.has_key("Level"));

  p.delete_key("Level");
  EXPECT_FALSE(p.has_key("Level"));
  EXPECT_TRUE(p.has_key("Eyebonus"));
  p.delete_key("never there");
  p.delete_all();
  EXPECT_EQ(p.size(), 0u);
  EXPECT_TRUE(p.save());  // in memory: nothing to write
}

TEST_F(PrefsTest, MissingFileIsEmptyAndSaveMakesTheFolders) {
  std::string nested = (dir / "a" / "b" / "prefs.json").string();
  Prefs p(nested);
  EXPECT_EQ(p.source(), PrefsSource::Missing);
  EXPECT_EQ(p.size(), 0u);
  EXPECT_EQ(count_lines(LogLevel::Error) + count_lines(LogLevel::Warning), 0);

  p.set_int("Started", 1);
  ASSERT_TRUE(p.save());
  Prefs again(nested);
  EXPECT_EQ(again.source(), PrefsSource::File);
  EXPECT_EQ(again.get_int("Started"), 1);
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
}

TEST_F(PrefsTest, SaveThenReloadInNewInstance) {
  {
    Prefs p(file);
    p.set_int("Level", 4);
    p.set_int("Souls", -12);
    p.set_int("min", std::numeric_limits<int>::min());
    p.set_int("max", std::numeric_limits<int>::max());
    p.set_float("Sprintbonus", 1.75f);
    p.set_float("Axebonus", 1.0f);  // a whole float stays a float
    ASSERT_TRUE(p.save());
  }
  Prefs q(file);
  EXPECT_EQ(q.size(), 6u);
  EXPECT_EQ(q.get_int("Level"), 4);
  EXPECT_EQ(q.get_int("Souls"), -12);
  EXPECT_EQ(q.get_int("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(q.get_int("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(q.get_float("Sprintbonus"), 1.75f);
  EXPECT_EQ(q.get_float("Axebonus"), 1.0f);
  EXPECT_EQ(q.get_int("Axebonus", -3), -3);

  // Deletions reach the file too, and a save with no change still writes.
  q.delete_key("Souls");
  ASSERT_TRUE(q.save());
  fs::remove(file);
  ASSERT_TRUE(q.save());
  Prefs r(file);
  EXPECT_FALSE(r.has_key("Souls"));
  EXPECT_EQ(r.get_int("Level"), 4);
  EXPECT_EQ(names(), (std::vector<std::string>{"prefs.json", "prefs.json.bak", "prefs.json.lock"}));
}

TEST_F(PrefsTest, AnyKeySurvivesTheFile) {
  const std::vector<std::string> keys = {
      "",          "with \"quotes\"", "back\\slash", "line\nbreak\ttab", std::string("nul\0inside", 10),
      "Ünïcødé ✓", "日本語",          "😀 emoji",     "{\"version\":2}",  "</script>"};
  {
    Prefs p(file);
    for (std::size_t i = 0; i < keys.size(); ++i) p.set_int(keys[i], static_cast<int>(i) + 100);
    p.set_float("float \"key\" é", 0.25f);
    ASSERT_TRUE(p.save());
  }
  Prefs q(file);
  EXPECT_EQ(q.source(), PrefsSource::File);
  ASSERT_EQ(q.size(), keys.size() + 1);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(q.get_int(keys[i], -1), static_cast<int>(i) + 100) << i;
  EXPECT_EQ(q.get_float("float \"key\" é"), 0.25f);

  // Bytes that are not UTF-8 could not be written back as the same key: refused.
  log_clear();
  q.set_int(std::string("bad \xff key"), 1);
  q.set_float(std::string("\xc0\xaf"), 1.f);  // overlong "/"
  q.set_int(std::string("\xed\xa0\x80"), 1);  // a lone surrogate
  q.set_int(std::string("cut \xe6\x97"), 1);  // truncated sequence
  EXPECT_EQ(q.size(), keys.size() + 1);
  EXPECT_EQ(count_lines(LogLevel::Warning), 4);
  EXPECT_TRUE(q.save());
}

TEST_F(PrefsTest, FloatsReadBackExactly) {
  std::vector<float> values = {0.1f,
                               1.0f / 3.0f,
                               2.0f / 3.0f,
                               1.5f,
                               -0.0f,
                               0.0f,
                               FLT_MIN,
                               FLT_MAX,
                               -FLT_MAX,
                               FLT_EPSILON,
                               std::numeric_limits<float>::denorm_min(),
                               16777215.0f,
                               1e-30f,
                               3.4028234e38f,
                               123456.789f,
                               std::nextafter(1.0f, 2.0f),
                               std::nextafter(0.1f, 1.0f)};
  // And a spread of bit patterns over all finite floats.
  std::uint32_t x = 2463534242u;
  while (values.size() < 5000) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    float f;
    std::memcpy(&f, &x, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  {
    Prefs p(file);
    for (std::size_t i = 0; i < values.size(); ++i) p.set_float("f" + std::to_string(i), values[i]);
    ASSERT_TRUE(p.save());
  }
  Prefs q(file);
  ASSERT_EQ(q.size(), values.size());
  int wrong = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (bits(q.get_float("f" + std::to_string(i), NAN)) != bits(values[i])) ++wrong;
  EXPECT_EQ(wrong, 0);

  // Written short, as a person would read it.
  std::string text = slurp(file);
  EXPECT_NE(text.find("\"f0\": 0.1,"), std::string::npos);
  EXPECT_NE(text.find("\"f3\": 1.5,"), std::string::npos);

  // Not finite: JSON has no word for it, so it is refused and the old value stays.
  log_clear();
  q.set_float("f0", NAN);
  q.set_float("f0", INFINITY);
  EXPECT_EQ(q.get_float("f0"), 0.1f);
  EXPECT_EQ(count_lines(LogLevel::Warning), 2);
}

// Files that are not the format: set aside untouched, one error naming the file, then the
// backup if it is whole (written back at once), else an empty store.
TEST_F(PrefsTest, CorruptFileIsKeptAsideAndBackupUsed) {
  const std::string good = "{\"version\":1,\"ints\":{\"Level\":3},\"floats\":{\"Eyebonus\":2.5}}";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"not json", "Level=3"},
      {"array", "[1,2,3]"},
      {"no version", "{\"ints\":{\"Level\":3}}"},
      {"newer version", "{\"version\":2,\"ints\":{\"Level\":3}}"},
      {"version as text", "{\"version\":\"1\",\"ints\":{}}"},
      {"ints not an object", "{\"version\":1,\"ints\":[3]}"},
      {"floats not an object", "{\"version\":1,\"floats\":1.5}"},
      {"binary junk", std::string("\x00\xff\xfe{", 4)},
  };
  for (bool with_backup : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_backup ? " with backup" : " without backup"));
      for (const auto& n : names()) fs::remove(dir / n);
      spit(file, c.text);
      if (with_backup) spit(file + ".bak", good);
      log_clear();

      Prefs p(file);
      EXPECT_EQ(p.source(), with_backup ? PrefsSource::Backup : PrefsSource::Empty);
      EXPECT_EQ(count_lines(LogLevel::Error), 1);
      EXPECT_TRUE(logged(LogLevel::Error, file));
      EXPECT_EQ(p.get_int("Level"), with_backup ? 3 : 0);
      EXPECT_EQ(p.get_float("Eyebonus"), with_backup ? 2.5f : 0.0f);
      auto aside = corrupt_files();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(slurp(dir / aside[0]), c.text);
      EXPECT_TRUE(logged(LogLevel::Error, aside[0]));
      // The player is told once, naming the kept copy.
      const std::string notice = p.take_notice();
      EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
      EXPECT_NE(notice.find(aside[0]), std::string::npos) << notice;
      EXPECT_NE(notice.find(with_backup ? "the backup was used" : "a new game was started"), std::string::npos)
          << notice;
      EXPECT_TRUE(p.notice().empty());
      // Restored values are on disk already: a game that quits now loses nothing.
      EXPECT_EQ(fs::exists(file), with_backup);
      if (with_backup) {
        EXPECT_EQ(Prefs(file).source(), PrefsSource::File);
      }

      // The next save writes a good file and leaves the kept copy alone.
      ASSERT_TRUE(p.save());
      EXPECT_EQ(Prefs(file).get_int("Level"), with_backup ? 3 : 0);
      EXPECT_EQ(slurp(dir / corrupt_files()[0]), c.text);
    }
  }
}

TEST_F(PrefsTest, CorruptBackupToo) {
  spit(file, "{bad");
  spit(file + ".bak", "{worse");
  Prefs p(file);
  EXPECT_EQ(p.source(), PrefsSource::Empty);
  EXPECT_EQ(count_lines(LogLevel::Error), 1);
  EXPECT_TRUE(logged(LogLevel::Warning, "prefs.json.bak"));
  EXPECT_EQ(p.size(), 0u);

  // With the file missing: an empty store, a warning, the backup left as it is.
  fs::remove(file);
  log_clear();
  Prefs q(file + "2");
  fs::rename(file + ".bak", file + "2.bak");
  EXPECT_EQ(q.load(), PrefsSource::Missing);
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
  EXPECT_TRUE(logged(LogLevel::Warning, "is missing and its backup"));
  EXPECT_NE(q.notice().find("a new game was started"), std::string::npos);
  EXPECT_EQ(slurp(file + "2.bak"), "{worse");
}

TEST_F(PrefsTest, OlderCorruptCopiesAreNeverReplaced) {
  for (int i = 0; i < 3; ++i) {
    spit(file, "corrupt " + std::to_string(i));
    Prefs p(file);
    EXPECT_EQ(p.source(), PrefsSource::Empty);
  }
  auto aside = corrupt_files();
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& n : aside) texts.push_back(slurp(dir / n));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"corrupt 0", "corrupt 1", "corrupt 2"}));
}

// A single bad entry is skipped with a warning; the rest of the file is used and it is not
// treated as corrupt.
TEST_F(PrefsTest, BadEntriesAreSkipped) {
  spit(file, R"({"version":1,
    "ints":{"ok":7,"big":2147483648,"small":-2147483649,"huge":1e40,"half":3.5,"text":"3",
            "flag":true,"none":null,"list":[1],"neg":-2147483648,"both":1},
    "floats":{"f":1.25,"whole":2,"far":1e39,"word":"1.5","both":2.5,"nul":null,
              "edge":3.4028235e38,"justover":3.4028236e38},
    "comment":"extra top-level keys are ignored"})");
  Prefs p(file);
  EXPECT_EQ(p.source(), PrefsSource::File);
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
  EXPECT_EQ(count_lines(LogLevel::Warning), 13);
  EXPECT_TRUE(logged(LogLevel::Warning, "\"big\""));
  EXPECT_TRUE(logged(LogLevel::Warning, "\"far\""));
  EXPECT_EQ(p.size(), 6u);
  EXPECT_EQ(p.get_float("edge"), FLT_MAX);
  EXPECT_EQ(p.get_int("ok"), 7);
  EXPECT_EQ(p.get_int("neg"), std::numeric_limits<int>::min());
  EXPECT_EQ(p.get_int("both"), 1);
  EXPECT_EQ(p.get_float("f"), 1.25f);
  EXPECT_EQ(p.get_float("whole"), 2.0f);
  EXPECT_FALSE(p.has_key("big"));
  EXPECT_TRUE(corrupt_files().empty());
}

TEST_F(PrefsTest, BackupHoldsThePreviousSave) {
  Prefs p(file);
  p.set_int("Level", 1);
  ASSERT_TRUE(p.save());
  EXPECT_FALSE(fs::exists(file + ".bak"));  // there was nothing before
  const std::string first = slurp(file);
  p.set_int("Level", 2);
  ASSERT_TRUE(p.save());
  EXPECT_EQ(slurp(file + ".bak"), first);
  EXPECT_EQ(Prefs(file + ".bak").get_int("Level"), 1);
  EXPECT_EQ(Prefs(file).get_int("Level"), 2);
}

// If a corrupt file could not be moved aside, saving over it must not make it the backup, nor
// lose its bytes: the save moves it aside.
TEST_F(PrefsTest, CorruptFileNeverBecomesTheBackup) {
  const std::string good = "{\"version\":1,\"ints\":{\"Level\":2}}";
  spit(file, "garbage");
  spit(file + ".bak", good);
  FailingFileSystem ffs;
  ffs.fail_nth(FileOp::Rename, 1);
  Prefs p(file, ffs);
  EXPECT_EQ(p.source(), PrefsSource::Backup);
  EXPECT_TRUE(logged(LogLevel::Error, "could not be moved aside"));
  ffs.reset();
  p.set_int("Level", 3);
  ASSERT_TRUE(p.save());
  EXPECT_EQ(slurp(file + ".bak"), good);
  EXPECT_EQ(Prefs(file).get_int("Level"), 3);
  ASSERT_EQ(corrupt_files().size(), 1u);
  EXPECT_EQ(slurp(dir / corrupt_files()[0]), "garbage");
}

// A regular file that could not be read whole is not corrupt: it is left alone and nothing is
// written over it.
TEST_F(PrefsTest, UnreadableFileIsRefusedNotSetAside) {
  const std::string good = "{\"version\":1,\"ints\":{\"Level\":2}}";
  spit(file, good);
  FailingFileSystem ffs;
  ffs.fail_nth(FileOp::Read, 1);
  Prefs p(file, ffs);
  EXPECT_EQ(p.source(), PrefsSource::Refused);
  EXPECT_EQ(count_lines(LogLevel::Error), 1);
  EXPECT_TRUE(logged(LogLevel::Error, "Input/output error"));
  EXPECT_TRUE(corrupt_files().empty());
  p.set_int("Level", 3);
  EXPECT_FALSE(p.save());
  EXPECT_EQ(count_lines(LogLevel::Error), 1);
  EXPECT_EQ(slurp(file), good);
}

// Every step of a save made to fail in turn: save returns false with one error line, the file
// on disk is what it was, no temporary file is left, the values stay in memory, and the next
// save works.
TEST_F(PrefsTest, FailedSaveKeepsOldFileAndMemory) {
  struct Case {
    FileOp op;
    int nth;  // 1: the backup's step, 2: the new file's step
    int error;
  };
  const std::vector<Case> cases = {
      {FileOp::MakeDirs, 1, EROFS}, {FileOp::OpenWrite, 1, EROFS}, {FileOp::OpenWrite, 2, EACCES},
      {FileOp::Write, 1, ENOSPC},   {FileOp::Write, 2, ENOSPC},    {FileOp::Sync, 1, EIO},
      {FileOp::Sync, 2, EIO},       {FileOp::Close, 1, EIO},       {FileOp::Close, 2, EDQUOT},
      {FileOp::Rename, 1, EROFS},   {FileOp::Rename, 2, EXDEV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(file_op_name(c.op)) + " #" + std::to_string(c.nth));
    for (const auto& n : names()) fs::remove(dir / n);
    {
      Prefs seed(file);
      seed.set_int("Level", 1);
      ASSERT_TRUE(seed.save());
      seed.set_int("Level", 2);
      ASSERT_TRUE(seed.save());  // now there is a file and a backup
    }
    const std::string before = slurp(file), backup_before = slurp(file + ".bak");

    FailingFileSystem ffs;
    Prefs p(file, ffs);
    p.set_int("Level", 3);
    p.set_float("Eyebonus", 4.5f);
    ffs.fail_nth(c.op, c.nth);
    ffs.set_error_code(c.error);
    log_clear();
    EXPECT_FALSE(p.save());
    EXPECT_EQ(ffs.failures(), 1);
    EXPECT_EQ(count_lines(LogLevel::Error), 1);
    EXPECT_EQ(count_lines(LogLevel::Warning), 0);
    // Names the file, says the save failed as a whole (not only its backup), and why.
    EXPECT_TRUE(logged(LogLevel::Error, "Could not save preferences to " + file));
    EXPECT_TRUE(logged(LogLevel::Error, std::strerror(c.error)));
    EXPECT_TRUE(logged(LogLevel::Error, "keeps the previous save"));
    EXPECT_EQ(slurp(file), before);
    // The backup is either untouched or, when only the new file failed, the previous good file.
    std::string backup_now = slurp(file + ".bak");
    EXPECT_TRUE(backup_now == backup_before || backup_now == before);
    EXPECT_EQ(names(), (std::vector<std::string>{"prefs.json", "prefs.json.bak", "prefs.json.lock"}));
    EXPECT_EQ(p.get_int("Level"), 3);
    EXPECT_EQ(p.get_float("Eyebonus"), 4.5f);

    ffs.reset();
    EXPECT_TRUE(p.save());
    Prefs reread(file);
    EXPECT_EQ(reread.get_int("Level"), 3);
    EXPECT_EQ(reread.get_float("Eyebonus"), 4.5f);
  }
}

// The file is in place once the rename is done; a folder that cannot be synced is only a warning.
TEST_F(PrefsTest, FolderSyncFailureStillSaves) {
  FailingFileSystem ffs;
  Prefs p(file, ffs);
  p.set_int("Level", 2);
  ffs.fail_nth(FileOp::SyncDir, 1);
  EXPECT_TRUE(p.save());
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
  EXPECT_EQ(count_lines(LogLevel::Warning), 1);
  EXPECT_EQ(Prefs(file).get_int("Level"), 2);
}

// Temporary files of saves that were killed are removed by the next start, but only by the
// copy that holds the lock: another copy's save may be under way.
TEST_F(PrefsTest, StaleTemporaryFilesAreRemovedAtStart) {
  for (const char* n : {"prefs.json.tmp", "prefs.json.tmp-99-1", "prefs.json.bak.tmp-99-2"}) spit(dir / n, "left");
  spit(dir / "prefs.json.tmpl", "only starts like ours");
  spit(dir / "other.json.tmp-1-1", "another file's");
  {
    Prefs first(file);
    EXPECT_EQ(names(), (std::vector<std::string>{"other.json.tmp-1-1", "prefs.json.lock", "prefs.json.tmpl"}));
    spit(dir / "prefs.json.tmp-7-7", "a save of the first copy, under way");
    Prefs second(file);
    EXPECT_TRUE(second.in_use());
    EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp-7-7"));
    first.set_int("Level", 2);
    ASSERT_TRUE(first.save());
  }
  EXPECT_EQ(Prefs(file).get_int("Level"), 2);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"other.json.tmp-1-1", "prefs.json", "prefs.json.lock", "prefs.json.tmpl"}));
}

TEST_F(PrefsTest, MissingFileWithAWholeBackupIsRestoredAndWrittenBack) {
  const std::string good = "{\"version\":1,\"ints\":{\"Level\":3}}";
  spit(file + ".bak", good);
  {
    Prefs p(file);
    EXPECT_EQ(p.source(), PrefsSource::Backup);
    EXPECT_EQ(p.get_int("Level"), 3);
    EXPECT_EQ(count_lines(LogLevel::Error), 0);
    EXPECT_TRUE(logged(LogLevel::Warning, "is missing; restored from " + file + ".bak"));
    EXPECT_NE(p.notice().find("the backup was used"), std::string::npos) << p.notice();
  }  // the game quits before it saves
  Prefs again(file);
  EXPECT_EQ(again.source(), PrefsSource::File);
  EXPECT_EQ(again.get_int("Level"), 3);
  EXPECT_EQ(slurp(file + ".bak"), good);
  EXPECT_TRUE(again.notice().empty());
}

// What a folder looks like, links not followed: to show that nothing was renamed or written.
std::vector<std::string> snapshot(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(e.path().string().substr(dir.string().size()) + ":" +
                  std::to_string(static_cast<int>(fs::symlink_status(e.path()).type())));
  std::sort(out.begin(), out.end());
  return out;
}

// Anything that is not a regular file that could be read is refused: one error naming the path
// and the reason, the values stay in memory, and nothing is renamed or written there.
TEST_F(PrefsTest, OddThingsAtThePathAreRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::string (*make)(const fs::path& dir);
    const char* reason;
  };
  const Case cases[] = {
      {"folder",
       [](const fs::path& d) {
         fs::create_directories(d / "home" / "docs");
         spit(d / "home" / "docs" / "letter.txt", "keep me");
         return (d / "home").string();
       },
       "Is a directory"},
      {"named pipe",
       [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0644);
         return (d / "pipe").string();
       },
       "named pipe"},
      {"socket",
       [](const fs::path& d) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::string p = (d / "sock").string();
         std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
         ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
         ::close(fd);
         return p;
       },
       "socket"},
      // A link, so that a store that got this wrong renames the link and not /dev/full.
      {"device",
       [](const fs::path& d) {
         fs::create_symlink("/dev/full", d / "full");
         return (d / "full").string();
       },
       "device"},
      {"link to a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "saves");
         fs::create_directory_symlink(d / "saves", d / "link");
         return (d / "link").string();
       },
       "Is a directory"},
      {"link loop",
       [](const fs::path& d) {
         fs::create_symlink(d / "b", d / "a");
         fs::create_symlink(d / "a", d / "b");
         return (d / "a").string();
       },
       "Too many levels of symbolic links"},
      {"under a file",
       [](const fs::path& d) {
         spit(d / "plain", "x");
         return (d / "plain" / "prefs.json").string();
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& n : names()) fs::remove_all(dir / n);
    const std::string path = c.make(dir);
    const auto before = snapshot(dir);
    log_clear();
    ::alarm(20);  // a store that opens a pipe blocks for good: fail loudly instead
    Prefs p(path);
    ::alarm(0);
    EXPECT_EQ(p.source(), PrefsSource::Refused);
    EXPECT_TRUE(p.read_only());
    EXPECT_EQ(count_lines(LogLevel::Error), 1);
    EXPECT_TRUE(logged(LogLevel::Error, path));
    EXPECT_TRUE(logged(LogLevel::Error, c.reason));
    EXPECT_FALSE(p.notice().empty());
    p.set_int("Level", 2);  // play goes on in memory
    EXPECT_EQ(p.get_int("Level"), 2);
    EXPECT_FALSE(p.save());
    EXPECT_EQ(count_lines(LogLevel::Error), 1);
    EXPECT_EQ(snapshot(dir), before);
  }
}

// Root reads anything, so as root the check runs in a child that has given up root.
TEST_F(PrefsTest, FileWithoutReadPermissionIsRefusedAndLeftAlone) {
  const std::string good = "{\"version\":1,\"ints\":{\"Level\":2}}";
  spit(file, good);
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
  auto check = [&]() -> int {
    log_clear();
    Prefs p(file);
    if (p.source() != PrefsSource::Refused) return 1;
    if (count_lines(LogLevel::Error) != 1 || !logged(LogLevel::Error, "Permission denied")) return 2;
    p.set_int("Level", 3);
    if (p.save()) return 3;
    return 0;
  };
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // so that the child could write there if it wrongly tried
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
      ::_exit(check());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "running as root and cannot become another user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else {
    EXPECT_EQ(check(), 0);
  }
  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(slurp(file), good);
  EXPECT_EQ(names(), (std::vector<std::string>{"prefs.json"}));
}

// A second copy of the game on the same store reads it, says once that it is in use and never
// writes; the first copy saves on.
TEST_F(PrefsTest, SecondCopyFindsTheStoreInUseAndDoesNotSave) {
  {
    Prefs seed(file);
    seed.set_int("Level", 1);
    ASSERT_TRUE(seed.save());
  }
  const std::string saved = slurp(file);
  Prefs first(file);
  EXPECT_FALSE(first.in_use());
  log_clear();
  Prefs second(file);
  EXPECT_TRUE(second.in_use());
  EXPECT_EQ(second.source(), PrefsSource::File);
  EXPECT_EQ(second.get_int("Level"), 1);
  EXPECT_EQ(count_lines(LogLevel::Warning), 1);
  EXPECT_TRUE(logged(LogLevel::Warning, "in use by another copy"));
  EXPECT_NE(second.notice().find("Another copy"), std::string::npos);
  second.set_int("Level", 9);
  EXPECT_FALSE(second.save());
  EXPECT_EQ(slurp(file), saved);

  // The lock holds against other processes too.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    log_set_echo(false);
    Prefs other(file);
    other.set_int("Level", 7);
    ::_exit(other.in_use() && !other.save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(file), saved);

  first.set_int("Level", 2);
  EXPECT_TRUE(first.save());
  EXPECT_EQ(Prefs(file).get_int("Level"), 2);
}

// A file layer whose locks always succeed, as where the system has none, and that lets another
// copy's whole save happen in the middle of the first write.
struct InterleavingFileSystem : FailingFileSystem {
  std::function<void()> during_write;
  int lock(const std::string&) override { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
  bool write(int handle, const void* data, std::size_t size) override {
    if (auto f = std::exchange(during_write, nullptr)) f();
    return FailingFileSystem::write(handle, data, size);
  }
};

// Without the lock two copies still never share a temporary file (they once did: the second
// truncated the first's and renamed it, and the first then wrote over the saved file).
TEST_F(PrefsTest, CopiesWithoutALockDoNotShareTemporaryFiles) {
  InterleavingFileSystem fa, fb;
  Prefs a(file, fa), b(file, fb);
  for (int j = 0; j < 50; ++j) a.set_int("key " + std::to_string(j), 1);
  b.set_int("key 0", 2);
  fa.during_write = [&] { EXPECT_TRUE(b.save()); };
  EXPECT_TRUE(a.save());
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
  Prefs c(file);
  EXPECT_EQ(c.source(), PrefsSource::File);
  EXPECT_EQ(c.size(), 50u);
  EXPECT_EQ(c.get_int("key 49"), 1);
}

// Two copies saving in loops at once: a reader only ever finds a whole file.
TEST_F(PrefsTest, ConcurrentCopiesNeverLeaveAPartialFile) {
  {
    Prefs seed(file);
    seed.set_int("n", 0);
    ASSERT_TRUE(seed.save());
  }
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      log_set_echo(false);
      Prefs p(file);
      for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 50; ++j) p.set_int("key " + std::to_string(j), i);
        p.save();
      }
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  int reads = 0, bad = 0, running = 2;
  while (running > 0) {
    std::string text;
    if (real_file_system().read_file(file, text) == ReadStatus::Ok) {
      ++reads;
      auto root = nlohmann::json::parse(text, nullptr, false);
      if (!root.is_object() || !root.contains("version")) ++bad;
    } else {
      ++bad;  // a rename never leaves the name empty
    }
    for (pid_t& pid : kids)
      if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) pid = 0, --running;
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(bad, 0);
}

// A link at the path is written through: the link stays, the file it points to is replaced.
TEST_F(PrefsTest, SaveWritesThroughASymbolicLink) {
  fs::create_directories(dir / "real");
  const fs::path target = dir / "real" / "store.json";
  spit(target, "{\"version\":1,\"ints\":{\"Level\":1}}");
  fs::create_symlink(target, file);
  {
    Prefs p(file);
    EXPECT_EQ(p.get_int("Level"), 1);
    p.set_int("Level", 2);
    ASSERT_TRUE(p.save());
  }
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(Prefs(target.string()).get_int("Level"), 2);
  EXPECT_EQ(Prefs(target.string() + ".bak").get_int("Level"), 1);

  // A relative link to a file that is not there yet: the first save makes it.
  const fs::path second = dir / "second.json";
  fs::create_symlink("real/new.json", second);
  {
    Prefs q(second.string());
    EXPECT_EQ(q.source(), PrefsSource::Missing);
    q.set_int("Level", 3);
    ASSERT_TRUE(q.save());
  }
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(Prefs((dir / "real" / "new.json").string()).get_int("Level"), 3);
  EXPECT_EQ(count_lines(LogLevel::Error), 0);
}

TEST(PrefsPath, DefaultPath) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/totemwood/prefs.json"},
      {nullptr, "/home/u", "/home/u/.local/share/totemwood/prefs.json"},
      {"", "/home/u", "/home/u/.local/share/totemwood/prefs.json"},
      {"relative/data", "/home/u", "/home/u/.local/share/totemwood/prefs.json"},
      {"/x/data", nullptr, "/x/data/totemwood/prefs.json"},
      {nullptr, nullptr, "prefs.json"},
      {nullptr, "", "prefs.json"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Prefs::default_path_for(c.xdg, c.home), c.want)
        << (c.xdg ? c.xdg : "null") << " " << (c.home ? c.home : "null");
}

TEST(PrefsGlobal, DefaultIsInMemoryAndCanBeReplaced) {
  Prefs& fallback = prefs();
  EXPECT_TRUE(fallback.in_memory());
  Prefs mine;
  mine.set_int("Level", 2);
  set_prefs(&mine);
  EXPECT_EQ(&prefs(), &mine);
  EXPECT_EQ(prefs().get_int("Level"), 2);
  set_prefs(nullptr);
  EXPECT_EQ(&prefs(), &fallback);
}

}  // namespace
