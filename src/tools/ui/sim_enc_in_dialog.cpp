/*
 * A dialog that edits the encoder step E, held by reference in the owner's int so the value stays
 * when the tool closes. "+" and "-" go through EncoderStep, "Set" adds E to each pulse counter,
 * and the caret starts on the ones digit (4). shell_.view.encoderTool records whether the window
 * is open.
 */
#include "tools/ui/sim_enc_in_dialog.h"

#include "tools/sim_tool_values.h"

SimEncInDialog::SimEncInDialog(gui::Window* parent, ShellState& shell, EncoderPulses& pulses,
                               int& step, gui::Point at)
    : gui::Dialog(parent, kTemplate), shell_(shell), pulses_(pulses), step_(step), at_(at) {}

SimEncInDialog::~SimEncInDialog() {
    if (IsCreated()) shell_.view.encoderTool = false;
}

void SimEncInDialog::SetupWindow() {
    MoveTo(at_.x, at_.y);
    shell_.view.encoderTool = true;
    caret_ = 4;
    ShowValue();
}

void SimEncInDialog::ShowValue() {
    SetText(kValue, EncoderValueText(step_));
    SetText(kCaret, EncoderCaretText(caret_));
}

void SimEncInDialog::OnCommand(int id) {
    switch (id) {
    case kRight:
        // The caret moves right through the five digits and wraps from the ones digit back to the
        // ten-thousands.
        caret_ = caret_ >= 4 ? 0 : caret_ + 1;
        ShowValue();
        break;
    case kPlus:
    case kMinus:
        step_ = EncoderStep(step_, caret_, id == kPlus);
        ShowValue();
        break;
    // E is unchanged by "Set", so nothing is repainted.
    case kSet: AddEncoderPulses(pulses_, step_); break;
    default: gui::Dialog::OnCommand(id); break;
    }
}

void SimEncInDialog::OnDestroyed() { shell_.view.encoderTool = false; }
