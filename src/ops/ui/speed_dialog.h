// The progress window of transfers: one line of text and a bar of N steps. It waits for nothing;
// the owner creates it, steps it after each request and closes it.
#pragma once

#include "gui/dialog.h"

#include <string>

constexpr int kProgressStepCode = 1;
constexpr int kProgressStepFamily = 6000;

class SPEEDDialog : public gui::Dialog {
public:
    // abortable adds an "&Abort" button; the owner asks Aborted() between its requests.
    SPEEDDialog(gui::Window* parent, const std::string& text, int steps, bool abortable = false);
    ~SPEEDDialog() override;
    // The progress window on screen, if any: one exists at a time.
    static SPEEDDialog* Current();

    void SetupWindow() override;
    void OnUser(int code, int family) override;
    void Step();
    void SetText(const std::string& text);
    int Position() const;
    int Steps() const { return steps_; }
    const std::string& Text() const { return text_; }
    void OnCommand(int id) override;
    bool Aborted() const { return aborted_; }

private:
    std::string text_;
    int steps_;
    bool aborted_ = false;
};
