// Where the program keeps the settings: beside the store, apart for every store of its own.
#include <gtest/gtest.h>

#include "app/lib/prefs_port.hpp"

TEST(SettingsPath, BesideTheStoreAndApartForStoresOfTheirOwn) {
  struct Case {
    const char* prefs;
    const char* settings;
  };
  const Case cases[] = {
      {"/home/a/.local/share/totemwood/prefs.json", "/home/a/.local/share/totemwood/settings.json"},
      {"prefs.json", "./settings.json"},
      {"/prefs.json", "/settings.json"},
      {"/tmp/scenario_pause.prefs.json", "/tmp/scenario_pause.prefs.settings.json"},
      {"/tmp/store", "/tmp/store.settings.json"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tw::app::settings_path_for(c.prefs), c.settings) << c.prefs;
}
