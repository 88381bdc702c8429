// A press is a round's only if a check could have read the trigger of that very table, with play running, at
// a moment from which a round presses at that time; and only a posted click at a click point, released,
// counts. A table of another title, a cover, a stop or real input leaves presses no read explains.
#include "tools/soak/BackgroundAudit.h"

#include <algorithm>
#include <cstdio>

#include "automation/core/Timeline.h"

namespace vesk::soak {

namespace {

struct Interval {
    std::uint64_t from, to;
};

// Where `on` and `off` records of `records` open and close a state, up to `endMs` for one left open.
std::vector<Interval> Spans(const std::vector<TableRecord>& records, const char* on, const char* off,
                            std::uint64_t endMs) {
    std::vector<Interval> spans;
    bool open = false;
    std::uint64_t since = 0;
    for (const TableRecord& r : records) {
        if (r.kind == on && !open) open = true, since = r.timeMs;
        else if (r.kind == off && open) spans.push_back({since, r.timeMs}), open = false;
    }
    if (open) spans.push_back({since, endMs});
    return spans;
}

// The trigger showing while play ran, each with the end of the play it belongs to.
struct Chance {
    Interval span;
    std::uint64_t playEnd;
};

std::vector<Chance> Chances(const std::vector<Interval>& armed, const std::vector<Interval>& running) {
    std::vector<Chance> chances;
    for (const Interval& a : armed) {
        for (const Interval& r : running) {
            const std::uint64_t from = std::max(a.from, r.from), to = std::min(a.to, r.to);
            if (from < to) chances.push_back({{from, to}, r.to});
        }
    }
    return chances;
}

bool At(const TableRecord& r, automation::Point p) { return r.view.x == p.x && r.view.y == p.y; }

std::string Describe(const TableRecord& r, const char* why) {
    char line[160];
    std::snprintf(line, sizeof line, "%llu %s %s view (%ld, %ld) %s: %s", static_cast<unsigned long long>(r.timeMs),
                  r.kind.c_str(), r.button.c_str(), r.view.x, r.view.y, r.posted ? "posted" : "input", why);
    return line;
}

std::vector<TableRecord> Sorted(std::vector<TableRecord> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const TableRecord& a, const TableRecord& b) { return a.timeMs < b.timeMs; });
    return records;
}

}  // namespace

TableAudit AuditBackgroundTable(const std::vector<TableRecord>& tableLog, const std::vector<TableRecord>& playLog,
                                std::uint64_t endMs, const BackgroundLimits& limits) {
    const std::vector<TableRecord> table = Sorted(tableLog), play = Sorted(playLog);
    const std::vector<Interval> running = Spans(play, "start", "stop", endMs);
    const std::vector<Chance> chances = Chances(Spans(table, "arm", "disarm", endMs), running);
    TableAudit audit;
    for (const Chance& c : chances) audit.triggerMs += c.span.to - c.span.from;

    // Each press that a read of the trigger in play explains, checked for itself first.
    struct Press {
        TableRecord record;
        bool first;
    };
    std::vector<Press> explained;
    const std::vector<test::TableClick> clicks = test::LeftClicks(table);
    for (const TableRecord& r : table) {
        if (r.kind != "press") continue;
        ++audit.presses;
        const auto click = std::find_if(clicks.begin(), clicks.end(), [&](const test::TableClick& c) {
            return c.press.timeMs == r.timeMs && c.press.view.x == r.view.x && c.press.view.y == r.view.y;
        });
        const char* why = nullptr;
        if (r.button != "left") why = "not the left button";
        else if (!r.posted) why = "real input, not a posted click";
        else if (!At(r, automation::firstClickPoint) && !At(r, automation::secondClickPoint)) why = "off the click points";
        else if (click == clicks.end() || !click->released) why = "no release";
        else if (std::none_of(chances.begin(), chances.end(), [&](const Chance& c) {
                     return c.span.from + limits.earliestAfterReadMs <= r.timeMs &&
                            c.span.to + limits.latestAfterReadMs >= r.timeMs &&
                            r.timeMs <= c.playEnd + limits.inFlightAfterStopMs;
                 })) {
            why = "no trigger of this table in play before it";
        }
        if (why) audit.strays.push_back(Describe(r, why));
        else explained.push_back({r, At(r, automation::firstClickPoint)});
    }

    // Then in rounds: the first point, then the second, one pair gap apart.
    auto stopBetween = [&](std::uint64_t from, std::uint64_t to) {
        return std::any_of(play.begin(), play.end(),
                           [&](const TableRecord& p) { return p.kind == "stop" && p.timeMs >= from && p.timeMs <= to; });
    };
    auto playEndAt = [&](std::uint64_t t) {
        for (const Interval& r : running) {
            if (r.from <= t && t <= r.to + limits.inFlightAfterStopMs) return r.to;
        }
        return t;
    };
    std::vector<Interval> busy;  // from a round's earliest read to the end of its rest
    for (std::size_t i = 0; i < explained.size(); ++i) {
        const TableRecord& p = explained[i].record;
        if (!explained[i].first) {
            audit.strays.push_back(Describe(p, "a second click with no first before it"));
            continue;
        }
        const bool paired = i + 1 < explained.size() && !explained[i + 1].first &&
                            explained[i + 1].record.timeMs >= p.timeMs + limits.pairGapMinMs &&
                            explained[i + 1].record.timeMs <= p.timeMs + limits.pairGapMaxMs;
        const std::uint64_t read = p.timeMs > limits.latestAfterReadMs ? p.timeMs - limits.latestAfterReadMs : 0;
        if (paired) {
            const std::uint64_t second = explained[++i].record.timeMs;
            ++audit.rounds;
            audit.roundsAt.push_back(second);
            busy.push_back({read, std::min(second + limits.restMs, playEndAt(second))});
        } else if (stopBetween(p.timeMs, p.timeMs + limits.pairGapMaxMs)) {
            ++audit.cutByStop;
            busy.push_back({read, p.timeMs});
        } else {
            audit.strays.push_back(Describe(p, "a first click with no second after it"));
        }
    }

    // Whatever time of trigger and play no round was busy with must be shorter than a check's period.
    std::sort(busy.begin(), busy.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
    for (const Chance& c : chances) {
        std::uint64_t at = c.span.from;
        auto judge = [&](std::uint64_t to) {
            if (to > at && to - at >= limits.checkDueMs) {
                ++audit.lost;
                char line[96];
                std::snprintf(line, sizeof line, "trigger in play from %llu to %llu with no round",
                              static_cast<unsigned long long>(at), static_cast<unsigned long long>(to));
                audit.lostAt.push_back(line);
            }
        };
        for (const Interval& b : busy) {
            if (b.to <= at || b.from >= c.span.to) continue;
            judge(std::min(b.from, c.span.to));
            at = std::max(at, b.to);
        }
        judge(c.span.to);
    }
    return audit;
}

namespace {

TableRecord Record(std::uint64_t ms, const char* kind, automation::Point view = {0, 0}, bool posted = true,
                   const char* button = "left") {
    return TableRecord{ms, std::string(kind), std::string(button), {view.x, view.y}, {view.x, view.y}, posted};
}

void Click(std::vector<TableRecord>& log, std::uint64_t ms, automation::Point at, bool posted = true,
           const char* button = "left") {
    log.push_back(Record(ms, "press", at, posted, button));
    log.push_back(Record(ms + 1, "release", at, posted, button));
}

}  // namespace

bool BackgroundAuditSelfCheck() {
    using automation::firstClickPoint;
    using automation::secondClickPoint;
    const std::vector<TableRecord> play{Record(1000, "start"), Record(40000, "stop"), Record(50000, "start"),
                                       Record(70000, "stop"), Record(75000, "start"), Record(79700, "stop")};
    std::vector<TableRecord> log{Record(2000, "arm")};
    Click(log, 2500, firstClickPoint);        // a round: read at 2000
    Click(log, 3000, secondClickPoint);
    log.push_back(Record(3001, "disarm"));    // the table took the round
    log.push_back(Record(5000, "arm"));       // armed during the rest: the round after it is due by 14000
    Click(log, 14500, firstClickPoint);
    Click(log, 15000, secondClickPoint);
    log.push_back(Record(15001, "disarm"));
    Click(log, 20000, firstClickPoint);       // stray: no trigger for 5 s
    log.push_back(Record(30000, "arm"));
    Click(log, 30600, firstClickPoint, false); // stray: real input
    Click(log, 30700, {600, 600});            // stray: off the points
    Click(log, 31000, secondClickPoint, true, "right");  // stray: another button
    log.push_back(Record(39000, "disarm"));  // lost: 9 s of trigger in play and no round
    log.push_back(Record(41000, "arm"));
    Click(log, 42000, firstClickPoint);      // stray: after the stop
    log.push_back(Record(43000, "disarm"));
    log.push_back(Record(60000, "arm"));     // 50000 start: a stop lay between, so no rest holds it back
    Click(log, 60500, firstClickPoint);
    Click(log, 61000, secondClickPoint);
    log.push_back(Record(61001, "disarm"));
    log.push_back(Record(65000, "arm"));     // then the stop cuts its second click
    Click(log, 65500, firstClickPoint);      // stray: a first click whose second never came, and no stop near
    log.push_back(Record(76000, "arm"));
    Click(log, 79600, firstClickPoint);      // cut by the stop at 79700
    log.push_back(Record(79800, "disarm"));
    TableAudit audit = AuditBackgroundTable(log, play, 90000);
    const bool right = audit.presses == 13 && audit.rounds == 3 && audit.cutByStop == 1 && audit.lost == 1 &&
                       audit.strays.size() == 6 && audit.roundsAt == std::vector<std::uint64_t>{3000, 15000, 61000};
    if (!right) {
        std::printf("background audit: %zu presses, %zu rounds, %zu cut, %zu lost, %zu stray\n", audit.presses,
                    audit.rounds, audit.cutByStop, audit.lost, audit.strays.size());
        for (const std::string& s : audit.strays) std::printf("  stray %s\n", s.c_str());
        for (const std::string& s : audit.lostAt) std::printf("  lost %s\n", s.c_str());
    }
    return right;
}

}  // namespace vesk::soak
