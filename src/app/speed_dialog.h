// The progress window of transfers: one line of text and a bar of N steps. It waits for nothing;
// the owner creates it, steps it after each request and closes it.
#pragma once

#include "gui/dialog.h"

#include <string>

constexpr int kProgressStepCode = 1;
constexpr int kProgressStepFamily = 6000;

class SPEEDDialog : public gui::Dialog {
public:
    SPEEDDialog(gui::Window* parent, const std::string& text, int steps);

    void SetupWindow() override;
    void OnUser(int code, int family) override;
    void Step();
    void SetText(const std::string& text);
    int Position() const;
    int Steps() const { return steps_; }

private:
    std::string text_;
    int steps_;
};
