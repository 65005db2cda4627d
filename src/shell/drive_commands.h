// What the windows of other features may ask of the drive link: the station in use, its model,
// and a read of the drive into the open document.
#pragma once

#include "model/ladder_program.h"

class DriveCommands {
public:
    // The station of the last link (0 before any).
    virtual int CurrentStation() const = 0;
    // Horsepower code (15-00) of the current station as last read; 0 when none was.
    virtual int ModelCode() const = 0;
    // Reads the drive's ladder or parameters into the open document; false when the read failed
    // (said) or was cancelled.
    virtual bool ReadFromDrive(int station, DocumentKind kind) = 0;
    // The ladder status pane from the shell state (the linked drive's run state, or unknown).
    virtual void ShowLadderState() = 0;

protected:
    ~DriveCommands() = default;
};
