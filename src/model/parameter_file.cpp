// Stand-in until the parameter files are read and written: both kinds answer that they cannot.
#include "model/parameter_file.h"

bool ReadParameterFileBody(ByteReader&, const char[14], DocumentHeader&, ParameterDocument&, ParameterLoadInfo&) {
    return false;
}

bool WriteParameterFileBody(ByteWriter&, const DocumentHeader&, const ParameterDocument&) { return false; }
