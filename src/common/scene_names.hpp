#pragma once
// Every scene's name, in one place: scenes register under these, and code that loads, fades to
// or checks a scene uses them. Tests keep the bare names on purpose, so a changed constant shows.
namespace scene_names {

inline constexpr const char* kMenu = "Menu";
inline constexpr const char* kBedRoom = "BedRoom";      // home, between nights
inline constexpr const char* kDayStatus = "DayStatus";  // the day title after going to bed
inline constexpr const char* kGameplay = "Gameplay";    // the night in the forest
inline constexpr const char* kCountRewards = "CountRewards";
inline constexpr const char* kTheVoid = "TheVoid";    // the knife, after the last totem of night 3 and 4
inline constexpr const char* kDeathTip = "DeathTip";  // the death picture screen

// Scenes for scripts and hands-on tries, not part of the game's flow.
inline constexpr const char* kConsoleTest = "ConsoleTest";
inline constexpr const char* kPlayerTest = "PlayerTest";

}  // namespace scene_names
