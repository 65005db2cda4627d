// Dialog templates the program carries itself (not the resource library's).
#pragma once

#include "res/vdxres_format.h"

namespace own {
constexpr int kProgressDialog = 7;
constexpr int kLogoDialog = 25;
constexpr int kLogoDialogLarge = 27;
constexpr int kProgressText = 101;
constexpr int kProgressBar = 102;
constexpr int kProgressAbortDialog = 8;
constexpr int kProgressAbort = 2;  // the cancel id, so that Escape aborts too
// The Bus Traffic window: filters, pause, clear, save, the list with its scroll bar, the summary.
constexpr int kTrafficDialog = 90;
constexpr int kTrafficStation = 101, kTrafficOutcome = 102, kTrafficPause = 103, kTrafficClear = 104,
              kTrafficSave = 105, kTrafficList = 106, kTrafficScroll = 107, kTrafficSummary = 108;
// The trend window of the station monitors.
constexpr int kTrendDialog = 60;
constexpr int kTrendPause = 101, kTrendSpan = 102, kTrendSaveCsv = 103, kTrendState = 104, kTrendPlots = 110;

const vdxres::Dialog* FindOwnDialog(int id);
// Draws and registers the program's pictures and pointers; run once at start-up.
void RegisterOwnPictures();
} // namespace own
