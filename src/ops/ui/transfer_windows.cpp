/*
 * Shows the small windows of drive operations. WaitDialog and Progress create their dialog when
 * constructed and call gui::ProcessEvents so it is drawn before the caller's long work starts, and
 * they remove it when destroyed. StageProgress hands out a callback that keeps one Progress window
 * per transfer phase and replaces it when the phase changes. The callback captures this, so the
 * StageProgress must outlive any transfer that uses it.
 */
#include "ops/ui/transfer_windows.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <cstdio>
#include <memory>


namespace {
constexpr int kWaitDialog = 4;

// Every button closes the question with its own id.
class NextStationQuestion : public gui::Dialog {
public:
    NextStationQuestion(gui::Window* parent, int templateId) : gui::Dialog(parent, templateId) {}
    void OnCommand(int id) override { CloseWindow(id); }
};

std::string PerCodeText(const std::string& title, ParameterCode code) {
    char text[80];
    // The loaded format takes the title, then the code's group and index. snprintf cuts the result
    // to 79 characters.
    std::snprintf(text, sizeof text, LoadString(res::kStrProgressPerCode).c_str(), title.c_str(), code.group,
                  code.index);
    return text;
}
} // namespace

WaitDialog::WaitDialog(gui::Window* parent) : dialog_(parent, kWaitDialog) {
    dialog_.Create();
    gui::ProcessEvents();
}

void WaitDialog::Close() {
    // open_ keeps Close followed by the destructor from destroying the dialog twice.
    if (open_) dialog_.Destroy();
    open_ = false;
}

Progress::Progress(gui::Window* parent, const std::string& text, int steps, bool abortable)
    : dialog_(parent, text, steps, abortable) {
    dialog_.Create();
    gui::ProcessEvents();
}

ProgressFn StageProgress::Callback() {
    return [this](const TransferStep& step) {
        // On the first step or a new phase, the old window is destroyed first. A new one is then
        // built, titled for the phase and sized to step.total steps.
        if (!progress_ || step.phase != phase_) {
            progress_.reset();
            phase_ = step.phase;
            title_ = LoadString(TitleId(step.phase));
            progress_ = std::make_unique<Progress>(parent_, title_, step.total);
        }
        if (step.phase == TransferPhase::Parameters) progress_->SetText(PerCodeText(title_, step.code));
        progress_->Step();
        // Returns true on every step. The window's abort state is never consulted here.
        return true;
    };
}

int StageProgress::TitleId(TransferPhase phase) const {
    switch (phase) {
    case TransferPhase::Ladder: return writing_ ? res::kStrWriteLadder : res::kStrReadLadder;
    case TransferPhase::Timers: return writing_ ? res::kStrWriteTimer : res::kStrReadTimer;
    case TransferPhase::Counters: return writing_ ? res::kStrWriteCounter : res::kStrReadCounter;
    case TransferPhase::AnalogCompares: return writing_ ? res::kStrWriteAnalog : res::kStrReadAnalog;
    case TransferPhase::EncoderCompares: return writing_ ? res::kStrWriteEncoder : res::kStrReadEncoder;
    case TransferPhase::ControlBlocks: return writing_ ? res::kStrWriteControl : res::kStrReadControl;
    case TransferPhase::Parameters: return writing_ ? res::kStrWriteParameters : res::kStrReadParameters;
    case TransferPhase::Probe: break;
    }
    // Probe, and any value outside the listed cases, gets the station title.
    return res::kStrStation;
}

void ShowNotice(gui::Window* parent, int templateId) {
    gui::Beep();
    // The notice is modal, and the temporary dialog is discarded once Execute returns.
    gui::Dialog(parent, templateId).Execute();
}

int AskNextStation(gui::Window* parent, int templateId) { return NextStationQuestion(parent, templateId).Execute(); }
