// How the station monitors tell a failed request: a time-out asks whether to go on or to give the
// station up ("Communication Error !!" with the station), a corrupt reply shows "Check Sum Error !!",
// a refusal shows the drive's exception in its own dialog.
#pragma once

#include "gui/dialog.h"

class ClientServices;
class DriveOperations;

// A question with "&Continue" (1) and "&Abort" (3); Escape counts as Continue.
class ContinueAbortDialog : public gui::Dialog {
public:
    static constexpr int kContinue = 1, kAbort = 3;
    ContinueAbortDialog(gui::Window* parent, int templateId) : gui::Dialog(parent, templateId) {}
    void OnCommand(int id) override;
};

// "Communication Error !!" and the station, with Continue and Abort.
class MonErrDialog : public ContinueAbortDialog {
public:
    static constexpr int kTemplate = 62;
    static constexpr int kText = 101;
    MonErrDialog(gui::Window* parent, int station);
    void SetupWindow() override;

private:
    int station_;
};

// The dialog of each drive exception 0x51..0x55; 0 for other codes.
int ExceptionDialogId(int exceptionCode);

enum class StationFailureAnswer { Continue, Abort };

// The last request to station failed: its message, with busy and monitorDialogBusy set while it is
// open. Abort only after a time-out.
StationFailureAnswer ShowStationFailure(ClientServices& client, DriveOperations& drive, int station);
