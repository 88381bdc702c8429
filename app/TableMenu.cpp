// Menu texts are GBK like every text of the program and become UTF-16 here, at the shell's door.
#include "app/TableMenu.h"

#include "runtime/win/TextConvert.h"

namespace vesk {

void AppendTableMenu(HMENU menu, const std::vector<automation::TableMenuItem>& tables, UINT firstCommand) {
    HMENU submenu = CreatePopupMenu();
    if (!submenu) return;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const UINT flags = MF_STRING | (tables[i].checked ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(submenu, flags, firstCommand + i, WideFromGbk(tables[i].label).c_str());
        if (i == 0) AppendMenuW(submenu, MF_SEPARATOR, 0, nullptr);
    }
    bool othersOpen = false;
    for (std::size_t i = 1; i < tables.size(); ++i) othersOpen = othersOpen || tables[i].open;
    if (!othersOpen) {
        AppendMenuW(submenu, MF_STRING | MF_GRAYED, 0, WideFromGbk("（没有打开别的游戏桌）").c_str());
    }
    // Owned by `menu` from here on: DestroyMenu of the menu destroys it too.
    if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), WideFromGbk("选择游戏桌").c_str())) {
        DestroyMenu(submenu);
    }
}

}  // namespace vesk
