// The in-place value editor over a setting cell of the parameter list.
#pragma once

#include "gui/dialog.h"
#include "params/parameter_catalogue.h"

#include <cstdint>
#include <string>

class INVPDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 45;
    static constexpr int kValue = 101, kCancelX = 2;
    static constexpr int kTextLimit = 9;

    // anchor: the top-left corner of the setting cell in the parent's client coordinates;
    // modelCode: the drive the values are for, which bounds the motor's nameplate values.
    INVPDialog(gui::Window* parent, ParameterCode code, int32_t value, gui::Point anchor, int32_t modelCode);

    // The editor opens with this text typed in place of the value (a digit typed on the list).
    void StartWith(const std::string& typed) { typed_ = typed; }

    void SetupWindow() override;
    void OnCommand(int id) override;

    // After a confirmed edit: the value and its text as the list shows it.
    int32_t Value() const { return value_; }
    std::string Text() const { return text_; }

    // The over-range message for a code ("Over Range !!", the code and the accepted range).
    static std::string OverRangeText(ParameterCode code);
    // Whether value may be stored for code on a drive of modelCode; when not, says why in a
    // message box (over range, or a nameplate value no motor has).
    static bool Acceptable(ParameterCode code, int32_t value, int32_t modelCode);
    // Edit id of d takes only what the code's picture allows.
    static void AttachPicture(gui::Dialog& d, int id, ParameterCode code);

private:
    gui::Window* parent_;
    ParameterCode code_;
    ValueFormat format_;
    int32_t value_;
    std::string text_;
    std::string typed_;
    gui::Point anchor_;
    int32_t modelCode_;
};
