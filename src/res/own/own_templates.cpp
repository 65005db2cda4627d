#include "res/own/own_templates.h"

namespace own {

namespace {
using vdxres::Control;
using vdxres::ControlKind;

const Control kProgress[] = {
    {kProgressText, ControlKind::Static, "", 4, 2, 185, 10, 0},
    {kProgressBar, ControlKind::Progress, "", 4, 14, 185, 10, 0},
};
// The same with a way out, for the long station scans.
const Control kProgressWithAbort[] = {
    {kProgressText, ControlKind::Static, "", 4, 2, 185, 10, 0},
    {kProgressBar, ControlKind::Progress, "", 4, 14, 185, 10, 0},
    {kProgressAbort, ControlKind::Button, "&Abort", 72, 28, 50, 14, 0},
};

// The logo: the start picture and nothing else; dialog 27 is the same for large fonts.
const Control kLogo[] = {
    {101, ControlKind::Picture, "STARTLOGO", 0, 0, 240, 120, 0},
};
const Control kLogoLarge[] = {
    {101, ControlKind::Picture, "STARTLOGO", 0, 0, 192, 96, 0},
};

const vdxres::Dialog kDialogs[] = {
    {kProgressDialog, "", 0, 0, 193, 25, "Times New Roman", 8, kProgress, 2, vdxres::kNoCaption},
    {kProgressAbortDialog, "", 0, 0, 193, 46, "Times New Roman", 8, kProgressWithAbort, 3, vdxres::kNoCaption},
    {kLogoDialog, "", 0, 0, 240, 120, "MS Sans Serif", 8, kLogo, 1, vdxres::kNoCaption},
    {kLogoDialogLarge, "", 0, 0, 192, 96, "MS Sans Serif", 8, kLogoLarge, 1, vdxres::kNoCaption},
};
} // namespace

const vdxres::Dialog* FindOwnDialog(int id) {
    for (const auto& d : kDialogs)
        if (d.id == id) return &d;
    return nullptr;
}

} // namespace own
