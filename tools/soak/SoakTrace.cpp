/*
 * Turns table events and record lines into finished text lines, each paired with its moment on the
 * local clock, and gives them back in time order, as a window around a tick or as a whole file.
 * Adding only appends; each reading sorts a fresh copy, so sources may be added in any order and
 * between readings. The clock is held by reference and must outlive the trace.
 */
#include "tools/soak/SoakTrace.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "runtime/win/TextConvert.h"
#include "tools/soak/RecordAudit.h"

namespace vesk::soak {

namespace {

std::string Pair(const char* name, POINT p) {
    return std::string(" ") + name + " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// A point of the view for what happened in it; a screen point for all but the soak's own buttons and keys
// (for a table's other kinds, the view's origin).
std::string EventText(const test::TableRecord& e) {
    // A posted press with button "left" reads "press left view (10, 20) screen (110, 220) posted";
    // a button of "-" is left out.
    std::string text = e.kind;
    if (e.button != "-") text += " " + e.button;
    if (e.kind == "press" || e.kind == "release" || e.kind == "cursor") text += Pair("view", e.view);
    const bool pointless = e.kind == "start" || e.kind == "stop" || e.kind == "uncover" ||
                           (e.kind == "player" && e.button == "key");
    if (!pointless) text += Pair("screen", e.screen);
    if (e.posted) text += " posted";
    return text;
}

}  // namespace

void Trace::AddEvents(const std::vector<test::TableRecord>& events, const std::string& from) {
    for (const test::TableRecord& e : events) {
        const std::int64_t at = clock_.At(e.timeMs);
        entries_.push_back({at, ClockText(at) + "  " + std::to_string(e.timeMs) + "  " + (from.empty() ? "" : from + ": ") +
                                    EventText(e)});
    }
}

void Trace::AddRecord(const std::wstring& recordFolder) {
    const ParsedRecord parsed = ParseRecord(ReadDayFiles(recordFolder));
    // Lines that could not be parsed do not appear here; CheckRecord hands those faults to the
    // judge.
    for (const ReadLine& line : parsed.lines) {
        entries_.push_back({line.atMs, ClockText(line.atMs).substr(0, 8) + ".***  record  " +
                                           (line.table.empty() ? std::string("-") : Utf8FromWide(line.table)) + "  " +
                                           Utf8FromWide(line.what)});
    }
}

std::vector<Trace::Entry> Trace::Sorted() const {
    std::vector<Entry> sorted = entries_;
    // Stable, so entries of the same millisecond keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.atMs < b.atMs; });
    return sorted;
}

std::vector<std::string> Trace::Around(std::uint64_t tickMs, std::int64_t beforeMs, std::int64_t afterMs) const {
    const std::int64_t at = clock_.At(tickMs);
    std::vector<std::string> lines;
    for (const Entry& e : Sorted()) {
        // Both ends are included. A record line counts from the start of its second: around
        // 12:00:05.700 with beforeMs 500, one stamped 12:00:05 falls outside.
        if (e.atMs >= at - beforeMs && e.atMs <= at + afterMs) lines.push_back(e.text);
    }
    return lines;
}

std::string Trace::ClockOf(std::uint64_t tickMs) const { return ClockText(clock_.At(tickMs)); }

bool Trace::Write(const std::wstring& path) const {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    bool written = true;
    for (const Entry& e : Sorted()) {
        // The old value is tested last, so one failed line makes the result false for good while
        // the later lines are still tried.
        written = std::fwrite(e.text.data(), 1, e.text.size(), file) == e.text.size() && std::fputc('\n', file) != EOF &&
                  written;
    }
    // Closing flushes what is buffered and can fail itself, so it comes first and runs even after
    // a failed write.
    return std::fclose(file) == 0 && written;
}

}  // namespace vesk::soak
