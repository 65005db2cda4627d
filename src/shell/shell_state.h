// The shell's state: what the command table, the keys and the timers decide on.
#pragma once

#include "model/ladder_program.h"

#include <string>

class DocumentHistory;

enum class EditMode { OfflineEdit, OnlineEdit };

struct ViewToggles {
    bool ioStatus = true;      // 401 "I/&O Status"
    bool inverterStatus = false; // 402
    bool capacity = true;      // 403 "&Capacity"
    bool inputTool = false;    // 407
    bool analogTool = false;   // 408
    bool encoderTool = false;  // 409
    bool ladderToolbar = true; // 406, the bar's visibility for ladder documents
};

struct ShellState {
    bool documentOpen = false;
    DocumentHeader* document = nullptr; // kind, modified, file name and folder live there
    DocumentHistory* history = nullptr; // the document's undo and redo steps
    bool linked = false;
    bool monitorMode = false;
    bool simulatorMode = false;
    bool simulationRunning = false;
    bool ladderRunning = false;
    // ladderRunning holds what the linked drive last said; false while the drive was not asked
    // since its run state could have changed (the pane then shows that it is not known).
    bool ladderKnown = true;
    bool compareDocument = false;
    EditMode editMode = EditMode::OfflineEdit;
    bool busy = false;
    bool largeFonts = false;
    // Ctrl and Shift as the event of the key being handled reports them.
    bool ctrlHeld = false;
    bool shiftHeld = false;
    int lastKey = 0;
    ViewToggles view;
    bool findOpen = false;    // the find dialog is open
    bool replaceOpen = false; // the replace dialog is open
    bool previewOpen = false; // the print preview is open
    std::string programFolder;

    bool IsLadder() const { return document && document->kind == DocumentKind::PlcLadder; }
    bool Modified() const { return document && document->modified; }
};

// Sets busy for the life of a command that waits on the line or on the user, so that the 400 ms
// tick does not start an online cycle inside it; restores what was there before.
class BusyScope {
public:
    explicit BusyScope(ShellState& state) : state_(state), was_(state.busy) { state.busy = true; }
    ~BusyScope() { state_.busy = was_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ShellState& state_;
    bool was_;
};
