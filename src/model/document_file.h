// Reading and writing the open document: ladder files here, parameter and compare file bodies in
// parameter_file.h. Results are values for the caller to show; nothing here talks to the user.
#pragma once

#include "model/ladder_program.h"
#include "res/string_ids.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ByteReader;
class ByteWriter;
struct ParameterDocument;

constexpr int kHeaderBytes = 14;
constexpr char kLadderHeader[] = " VELDRVer:1.00";
// Grid/link pairs, row kinds and function blocks end here; the text lines follow.
constexpr std::size_t kLadderTextOffset = 2343;


enum class FileKind { Ladder, Parameters, Comparison, Unknown };

// Kind of a file by its first 14 bytes. Only the exact ladder header is a ladder file; other
// headers with the product tag and a first byte other than 'V' or 'M' are not recognised.
FileKind RecogniseHeader(std::string_view first14);

enum class FileOutcome {
    Ok,
    CannotOpen,     // 1010
    NotThisFormat,  // 1015; also a file far larger than any of ours (LoadResult::fileBytes tells)
    CannotWrite,    // 1010; the old file is intact
    ReadOnly,       // 1101; the file is marked read-only and stays as it was
    NotSupported,   // this build cannot read or write that kind
};

// No ladder, parameter or compare file comes near this (the largest a save can write is about
// 41 KiB); a bigger file is refused unread rather than held in memory.
constexpr std::size_t kMaxDocumentFileBytes = 1u << 20;

struct FileResult {
    FileOutcome outcome = FileOutcome::Ok;
    int messageId = 0;  // string to show, 0 for none
    int captionId = 0;
    bool Ok() const { return outcome == FileOutcome::Ok; }
};

struct LoadResult : FileResult {
    FileKind kind = FileKind::Unknown;
    // The size of a file refused for being larger than kMaxDocumentFileBytes; 0 otherwise.
    std::uintmax_t fileBytes = 0;
    // The file ended before its last section: what was there was kept, the rest is 0xFF bytes and
    // empty texts.
    bool truncated = false;
    // An old parameter file was converted; show noticeId under noticeCaptionId before the rest.
    bool converted = false;
    int noticeId = 0;
    int noticeCaptionId = 0;
    // Everything the document holds differently from the file's bytes, one line each: values
    // out of their range made valid, texts cut, bytes not in this program's form. Empty for a file
    // that a save writes back byte for byte.
    std::vector<std::string> changes;
};

// Loads a ladder, parameter or compare file into the open document. On success the header's kind,
// file name and folder are those of the file and modified is false (true after a conversion). On
// failure nothing changes.
LoadResult LoadDocument(const std::string& path, DocumentHeader& header, LadderProgram& program,
                        ParameterDocument& params);
// The same for tools that hold no parameter document: parameter and compare files answer
// NotSupported and change nothing.
LoadResult LoadLadderDocument(const std::string& path, DocumentHeader& header, LadderProgram& program);

// Writes the open document (of header.kind) to path, replacing the file only once the new one is
// complete. modified becomes false on success and stays as it was on failure.
FileResult SaveDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program,
                        const ParameterDocument& params);
FileResult SaveLadderDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program);

// The pieces, for readers of parts of files and for tests.
std::string LadderFileBytes(const DocumentHeader& header, const LadderProgram& program);
// Everything after the 14 header bytes of a ladder file, title lines included. What had to be
// changed against the file is added to changes when given.
void ReadLadderFileBody(ByteReader& in, DocumentHeader& header, LadderProgram& program,
                        std::vector<std::string>* changes = nullptr);
void WriteTitleLines(ByteWriter& out, const TitleBlock& title);
void ReadTitleLines(ByteReader& in, TitleBlock& title, std::vector<std::string>* changes = nullptr);

// Makes the row kinds valid and returns the comment count: only bytes of 1 mark comment rows, at
// most 120 of them, and each with at most 40 program rows above it (a comment may follow the last
// program line: it is then the last view row). Row kinds that are valid stay exactly as they are.
int NormaliseRowKinds(LadderProgram& program);

// The bytes of a file that the reading never reached or that a save writes otherwise: notes for
// the changes list of a load.
void NoteByteForm(const ByteReader& in, std::vector<std::string>* changes);
