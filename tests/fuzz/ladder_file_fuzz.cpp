// Any file handed to the document reader: it must load or refuse without a fault, and what it loads
// must write and read back to the same bytes.
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/text_stream.h"
#include "res/linked_resources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        UseLinkedResources();
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/kelmora_ladder_fuzz_" + std::to_string(::getpid()) + ".plc";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    // The runs start without a corpus: an odd first byte puts the ladder header in front, so most
    // inputs get past the recognition and into the body.
    if (size > 0 && (data[0] & 1)) std::fwrite(kLadderHeader, 1, kHeaderBytes, f);
    if (size > 0) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    auto program = std::make_unique<LadderProgram>();
    DocumentHeader header;
    const LoadResult r = LoadLadderDocument(path, header, *program);
    std::remove(path.c_str());
    if (!r.Ok()) return 0;

    if (header.commentCount < 0 || header.commentCount > kMaxComments) std::abort();
    const std::string once = LadderFileBytes(header, *program);
    auto again = std::make_unique<LadderProgram>();
    DocumentHeader header2;
    ByteReader in(once);
    std::uint8_t first[kHeaderBytes];
    in.GetBytes(first, kHeaderBytes);
    ReadLadderFileBody(in, header2, *again);
    if (LadderFileBytes(header2, *again) != once) std::abort();

    // The operations that run on a loaded program.
    for (int row = 0; row < kLadderLines + header.commentCount; ++row)
        (void)ProgramLineOfRow(*program, header.commentCount, row);
    (void)CheckDoubleUse(*program);
    (void)CountElementUsage(*program);
    RefreshConnectors(*program);
    return 0;
}
