// What a printout holds: the print choices, the row range, the pages it takes, and the texts the
// function block page and the page numbers show. Shared by the printer and the preview.
#pragma once

#include "model/ladder_program.h"

#include <array>
#include <string>
#include <vector>

// The user's print choices; they live as long as the program and are stored in no file.
struct PrintSettings {
    bool printTitle = true;
    bool printSymbols = true;
    bool printComments = true; // the row range then counts view rows
    bool printFunctionBlocks = true;
    int printFrom = 1; // 1-based rows of the ladder range
    int printTo = 40;
};

// A program line has content when any element byte is set or it joins the line above.
bool LineHasContent(const LadderProgram& program, int line);

// 1-based number of the last ladder row with content, 0 when there is none. Counting view rows, a
// comment row counts as content whatever it holds.
int LastUsedRow(const LadderProgram& program, int commentCount, bool countViewRows);

// A row field of the print settings: at most three digits; empty or anything else counts as 0.
int ParseRowField(const std::string& text);

struct RowRange {
    int first = 1;
    int last = 40;
};

// The range as the print settings commit it: swapped when reversed, then held to the used rows
// (40 when nothing is used).
RowRange CommitRange(int first, int last, int lastUsed);
// The preview's own clamp: no swap.
RowRange ClampPreviewRange(int first, int last, int lastUsed);

enum class ListingKind { Ladder, Parameters };

struct PagePlan {
    ListingKind kind = ListingKind::Ladder;
    int rowsPerPage = 16;
    int firstRow = 1; // 1-based, inclusive
    int lastRow = 40;
    int listingPages = 0;
    bool functionBlockPage = false;
    int totalPages = 0;

    // Page numbers are 0-based here.
    bool IsFunctionBlockPage(int page) const { return functionBlockPage && page == totalPages - 1; }
    int FirstRowOfPage(int page) const { return firstRow + page * rowsPerPage; }
    // Rows the page lists; 0 for the function block page and pages past the end.
    int RowsOnPage(int page) const;
};

PagePlan LadderPagePlan(const PrintSettings& settings);
PagePlan ParameterPagePlan(bool printTitle, int rowCount);

// One row of the ladder listing.
struct PrintRow {
    int number = 0;        // what the line-number column shows
    bool comment = false;  // a comment row (only when comment rows are printed)
    int viewRow = 0;       // 0-based view row
    int line = 0;          // 0-based program line (program rows)
};
PrintRow LadderRowAt(const LadderProgram& program, int commentCount, bool printComments, int row);

// Function blocks that the ladder uses: T, C, G, F as contacts or coils; H only as a coil.
struct UsedBlocks {
    std::array<std::array<bool, kRecordsPerKind>, kFunctionBlockKinds> used{};
    bool Used(FunctionBlockKind kind, int number) const {
        return used[static_cast<std::size_t>(kind)][static_cast<std::size_t>(number - 1)];
    }
};
UsedBlocks FindUsedBlocks(const LadderProgram& program);

// For each view row and connector: a vertical link crosses this comment row because the nearest
// program line above carries its link on downwards.
using PassThrough = std::array<std::array<bool, 3>, kViewRows>;
PassThrough FindPassThrough(const LadderProgram& program, int commentCount);

// "page/total" with 1-based page.
std::string PageNumberText(int page, int totalPages);

// One block row of the function block page.
struct BlockRowText {
    std::string label;
    std::string mode;
    std::vector<std::string> preset; // one or more lines
    std::string used;
};
BlockRowText FunctionBlockRow(const FunctionBlockTable& blocks, const UsedBlocks& used,
                              FunctionBlockKind kind, int number);
// Section title id of each kind, in page order: Timer, Counter, Analog, Encoder, Control.
int FunctionBlockSectionTitle(FunctionBlockKind kind);

// Device pixels of the layout: the page is laid out in 1/120 inch units; fonts and pens grow by
// their own factors, as the printer resolutions were tuned one by one.
struct PageScale {
    double unit = 5.0; // device pixels per layout unit
    double font = 9.4; // font height = font * size, truncated
    double pen = 3.33;
    // Device pixels from the top of the page to the ladder area, with and without title block.
    int originTitle = 1200;
    int originPlain = 300;
};
PageScale ScaleForResolution(int dpiX, int dpiY);
