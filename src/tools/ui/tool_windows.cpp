#include "tools/ui/tool_windows.h"

#include "gui/host.h"
#include "ops/online_state.h"
#include "shell/app_document.h"
#include "tools/ui/inv_status_list.h"
#include "tools/ui/sim_ana_in_dialog.h"
#include "tools/ui/sim_enc_in_dialog.h"
#include "tools/ui/sim_in_dialog.h"

namespace {
namespace note {
constexpr int InputOpen = 56, InputClose = 57, AnalogOpen = 58, AnalogClose = 59, StatusOpen = 61,
              StatusClose = 62, EncoderOpen = 63, EncoderClose = 64;
}

template <typename D, typename Make>
void OpenTool(std::unique_ptr<D>& tool, Make make) {
    if (tool && tool->IsCreated()) {
        tool->Show(true);
        return;
    }
    tool = make();
    tool->Create();
}

template <typename D>
void CloseTool(std::unique_ptr<D>& tool) {
    if (tool && tool->IsCreated()) tool->CloseWindow(gui::IdCancel);
}
} // namespace

ToolWindows::ToolWindows(gui::Window* owner, ShellState& shell, int x0)
    : owner_(owner), shell_(shell), x0_(x0), y0_((gui::Screen().height - 476) / 2) {}

ToolWindows::~ToolWindows() = default;

gui::Point ToolWindows::At(int x, int y) const { return owner_->ScreenPoint({x, y}); }

bool ToolWindows::OnNotification(int code) {
    AppDocument& doc = TheDocument();
    switch (code) {
    case note::InputOpen:
        OpenTool(input_, [&] {
            return std::make_unique<SimInDialog>(owner_, shell_, doc.live, TheOnlineState(), At(0, y0_ + 71));
        });
        return true;
    case note::InputClose: CloseTool(input_); return true;
    case note::AnalogOpen:
        OpenTool(analog_, [&] {
            return std::make_unique<SimAnaInDialog>(owner_, shell_, doc.analog, At(x0_ + 469, y0_ + 20));
        });
        return true;
    case note::AnalogClose: CloseTool(analog_); return true;
    case note::EncoderOpen:
        OpenTool(encoder_, [&] {
            return std::make_unique<SimEncInDialog>(owner_, shell_, doc.pulses, encoderStep_,
                                                    At(x0_ + 469, y0_ + 181));
        });
        return true;
    case note::EncoderClose: CloseTool(encoder_); return true;
    case note::StatusOpen:
        OpenTool(status_, [&] {
            return std::make_unique<INVStatusList>(owner_, shell_, doc.analog, TheOnlineState(),
                                                   At(x0_ + 220, y0_ + 130));
        });
        return true;
    case note::StatusClose: CloseTool(status_); return true;
    default: return false;
    }
}

void ToolWindows::Refresh() {
    if (input_ && input_->IsCreated()) input_->Refresh();
    if (analog_ && analog_->IsCreated()) analog_->Refresh();
    if (status_ && status_->IsCreated()) status_->Refresh();
}

void ToolWindows::CloseAll() {
    CloseTool(input_);
    CloseTool(analog_);
    CloseTool(encoder_);
    CloseTool(status_);
}

void ToolWindows::ResetDocument() {
    encoderStep_ = 0;
    TheDocument().pulses = EncoderPulses{};
}

SimInDialog* ToolWindows::InputTool() const { return input_ && input_->IsCreated() ? input_.get() : nullptr; }
SimAnaInDialog* ToolWindows::AnalogTool() const {
    return analog_ && analog_->IsCreated() ? analog_.get() : nullptr;
}
SimEncInDialog* ToolWindows::EncoderTool() const {
    return encoder_ && encoder_->IsCreated() ? encoder_.get() : nullptr;
}
INVStatusList* ToolWindows::StatusView() const {
    return status_ && status_->IsCreated() ? status_.get() : nullptr;
}
