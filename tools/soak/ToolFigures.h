// The tool's resource figures, read from outside its process: handles, GDI and USER objects, private memory.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk::soak {

struct ToolFigures {
    std::uint64_t handles = 0;
    std::uint64_t gdiObjects = 0;
    std::uint64_t userObjects = 0;
    std::uint64_t privateBytes = 0;
};

// `process` needs query and read access; a figure that cannot be read stays 0.
ToolFigures ReadFigures(HANDLE process);

// How much each figure may grow over a soak. A leak of one object per check cycle or per button press
// shows up as hundreds over half an hour; these allow for a few objects made once on first use (a font,
// a cached brush, the thread pool's own handles) and for the heap's growth in whole blocks.
struct GrowthBounds {
    std::uint64_t handles = 10;
    std::uint64_t gdiObjects = 10;
    std::uint64_t userObjects = 10;
    std::uint64_t privateBytes = 2 * 1024 * 1024;
};

// Over a run's last hour, when it has one: whatever the tool makes once is made by then, so private memory
// may grow by at most 64 KiB (a heap block or two) and the objects by a few.
constexpr std::size_t lateWindowMinutes = 60;
constexpr GrowthBounds lateGrowthBounds{10, 10, 10, 64 * 1024};
// Private memory rises by a block for a moment now and then and is back down within the minute; what a leak
// leaves stays in every sample. So each end of the last hour is the least of each figure over a few minutes.
constexpr std::size_t settledMinutes = 3;

struct LateHour {
    ToolFigures from;  // an hour before the last minute, settled
    ToolFigures to;    // the last minute, settled
};
// The run's last hour of minute samples, each end settled; none when the run had no hour.
std::optional<LateHour> LastHourOf(const std::vector<ToolFigures>& perMinute);
// The same over a run whose minutes alternate between two states of different size (background play keeps
// each table's picture while it runs, about 6 MiB): only the minutes of one state are held, the others are
// none. Each end is the least of its state's latest settledMinutes samples within settledLookBack minutes;
// no hour when an end has none.
constexpr std::size_t settledLookBack = 10;
std::optional<LateHour> LastHourOf(const std::vector<std::optional<ToolFigures>>& perMinute);
// True when the last hour, held to lateGrowthBounds, lets a passing block at either end go and catches a rise
// that stays, with every minute held and with the minutes of the other state left out.
bool LateGrowthSelfCheck();

// Prints the last hour's ends, `held` saying which minutes they come from, and says how it grew beyond
// lateGrowthBounds as a soak's failure; empty when within them.
std::string LastHourFailure(const LateHour& hour, const std::string& held);

// Empty when `end` stays within `bounds` of `start`; otherwise says which figure grew by how much.
std::string GrowthBeyond(const ToolFigures& start, const ToolFigures& end, const GrowthBounds& bounds = {});

std::string Describe(const ToolFigures& figures);

}  // namespace vesk::soak
