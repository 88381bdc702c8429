// The keys that start and stop play from anywhere, as a player writes them ("Ctrl+Alt+S") and as Windows
// takes them (RegisterHotKey's modifiers and virtual key). Pure.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/core/Bytes.h"

namespace vesk::automation {

// RegisterHotKey's own values, so that the program hands them over as they are.
enum KeyModifier : std::uint32_t { modAlt = 0x1, modControl = 0x2, modShift = 0x4, modWin = 0x8 };

struct HotKey {
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;  // 'A'-'Z', '0'-'9', or VK_F1 (0x70) to VK_F12 (0x7B)
    friend bool operator==(const HotKey&, const HotKey&) = default;
};

constexpr HotKey defaultStopKey{modControl | modAlt, 'S'};
constexpr HotKey defaultStartKey{modControl | modAlt, 'A'};

// "None" (no key): an empty optional inside. Not a key: nothing. Modifiers Ctrl, Alt, Shift and Win and one
// key, joined by "+", in any case and order, with spaces around the parts. A letter or digit needs Ctrl, Alt
// or Win: alone or with Shift it would take that character from every program the player types in.
std::optional<std::optional<HotKey>> ParseHotKey(std::string_view text);

// "Ctrl+Alt+S", as the documents and the notices write a key.
Text HotKeyText(const HotKey& key);

}  // namespace vesk::automation
