/*
 * Implements the two print dialogs. The title dialog shows each title field cut to its capacity
 * and writes the fields back, cut the same way, when it closes. The print dialog takes a copy of
 * the settings that only its check boxes change. `Commit` writes the copy's flags into the
 * settings and, for a ladder document, a row range held to the used rows. The preview button
 * commits and closes the dialog with `kPreview`, which its caller tells apart from OK.
 */
#include "print/ui/print_dialogs.h"

#include "shell/app_document.h"

#include <array>
#include <cstdio>

namespace {
// Edit fields in TitleField order.
constexpr std::array<int, kTitleFieldCount> kTitleFields = {113, 111, 103, 115, 105, 112, 117, 107};
constexpr int kCheckTitle = 101, kCheckSymbols = 102, kCheckComments = 103, kCheckBlocks = 104;
constexpr int kFirstRow = 108, kLastRow = 109;

// Row of the last used ladder line. With `viewRows` true, comment rows are counted as well.
int UsedRows(bool viewRows) {
    const AppDocument& doc = TheDocument();
    return LastUsedRow(doc.program, doc.header.commentCount, viewRows);
}
} // namespace

FilePrintTitleDialog::FilePrintTitleDialog(gui::Window* parent, TitleBlock& title)
    : gui::Dialog(parent, 18), title_(title) {}

void FilePrintTitleDialog::SetupWindow() {
    for (int i = 0; i < kTitleFieldCount; ++i) {
        SetTextLimit(kTitleFields[i], kTitleFieldCapacity[i]);
        // Stored text longer than a field's capacity is cut before it is shown, so the edit limit
        // is never exceeded at the start.
        SetText(kTitleFields[i], title_.fields[i].substr(0, kTitleFieldCapacity[i]));
    }
}

bool FilePrintTitleDialog::CanClose() {
    for (int i = 0; i < kTitleFieldCount; ++i)
        title_.fields[i] = GetText(kTitleFields[i]).substr(0, kTitleFieldCapacity[i]);
    return true;
}

FilePrintDialog::FilePrintDialog(gui::Window* parent, PrintSettings& settings, bool ladder)
    : gui::Dialog(parent, ladder ? 24 : 52), settings_(settings), copy_(settings), ladder_(ladder) {}

void FilePrintDialog::SetupWindow() {
    SetCheck(kCheckTitle, copy_.printTitle);
    // The parameter dialog has only the title check box. The other controls and the row range
    // belong to the ladder dialog.
    if (!ladder_) return;
    SetCheck(kCheckSymbols, copy_.printSymbols);
    SetCheck(kCheckComments, copy_.printComments);
    SetCheck(kCheckBlocks, copy_.printFunctionBlocks);
    SetTextLimit(kFirstRow, 3);
    SetTextLimit(kLastRow, 3);
    SetText(kFirstRow, "1");
    const int last = UsedRows(copy_.printComments);
    // Proposes the last used row, counting comment rows if comments are on. With nothing used (0)
    // it proposes `kLadderLines`.
    SetText(kLastRow, std::to_string(last == 0 ? kLadderLines : last));
}

void FilePrintDialog::OnChange(int id) {
    switch (id) {
    case kCheckTitle: copy_.printTitle = IsChecked(id); break;
    case kCheckSymbols: copy_.printSymbols = IsChecked(id); break;
    case kCheckComments: copy_.printComments = IsChecked(id); break;
    case kCheckBlocks: copy_.printFunctionBlocks = IsChecked(id); break;
    default: break;
    }
}

void FilePrintDialog::Commit() {
    settings_.printTitle = copy_.printTitle;
    settings_.printSymbols = copy_.printSymbols;
    settings_.printComments = copy_.printComments;
    settings_.printFunctionBlocks = copy_.printFunctionBlocks;
    // For a parameter document the range is not touched.
    if (!ladder_) return;
    const RowRange r = CommitRange(ParseRowField(GetText(kFirstRow)), ParseRowField(GetText(kLastRow)),
                                   UsedRows(settings_.printComments));
    settings_.printFrom = r.first;
    settings_.printTo = r.last;
}

void FilePrintDialog::OnCommand(int id) {
    if (id == kPreview) {
        // The parameter dialog has only the title flag to hand back.
        if (ladder_)
            Commit();
        else
            settings_.printTitle = copy_.printTitle;
        CloseWindow(kPreview);
        return;
    }
    gui::Dialog::OnCommand(id);
}
