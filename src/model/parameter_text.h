// The text form of a parameter file: what a .vdx holds, one parameter a line, so that a set
// diffs and merges in version control. Converting a file to text and back gives its bytes again.
//
//     # kelmora parameter file, text form 1
//     model = 201  # DRV2-001
//     0-00 = 0  # Control Mode
//     ...
//     15-06 = 0  # Reset Drive to Factory Settings
//     station 3 = pump at the north well
//     print programmer = J. Doe
//
// Every one of the 156 parameters has its line, the value as the parameter list shows it. Station
// descriptions and the print title's fields follow when not empty. Lines that only a damaged or unusual file
// needs come last: "parameters = N" (a count other than 156), "row list = HEX" (an order or
// flags of the list other than the program's own), and a value in a row no parameter uses.
// Lines end in CR LF; LF alone is read too; '#' starts a comment on parameter lines.
#pragma once

#include "model/document_file.h"
#include "model/ladder_program.h"

#include <string>
#include <string_view>
#include <vector>

struct ParameterDocument;

constexpr char kParameterTextHeader[] = "# kelmora parameter file, text form 1";

// Whether bytes begin as the text form does.
bool IsParameterText(std::string_view bytes);

// The text of a parameter document (not a comparison).
std::string ParameterTextBytes(const DocumentHeader& header, const ParameterDocument& params);

// Reads the text form into header (kind, model code, title) and params. False with the reason
// ("line 12: ...") in error, and then nothing is changed. changes gets what the document holds
// differently from the text (the value corrections every parameter file gets on reading).
bool ReadParameterText(std::string_view bytes, DocumentHeader& header, ParameterDocument& params,
                       std::vector<std::string>& changes, std::string& error);

// A document as LoadDocument loads it, or a parameter document from the text form, which is told
// by its first line. On failure the result says why as LoadDocument does, or why holds the text
// form's reason ("line 12: ...").
LoadResult LoadParameterDocument(const std::string& path, DocumentHeader& header, LadderProgram& program,
                                 ParameterDocument& params, std::string& why);
