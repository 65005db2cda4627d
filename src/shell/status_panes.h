// The panes of the frame's status bar, left to right.
#pragma once

// PaneLine carries the detail of the last link failure: device, station, what the line did.
enum StatusPane { PaneFile = 0, PaneVersion, PaneLadder, PaneStation, PaneModel, PaneEditMode, PaneLine };
