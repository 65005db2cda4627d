/*
 * Owns the four tool dialogs and opens, closes and refreshes them in answer to notification codes
 * from the owner window. Each tool sits in a unique_ptr. A tool that is still open is only shown;
 * a closed one is built again and put back where it was left. Places are given relative to the
 * owner and turned into screen points by At: x0_ is the ladder's left edge, and y0_ centres a
 * block 476 pixels high on the screen. The encoder step lives here so that it stays when its tool
 * closes; ResetDocument zeroes it together with the document's pulses.
 */
#include "tools/ui/tool_windows.h"

#include "gui/host.h"
#include "ops/online_state.h"
#include "shell/app_document.h"
#include "tools/ui/inv_status_list.h"
#include "tools/ui/sim_ana_in_dialog.h"
#include "tools/ui/sim_enc_in_dialog.h"
#include "tools/ui/sim_in_dialog.h"

#include <algorithm>
#include <optional>

namespace {
namespace note {
// Notification codes handled here; any other code makes OnNotification return false.
constexpr int InputOpen = 56, InputClose = 57, AnalogOpen = 58, AnalogClose = 59, StatusOpen = 61,
              StatusClose = 62, EncoderOpen = 63, EncoderClose = 64;
}

// The analog and encoder tools stand right of the column where the ladder window draws a block's
// info box (x0 + 476 to x0 + 597), so that they never hide it; a screen too narrow for that takes
// them into the left column, under the tool before them.
constexpr int kBesideInfoBox = 603;
// Room for a tool's caption bar between two tools of the left column.
constexpr int kCaptionRoom = 32;

// Opens a tool, or shows it again; first places a tool opened for the first time, and puts one
// opened again where the user left it.
template <typename D, typename Make, typename Place>
void OpenTool(std::unique_ptr<D>& tool, Make make, Place firstPlace) {
    // A live window is only shown, so it keeps its state and its place.
    if (tool && tool->IsCreated()) {
        tool->Show(true);
        return;
    }
    std::optional<gui::Point> left;
    // The old position is read before make() replaces the pointer, because assigning to the
    // unique_ptr destroys the old dialog.
    if (tool) left = tool->Position();
    tool = make();
    tool->Create();
    // The move comes after Create, so the place where the user left the tool replaces the one
    // given to the new dialog.
    if (left)
        tool->MoveTo(left->x, left->y);
    else
        firstPlace(*tool);
}

template <typename D, typename Make>
void OpenTool(std::unique_ptr<D>& tool, Make make) {
    // With no placing step, the tool stays at the place given to its constructor.
    OpenTool(tool, make, [](gui::Dialog&) {});
}

template <typename D>
void CloseTool(std::unique_ptr<D>& tool) {
    // Only a live window is closed; the object is kept, so OpenTool can reuse its position.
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
        OpenTool(
            analog_,
            [&] { return std::make_unique<SimAnaInDialog>(owner_, shell_, doc.analog, At(x0_ + kBesideInfoBox, y0_ + 20)); },
            [&](gui::Dialog& tool) { ClearOfInfoBox(tool, InputTool()); });
        return true;
    case note::AnalogClose: CloseTool(analog_); return true;
    case note::EncoderOpen:
        OpenTool(encoder_, [&] {
            return std::make_unique<SimEncInDialog>(owner_, shell_, doc.pulses, encoderStep_,
                                                    At(x0_ + kBesideInfoBox, y0_ + 181));
        }, [&](gui::Dialog& tool) { ClearOfInfoBox(tool, AnalogTool() ? static_cast<gui::Dialog*>(AnalogTool()) : InputTool()); });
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

void ToolWindows::ClearOfInfoBox(gui::Dialog& tool, const gui::Dialog* above) {
    // A tool whose right edge fits on the screen stays where it is.
    if (tool.Position().x + tool.DialogSize().cx <= gui::Screen().width) return;
    const gui::Point column = At(0, 0);
    // The tool goes under above only when above stands in the left column, leaving kCaptionRoom:
    // above at y 217 and 300 high gives y 549. Otherwise it keeps its own y.
    const int y = above && above->Position().x == column.x ? above->Position().y + above->DialogSize().cy + kCaptionRoom
                                                          : tool.Position().y;
    tool.MoveTo(column.x, y);
}

void ToolWindows::Refresh() {
    // The encoder tool has no Refresh and is skipped.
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

// These return null for a closed tool, so callers need not check IsCreated themselves.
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
