/*
 * Shows the message for a failed request to a station during monitoring, picked from the reply
 * status. A time-out gets a Continue/Abort question naming the station, a corrupt reply a fixed
 * dialog, a drive exception its own dialog, and anything else a plain error box. The status bar's
 * line pane gets the exchange's failure detail before any of these opens. The shell is held busy
 * and monitorDialogBusy is set for as long as the message is open, so the monitor cycle can tell a
 * dialog is up.
 */
#include "ops/ui/monitor_failure.h"

#include "gui/frame.h"
#include "gui/host.h"
#include "link/line_messages.h"
#include "link/register_map.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "ops/ui/drive_operations.h"
#include "res/string_ids.h"
#include "shell/client_services.h"

#include <cstdio>

namespace {
constexpr int kDlgCheckSum = 6;
constexpr int kDlgFirstException = 57;
} // namespace

// Only Abort is handled here: the dialog closes with kAbort, which Execute then returns; every
// other id keeps the base dialog's handling.
void ContinueAbortDialog::OnCommand(int id) {
    if (id == kAbort)
        CloseWindow(kAbort);
    else
        gui::Dialog::OnCommand(id);
}

MonErrDialog::MonErrDialog(gui::Window* parent, int station)
    : ContinueAbortDialog(parent, kTemplate), station_(station) {}

void MonErrDialog::SetupWindow() {
    char text[128];
    std::snprintf(text, sizeof text, "%s\n%s: %03d", ResText(res::kStrCommunicationError).c_str(),
                  ResText(res::kStrStation).c_str(), station_);
    SetText(kText, text);
}

int ExceptionDialogId(int exceptionCode) {
    // Codes outside the exception range give 0, which the caller's else-if reads as no dialog;
    // inside it, the dialogs follow each other from kDlgFirstException, so kExceptionFunction maps
    // to 57 and each later code to the next id.
    if (exceptionCode < kExceptionFunction || exceptionCode > kExceptionWriteMode) return 0;
    return kDlgFirstException + exceptionCode - kExceptionFunction;
}

StationFailureAnswer ShowStationFailure(ClientServices& client, DriveOperations& drive, int station) {
    CommPg& comm = drive.Comm();
    const ReplyStatus& status = comm.Status();
    ShellState& s = client.State();
    OnlineState& online = TheOnlineState();
    if (gui::FrameWindow* frame = client.Frame()) frame->SetStatusText(PaneLine, ExchangeFailureDetail(comm, station));
    StationFailureAnswer answer = StationFailureAnswer::Continue;
    BusyScope busy(s);
    online.monitorDialogBusy = true;
    gui::Beep();
    if (status.timedOut) {
        MonErrDialog ask(client.DialogParent(), station);
        if (ask.Execute() == MonErrDialog::kAbort) answer = StationFailureAnswer::Abort;
    } else if (status.badFrame) {
        gui::Dialog(client.DialogParent(), kDlgCheckSum).Execute();
    } else if (const int id = ExceptionDialogId(comm.ReplyExceptionCode())) {
        gui::Dialog(client.DialogParent(), id).Execute();
    } else {
        gui::MessageBox(ResText(res::kStrCommunicationError), ResText(res::kStrError),
                        gui::MbOk | gui::MbIconInformation);
    }
    online.monitorDialogBusy = false;
    return answer;
}
