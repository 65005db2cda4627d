// The one open document of the process; every window edits these tables in place.
#pragma once

#include "model/document_history.h"
#include "model/ladder_program.h"
#include "model/live_status.h"
#include "params/parameter_set.h"

struct AppDocument {
    DocumentHeader header;
    LadderProgram program;
    ParameterDocument params;
    LiveStatus live;
    AnalogSources analog;
    EncoderPulses pulses;
    bool hasFile = false; // loaded from or saved to a file: Save needs no name
    // Undo and redo of every edit of the document above.
    DocumentHistory history{program, header, &params};
    // The station whose parameters the document holds as read (0: a file or a new document), and
    // whether the user was told that a write from the station monitor left it behind the drive.
    int readFromStation = 0;
    bool toldOffDrive = false;
};

AppDocument& TheDocument();
