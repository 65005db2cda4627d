/*
 * A dialog that edits the seven analog values in the shared AnalogSources one digit at a time. It
 * keeps the selected channel, unit and caret; each combo change or button updates them, hands the
 * arithmetic to the sim tool functions and repaints through ShowValue. The unit combo is enabled
 * only for channels 3..5; every other channel is handled with Volt as its unit, which
 * AnalogDigitsOf and AnalogUnitTextId ignore outside 3..5. shell_.view.analogTool records whether
 * the window is open.
 */
#include "tools/ui/sim_ana_in_dialog.h"

#include "model/res_text.h"
#include "res/string_ids.h"
#include "tools/sim_tool_values.h"

#include <string>

namespace {
bool HasUnits(int channel) { return channel >= 3 && channel <= 5; }
} // namespace

SimAnaInDialog::SimAnaInDialog(gui::Window* parent, ShellState& shell, AnalogSources& analog,
                               gui::Point at)
    : gui::Dialog(parent, kTemplate), shell_(shell), analog_(analog), at_(at) {}

SimAnaInDialog::~SimAnaInDialog() {
    if (IsCreated()) shell_.view.analogTool = false;
}

void SimAnaInDialog::SetupWindow() {
    MoveTo(at_.x, at_.y);
    shell_.view.analogTool = true;
    ComboClear(kChannel);
    for (int c = 1; c <= 7; ++c) ComboAdd(kChannel, std::to_string(c));
    ComboClear(kUnit);
    for (int id : {res::kStrFormatVolt, res::kStrFormatAmp, res::kStrFormatFreq, res::kStrFormatScale})
        ComboAdd(kUnit, ResText(id));
    channel_ = 1;
    unit_ = AnalogUnit::Volt;
    caret_ = 0;
    ComboSelect(kChannel, 0);
    ComboSelect(kUnit, 0);
    // Channel 1 is selected first, and it has no units.
    Enable(kUnit, false);
    ShowValue();
}

void SimAnaInDialog::ShowValue() {
    // The unit selector only means something for the analog inputs.
    const AnalogUnit unit = HasUnits(channel_) ? unit_ : AnalogUnit::Volt;
    SetText(kValue, AnalogValueText(analog_, channel_, unit));
    const int unitText = AnalogUnitTextId(channel_, unit);
    SetText(kUnitText, unitText ? ResText(unitText) : std::string());
    SetText(kCaret, AnalogCaretText(caret_, channel_, unit));
}

void SimAnaInDialog::Refresh() {
    if (channel_ == 1) ShowValue();
}

void SimAnaInDialog::OnChange(int id) {
    if (id == kChannel) {
        const int sel = ComboSelection(kChannel);
        if (sel < 0) return;
        channel_ = sel + 1;
        Enable(kUnit, HasUnits(channel_));
        // The caret goes back to 0 because the number of digits differs by channel and unit
        // (lastCaret 4 for channel 1, 3 for Volt), so an old caret could point past the digits.
        caret_ = 0;
        ShowValue();
    } else if (id == kUnit) {
        const int sel = ComboSelection(kUnit);
        if (sel < 0 || !HasUnits(channel_)) return;
        unit_ = static_cast<AnalogUnit>(sel);
        // The views are rederived from Scale before the new one is shown, so it agrees with the
        // full-scale value.
        AnalogRecomputeViews(analog_, channel_);
        caret_ = 0;
        ShowValue();
    }
}

void SimAnaInDialog::OnCommand(int id) {
    const AnalogUnit unit = HasUnits(channel_) ? unit_ : AnalogUnit::Volt;
    switch (id) {
    case kRight:
        // The caret wraps past the last digit: with Volt it goes 0, 1, 2, 3 and back to 0.
        caret_ = caret_ >= AnalogDigitsOf(channel_, unit).lastCaret ? 0 : caret_ + 1;
        ShowValue();
        break;
    case kPlus:
    case kMinus:
        AnalogStep(analog_, channel_, unit, caret_, id == kPlus);
        ShowValue();
        break;
    default: gui::Dialog::OnCommand(id); break;
    }
}

void SimAnaInDialog::OnDestroyed() { shell_.view.analogTool = false; }
