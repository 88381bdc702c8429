#include "automation/core/HotKeys.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace vesk::automation {

namespace {

constexpr std::uint32_t firstFunctionKey = 0x70;  // VK_F1

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<std::uint32_t> Modifier(const std::string& part) {
    if (part == "ctrl" || part == "control") return modControl;
    if (part == "alt") return modAlt;
    if (part == "shift") return modShift;
    if (part == "win") return modWin;
    return std::nullopt;
}

std::optional<std::uint32_t> Key(const std::string& part) {
    if (part.size() == 1 && std::isalpha(static_cast<unsigned char>(part[0]))) {
        return static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(part[0])));
    }
    if (part.size() == 1 && part[0] >= '0' && part[0] <= '9') return static_cast<std::uint32_t>(part[0]);
    if (part.size() >= 2 && part.size() <= 3 && part[0] == 'f') {
        int number = 0;
        for (std::size_t i = 1; i < part.size(); ++i) {
            if (part[i] < '0' || part[i] > '9') return std::nullopt;
            number = number * 10 + (part[i] - '0');
        }
        if (part[1] != '0' && number >= 1 && number <= 12) return firstFunctionKey + static_cast<std::uint32_t>(number - 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::optional<HotKey>> ParseHotKey(std::string_view text) {
    text = Trim(text);
    if (Lower(text) == "none") return std::optional<HotKey>();
    HotKey key;
    bool haveKey = false;
    while (true) {
        const std::size_t plus = text.find('+');
        const std::string part = Lower(Trim(text.substr(0, plus)));
        if (part.empty()) return std::nullopt;
        if (const auto modifier = Modifier(part)) {
            if (key.modifiers & *modifier) return std::nullopt;
            key.modifiers |= *modifier;
        } else if (const auto virtualKey = Key(part); virtualKey && !haveKey) {
            key.virtualKey = *virtualKey;
            haveKey = true;
        } else {
            return std::nullopt;
        }
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    if (!haveKey) return std::nullopt;
    const bool character = key.virtualKey < firstFunctionKey;
    if (character && !(key.modifiers & (modControl | modAlt | modWin))) return std::nullopt;
    return std::optional<HotKey>(key);
}

Text HotKeyText(const HotKey& key) {
    Text text;
    if (key.modifiers & modControl) text += "Ctrl+";
    if (key.modifiers & modAlt) text += "Alt+";
    if (key.modifiers & modShift) text += "Shift+";
    if (key.modifiers & modWin) text += "Win+";
    char name[8];
    // Formatted rather than joined: "F" + to_string trips a false -Wrestrict in GCC 12.
    if (key.virtualKey >= firstFunctionKey) {
        std::snprintf(name, sizeof name, "F%u", static_cast<unsigned>(key.virtualKey - firstFunctionKey + 1));
    } else {
        std::snprintf(name, sizeof name, "%c", static_cast<char>(key.virtualKey));
    }
    return text + name;
}

}  // namespace vesk::automation
