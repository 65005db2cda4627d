/*
 * Each progress window records itself on construction, so other code reaches it through Current().
 * Its bar advances through the owner's Step() or a user message of code 1, family 6000. Abort only
 * raises a flag that the owner reads.
 */
#include "ops/ui/speed_dialog.h"

#include "gui/host.h"
#include "res/own/own_templates.h"

namespace {
// This holds the most recently constructed progress window, or null.
SPEEDDialog* current = nullptr;
}

SPEEDDialog::SPEEDDialog(gui::Window* parent, const std::string& text, int steps, bool abortable)
    : gui::Dialog(parent, *own::FindOwnDialog(abortable ? own::kProgressAbortDialog : own::kProgressDialog)),
      text_(text), steps_(steps) {
    current = this;
}

SPEEDDialog::~SPEEDDialog() {
    // A later window may already have replaced it, so only the window's own entry is cleared.
    if (current == this) current = nullptr;
}

SPEEDDialog* SPEEDDialog::Current() { return current; }

void SPEEDDialog::OnCommand(int id) {
    // The window stays until its owner closes it; the owner stops at its next step.
    if (id == own::kProgressAbort) aborted_ = true;
}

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
    // Events are processed so the new text paints while the owner is busy with its requests.
    gui::ProcessEvents();
}

int SPEEDDialog::Position() const { return ProgressValue(own::kProgressBar); }
