/*
 * Loads and saves ladder programs and inverter-parameter documents, whose kind is recognised from
 * the file's leading header bytes. Load reads into a copy of the header, and a ladder into a fresh
 * program, so a failed load leaves the caller's header as it was. Along the way it collects
 * readable notes on anything the reader changed: cut lines, recounted comments, rewritten row
 * kinds and connectors, and stray or missing bytes. LadderFileBytes and ReadLadderFileBody lay out
 * the same fields in the same order and must change together. The ladder-only entry points pass no
 * parameter document, so parameter and comparison files are refused through them.
 */
#include "model/document_file.h"

#include "model/parameter_file.h"
#include "model/text_stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

FileResult Failure(FileOutcome outcome, int messageId) {
    FileResult r;
    r.outcome = outcome;
    r.messageId = messageId;
    // Only a failure that carries a message gets the error caption; messageId 0 leaves the caller
    // nothing to show.
    r.captionId = messageId ? res::kStrErrorMessage : 0;
    return r;
}

LoadResult LoadFailure(FileOutcome outcome, int messageId) {
    LoadResult r;
    // The shared fields are assigned through the base part, which leaves the load-only fields at
    // their defaults.
    static_cast<FileResult&>(r) = Failure(outcome, messageId);
    return r;
}

void SetFileName(DocumentHeader& header, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    fs::path absolute = fs::absolute(p, ec);
    // When no absolute path can be formed, the folder comes from the path as given.
    if (ec) absolute = p;
    header.fileName = p.filename().string();
    header.folder = absolute.parent_path().string();
}

LoadResult Load(const std::string& path, DocumentHeader& header, LadderProgram& program,
                ParameterDocument* params) {
    std::string raw;
    // One byte more than the limit tells a file that is too large without reading it whole.
    if (!ReadFileBytes(path, raw, kMaxDocumentFileBytes + 1))
        return LoadFailure(FileOutcome::CannotOpen, res::kStrErrorOpeningFile);
    if (raw.size() > kMaxDocumentFileBytes) {
        LoadResult refused = LoadFailure(FileOutcome::NotThisFormat, res::kStrNotOurFileFormat);
        std::error_code ec;
        refused.fileBytes = std::filesystem::file_size(path, ec);
        // The file system's size reports the real size; if that query fails, the limit plus one
        // bytes actually read is the best figure known.
        if (ec) refused.fileBytes = raw.size();
        return refused;
    }

    ByteReader in(raw);
    char first[kHeaderBytes];
    // A file shorter than the header still fills the buffer from the reader's fill for missing
    // bytes and is then judged by RecogniseHeader.
    in.GetBytes(reinterpret_cast<std::uint8_t*>(first), kHeaderBytes);
    const FileKind kind = RecogniseHeader(std::string_view(first, kHeaderBytes));
    if (kind == FileKind::Unknown) return LoadFailure(FileOutcome::NotThisFormat, res::kStrNotOurFileFormat);

    // Every early return below leaves the caller's header untouched, because only this copy is
    // written until the end.
    DocumentHeader loaded = header;
    LoadResult result;
    result.kind = kind;
    if (kind == FileKind::Ladder) {
        // The body goes into a default program and is copied over afterwards, so nothing of the
        // caller's previous program is mixed into it.
        auto fresh = std::make_unique<LadderProgram>();
        ReadLadderFileBody(in, loaded, *fresh, &result.changes);
        result.truncated = in.RanPastEnd();
        program = *fresh;
        loaded.kind = DocumentKind::PlcLadder;
        loaded.modified = false;
    } else {
        // Comparison files take this branch too; without a parameter document they are refused
        // with no message.
        if (!params) return LoadFailure(FileOutcome::NotSupported, 0);
        ParameterLoadInfo info;
        if (!ReadParameterFileBody(in, first, loaded, *params, info))
            return LoadFailure(FileOutcome::NotSupported, 0);
        ReadTitleLines(in, loaded.title, &info.changes);
        result.truncated = in.RanPastEnd();
        result.converted = info.converted;
        result.noticeId = info.noticeId;
        result.noticeCaptionId = info.noticeCaptionId;
        result.changes = std::move(info.changes);
        loaded.kind = DocumentKind::InverterParameters;
        // A file converted on reading counts as modified from the start.
        loaded.modified = info.converted;
    }
    NoteByteForm(in, &result.changes);
    SetFileName(loaded, path);
    // The header is replaced only after a full read, now holding the loaded path's file name and
    // folder.
    header = std::move(loaded);
    return result;
}

FileResult Save(const std::string& path, DocumentHeader& header, const LadderProgram& program,
                const ParameterDocument* params) {
    std::string bytes;
    if (header.kind == DocumentKind::PlcLadder) {
        bytes = LadderFileBytes(header, program);
    } else {
        if (!params) return Failure(FileOutcome::NotSupported, 0);
        ByteWriter out;
        if (!WriteParameterFileBody(out, header, *params)) return Failure(FileOutcome::NotSupported, 0);
        WriteTitleLines(out, header.title);
        bytes = out.Bytes();
    }
    WriteRefusal why = WriteRefusal::None;
    // A read-only file gets its own message; every other write failure reports as a file that
    // could not be opened.
    if (!WriteFileReplacing(path, bytes, &why))
        return why == WriteRefusal::ReadOnly ? Failure(FileOutcome::ReadOnly, res::kStrFileReadOnly)
                                             : Failure(FileOutcome::CannotWrite, res::kStrErrorOpeningFile);
    // Only a successful write clears the modified mark.
    header.modified = false;
    return {};
}

} // namespace

FileKind RecogniseHeader(std::string_view first14) {
    // A view shorter than the header cannot match any kind.
    if (first14.size() < static_cast<std::size_t>(kHeaderBytes)) return FileKind::Unknown;
    // An exact match with the ladder header is tried first; otherwise bytes 1..5 must read
    // "VELDR", and byte 0 picks between parameters and comparison.
    if (first14.substr(0, kHeaderBytes) == std::string_view(kLadderHeader, kHeaderBytes)) return FileKind::Ladder;
    if (first14.substr(1, 5) != "VELDR") return FileKind::Unknown;
    if (first14[0] == 'V') return FileKind::Parameters;
    if (first14[0] == 'M') return FileKind::Comparison;
    // Another version of the ladder header, or an unknown first byte: guessing the layout could
    // misread the whole file, so it is refused like a foreign file.
    return FileKind::Unknown;
}

LoadResult LoadDocument(const std::string& path, DocumentHeader& header, LadderProgram& program,
                        ParameterDocument& params) {
    return Load(path, header, program, &params);
}

LoadResult LoadLadderDocument(const std::string& path, DocumentHeader& header, LadderProgram& program) {
    return Load(path, header, program, nullptr);
}

FileResult SaveDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program,
                        const ParameterDocument& params) {
    return Save(path, header, program, &params);
}

FileResult SaveLadderDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program) {
    return Save(path, header, program, nullptr);
}

std::string LadderFileBytes(const DocumentHeader& header, const LadderProgram& program) {
    ByteWriter out;
    out.PutBytes(reinterpret_cast<const std::uint8_t*>(kLadderHeader), kHeaderBytes);
    // Fixed-width digit fields: the model code in 4 digits, the comment count in 3.
    out.PutDigits(header.modelCode, 4);
    out.PutDigits(header.commentCount, 3);
    // Grid and link bytes alternate, one pair per position, spare positions included.
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        out.Put(program.GridByte(i));
        out.Put(program.LinkByte(i));
    }
    out.PutBytes(program.rowKinds.bytes.data(), program.rowKinds.bytes.size());
    // Record number is the outer loop and kind the inner one: record 1 of every kind, then record
    // 2 of every kind, and so on.
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k)
            out.PutBytes(program.blocks.Record(static_cast<FunctionBlockKind>(k), n).bytes.data(), kRecordBytes);
    for (const auto& s : program.symbols.symbols) out.PutLine(s, kSymbolCapacity);
    for (const auto& block : program.comments)
        for (const auto& line : block.lines) out.PutLine(line, kCommentLineCapacity);
    WriteTitleLines(out, header.title);
    return out.Bytes();
}

namespace {

#ifdef __MINGW32__
// MinGW's printf check is the old runtime's; the build uses the C99 one (%zu).
void Note(std::vector<std::string>* changes, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
#else
void Note(std::vector<std::string>* changes, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif
void Note(std::vector<std::string>* changes, const char* format, ...) {
    // Without a list to collect into, a note is dropped; otherwise each note is cut to 255
    // characters.
    if (!changes) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    changes->push_back(text);
}

std::string SymbolLabel(int index) {
    int number = 0;
    const SymbolGroup g = SymbolKindOf(index, &number);
    // The symbol's kind letter followed by its element-number byte, used to name it in cut notes.
    return std::string(1, g.kind) + static_cast<char>(ElementNumberByte(number));
}

// Link marks at the connectors are 3 or nothing; the rest of the link bytes and every connector
// glyph follow from the grid, as the editor keeps them.
void NormaliseConnectors(LadderProgram& program, std::vector<std::string>* changes) {
    // Bad marks are cleared before the snapshot below, so each one is counted once here and not
    // again among the recomputed bytes.
    int marks = 0;
    for (LineLinks& links : program.links)
        for (int c : LadderLine::kConnectorBytes)
            if (links[c] != 0 && links[c] != kLinkVertical) {
                links[c] = 0;
                ++marks;
            }
    if (marks) Note(changes, "link marks: %d connector bytes that were neither 0 nor 3 cleared", marks);
    const auto lines = program.lines;
    const auto links = program.links;
    RefreshConnectors(program);
    int differ = 0;
    for (int l = 0; l < kLadderLines; ++l)
        for (int i = 0; i < kLineBytes; ++i)
            differ += (lines[l][i] != program.lines[l][i]) + (links[l][i] != program.links[l][i]);
    if (differ) Note(changes, "connectors: %d grid and link bytes recomputed from the program", differ);
}

} // namespace

void ReadLadderFileBody(ByteReader& in, DocumentHeader& header, LadderProgram& program,
                        std::vector<std::string>* changes) {
    // A negative digit result becomes model code 0.
    header.modelCode = std::max(0, in.GetDigits(4));
    // Notes a field that holds the value in a form other than the zero-padded %04d this program
    // writes.
    if (!in.LastDigitsCanonical()) Note(changes, "model code: field written as %04d", header.modelCode);
    // The stated count is kept only to compare with the count the row kinds give below.
    const int statedComments = in.GetDigits(3);
    const bool countCanonical = in.LastDigitsCanonical();
    // Same order as LadderFileBytes, field by field.
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        program.GridByte(i) = in.Get();
        program.LinkByte(i) = in.Get();
    }
    in.GetBytes(program.rowKinds.bytes.data(), program.rowKinds.bytes.size());
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k)
            in.GetBytes(program.blocks.Record(static_cast<FunctionBlockKind>(k), n).bytes.data(), kRecordBytes);
    for (int i = 0; i < kSymbolCount; ++i) {
        program.symbols.symbols[i] = in.GetLine(kSymbolCapacity);
        if (in.LastLineCut())
            Note(changes, "symbol %s: cut to %d characters", SymbolLabel(i).c_str(), kSymbolCapacity);
    }
    // Comments are held per view row, with kCommentLines lines each.
    for (int row = 0; row < kViewRows; ++row)
        for (int k = 0; k < kCommentLines; ++k) {
            program.comments[row].lines[k] = in.GetLine(kCommentLineCapacity);
            if (in.LastLineCut())
                Note(changes, "comment of view row %d, line %d: cut to %d characters", row + 1, k + 1,
                     kCommentLineCapacity);
        }
    ReadTitleLines(in, header.title, changes);

    // The count the file states stands when its row kinds bear it out; only what no view can show
    // is changed.
    const RowKinds stated = program.rowKinds;
    // The header keeps the count the row kinds bear, not the stated one.
    header.commentCount = NormaliseRowKinds(program);
    int madeProgramRows = 0;
    // Counts each view row whose kind byte NormaliseRowKinds rewrote.
    for (int r = 0; r < kViewRows; ++r) madeProgramRows += stated[r] != program.rowKinds[r];
    if (madeProgramRows)
        Note(changes, "row kinds: %d view rows that no view can show as comments made program rows", madeProgramRows);
    // The form of the count field is noted only when its value stands, so the count gets at most
    // one note.
    if (header.commentCount != statedComments)
        Note(changes, "comment count: the file states %d, its rows hold %d comment rows", statedComments,
             header.commentCount);
    else if (!countCanonical)
        Note(changes, "comment count: field written as %03d", header.commentCount);
    // Connectors come last, once every grid and link byte has been read.
    NormaliseConnectors(program, changes);
}

void WriteTitleLines(ByteWriter& out, const TitleBlock& title) {
    // Each title field has its own capacity, matched on reading.
    for (int i = 0; i < kTitleFieldCount; ++i) out.PutLine(title.fields[i], kTitleFieldCapacity[i]);
}

void ReadTitleLines(ByteReader& in, TitleBlock& title, std::vector<std::string>* changes) {
    static const char* const kNames[kTitleFieldCount] = {"title",   "company name",  "programmer",    "version",
                                                         "date",    "remark line 1", "remark line 2", "remark line 3"};
    for (int i = 0; i < kTitleFieldCount; ++i) {
        title.fields[i] = in.GetLine(kTitleFieldCapacity[i]);
        if (in.LastLineCut()) Note(changes, "%s: cut to %d characters", kNames[i], kTitleFieldCapacity[i]);
    }
}

void NoteByteForm(const ByteReader& in, std::vector<std::string>* changes) {
    if (in.RanPastEnd()) Note(changes, "the file ends early: what is missing reads as 0xFF bytes and empty lines");
    // Counted as on disk, CR bytes and whatever follows a Ctrl-Z included.
    const std::size_t unread = in.RawBytesLeft();
    if (unread) Note(changes, "%zu bytes after the last title line dropped", unread);
    if (in.FormChanges())
        Note(changes, "%d line ends or CR bytes not in this program's form rewritten", in.FormChanges());
}

int NormaliseRowKinds(LadderProgram& program) {
    int comments = 0;
    int programRows = 0;
    for (int r = 0; r < kViewRows; ++r) {
        // A reference, so each row's kind is rewritten in place.
        std::uint8_t& kind = program.rowKinds[r];
        // A comment needs a view row: with n comments the view has 40 + n rows, so at most 40
        // program rows may stand above any comment.
        if (kind == RowKinds::kCommentRow && programRows <= kLadderLines && comments < kMaxComments) {
            ++comments;
            continue;
        }
        // Any row not kept as a comment, whatever its byte held, becomes a program row and counts
        // toward the limit: with kLadderLines at 40, a comment row after 41 program rows fails 41
        // <= 40 and becomes the 42nd program row.
        ++programRows;
        kind = RowKinds::kProgramRow;
    }
    // This count becomes the header's comment count in ReadLadderFileBody.
    return comments;
}
