// The program started on odd things where files should be: each gets one error naming it and
// the run goes on (or, for a script, ends with exit 2); nothing there is renamed or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/lib/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "scenes/registry.hpp"

namespace fs = std::filesystem;
using namespace tw;

namespace {

struct OddPlaces : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    std::string tmpl = (fs::temp_directory_path() / "tw_odd_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    set_prefs(nullptr);
    ::unsetenv("TW_DATA_DIR");
    fs::remove_all(dir);
  }
  int run(std::vector<std::string> args, std::string* err_text = nullptr) {
    AppOptions o;
    ParseResult parsed = parse_options(args, o);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    Engine engine;
    register_all_scenes(engine);
    std::ostringstream out, err;
    ::alarm(60);  // a pipe opened for reading would wait for good
    int code = run_app(engine, o, out, err);
    ::alarm(0);
    if (err_text) *err_text = err.str();
    return code;
  }
  int errors_with(const std::string& part) const {
    int n = 0;
    for (const auto& l : log_lines()) n += l.level == LogLevel::Error && l.text.find(part) != std::string::npos;
    return n;
  }
};

// `--prefs "$HOME"` once moved the home folder aside.
TEST_F(OddPlaces, PrefsNamingAFolderLeavesItAlone) {
  fs::create_directories(dir / "home" / "docs");
  std::ofstream(dir / "home" / "docs" / "letter.txt") << "keep";
  EXPECT_EQ(run({"--headless", "--frames", "2", "--prefs", (dir / "home").string()}), 0);
  EXPECT_EQ(errors_with((dir / "home").string()), 1);
  EXPECT_TRUE(fs::is_directory(dir / "home" / "docs"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(OddPlaces, ForestMapThatIsAPipeFallsBackWithoutHanging) {
  fs::create_directories(dir / "data" / "maps");
  ASSERT_EQ(::mkfifo((dir / "data" / "maps" / "forest.json").c_str(), 0644), 0);
  ::setenv("TW_DATA_DIR", (dir / "data").c_str(), 1);
  EXPECT_EQ(run({"--headless", "--night", "1", "--frames", "2", "--prefs", (dir / "prefs.json").string()}), 0);
  EXPECT_EQ(errors_with("forest.json"), 1);
}

TEST_F(OddPlaces, ScriptNamingAFolderIsExitTwo) {
  std::string err;
  EXPECT_EQ(run({"--headless", "--script", dir.string(), "--prefs", (dir / "prefs.json").string()}, &err), 2);
  EXPECT_NE(err.find("cannot read the script (Is a directory)"), std::string::npos) << err;
}

}  // namespace
