#include "res/lib/tables_internal.h"

namespace vdxres::data {

namespace {
using K = MenuKind;
const MenuEntry kMainMenu[] = {
    {K::Popup, 0, "&File"},
    {K::Item, 108, "E&xit"},
    {K::EndPopup, 0, nullptr},
};
} // namespace

const Menu kMenus[] = {
    {1000, kMainMenu, sizeof(kMainMenu) / sizeof(kMainMenu[0])},
};
const int kMenuCount = sizeof(kMenus) / sizeof(kMenus[0]);

} // namespace vdxres::data
