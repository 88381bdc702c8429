// The tool's resource figures, read from outside its process: handles, GDI and USER objects, private memory.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// Empty when `end` stays within `bounds` of `start`; otherwise says which figure grew by how much.
std::string GrowthBeyond(const ToolFigures& start, const ToolFigures& end, const GrowthBounds& bounds = {});

std::string Describe(const ToolFigures& figures);

}  // namespace vesk::soak
