// Draws one page of a printout, the same for the printer and the preview.
#pragma once

#include "gui/surface.h"
#include "print/page_layout.h"
#include "print/print_plan.h"

struct ParameterDocument;

// Everything a page shows.
struct PrintSource {
    const PrintSettings* settings = nullptr;
    const PagePlan* plan = nullptr;
    const TitleBlock* title = nullptr;
    // Ladder listing.
    const LadderProgram* program = nullptr;
    int commentCount = 0;
    const UsedBlocks* used = nullptr;
    const PassThrough* passThrough = nullptr;
    // Parameter listing.
    const ParameterDocument* parameters = nullptr;
};

// page is 0-based; the geometry places the page on its device.
void DrawPrintPage(gui::Surface& s, const PageGeometry& g, const PrintSource& src, int page);
