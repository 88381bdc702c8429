// A file's last-write time is what ReplaceFile and a move leave behind: the time the new content was written.
// The .new file is never a candidate: it is whole only once it has taken the file's name.
#include "automation/core/SettingsFiles.h"

namespace vesk::automation {

SettingsPlace SettingsToRead(const SettingsFileLook& besideProgram, const SettingsFileLook& appData) {
    if (besideProgram.exists && (!appData.exists || besideProgram.lastWrite >= appData.lastWrite)) {
        return SettingsPlace::BesideProgram;
    }
    return appData.exists ? SettingsPlace::AppData : SettingsPlace::None;
}

SavePlan PlanSave(bool fileExists, bool staleNewExists) { return {staleNewExists, fileExists}; }

}  // namespace vesk::automation
