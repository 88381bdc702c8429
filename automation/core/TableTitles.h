// Which tables the player can choose, how their titles show in the icon's menu and in notices. Pure.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "runtime/core/Bytes.h"

namespace vesk::automation {

// GBK. Full-width brackets: a space on each side of the opening one, a space before the closing one.
constexpr std::string_view defaultTableTitle = "百人牛牛 ［ 1000入场 - 第 1 桌 ］";
// What a window title holds, in characters (UTF-16 units).
constexpr std::size_t tableTitleLimit = 255;
// Longer titles are shortened in the menu: a menu as wide as the screen helps nobody.
constexpr std::size_t menuTitleLength = 60;

// At most `maxCharacters` GBK characters, the last of them "…" when the title had to be cut.
Text ShortenTitle(std::string_view gbk, std::size_t maxCharacters);

struct TableMenuItem {
    Text title;  // GBK, what the choice stores
    Text label;  // GBK, what the menu shows ("&" doubled, so that it is not taken for an access key)
    bool checked = false;
    bool open = false;  // a window of the table is open now
};
// The default table first, even when it is not open; then the table in use when it is not open, so that
// the check mark is always somewhere; then the open tables, each once, in natural order ("第 2 桌" before
// "第 10 桌"). `open` holds the titles of the open tables.
std::vector<TableMenuItem> TableMenuItems(std::string_view inUse, std::vector<Text> open);
// The same with several tables ticked (background play): each ticked table that is not open is listed after
// the default, in the order given.
std::vector<TableMenuItem> TableMenuItems(const std::vector<Text>& ticked, std::vector<Text> open);

}  // namespace vesk::automation
