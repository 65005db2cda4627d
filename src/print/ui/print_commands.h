// The commands of the print title, print settings, printouts and preview.
#pragma once

#include "print/print_plan.h"

#include <memory>
#include <string>

class ClientServices;
class MyEditChild3;

class PrintCommands {
public:
    explicit PrintCommands(ClientServices& client);
    ~PrintCommands();
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);
    // A key while the preview is open: Escape and Ctrl+F4 close it, + and - zoom, Page Up / Up
    // and Page Down / Down turn the page, Home and End go to the first and last page. True when
    // the key was the preview's.
    bool OnKey(int vk, bool ctrl);

    // A new or loaded document prints from its first rows again.
    void ResetRange();
    // Closes an open preview (code 2).
    void ClosePreview();
    // Tells an open preview that the document changed under it (code 1).
    void RefreshPreview();

    PrintSettings& Settings() { return settings_; }
    // The preview while one is open, else null.
    MyEditChild3* Preview() const;

private:
    void CmPrintTitle();
    void CmPrint();
    void CmPreview(bool fromPrintDialog);
    void PrintOut();
    // What the preview put away while it is open, given back when it closes.
    void PutAwayForPreview();
    void BringBackAfterPreview();

    ClientServices& client_;
    PrintSettings settings_;
    // Stays after it closes (hidden) until the next preview replaces it: a window must not be
    // released inside its own close.
    std::unique_ptr<MyEditChild3> preview_;
    struct PutAway {
        bool ladderTools = false;
        bool inputTool = false, statusView = false, analogTool = false, encoderTool = false;
        bool simulator = false; // put away in simulator mode, else in monitor mode
    } putAway_;
};
