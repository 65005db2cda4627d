#include "model/document_file.h"

#include "model/parameter_file.h"
#include "model/text_stream.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// No file of ours comes near this; a bigger one is read only this far.
constexpr std::size_t kMaxFileBytes = 16u << 20;

FileResult Failure(FileOutcome outcome, int messageId) {
    FileResult r;
    r.outcome = outcome;
    r.messageId = messageId;
    r.captionId = messageId ? res::kStrErrorMessage : 0;
    return r;
}

LoadResult LoadFailure(FileOutcome outcome, int messageId) {
    LoadResult r;
    static_cast<FileResult&>(r) = Failure(outcome, messageId);
    return r;
}

void SetFileName(DocumentHeader& header, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    fs::path absolute = fs::absolute(p, ec);
    if (ec) absolute = p;
    header.fileName = p.filename().string();
    header.folder = absolute.parent_path().string();
}

LoadResult Load(const std::string& path, DocumentHeader& header, LadderProgram& program,
                ParameterDocument* params) {
    std::string raw;
    if (!ReadFileBytes(path, raw, kMaxFileBytes)) return LoadFailure(FileOutcome::CannotOpen, res::kStrErrorOpeningFile);

    ByteReader in(raw);
    char first[kHeaderBytes];
    in.GetBytes(reinterpret_cast<std::uint8_t*>(first), kHeaderBytes);
    const FileKind kind = RecogniseHeader(std::string_view(first, kHeaderBytes));
    if (kind == FileKind::Unknown) return LoadFailure(FileOutcome::NotThisFormat, res::kStrNotOurFileFormat);

    DocumentHeader loaded = header;
    LoadResult result;
    result.kind = kind;
    if (kind == FileKind::Ladder) {
        auto fresh = std::make_unique<LadderProgram>();
        ReadLadderFileBody(in, loaded, *fresh);
        result.truncated = in.RanPastEnd();
        program = *fresh;
        loaded.kind = DocumentKind::PlcLadder;
        loaded.modified = false;
    } else {
        if (!params) return LoadFailure(FileOutcome::NotSupported, 0);
        ParameterLoadInfo info;
        if (!ReadParameterFileBody(in, first, loaded, *params, info))
            return LoadFailure(FileOutcome::NotSupported, 0);
        ReadTitleLines(in, loaded.title);
        result.truncated = in.RanPastEnd();
        result.converted = info.converted;
        result.noticeId = info.noticeId;
        result.noticeCaptionId = info.noticeCaptionId;
        loaded.kind = DocumentKind::InverterParameters;
        loaded.modified = info.converted;
    }
    SetFileName(loaded, path);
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
    if (!WriteFileReplacing(path, bytes)) return Failure(FileOutcome::CannotWrite, res::kStrErrorOpeningFile);
    header.modified = false;
    return {};
}

} // namespace

FileKind RecogniseHeader(std::string_view first14) {
    if (first14.size() < static_cast<std::size_t>(kHeaderBytes)) return FileKind::Unknown;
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
    out.PutDigits(header.modelCode, 4);
    out.PutDigits(header.commentCount, 3);
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        out.Put(program.GridByte(i));
        out.Put(program.LinkByte(i));
    }
    out.PutBytes(program.rowKinds.bytes.data(), program.rowKinds.bytes.size());
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k)
            out.PutBytes(program.blocks.Record(static_cast<FunctionBlockKind>(k), n).bytes.data(), kRecordBytes);
    for (const auto& s : program.symbols.symbols) out.PutLine(s, kSymbolCapacity);
    for (const auto& block : program.comments)
        for (const auto& line : block.lines) out.PutLine(line, kCommentLineCapacity);
    WriteTitleLines(out, header.title);
    return out.Bytes();
}

void ReadLadderFileBody(ByteReader& in, DocumentHeader& header, LadderProgram& program) {
    header.modelCode = in.GetDigits(4);
    in.GetDigits(3);  // the comment count follows from the row kinds
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        program.GridByte(i) = in.Get();
        program.LinkByte(i) = in.Get();
    }
    in.GetBytes(program.rowKinds.bytes.data(), program.rowKinds.bytes.size());
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k)
            in.GetBytes(program.blocks.Record(static_cast<FunctionBlockKind>(k), n).bytes.data(), kRecordBytes);
    for (auto& s : program.symbols.symbols) s = in.GetLine(kSymbolCapacity);
    for (auto& block : program.comments)
        for (auto& line : block.lines) line = in.GetLine(kCommentLineCapacity);
    ReadTitleLines(in, header.title);
    header.commentCount = NormaliseRowKinds(program);
}

void WriteTitleLines(ByteWriter& out, const TitleBlock& title) {
    for (int i = 0; i < kTitleFieldCount; ++i) out.PutLine(title.fields[i], kTitleFieldCapacity[i]);
}

void ReadTitleLines(ByteReader& in, TitleBlock& title) {
    for (int i = 0; i < kTitleFieldCount; ++i) title.fields[i] = in.GetLine(kTitleFieldCapacity[i]);
}

int NormaliseRowKinds(LadderProgram& program) {
    int comments = 0;
    int programRows = 0;
    for (int r = 0; r < kViewRows; ++r) {
        std::uint8_t& kind = program.rowKinds[r];
        if (programRows < kLadderLines && kind == RowKinds::kCommentRow && comments < kMaxComments) {
            ++comments;
            continue;
        }
        if (programRows < kLadderLines) ++programRows;
        kind = RowKinds::kProgramRow;
    }
    return comments;
}
