// The log below has one press of each kind the judge must tell apart, with the table's own changes and the
// tool's start and stop around them.
#include "tools/soak/AuditSelfCheck.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/soak/ClickAudit.h"

namespace vesk::soak {

namespace {

TableRecord Event(std::uint64_t ms, const char* kind, const char* button, POINT view, POINT screen) {
    // Built whole rather than assigned field by field: assigning a literal trips a false -Wrestrict in GCC 12.
    return TableRecord{ms, std::string(kind), std::string(button), view, screen};
}

TableRecord Change(std::uint64_t ms, const char* kind, POINT origin = {0, 0}) {
    return Event(ms, kind, "-", {0, 0}, origin);
}

// A click and its release at the view point `view` of a table whose view starts at `origin`.
void Click(std::vector<TableRecord>& log, std::uint64_t ms, const char* button, POINT view, POINT origin = {0, 0}) {
    const POINT screen{view.x + origin.x, view.y + origin.y};
    log.push_back(Event(ms, "press", button, view, screen));
    log.push_back(Event(ms, "release", button, view, screen));
}

}  // namespace

bool AuditSelfCheck() {
    std::vector<TableRecord> log{Change(1000, "open"), Change(1500, "start"), Change(2000, "arm")};
    Click(log, 2600, "left", {616, 616});                     // on a point after the trigger
    log.push_back(Change(3000, "disarm"));
    Click(log, 20000, "left", {616, 616});                    // stray: no trigger for 17 s
    log.push_back(Change(30000, "arm"));
    Click(log, 30600, "left", {600, 600});                    // stray: off the points, table in place
    log.push_back(Change(31000, "move", {300, 200}));
    Click(log, 31100, "left", {316, 416}, {300, 200});        // displaced by the move
    Click(log, 31200, "right", {10, 10}, {300, 200});         // stray: another button
    log.push_back(Change(40000, "move", {0, 0}));
    Click(log, 40600, "left", {616, 386});                    // on a point after the trigger
    log.push_back(Change(41000, "stop"));
    Click(log, 41100, "left", {616, 616});                    // made before the stop was handled
    Click(log, 42000, "left", {616, 386});                    // stray: after the stop
    log.push_back(Change(43000, "start"));
    Click(log, 43600, "left", {616, 616});                    // on a point after the start
    log.push_back(Change(44000, "player"));
    Click(log, 45500, "left", {616, 386});                    // stray: 1.5 s after the player's input
    log.push_back(Change(45600, "player"));
    Click(log, 48601, "left", {616, 616});                    // on a point, 3001 ms after the player's input
    log.push_back(Change(48700, "player"));
    log.push_back(Change(48800, "start"));
    Click(log, 49300, "left", {616, 386});                    // on a point: the start came after the input
    log.push_back(Change(49700, "player"));
    Click(log, 49950, "left", {616, 616});                    // on a point: the input fell in the tool's echo
    log.push_back(Change(50000, "minimise"));
    Click(log, 57000, "left", {616, 386});                    // stray: minimised since 50 s
    log.push_back(Change(58000, "close"));

    const Audit audit = AuditClicks(log);
    const bool right = audit.presses == 14 && audit.onPoints == 7 && audit.displaced == 1 &&
                       audit.strays.size() == 6 && audit.whilePlayerActive == 1 && audit.unreleased == 0 &&
                       audit.shownMs == 12000 &&
                       // The rounds the table got, stray presses and all: 41100 and 42000 (after the stop),
                       // 43600 and 45500 (the player's), 48601 and 49300. 2600's next press is a first again, and
                       // 49950's second comes long after.
                       audit.roundsAt == std::vector<std::uint64_t>{42000, 45500, 49300} &&
                       audit.displacedAt == std::vector<std::uint64_t>{31100};
    if (!right) {
        std::printf("audit self-check: %zu presses, %zu on points, %zu displaced, %zu stray, %zu while the player "
                    "was active, %zu unreleased, %llu ms shown, %zu rounds; expected 14, 7, 1, 6, 1, 0, 12000, 3 at 42000, "
                    "45500 and 49300\n",
                    audit.presses, audit.onPoints, audit.displaced, audit.strays.size(), audit.whilePlayerActive,
                    audit.unreleased, static_cast<unsigned long long>(audit.shownMs), audit.roundsAt.size());
    }
    return right;
}

}  // namespace vesk::soak
