// The icon menu's 选择游戏桌 submenu, built from the table items.
#pragma once
#include <windows.h>

#include <vector>

#include "automation/core/TableTitles.h"

namespace vesk {

// Appends 选择游戏桌 to `menu`: item i of `tables` gets the command `firstCommand + i`. The default comes first,
// a separator follows it, and a greyed line says so when no table but the default is open.
void AppendTableMenu(HMENU menu, const std::vector<automation::TableMenuItem>& tables, UINT firstCommand);

}  // namespace vesk
