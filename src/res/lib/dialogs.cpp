#include "res/lib/tables_internal.h"

namespace vdxres::data {

namespace {
using C = ControlKind;
const Control kDlg26[] = {
    {101, C::Static, "SAVE   OK !!", 10, 10, 100, 10, kCenter},
    {1, C::DefButton, "&Continue", 35, 28, 50, 14, 0},
};
} // namespace

const Dialog kDialogs[] = {
    {26, "File Save Message", 0, 0, 120, 48, "MS Sans Serif", 8, kDlg26, 2, kSystemMenu},
};
const int kDialogCount = sizeof(kDialogs) / sizeof(kDialogs[0]);

} // namespace vdxres::data
