// The writes of Online Edit: a function block changed in its dialog, and a single parameter.
#include "ops/ui/online_cycle.h"

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/host.h"
#include "ladder/block_fields.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "model/res_text.h"
#include "ops/monitor_decode.h"
#include "ops/online_state.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/speed_dialog.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"

#include <algorithm>
#include <cstdio>

namespace {
// Notifications of the document window (family 3333).
namespace note {
// Sent to the document window after a parameter write, so it redraws the new value.
constexpr int Refresh = 1;
}
constexpr int kDlgWriteDone = 55;
// Each write request is sent up to three times before it counts as failed.
constexpr int kAttempts = 3;
} // namespace

namespace {
// firstWord and count pick the slice of the packed block words that is written. textId is the
// progress line shown while it goes.
struct BlockWritePlan {
    FunctionBlockKind kind;
    int firstWord, count, textId;
};
// Only the value words go: presets, times and limits; the rest of the block stays as on the drive.
bool PlanOf(int noteKind, BlockWritePlan& plan) {
    // For example, a timer (1) sends packed words 1..2, and a control block (3) sends words 2..5.
    // Any other kind gives false, so WriteNotedBlock sends nothing.
    switch (noteKind) {
    case 1: plan = {FunctionBlockKind::Timer, 1, 2, res::kStrWriteTimer}; return true;
    case 2: plan = {FunctionBlockKind::Counter, 2, 1, res::kStrWriteCounter}; return true;
    case 3: plan = {FunctionBlockKind::ControlBlock, 2, 4, res::kStrWriteControl}; return true;
    case 4: plan = {FunctionBlockKind::AnalogCompare, 1, 2, res::kStrWriteAnalog}; return true;
    case 5: plan = {FunctionBlockKind::EncoderCompare, 2, 2, res::kStrWriteEncoder}; return true;
    default: return false;
    }
}
} // namespace

// Nothing is sent, and the note is kept, unless the shell is linked, in monitor mode and not
// simulating, the note's kind has a plan and its number is 1..kRecordsPerKind. The note is cleared
// before any request, so a write that fails is not sent again from the same note.
void OnlineCycle::WriteNotedBlock() {
    ShellState& s = client_.State();
    BlockWriteNote& note = NotedBlockWrite();
    BlockWritePlan plan{};
    if (!s.linked || !s.monitorMode || s.simulatorMode || !PlanOf(note.kind, plan) || note.number < 1 ||
        note.number > kRecordsPerKind)
        return;
    const int number = note.number;
    note.Clear();
    BusyScope busy(s);
    DriveOperations& drive = drive_;
    const int station = drive.CurrentStation();
    OnlineState& online = TheOnlineState();
    AppDocument& doc = TheDocument();
    const FunctionBlockRecord& record = doc.program.blocks.Record(plan.kind, number);
    if (plan.kind == FunctionBlockKind::AnalogCompare) {
        // Limits in the frequency view scale with 3-00: read it fresh rather than trust an old 0.
        if (!AskMonitor(ReadFrequencyLimits(station))) return;
        online.upperLimit = drive.Comm().ReplyWord(0);
        online.lowerLimit = drive.Comm().ReplyWord(1);
        AnalogCompareRecord g;
        g.bytes = record.bytes;
        // This is refused before anything is written: no upper limit, a source of 3..5, and the
        // low nibble of byte 7 giving the frequency unit.
        if (online.upperLimit <= 0 && g.Source() >= 3 && g.Source() <= 5 &&
            (g.bytes[7] & 0x0F) == static_cast<int>(AnalogUnit::Freq)) {
            char text[400];
            std::snprintf(text, sizeof text, ResText(res::kStrComparatorNoUpperLimit).c_str(), number);
            gui::Beep();
            gui::MessageBox(text, ResText(res::kStrWriteMessage), gui::MbOk | gui::MbIconWarning);
            return;
        }
    }
    // The upper limit is passed for every kind. For kinds other than the analog compare, it is
    // whatever value was read last.
    const FunctionBlockWords words = PackFunctionBlock(plan.kind, record, online.upperLimit);
    bool ok = false;
    {
        // This is a one-step window, stepped once before the send. It is destroyed inside this
        // block, so it is gone before any failure message appears.
        SPEEDDialog progress(client_.Frame(), ResText(plan.textId), 1);
        progress.Create();
        progress.Step();
        const ReplyStatus& status = drive.Comm().Send(
            WriteFunctionBlock(station, plan.kind, number, plan.firstWord,
                               words.words.data() + plan.firstWord, plan.count),
            kAttempts);
        // A time-out, a bad frame or an exception reply each count as failure. Only success marks
        // the document modified.
        ok = !status.timedOut && !status.badFrame && !status.exception;
        progress.Destroy();
    }
    if (!ok) {
        ShowFailure(s.monitorMode);
        return;
    }
    doc.header.modified = true;
}

// ---- the single parameter write of Online Edit -------------------------------------------------

void OnlineCycle::WriteParameter(int group, int index, std::int32_t value) {
    ShellState& s = client_.State();
    // Outside a link or Online Edit, this returns without a word.
    if (!s.linked || s.editMode != EditMode::OnlineEdit) return;
    const ParameterCode code{group, index};
    // 15-06 is the factory reset. A value of 0 writes nothing, and 1110, 1111 and 1112 each first
    // ask a question whose default is No.
    const bool factoryReset = group == 15 && index == 6;
    if (factoryReset && value == 0) return;
    BusyScope busy(s);
    if (factoryReset && (value == 1110 || value == 1111 || value == 1112)) {
        const int question = value == 1110 ? res::kStrReset50HzQuestion
                             : value == 1111 ? res::kStrReset60HzQuestion
                                             : res::kStrResetPlcQuestion;
        if (gui::MessageBox(ResText(question), ResText(res::kStrWriteMessage),
                            gui::MbYesNo | gui::MbIconWarning | gui::MbDefaultNo) != gui::Answer::Yes)
            return;
    }
    DriveOperations& drive = drive_;
    // A current station of 0 or less is sent as station 1.
    const int station = std::max(1, drive.CurrentStation());
    // Writing 0-00 = 0 resets 3-00 on the drive; it gets its own value back afterwards.
    const bool keepUpperLimit = group == 0 && index == 0 && value == 0;
    const ParameterCode upperLimit{3, 0};
    std::uint16_t kept = 0;
    // The 3-00 read comes first. If it fails, nothing at all is written.
    if (keepUpperLimit) {
        if (!AskMonitor(ReadParameter(station, upperLimit))) return;
        kept = drive.Comm().ReplyWord(0);
    }
    // The drive gets the value adjusted for its version, while the document keeps the value as
    // entered.
    if (!AskMonitor(::WriteParameter(station, code, AdjustWriteValue(code, value, drive.Version())))) return;
    if (keepUpperLimit && !AskMonitor(::WriteParameter(station, upperLimit, kept))) return;

    AppDocument& doc = TheDocument();
    // 1110 picks 50 Hz and 1111 picks 60 Hz; 1112 leaves the base as it was. The defaults are
    // refilled, and the 15-06 row goes back to 0 without marking the document modified.
    if (factoryReset) {
        if (value == 1110) doc.header.Use50HzDefaults = true;
        if (value == 1111) doc.header.Use50HzDefaults = false;
        // The Default column follows the frequency base the document now has.
        doc.params.set.Use50HzDefaults = doc.header.Use50HzDefaults ? 1 : 0;
        FillDefaults(doc.params.set, false);
        doc.params.set.Row(code).setting = 0;
    } else {
        doc.params.set.Row(code).setting = value;
        doc.header.modified = true;
    }
    // The drive holds it now: undoing an earlier edit must not take it back.
    const std::int32_t stored = doc.params.set.Row(code).setting;
    doc.history.Keep([&](DocumentState& st) { st.settings[group][index] = stored; });
    client_.NotifyDocument(note::Refresh);
    // The confirmation shows only after every write above has succeeded.
    gui::Dialog done(client_.Frame(), kDlgWriteDone);
    done.Execute();
}
