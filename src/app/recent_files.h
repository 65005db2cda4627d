// The recent-file items of the File menu: ids 890..893 before "E&xit", then the separator 894.
#pragma once

#include "model/recent_files.h"

namespace gui {
class FrameWindow;
}

// At start-up: one item "&%d. %s%c%s" per named entry, and the separator after them when any.
void BuildRecentMenuAtStart(gui::FrameWindow& frame, const RecentFiles& recent);
// After a save: the items made again as "&%d %s%c%s".
void RebuildRecentMenu(gui::FrameWindow& frame, const RecentFiles& recent);
