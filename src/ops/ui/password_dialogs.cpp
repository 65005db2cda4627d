/*
 * These dialogs accept passwords of one to four digits. SetUpPasswordField stops any other input
 * as it is typed. PasswordValue turns the text into a number, with 0 meaning no password.
 * TakeField rejects that 0 by emptying and focusing the field, so OK leaves the dialog open.
 * WRITEPASSDialog reads the new password only after the old one matches the drive's.
 */
#include "ops/ui/password_dialogs.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr int kPasswordDigits = 4;

// An empty or zero entry is no password: the field is emptied for another try.
bool TakeField(gui::Dialog& dialog, int id, int& value) {
    value = PasswordValue(dialog.GetText(id));
    if (value != 0) return true;
    dialog.SetText(id, "");
    dialog.SetFocus(id);
    return false;
}
} // namespace

int PasswordValue(const std::string& text) {
    // For example, "0042" gives 42, while "0000", "12a" and "" give 0. Four digits at most keep
    // std::stoi within range.
    if (text.empty() || text.size() > kPasswordDigits) return 0;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return 0;
    return std::stoi(text);
}

void SetUpPasswordField(gui::Dialog& dialog, int id) {
    dialog.SetTextLimit(id, kPasswordDigits);
    // An empty text stays acceptable, so the field can still be cleared while typing. Only length
    // and non-digits are refused.
    dialog.SetInputCheck(id, [](std::string& text) {
        if (text.size() > kPasswordDigits) return gui::InputCheck::Invalid;
        for (unsigned char c : text)
            if (!std::isdigit(c)) return gui::InputCheck::Invalid;
        return gui::InputCheck::Acceptable;
    });
}

PASSDialog::PASSDialog(gui::Window* parent, int templateId) : gui::Dialog(parent, templateId) {}

void PASSDialog::SetupWindow() {
    SetUpPasswordField(*this, kField);
    SetFocus(kField);
}

void PASSDialog::OnCommand(int id) {
    // Only OK checks the field; any other command goes straight to the base dialog.
    if (id == gui::IdOk && !TakeField(*this, kField, password_)) return;
    gui::Dialog::OnCommand(id);
}

WRITEPASSDialog::WRITEPASSDialog(gui::Window* parent, int drivePassword)
    : gui::Dialog(parent, kTemplate), drivePassword_(drivePassword) {}

void WRITEPASSDialog::SetupWindow() {
    SetUpPasswordField(*this, kOld);
    SetUpPasswordField(*this, kNew);
    SetFocus(kOld);
}

void WRITEPASSDialog::OnCommand(int id) {
    if (id == gui::IdOk) {
        int old = 0;
        if (!TakeField(*this, kOld, old)) return;
        // A wrong old password shows a message and keeps the dialog open with its fields as typed.
        if (old != drivePassword_) {
            gui::MessageBox(ResText(res::kStrPasswordError), ResText(res::kStrErrorMessage),
                            gui::MbOk | gui::MbIconInformation);
            return;
        }
        if (!TakeField(*this, kNew, newPassword_)) return;
    }
    gui::Dialog::OnCommand(id);
}
