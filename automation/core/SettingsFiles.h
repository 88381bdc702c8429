// Which of the two places of VeskAutoPlay.ini holds the player's last choice, and how a save replaces the
// file. Pure.
#pragma once
#include <cstdint>

namespace vesk::automation {

// What the file system says of one of the two settings files.
struct SettingsFileLook {
    bool exists = false;
    std::uint64_t lastWrite = 0;  // 100-nanosecond units, as Windows keeps file times
};

enum class SettingsPlace : std::uint8_t { None, BesideProgram, AppData };

// The file written last holds the choice made last, wherever the save had to put it. At the same time the
// file beside the program goes first: a copy set down there by hand is the player's own word.
SettingsPlace SettingsToRead(const SettingsFileLook& besideProgram, const SettingsFileLook& appData);

// The steps of one save into a folder. The new content is always written whole to "<file>.new" and flushed
// before it takes the file's name.
struct SavePlan {
    bool removeStale = false;  // a .new left by an interrupted save goes first: it may be read-only or hidden
    bool replace = false;      // ReplaceFile, which keeps the old file's attributes and security; else a move
    friend bool operator==(const SavePlan&, const SavePlan&) = default;
};
SavePlan PlanSave(bool fileExists, bool staleNewExists);

}  // namespace vesk::automation
