// "Contact/Coil Symbol": the 52 symbols of the program, one element kind per page, and the choice
// of what the ladder window labels its elements with.
#pragma once

#include "gui/dialog.h"
#include "model/ladder_program.h"

#include <array>
#include <string>

// What the ladder window shows beside its elements; kept for the run, not stored in files.
enum class SymbolView : int { Both = 0, LabelOnly = 1, SymbolOnly = 2 };

// The process-wide choice, Both at start-up.
SymbolView& TheSymbolView();

class SymbolList : public gui::Dialog {
public:
    // Edits TheDocument().program.symbols and TheSymbolView(). After IdOk the caller marks the
    // document modified and tells an open print preview (code 5).
    explicit SymbolList(gui::Window* parent);

    // Page shown: 0..7 = I Q M T C G H F.
    int Page() const { return page_; }

    void SetupWindow() override;
    void OnChange(int id) override;
    bool CanClose() override;

private:
    void ShowPage(int page);
    void StorePage();

    std::array<std::string, kSymbolCount> working_;
    int page_ = 0;
    SymbolView view_ = SymbolView::Both;
};
