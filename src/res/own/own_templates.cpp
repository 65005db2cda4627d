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

// Wide enough for a row of every column; the list and the summary are drawn by the window.
const Control kTraffic[] = {
    {-1, ControlKind::Static, "Station:", 6, 8, 30, 8, 0},
    {kTrafficStation, ControlKind::ComboList, "", 38, 6, 70, 120, vdxres::kVScroll},
    {-1, ControlKind::Static, "Outcome:", 118, 8, 34, 8, 0},
    {kTrafficOutcome, ControlKind::ComboList, "", 154, 6, 96, 120, 0},
    {kTrafficPause, ControlKind::Check, "&Pause", 262, 5, 44, 14, vdxres::kPushLike},
    {kTrafficClear, ControlKind::Button, "C&lear", 312, 5, 44, 14, 0},
    {kTrafficSave, ControlKind::Button, "&Save CSV...", 362, 5, 60, 14, 0},
    {2, ControlKind::Button, "&Close", 510, 5, 44, 14, 0},
    {kTrafficList, ControlKind::Custom, "", 6, 24, 538, 212, vdxres::kSunken},
    {kTrafficScroll, ControlKind::ScrollBar, "", 544, 24, 10, 212, vdxres::kVertical},
    {kTrafficSummary, ControlKind::Custom, "", 6, 240, 548, 46, 0},
};

// The plots fill the window under a row of buttons; Escape and the close box close it.
const Control kTrend[] = {
    {kTrendPause, ControlKind::Check, "&Pause", 4, 4, 50, 14, vdxres::kPushLike},
    {-1, ControlKind::Static, "Span:", 62, 4, 22, 14, 0},
    {kTrendSpan, ControlKind::ComboList, "", 86, 4, 46, 60, 0},
    {kTrendSaveCsv, ControlKind::Button, "&Save CSV...", 140, 4, 58, 14, 0},
    {kTrendState, ControlKind::Static, "", 206, 4, 200, 14, 0},
    {2, ControlKind::Button, "&Close", 462, 4, 50, 14, 0},
    {kTrendPlots, ControlKind::Custom, "", 0, 22, 516, 374, 0},
};

const vdxres::Dialog kDialogs[] = {
    {kProgressDialog, "", 0, 0, 193, 25, "Times New Roman", 8, kProgress, 2, vdxres::kNoCaption},
    {kProgressAbortDialog, "", 0, 0, 193, 46, "Times New Roman", 8, kProgressWithAbort, 3, vdxres::kNoCaption},
    {kLogoDialog, "", 0, 0, 240, 120, "MS Sans Serif", 8, kLogo, 1, vdxres::kNoCaption},
    {kLogoDialogLarge, "", 0, 0, 192, 96, "MS Sans Serif", 8, kLogoLarge, 1, vdxres::kNoCaption},
    {kTrafficDialog, "", 0, 0, 560, 290, "MS Sans Serif", 8, kTraffic, 11, 0},
    {kTrendDialog, "Trend", 0, 0, 516, 396, "MS Sans Serif", 8, kTrend, 7, vdxres::kModeless | vdxres::kSystemMenu},
};
} // namespace

const vdxres::Dialog* FindOwnDialog(int id) {
    for (const auto& d : kDialogs)
        if (d.id == id) return &d;
    return nullptr;
}

} // namespace own
