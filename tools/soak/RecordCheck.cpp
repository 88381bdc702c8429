// The soak prints in UTF-8 whatever the record says in Chinese, as the record itself is written: the terminal
// that reads the soak's output is a Unix one.
#include "tools/soak/RecordCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "automation/core/PlayRecord.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"

namespace vesk::soak {

namespace {

std::int64_t LocalNowMs() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalMs(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// Writes by length, not through a format string, so a percent sign in a table's title or a reason
// comes out as it stands.
void Say(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

std::string U(std::wstring_view text) { return Utf8FromWide(text); }

}  // namespace

// The temporary path already ends in a backslash, so the name is appended directly; process id and
// tick count keep runs apart. Any failure leaves made_ false, and path_ may then be empty or name
// a folder that was not created, so ask Made() before using Path().
SoakFolder::SoakFolder(const wchar_t* kind) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return;
    path_ = std::wstring(temp, length) + kind + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    // CreateDirectoryW fails on a folder that already exists, so made_ also means this object owns
    // the folder; the destructor relies on that before removing everything in it.
    made_ = CreateDirectoryW(path_.c_str(), nullptr) != 0;
}

SoakFolder::~SoakFolder() {
    if (made_ && !keep_) test::RemoveAll(path_);
}

LocalClock::LocalClock() {
    // The tick read on either side of the clock: the clock's millisecond lies between them.
    const std::uint64_t before = GetTickCount64();
    const std::int64_t local = LocalNowMs();
    const std::uint64_t after = GetTickCount64();
    // The midpoint halves the worst error. With ticks 5000 and 5016 around the clock reading, the
    // offset is local - 5008, so At(5008) gives back exactly that reading.
    offsetMs_ = local - static_cast<std::int64_t>((before + after) / 2);
}

std::vector<DayBytes> ReadDayFiles(const std::wstring& recordFolder) {
    std::vector<DayBytes> days;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((recordFolder + L"\\*.txt").c_str(), &found);
    // An empty match ends here too, giving an empty list; there is then no search handle to close.
    if (search == INVALID_HANDLE_VALUE) return days;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = found.cFileName;
        // The name is narrowed one character at a time below, which is lossless only for ASCII:
        // U+0130 would be cut to 0x30 and pass for the digit 0.
        if (!std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; })) continue;
        const std::optional<automation::Date> day = automation::DayOfFile(std::string(name.begin(), name.end()));
        if (!day) continue;
        days.push_back({day->year, day->month, day->day, test::ReadWholeFile(recordFolder + L"\\" + name)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return days;
}

std::string CheckRecord(const std::wstring& recordFolder, const std::vector<SeenTable>& seen) {
    const std::vector<DayBytes> days = ReadDayFiles(recordFolder);
    const ParsedRecord parsed = ParseRecord(days);
    const RecordVerdict verdict = AuditRecord(parsed.lines, seen, parsed.faults);

    Say("record: " + std::to_string(verdict.lines) + " lines in " + std::to_string(days.size()) + " day file(s) in " +
        U(recordFolder));
    for (const TableFigures& t : verdict.tables) {
        Say("record: " + U(t.title) + ": " + std::to_string(t.clicked + t.posted) + " rounds recorded (" +
            std::to_string(t.clicked) + " " + U(L"点击了一局") + ", " + std::to_string(t.posted) + " " +
            U(L"发送了一局") + "), " +
            std::to_string(t.seen) + " seen by the table; " + std::to_string(t.matched) + " matched, " +
            std::to_string(t.displaced) + " to a displaced cycle; " + std::to_string(t.heldBack) + " held back");
    }
    std::string heldBack, ends;
    std::size_t heldBackAll = 0;
    // Each entry brings its own leading comma, and the first one is turned into a colon below: ",
    // A 2, B 1" becomes ": A 2, B 1". An empty text has no comma to replace, hence the checks
    // there.
    for (const auto& [reason, count] : verdict.heldBack) heldBack += ", " + U(reason) + " " + std::to_string(count);
    for (const auto& [reason, count] : verdict.heldBack) heldBackAll += count;
    for (const auto& [reason, count] : verdict.ends) ends += ", " + U(reason) + " " + std::to_string(count);
    if (!heldBack.empty()) heldBack[0] = ':';
    if (!ends.empty()) ends[0] = ':';
    Say("record: held back " + std::to_string(heldBackAll) + heldBack);
    Say("record: " + std::to_string(verdict.plays) + " plays started; ends by reason" + (ends.empty() ? ": none" : ends));
    Say("record: " + std::to_string(verdict.pauses) + " pause lines, " + std::to_string(verdict.notices) +
        " notice lines, " + std::to_string(verdict.fallBacks) + " fall-backs; program " +
        std::to_string(verdict.programStarts) + " start, " + std::to_string(verdict.programEnds) + " end");
    // Counts every fault, while only the first ten of a kind are printed: 14 of one kind give ten
    // lines here and 14 in the failure text.
    std::map<RecordFault, std::size_t> kinds;
    for (const auto& [kind, what] : verdict.faults) {
        ++kinds[kind];
        if (kinds[kind] <= 10) Say(std::string("  record fault: ") + FaultName(kind) + ": " + what);
    }
    // Asked before the faults, so that a folder without day files fails with this one reason,
    // whatever the judge made of an empty record.
    if (days.empty()) return " no record of play in " + U(recordFolder) + ";";
    if (verdict.faults.empty()) return {};
    std::string failure = " the record of play disagrees:";
    // Appended piece by piece: " " + std::to_string(...) trips a false -Wrestrict in GCC 12.
    for (const auto& [kind, count] : kinds) {
        failure += ' ';
        failure += std::to_string(count);
        failure += ' ';
        failure += FaultName(kind);
        failure += ',';
    }
    // At least one kind was appended, so the last character is its comma. Starting with a space
    // and ending with a semicolon lets this text stand directly after the colon that
    // SoakDriver::Fail prints.
    failure.back() = ';';
    return failure;
}

}  // namespace vesk::soak
