// The small windows of the drive operations: the wait message, the progress window of each stage
// of a transfer, the question whether to go on with the next station, and the beeped notices.
#pragma once

#include "gui/dialog.h"
#include "ops/drive_service.h"
#include "ops/ui/speed_dialog.h"

#include <memory>
#include <string>

// "Please wait" for as long as the object lives.
class WaitDialog {
public:
    explicit WaitDialog(gui::Window* parent);
    ~WaitDialog() { Close(); }
    void Close();

private:
    gui::Dialog dialog_;
    bool open_ = true;
};

// The progress window, on screen for as long as the object lives.
class Progress {
public:
    Progress(gui::Window* parent, const std::string& text, int steps, bool abortable = false);
    ~Progress() { dialog_.Destroy(); }
    void Step() { dialog_.Step(); }
    void SetText(const std::string& text) { dialog_.SetText(text); }
    bool Aborted() const { return dialog_.Aborted(); }

private:
    SPEEDDialog dialog_;
};

// One progress window a stage of a transfer, titled as the stage; parameters show their code.
class StageProgress {
public:
    StageProgress(gui::Window* parent, bool writing) : parent_(parent), writing_(writing) {}
    ProgressFn Callback();
    void Close() { progress_.reset(); }

private:
    int TitleId(TransferPhase phase) const;

    gui::Window* parent_;
    bool writing_;
    TransferPhase phase_ = TransferPhase::Probe;
    std::string title_;
    std::unique_ptr<Progress> progress_;
};

// A message template shown with a beep until OK.
void ShowNotice(gui::Window* parent, int templateId);
// "&Continue" (1) or "&Abort" (3) of a question template.
int AskNextStation(gui::Window* parent, int templateId);
constexpr int kContinue = 1;
