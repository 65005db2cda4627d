// The shell's state: what the command table, the keys and the timers decide on.
#pragma once

#include "model/ladder_program.h"

#include <string>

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
    bool linked = false;
    bool monitorMode = false;
    bool simulatorMode = false;
    bool simulationRunning = false;
    bool ladderRunning = false;
    bool compareDocument = false;
    EditMode editMode = EditMode::OfflineEdit;
    bool busy = false;
    bool largeFonts = false;
    bool ctrlHeld = false;
    int lastKey = 0;
    ViewToggles view;
    bool findOpen = false;    // the find dialog is open
    bool replaceOpen = false; // the replace dialog is open
    bool previewOpen = false; // the print preview is open
    std::string programFolder;

    bool IsLadder() const { return document && document->kind == DocumentKind::PlcLadder; }
    bool Modified() const { return document && document->modified; }
};
