// Drawing of the ladder view: header, side pane, function block info box, line numbers, rails,
// grid, elements, comment rows, the live overlay and the highlights.
#pragma once

#include "gui/surface.h"
#include "ladder/ladder_edit.h"
#include "model/live_status.h"
#include "shell/shell_state.h"

struct LadderPaintInput {
    const LadderGeometry* geometry = nullptr;
    const LadderEditor* editor = nullptr;
    const ShellState* shell = nullptr;
    const LiveStatus* live = nullptr;
    const AnalogSources* analog = nullptr;
    int symbolView = 0;     // 0 label and symbol, 1 label only, 2 symbol only
    // The block coil under the mouse pointer, when there is one (its screen row), else -1.
    int mouseBlockRow = -1;
};

// The block of the info box: the block coil under the mouse pointer, or else the one under the
// cursor. Its screen row, or -1 when no block coil is there.
struct InfoBlock {
    int row = -1;
    int line = -1;
    char kind = 0;  // T, C, F, G or H
    int number = 0;
};
InfoBlock InfoBoxBlock(const LadderEditor& ed, int mouseBlockRow);

class LadderPainter {
public:
    LadderPainter();
    void Paint(gui::Surface& s, const LadderPaintInput& in);

    // Where the info box was drawn (screen row of its coil), -1 when none; for tests.
    int InfoBoxRow() const { return infoRow_; }

private:
    void Header(gui::Surface& s);
    void SidePane(gui::Surface& s);
    void InfoBox(gui::Surface& s);
    void Grid(gui::Surface& s);
    void Rows(gui::Surface& s);
    void ProgramLine(gui::Surface& s, int row, int line);
    void CommentRow(gui::Surface& s, int row, int viewRow);
    void LiveOverlay(gui::Surface& s);
    void Highlight(gui::Surface& s);
    void Readout(gui::Surface& s);
    void BottomEdge(gui::Surface& s);
    void ContactShape(gui::Surface& s, int column, int top, bool negated);
    void CoilShape(gui::Surface& s, int top, std::uint8_t type);
    bool IsLive() const;

    const LadderPaintInput* in_ = nullptr;
    gui::Bitmap white_;
    gui::Bitmap teal_;
    int infoRow_ = -1;
};
