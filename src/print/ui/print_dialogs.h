// "Print Title Set" and "Print Set and Page Preview".
#pragma once

#include "gui/dialog.h"
#include "print/print_plan.h"

// Edits the document's title block; the caller marks the document modified after OK.
class FilePrintTitleDialog : public gui::Dialog {
public:
    FilePrintTitleDialog(gui::Window* parent, TitleBlock& title);
    void SetupWindow() override;
    bool CanClose() override;

private:
    TitleBlock& title_;
};

// The print choices. The check boxes change a copy; Commit hands it back with the row range.
class FilePrintDialog : public gui::Dialog {
public:
    static constexpr int kPreview = 110;
    FilePrintDialog(gui::Window* parent, PrintSettings& settings, bool ladder);
    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    // Flags and the range into the settings, the range held to the used rows.
    void Commit();

private:
    PrintSettings& settings_;
    PrintSettings copy_;
    bool ladder_;
};
