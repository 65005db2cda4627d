// The password entry dialogs: ask for the password (20), confirm a new one (63), change it (33).
#pragma once

#include "gui/dialog.h"

class PASSDialog : public gui::Dialog {
public:
    static constexpr int kAskTemplate = 20, kConfirmTemplate = 63;
    static constexpr int kField = 101;
    static constexpr int kFieldLabel = 103; // what the field of dialog 20 is
    PASSDialog(gui::Window* parent, int templateId);
    void SetupWindow() override;
    void OnCommand(int id) override;
    int Password() const { return password_; }

private:
    int password_ = 0;
};

class WRITEPASSDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 33;
    static constexpr int kOld = 101, kNew = 102;
    WRITEPASSDialog(gui::Window* parent, int drivePassword);
    void SetupWindow() override;
    void OnCommand(int id) override;
    int NewPassword() const { return newPassword_; }

private:
    int drivePassword_;
    int newPassword_ = 0;
};

// The value of a password field: 0 when it is empty or holds no number.
int PasswordValue(const std::string& text);
// A field of up to four digits and nothing else.
void SetUpPasswordField(gui::Dialog& dialog, int id);
