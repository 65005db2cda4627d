// The parameter (".vdx") and compare (".cmp") file bodies. The document reader and writer recognise
// the header and read and write the title block; these functions do everything in between.
#pragma once

#include "model/ladder_program.h"

class ByteReader;
class ByteWriter;
struct ParameterDocument;

// What reading a parameter or compare file found out, for the caller to act on.
struct ParameterLoadInfo {
    bool comparison = false;  // 'M' header: a compare document
    // The file was converted from an older version: the document counts as modified, and the
    // notice is shown (string noticeId under caption noticeCaptionId; 0 = none).
    bool converted = false;
    int noticeId = 0;
    int noticeCaptionId = 0;
};

// Reads the body that follows the 14 header bytes (up to, not including, the title lines) into
// params; the model code goes to document. false when the kind cannot be read; params and document are
// then unchanged.
bool ReadParameterFileBody(ByteReader& in, const char header[14], DocumentHeader& document,
                           ParameterDocument& params, ParameterLoadInfo& info);

// Writes the 14 header bytes and the body of a parameter or compare document, without the title
// lines. false when the document cannot be written in this form; nothing was written then.
bool WriteParameterFileBody(ByteWriter& out, const DocumentHeader& header, const ParameterDocument& params);
