// The drive password: the check before a read, Set and Clear.
#include "ops/ui/drive_operations.h"

#include "gui/host.h"
#include "link/ui/link_dialogs.h"
#include "model/res_text.h"
#include "ops/ui/password_dialogs.h"
#include "res/string_ids.h"
#include "shell/client_services.h"

bool DriveOperations::PasswordLetsRead(int station) {
    // The service calls the lambda when the drive wants a password; false from the dialog's cancel
    // comes back as Cancelled.
    const Outcome outcome = service_.CheckPassword(station, [&](int& typed) {
        PASSDialog dialog(client_.DialogParent(), PASSDialog::kAskTemplate);
        if (dialog.Execute() != gui::IdOk) return false;
        typed = dialog.Password();
        return true;
    });
    // A cancel is silent, a refused password gets its own notice, and every other failure goes to
    // ShowFailure.
    switch (outcome) {
    case Outcome::Ok: return true;
    case Outcome::Cancelled: return false;
    case Outcome::PasswordRefused: PasswordErrorNotice(); return false;
    default: ShowFailure(outcome); return false;
    }
}

void DriveOperations::PasswordErrorNotice() {
    gui::MessageBox(ResText(res::kStrPasswordError), ResText(res::kStrErrorMessage),
                    gui::MbOk | gui::MbIconInformation);
}

bool DriveOperations::ChoosePasswordStation(int whatForTextId) {
    // An unlinked line stops here with the notice, before any dialog or exchange.
    if (!client_.State().linked) {
        NotLinkedNotice();
        return false;
    }
    StationSelectDialog dialog(client_.DialogParent(), whatForTextId, currentStation_);
    if (dialog.Execute() != gui::IdOk) return false;
    // The chosen station becomes current and is shown before the command's reads go to it.
    SetCurrentStation(dialog.Station());
    ShowStation();
    return true;
}

void DriveOperations::CmPasswordSet() {
    BusyScope busy(client_.State());
    if (!ChoosePasswordStation(res::kStrSetPassword)) return;
    const int station = currentStation_;
    if (!Ask(ReadPassword(station))) return;
    const int current = comm_.ReplyWord(0);
    int password = 0;
    // A stored 0 means no password is set, so a plain entry dialog asks for one; otherwise the
    // change dialog is given the current value.
    if (current == 0) {
        PASSDialog ask(client_.DialogParent(), PASSDialog::kAskTemplate);
        if (ask.Execute() != gui::IdOk) return;
        password = ask.Password();
    } else {
        WRITEPASSDialog change(client_.DialogParent(), current);
        if (change.Execute() != gui::IdOk) return;
        password = change.NewPassword();
    }
    // A password typed wrong once and never again would lock the ladder away: it is typed twice,
    // the first one too.
    PASSDialog confirm(client_.DialogParent(), PASSDialog::kConfirmTemplate);
    if (confirm.Execute() != gui::IdOk) return;
    // On a mismatch nothing is written, and the drive keeps its old password.
    if (confirm.Password() != password) {
        gui::Beep();
        gui::MessageBox(ResText(res::kStrPasswordMismatch), ResText(res::kStrErrorMessage),
                        gui::MbOk | gui::MbIconInformation);
        return;
    }
    if (Ask(WritePassword(station, password)))
        ShowLineDetail(StationLine(res::kStrPasswordSetLine, station));
}

void DriveOperations::CmPasswordClear() {
    BusyScope busy(client_.State());
    if (!ChoosePasswordStation(res::kStrClearPassword)) return;
    const int station = currentStation_;
    if (!Ask(ReadPassword(station))) return;
    const int current = comm_.ReplyWord(0);
    // With no password set there is nothing to clear, and the command ends silently.
    if (current == 0) return;
    PASSDialog ask(client_.DialogParent(), PASSDialog::kAskTemplate);
    if (ask.Execute() != gui::IdOk) return;
    // The typed value must equal the stored one; clearing writes 0.
    if (ask.Password() != current) {
        PasswordErrorNotice();
        return;
    }
    if (Ask(WritePassword(station, 0))) ShowLineDetail(StationLine(res::kStrPasswordClearedLine, station));
}
