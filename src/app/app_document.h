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
};

AppDocument& TheDocument();
