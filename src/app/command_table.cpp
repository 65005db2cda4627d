/*
 * Decides, from the shell state alone, whether a menu or tool-bar command is enabled and whether
 * it shows a check mark. The state's flags are first read into short locals, and each command's
 * rule combines them. The recent-file and ladder-tool ranges are tested before the switch, and any
 * id the switch does not list comes back disabled and unchecked. Nothing in the state is changed,
 * so the result can be asked for as often as the menus refresh.
 */
#include "app/command_table.h"

#include "model/document_history.h"

CommandStatus CommandEnable(int id, const ShellState& s) {
    const bool D = s.documentOpen;
    const bool L = s.documentOpen && s.IsLadder();
    const bool K = s.linked;
    const bool Mo = s.monitorMode;
    const bool S = s.simulatorMode;
    const bool R = s.simulationRunning;
    const bool Cp = s.compareDocument;
    const bool Md = s.Modified();
    // Live means the simulation is running in simulator mode, or the monitor is on; either one
    // alone is enough.
    const bool live = (S && R) || Mo;

    CommandStatus st;
    // These ids are whole ranges rather than single cases, so they are tested before the switch
    // and would otherwise fall to the default and be disabled.
    if (id >= cmd::FirstRecent && id <= cmd::LastRecent) {
        st.enabled = !Mo;
        return st;
    }
    if (id >= cmd::FirstLadderTool && id <= cmd::LastLadderTool) {
        st.enabled = L && !S && !Mo;
        return st;
    }
    switch (id) {
    case cmd::New:
    case cmd::Open:
    case cmd::ComparePopup:
    case cmd::CompareFileFile:
    case cmd::CompareFilesDefault: st.enabled = !Mo; break;
    case cmd::CompareInverterDefault: st.enabled = K && !Mo; break;
    case cmd::Save: st.enabled = D && Md; break;
    case cmd::SaveAs:
    case cmd::PrintTitle:
    case cmd::PrintPreview:
    case cmd::Print: st.enabled = D; break;
    case cmd::Exit:
    case cmd::Link:
    case cmd::HelpContent:
    case cmd::About: st.enabled = true; break;
    case cmd::Read: st.enabled = K; break;
    // Example: a parameter document on a linked drive in monitor mode cannot be written, while a
    // ladder under the same conditions can.
    case cmd::Write: st.enabled = D && K && !Cp && (L || !Mo); break;
    case cmd::LadderClear: st.enabled = L && !Mo && K; break;
    case cmd::Monitor:
        st.enabled = D && K;
        st.checked = Mo;
        break;
    case cmd::Simulator:
        st.enabled = L;
        // The simulator's own flag: in monitor mode simulationRunning follows the drive, and the
        // menu must not mark the monitor and the simulator at once.
        st.checked = S;
        break;
    case cmd::Run:
    case cmd::Stop: {
        st.enabled = L && K;
        // Linked, the mark follows the drive's ladderRunning; unlinked, it follows simulatorMode.
        // Example: unlinked with the simulator on, Run is checked and Stop is not.
        const bool runChecked = K ? s.ladderRunning : S;
        // Neither mark while the linked drive's run state is not known.
        st.checked = (K && !s.ladderKnown) ? false : (id == cmd::Run) ? runChecked : !runChecked;
        break;
    }
    case cmd::Quit: st.enabled = L; break;
    case cmd::PasswordPopup:
    case cmd::PasswordSet:
    case cmd::PasswordClear: st.enabled = D && K && !Mo; break;
    // Only a parameter document that is not a comparison takes a station title.
    case cmd::StationTitle: st.enabled = D && !s.IsLadder() && !Cp; break;
    case cmd::ClearProgram:
    case cmd::ClearComments:
    case cmd::Symbol: st.enabled = L; break;
    // The parameter list finds its rows by code or name.
    case cmd::Find: st.enabled = D; break;
    case cmd::Replace: st.enabled = L && !Mo && !R; break;
    // Nothing of the document changes while it is live, undo included.
    case cmd::Undo: st.enabled = D && !live && s.history && s.history->CanUndo(); break;
    case cmd::Redo: st.enabled = D && !live && s.history && s.history->CanRedo(); break;
    case cmd::IoStatus:
        st.enabled = L;
        st.checked = s.view.ioStatus;
        break;
    case cmd::Capacity:
        st.enabled = L;
        st.checked = s.view.capacity;
        break;
    case cmd::InverterStatus:
        st.enabled = L && live;
        st.checked = s.view.inverterStatus;
        break;
    case cmd::InputTool:
        st.enabled = L && live;
        st.checked = s.view.inputTool;
        break;
    case cmd::AnalogTool:
        // Unlike the input tool and status view, these also need the simulator running, so monitor
        // mode alone leaves them disabled.
        st.enabled = L && S && R;
        st.checked = s.view.analogTool;
        break;
    case cmd::EncoderTool:
        st.enabled = L && S && R;
        st.checked = s.view.encoderTool;
        break;
    case cmd::LadderToolbar:
        st.enabled = L && !S && !Mo;
        // The mark is cleared whenever no ladder is open, even if the toggle is still set.
        st.checked = L && s.view.ladderToolbar;
        break;
    // Any id not listed above stays disabled and unchecked.
    default: st.enabled = false; break;
    }
    return st;
}
