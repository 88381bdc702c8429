// A click is the tool's only if some cycle could have made it: the trigger stood at the probe point at a
// moment from which a cycle clicks at that time. It must then land on one of the two points of the view; the
// one exception is a table that moved, was minimised, restored, closed or reopened after that moment, because
// a cycle places its clicks by the view's position at click time (a stale view handle: by plain screen
// points), so such a click is counted as displaced rather than stray. No click at all may come between
// 结束挂机 and the next 开始挂机, nor while the player uses the computer.
#include "tools/soak/ClickAudit.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "automation/core/Timeline.h"
#include "harness/StandinProtocol.h"

namespace vesk::soak {

namespace {

struct Interval {
    std::uint64_t from, to;
};

// Whether the trigger square covers the probe point with the view's client origin at `origin`.
bool TriggerAtProbe(POINT origin) {
    const int half = standin::triggerSize / 2;
    const long x = automation::probePoint.x - origin.x, y = automation::probePoint.y - origin.y;
    return x >= standin::triggerCentre.x - half && x < standin::triggerCentre.x + half &&
           y >= standin::triggerCentre.y - half && y < standin::triggerCentre.y + half;
}

bool IsClickPoint(POINT view) {
    for (const automation::Point& p : {automation::firstClickPoint, automation::secondClickPoint}) {
        if (view.x == p.x && view.y == p.y) return true;
    }
    return false;
}

bool ChangesPlace(const std::string& kind) {
    return kind == "open" || kind == "move" || kind == "close" || kind == "minimise" || kind == "restore";
}

std::vector<Interval> TriggerShown(const std::vector<TableRecord>& events) {
    std::vector<Interval> shown;
    bool open = false, armed = false, minimised = false, showing = false;
    POINT origin{};
    std::uint64_t since = 0;
    for (const TableRecord& e : events) {
        if (e.kind == "open") open = true, armed = false, minimised = false, origin = e.screen;
        else if (e.kind == "arm") armed = true, origin = e.screen;
        else if (e.kind == "disarm") armed = false, origin = e.screen;
        else if (e.kind == "move") origin = e.screen;
        else if (e.kind == "close") open = false;
        else if (e.kind == "minimise") minimised = true;
        else if (e.kind == "restore") minimised = false, origin = e.screen;
        else continue;
        const bool now = open && armed && !minimised && TriggerAtProbe(origin);
        if (now && !showing) since = e.timeMs;
        if (!now && showing) shown.push_back({since, e.timeMs});
        showing = now;
    }
    if (showing) shown.push_back({since, std::numeric_limits<std::uint64_t>::max()});
    return shown;
}

// The system keeps one time of the last input, the tool's own included: what comes within the tool's echo
// allowance after its own input cannot be told from that input's echo.
bool InToolsBlindMoment(std::uint64_t input, std::uint64_t press, const AuditLimits& limits) {
    for (std::uint64_t stepsBefore : {automation::stepPause, 2 * automation::stepPause}) {
        if (press < stepsBefore + limits.blindJitterMs) continue;
        const std::uint64_t own = press - stepsBefore;
        if (input + limits.blindJitterMs >= own && input <= own + automation::ownInputEchoLate + limits.blindJitterMs) {
            return true;
        }
    }
    return false;
}

}  // namespace

Audit AuditClicks(std::vector<TableRecord> events, const AuditLimits& limits) {
    std::stable_sort(events.begin(), events.end(),
                     [](const TableRecord& a, const TableRecord& b) { return a.timeMs < b.timeMs; });
    Audit audit;
    const std::vector<Interval> shown = TriggerShown(events);
    const std::uint64_t end = events.empty() ? 0 : events.back().timeMs;
    for (const Interval& i : shown) audit.shownMs += std::min(i.to, end) - i.from;

    for (const test::TableClick& click : test::LeftClicks(events)) {
        if (!click.released) ++audit.unreleased;
    }
    bool playing = false;
    std::uint64_t stoppedAt = 0;
    std::optional<TableRecord> player;  // the player's last input not answered by a start since
    for (const TableRecord& e : events) {
        if (e.kind == "start") playing = true, player.reset();
        if (e.kind == "stop") playing = false, stoppedAt = e.timeMs;
        if (e.kind == "player") player = e;
        if (e.kind != "press") continue;
        ++audit.presses;
        if (player && e.timeMs - player->timeMs <= limits.playerQuietMs &&
            !InToolsBlindMoment(player->timeMs, e.timeMs, limits)) {
            ++audit.whilePlayerActive;
            audit.strays.push_back({e, "while the player used the computer, " +
                                           std::to_string(e.timeMs - player->timeMs) + " ms after their input (" +
                                           player->button + ")"});
            continue;
        }
        if (e.button != "left") {
            audit.strays.push_back({e, "not the left button"});
            continue;
        }
        if (!playing && !(stoppedAt && e.timeMs <= stoppedAt + limits.inFlightAfterStopMs)) {
            audit.strays.push_back({e, stoppedAt ? "after 结束挂机, before the next 开始挂机" : "before the first 开始挂机"});
            continue;
        }
        // The reads that could have led to this click lie in [first, last].
        const std::uint64_t first = e.timeMs > limits.latestAfterReadMs ? e.timeMs - limits.latestAfterReadMs : 0;
        const std::uint64_t last = e.timeMs > limits.earliestAfterReadMs ? e.timeMs - limits.earliestAfterReadMs : 0;
        const bool read = std::any_of(shown.begin(), shown.end(),
                                      [&](const Interval& i) { return i.from <= last && i.to >= first; });
        if (!read) {
            audit.strays.push_back({e, "no trigger at the probe point in the time a cycle clicks after its read"});
            continue;
        }
        if (IsClickPoint(e.view)) {
            ++audit.onPoints;
            continue;
        }
        const bool moved = std::any_of(events.begin(), events.end(), [&](const TableRecord& c) {
            return ChangesPlace(c.kind) && c.timeMs >= first && c.timeMs <= e.timeMs;
        });
        if (moved) {
            ++audit.displaced;
            audit.displacedAt.push_back(e.timeMs);
        } else {
            audit.strays.push_back({e, "off both click points, with the table in place since the read"});
        }
    }
    // Cycles hold the mouse one at a time, from before the first press to after the second, so a first and a
    // second next to each other, a cycle's gap apart, are one cycle's. What the table got is counted whatever
    // the judgement of its presses: a stray press stays one fault, not also a round the record names in vain.
    auto at = [](const TableRecord& r, automation::Point p) { return r.view.x == p.x && r.view.y == p.y; };
    std::vector<TableRecord> got;
    for (const test::TableClick& click : test::LeftClicks(events)) got.push_back(click.press);
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        const TableRecord &first = got[i], &second = got[i + 1];
        if (at(first, automation::firstClickPoint) && at(second, automation::secondClickPoint) &&
            second.timeMs >= first.timeMs + limits.pairGapMinMs && second.timeMs <= first.timeMs + limits.pairGapMaxMs) {
            audit.roundsAt.push_back(second.timeMs);
            ++i;
        }
    }
    return audit;
}

}  // namespace vesk::soak
