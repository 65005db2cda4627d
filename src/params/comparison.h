// The rules of a comparison: which rows differ, the compare list texts, and the building of a
// comparison from parameter files.
#pragma once

#include "params/parameter_set.h"

#include <array>
#include <string>

// Rebuilds the document's row list in list order, flagging every row that differs under the
// document's compare mode (1: the drive's setting against the default; 2: the first file against
// the second; 3: any present file against the default). parameterCount becomes the number of
// flagged rows, which is returned.
int FlagDifferences(ParameterDocument& document);

// The compare counterpart of BuildListTexts: the flagged rows in list order with name, code,
// default text and the compared values (blank for a file that is not present); the rest of the
// 160 rows blank. Returns the number of rows listed.
int BuildCompareTexts(ParameterSet& set, CompareMode mode, const std::array<bool, 3>& filePresent);
inline int BuildCompareTexts(ParameterDocument& document) {
    return BuildCompareTexts(document.set, document.compareMode, document.filePresent);
}

struct FileComparisonResult {
    bool ok = true;
    int failedFile = 0; // 1..3: the file that could not be read
    int messageId = 0;  // to show under captionId when not ok
    int captionId = 0;
    bool converted = false; // an older file's row list was completed
};

// File with file (two paths) or files with default (one to three paths; empty ones are absent,
// the defaults those of modelCode and use50Hz). On success the document is the comparison with its
// rows flagged and its file names set (the names without folder); on failure it is unchanged.
FileComparisonResult CompareParameterFiles(ParameterDocument& document, CompareMode mode,
                                           const std::array<std::string, 3>& paths,
                                           int32_t modelCode, bool use50Hz);
