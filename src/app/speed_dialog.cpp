/*
 * Runs a progress window made from the program's own template, with its bar range set to the step
 * count when the window is set up. The bar advances either by a direct Step call or by a user
 * message with kProgressStepCode and kProgressStepFamily. SetText updates the line and handles
 * pending events, so the new text paints during a long transfer.
 */
#include "app/speed_dialog.h"

#include "gui/host.h"
#include "res/own/own_templates.h"

SPEEDDialog::SPEEDDialog(gui::Window* parent, const std::string& text, int steps)
    : gui::Dialog(parent, *own::FindOwnDialog(own::kProgressDialog)), text_(text), steps_(steps) {}

void SPEEDDialog::SetupWindow() {
    gui::Dialog::SetText(own::kProgressText, text_);
    ProgressSetRange(own::kProgressBar, steps_);
}

void SPEEDDialog::OnUser(int code, int family) {
    if (code == kProgressStepCode && family == kProgressStepFamily) Step();
}

void SPEEDDialog::Step() { ProgressStep(own::kProgressBar); }

void SPEEDDialog::SetText(const std::string& text) {
    text_ = text;
    gui::Dialog::SetText(own::kProgressText, text);
    // Pending events are handled here so the changed text shows even while the caller keeps the
    // event loop busy.
    gui::ProcessEvents();
}

int SPEEDDialog::Position() const { return ProgressValue(own::kProgressBar); }
