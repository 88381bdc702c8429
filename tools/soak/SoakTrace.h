// A soak's own account of a run, kept beside the tool's record when the run fails (or when asked): every event
// the tables logged and the soak made, and every line of the record, in one time order on the local clock, so
// that a stray press or a round the record names can be set beside what led up to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "harness/StandinTable.h"
#include "tools/soak/RecordCheck.h"

namespace vesk::soak {

class Trace {
public:
    explicit Trace(const LocalClock& clock) : clock_(clock) {}

    // `from` names whose events they are where several tables share the trace; empty where the kind tells.
    void AddEvents(const std::vector<test::TableRecord>& events, const std::string& from = {});
    // The record's lines are stamped to the second: each stands at the start of its second, marked as such.
    void AddRecord(const std::wstring& recordFolder);

    // The lines from `beforeMs` before the moment of the tick `tickMs` to `afterMs` after it, in order.
    std::vector<std::string> Around(std::uint64_t tickMs, std::int64_t beforeMs, std::int64_t afterMs) const;
    // "HH:MM:SS.mmm" of a tick, on the record's clock.
    std::string ClockOf(std::uint64_t tickMs) const;
    // The whole trace as UTF-8 lines; false when the file could not be written.
    bool Write(const std::wstring& path) const;

private:
    struct Entry {
        std::int64_t atMs;
        std::string text;
    };
    std::vector<Entry> Sorted() const;

    const LocalClock& clock_;
    std::vector<Entry> entries_;
};

}  // namespace vesk::soak
