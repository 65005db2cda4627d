// The commands of the print title, print settings, printouts and preview.
#pragma once

#include "print/print_plan.h"

#include <memory>
#include <string>

class MyEditClient;
class MyEditChild3;

class PrintCommands {
public:
    explicit PrintCommands(MyEditClient& client);
    ~PrintCommands();
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

    PrintSettings& Settings() { return settings_; }
    // The preview while one is open, else null.
    MyEditChild3* Preview() const;

private:
    void CmPrintTitle();
    void CmPrint();
    void CmPreview(bool fromPrintDialog);
    void PrintOut();
    void RefreshPreview();

    MyEditClient& client_;
    PrintSettings settings_;
    std::unique_ptr<MyEditChild3> preview_;
};
