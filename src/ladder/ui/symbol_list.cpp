/*
 * Provides a dialog that edits the program's symbol table through a working copy. The copy is
 * shown one element kind per page, and its rows are edited in up to 15 text fields. ShowPage fills
 * the fields from the copy. StorePage reads them back, and every page change calls it first so
 * that edits survive. Only CanClose writes the copy and the chosen label view to the document and
 * the process-wide setting.
 */
#include "ladder/ui/symbol_list.h"

#include "shell/app_document.h"

#include <cstdio>

namespace {

// The greatest number of rows a page shows; pages of smaller groups blank and disable the rest.
constexpr int kRows = 15;
constexpr int kRowLabel[kRows] = {150, 151, 176, 177, 178, 179, 180, 181,
                                  182, 183, 184, 185, 186, 187, 188};
constexpr int kRowEdit[kRows] = {113, 114, 163, 164, 165, 166, 167, 168,
                                 169, 170, 171, 172, 173, 174, 175};
constexpr int kFirstKindButton = 102; // 102..109: I Q M T C G H F
constexpr int kViewLabelOnly = 111;
constexpr int kViewSymbolOnly = 112;
constexpr int kViewBoth = 115;

// The first symbol index of a page is the sum of the counts of all earlier groups. Page 0 starts
// at 0, and page 2 starts at count0 + count1.
int FirstSymbolOf(int page) {
    int first = 0;
    for (int p = 0; p < page; ++p)
        first += kSymbolGroups[p].count;
    return first;
}

} // namespace

SymbolView& TheSymbolView() {
    static SymbolView view = SymbolView::Both;
    return view;
}

SymbolList::SymbolList(gui::Window* parent) : gui::Dialog(parent, 16) {}

void SymbolList::SetupWindow() {
    const SymbolTable& table = TheDocument().program.symbols;
    for (int i = 0; i < kSymbolCount; ++i)
        working_[i] = table.symbols[i].substr(0, kSymbolCapacity);
    for (int r = 0; r < kRows; ++r)
        SetTextLimit(kRowEdit[r], kSymbolCapacity);
    view_ = TheSymbolView();
    // Any stored value other than the two single views falls back to Both.
    if (view_ != SymbolView::LabelOnly && view_ != SymbolView::SymbolOnly) view_ = SymbolView::Both;
    SetCheck(kViewLabelOnly, view_ == SymbolView::LabelOnly);
    SetCheck(kViewSymbolOnly, view_ == SymbolView::SymbolOnly);
    SetCheck(kViewBoth, view_ == SymbolView::Both);
    // The first kind button is checked to match ShowPage(0) below.
    SetCheck(kFirstKindButton, true);
    ShowPage(0);
}

void SymbolList::ShowPage(int page) {
    page_ = page;
    const SymbolGroup group = kSymbolGroups[page];
    const int first = FirstSymbolOf(page);
    for (int r = 0; r < kRows; ++r) {
        const bool used = r < group.count;
        char label[16] = "";
        if (used) std::snprintf(label, sizeof label, "%c%X", group.kind, r + 1);
        SetText(kRowLabel[r], label);
        SetText(kRowEdit[r], used ? working_[first + r] : std::string());
        Enable(kRowEdit[r], used);
    }
}

void SymbolList::StorePage() {
    const int first = FirstSymbolOf(page_);
    for (int r = 0; r < kSymbolGroups[page_].count; ++r)
        working_[first + r] = GetText(kRowEdit[r]).substr(0, kSymbolCapacity);
}

void SymbolList::OnChange(int id) {
    // The eight kind buttons select pages 0 to 7. The current page is stored before the switch.
    if (id >= kFirstKindButton && id < kFirstKindButton + 8) {
        StorePage();
        ShowPage(id - kFirstKindButton);
    } else if (id == kViewLabelOnly) {
        view_ = SymbolView::LabelOnly;
    } else if (id == kViewSymbolOnly) {
        view_ = SymbolView::SymbolOnly;
    } else if (id == kViewBoth) {
        view_ = SymbolView::Both;
    }
}

bool SymbolList::CanClose() {
    // The page on screen is stored first; otherwise its last edits would be lost.
    StorePage();
    TheDocument().program.symbols.symbols = working_;
    TheSymbolView() = view_;
    return true;
}
