/*
 * In-place editor for one parameter value. It opens over the list cell and restricts typing to the
 * code's picture. On OK it parses the text and checks it against the range and nameplate limits;
 * only then does it store the value and its formatted text. Acceptable and OverRangeText are
 * static, so the same checks and message work without an open editor.
 */
#include "params/ui/invp_dialog.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "params/nameplate_check.h"
#include "params/picture_validator.h"
#include "res/string_ids.h"

#include <cstdio>

namespace {
// For code 15-06 the message shows its own range text instead of the catalogue limits.
constexpr ParameterCode kFactoryResetCode{15, 6};
} // namespace

INVPDialog::INVPDialog(gui::Window* parent, ParameterCode code, int32_t value, gui::Point anchor,
                       int32_t modelCode)
    : gui::Dialog(parent, kTemplate), parent_(parent), code_(code), format_(FormatOf(code)), value_(value),
      anchor_(anchor), modelCode_(modelCode) {}

void INVPDialog::SetupWindow() {
    if (parent_) {
        // anchor_ is in the parent's client coordinates, so it is converted to screen coordinates
        // before the move.
        const gui::Point at = parent_->ScreenPoint(anchor_);
        MoveTo(at.x, at.y);
    }
    SetTextLimit(kValue, kTextLimit);
    SetText(kValue, FormatValue(value_, format_));
    AttachPicture(*this, kValue, code_);
    SetFocus(kValue);
    // Without a typed start, the formatted value is shown fully selected so the first key replaces
    // it; otherwise the typed text replaces the value and the selection is set from its length.
    if (typed_.empty()) {
        SelectAll(kValue);
    } else {
        SetText(kValue, typed_);
        SelectText(kValue, static_cast<int>(typed_.size()), 0);
    }
}

void INVPDialog::AttachPicture(gui::Dialog& d, int id, ParameterCode code) {
    const std::string picture = PictureOf(code);
    d.SetInputCheck(id, [picture](std::string& text) {
        // Empty and incomplete entries stay intermediate so they can still be typed; only a
        // picture error makes the text invalid.
        switch (MatchPicture(picture, text, true)) {
        case PictureResult::Complete: return gui::InputCheck::Acceptable;
        case PictureResult::Empty:
        case PictureResult::Incomplete: return gui::InputCheck::Intermediate;
        case PictureResult::Error: break;
        }
        return gui::InputCheck::Invalid;
    });
}

std::string INVPDialog::OverRangeText(ParameterCode code) {
    char codeText[16];
    // The index is padded to two digits, so group 3, index 5 reads 3-05.
    std::snprintf(codeText, sizeof codeText, "%d-%02d", code.group, code.index);
    const std::string range = code == kFactoryResetCode ? ResText(res::kStrFactoryResetRange) : LimitsText(code);
    return ResText(res::kStrOverRange) + ResText(res::kStrCodeLabel) + codeText + "\n\n" +
           ResText(res::kStrRangeValue) + range;
}

bool INVPDialog::Acceptable(ParameterCode code, int32_t value, int32_t modelCode) {
    std::string why;
    // The range is checked first, and the nameplate check runs only on values inside the limits,
    // so each message names exactly one problem.
    if (!CheckLimits(code, value))
        why = OverRangeText(code);
    else
        why = NameplateProblem(code, value, modelCode);
    if (why.empty()) return true;
    gui::Beep();
    gui::MessageBox(why, ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
    return false;
}

void INVPDialog::OnCommand(int id) {
    if (id != gui::IdOk) {
        // "X" and Escape leave the setting as it was.
        if (id == kCancelX || id == gui::IdCancel) CloseWindow(gui::IdCancel);
        return;
    }
    const int32_t value = ParseValue(GetText(kValue), format_);
    // On a refused value the dialog stays open with the text selected for retyping; value_ and
    // text_ keep their previous contents.
    if (!Acceptable(code_, value, modelCode_)) {
        SetFocus(kValue);
        // Every entry the pictures allow is at most six characters: the whole text is selected.
        SelectAll(kValue);
        return;
    }
    value_ = value;
    // The stored text is formatted again from the parsed value, so the list shows the canonical
    // form rather than the keystrokes.
    text_ = FormatValue(value, format_);
    SetText(kValue, text_);
    CloseWindow(gui::IdOk);
}
