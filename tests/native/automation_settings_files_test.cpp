// Which settings file a start reads when the choice may sit beside the program or under %APPDATA%, and the
// steps of a save over an old file and over a .new left by an interrupted one.
#include <gtest/gtest.h>

#include "automation/core/SettingsFiles.h"

namespace vesk::automation {
namespace {

constexpr std::uint64_t second = 10'000'000;  // file times count 100 ns
constexpr std::uint64_t monday = 133'000'000'000'000'000;

TEST(SettingsToRead, TheFileWrittenLastHoldsTheChoice) {
    const SettingsFileLook none;
    struct Case {
        const char* name;
        SettingsFileLook beside, appData;
        SettingsPlace read;
    };
    const Case cases[] = {
        {"no file: the default", none, none, SettingsPlace::None},
        {"beside the program only", {true, monday}, none, SettingsPlace::BesideProgram},
        {"under APPDATA only", none, {true, monday}, SettingsPlace::AppData},
        // The folder became unwritable after a first choice: the later one went under %APPDATA%.
        {"APPDATA written after", {true, monday}, {true, monday + second}, SettingsPlace::AppData},
        // Writable again: the next choice went beside the program, the APPDATA one stays behind, older.
        {"beside written after", {true, monday + 60 * second}, {true, monday + second}, SettingsPlace::BesideProgram},
        {"one tick apart", {true, monday}, {true, monday + 1}, SettingsPlace::AppData},
        {"the same time: beside the program", {true, monday}, {true, monday}, SettingsPlace::BesideProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsToRead(c.beside, c.appData), c.read);
    }
}

TEST(PlanSave, ReplacesAnOldFileAndClearsAStaleNewOneFirst) {
    struct Case {
        const char* name;
        bool fileExists, staleNew;
        SavePlan plan;
    };
    const Case cases[] = {
        {"first save", false, false, {false, false}},
        {"over the old choice", true, false, {false, true}},
        {"after an interrupted save", true, true, {true, true}},
        {"interrupted before any file existed", false, true, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanSave(c.fileExists, c.staleNew), c.plan);
    }
}

}  // namespace
}  // namespace vesk::automation
