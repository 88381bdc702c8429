// The Windows side of the soaks' look at the record of play: a folder of the soak's own for it, the clock that
// puts the tables' times on the record's, reading every day file there and printing what the judge found.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soak/RecordAudit.h"

namespace vesk::soak {

// A new folder under the temporary folder, removed with all it holds unless kept.
class SoakFolder {
public:
    explicit SoakFolder(const wchar_t* kind);
    ~SoakFolder();
    SoakFolder(const SoakFolder&) = delete;
    SoakFolder& operator=(const SoakFolder&) = delete;
    bool Made() const { return made_; }
    const std::wstring& Path() const { return path_; }
    // Left in place for a look after a failure.
    void Keep() { keep_ = true; }

private:
    std::wstring path_;
    bool made_ = false;
    bool keep_ = false;
};

// The local clock against GetTickCount64, read once: both count on together, so that a table's tick becomes
// the moment the record's lines are stamped on (to a few milliseconds).
class LocalClock {
public:
    LocalClock();
    std::int64_t At(std::uint64_t tickMs) const { return static_cast<std::int64_t>(tickMs) + offsetMs_; }

private:
    std::int64_t offsetMs_ = 0;
};

// Every day file (YYYY-MM-DD.txt) of `recordFolder`, however many days the run crossed.
std::vector<DayBytes> ReadDayFiles(const std::wstring& recordFolder);

// Reads the record in `recordFolder` and judges it against what the tables got; prints its figures and each
// fault, and answers the soak's failure text (empty when the record holds).
std::string CheckRecord(const std::wstring& recordFolder, const std::vector<SeenTable>& seen);

}  // namespace vesk::soak
