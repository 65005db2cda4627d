/*
 * Holds the menu resources as flat arrays of MenuEntry rows, each with a kind, a number and a
 * text. A Popup row opens a pop-up, and the rows up to its matching EndPopup are its contents.
 * Pop-ups therefore nest by bracketing, as Compare and Password do inside File and Operation, and
 * every Popup here is closed by an EndPopup. Item rows carry the command number, and the text
 * after a tab, such as Ctrl+N, is the key shown beside the item; Separator rows carry neither.
 * kMenus then pairs each array with a menu number and its row count, and kMenuCount gives how many
 * menus there are.
 */
#include "res/lib/tables_internal.h"

namespace vdxres::data {

namespace {
using K = MenuKind;

// The frame's menu. The recent-file items 890..893 and their separator 894 are inserted before
// "E&xit" at run time, so nothing of them is here.
const MenuEntry kMainMenu[] = {
    {K::Popup, 0, "&File"},
    {K::Item, 101, "&New...\tCtrl+N"},
    {K::Item, 102, "&Open...\tCtrl+O"},
    {K::Separator, 0, nullptr},
    {K::Popup, 109, "Co&mpare"},
    {K::Item, 110, "&Inverter with Default..."},
    {K::Item, 111, "&File with File..."},
    {K::Item, 112, "Files with &Default..."},
    {K::EndPopup, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, 103, "&Save\tCtrl+S"},
    {K::Item, 104, "Save &As..."},
    {K::Separator, 0, nullptr},
    {K::Item, 105, "P&rint Title..."},
    {K::Item, 106, "Print Pre&view"},
    {K::Item, 107, "&Print...\tCtrl+P"},
    {K::Separator, 0, nullptr},
    {K::Item, 108, "E&xit"},
    {K::EndPopup, 0, nullptr},

    {K::Popup, 0, "&Operation"},
    {K::Item, 308, "&Link..."},
    {K::Separator, 0, nullptr},
    {K::Item, 305, "&Read"},
    {K::Item, 306, "&Write"},
    {K::Separator, 0, nullptr},
    {K::Item, 307, "Ladder &Clear"},
    {K::Separator, 0, nullptr},
    {K::Item, 301, "&Monitor"},
    {K::Item, 302, "Ladder &Simulator"},
    {K::Separator, 0, nullptr},
    {K::Item, 303, "Ladder R&un !\tCtrl+R"},
    {K::Item, 304, "Ladder S&top !\tCtrl+T"},
    {K::Item, 309, "Ladder &Quit\tCtrl+Q"},
    {K::Separator, 0, nullptr},
    {K::Popup, 310, "&Password"},
    {K::Item, 311, "&Set..."},
    {K::Item, 312, "&Clear..."},
    {K::EndPopup, 0, nullptr},
    {K::EndPopup, 0, nullptr},

    {K::Popup, 0, "&Edit"},
    {K::Item, 207, "&Undo\tCtrl+Z"},
    {K::Item, 208, "Re&do\tCtrl+Y"},
    {K::Separator, 0, nullptr},
    {K::Item, 201, "Station &Title..."},
    {K::Separator, 0, nullptr},
    {K::Item, 202, "Clear &Program"},
    {K::Item, 206, "&Clear Comments"},
    {K::Separator, 0, nullptr},
    {K::Item, 404, "&Find..."},
    {K::Item, 405, "&Replace..."},
    {K::Separator, 0, nullptr},
    {K::Item, 205, "&Symbol..."},
    {K::EndPopup, 0, nullptr},

    {K::Popup, 0, "&View"},
    {K::Item, 401, "I/&O Status"},
    {K::Item, 402, "Inverter &Status"},
    {K::Item, 403, "&Capacity"},
    {K::Separator, 0, nullptr},
    {K::Item, 407, "&Input Status Tool"},
    {K::Item, 408, "Simulation &Analog Tool"},
    {K::Item, 409, "Simulation &Encoder Tool"},
    {K::Separator, 0, nullptr},
    {K::Item, 406, "&Ladder Toolbar"},
    {K::EndPopup, 0, nullptr},

    {K::Popup, 0, "&Help"},
    {K::Item, 901, "Content\tF1"},
    {K::Separator, 0, nullptr},
    {K::Item, 902, "&About..."},
    {K::EndPopup, 0, nullptr},
};

// The ladder window's right-click menu: one pop-up whose items the window shows at the pointer.
const MenuEntry kMarkMenu[] = {
    {K::Popup, 0, "&Mark"},     {K::Item, 20001, "Mark &Start"}, {K::Item, 20002, "Mark &End"},
    {K::Separator, 0, nullptr}, {K::Item, 20003, "Cu&t"},        {K::Item, 20004, "&Copy"},
    {K::Item, 20005, "&Paste"}, {K::EndPopup, 0, nullptr},
};
} // namespace

// Each row gives a menu's number, its entries and the entry count taken from sizeof, so adding or
// removing rows in an array needs no count change. kMarkMenu, for example, has eight rows, so its
// count is 8. The count covers every row, EndPopup rows included.
const Menu kMenus[] = {
    {1000, kMainMenu, sizeof(kMainMenu) / sizeof(kMainMenu[0])},
    {2000, kMarkMenu, sizeof(kMarkMenu) / sizeof(kMarkMenu[0])},
};
// Two, taken from the table's size, so it follows kMenus as rows are added.
const int kMenuCount = sizeof(kMenus) / sizeof(kMenus[0]);

} // namespace vdxres::data
