// Any bytes handed to the parameter and compare readers, as a document and as a compare source,
// then written and read back and listed: nothing may crash or read out of bounds.
#include "model/document_file.h"
#include "model/parameter_file.h"
#include "model/text_stream.h"
#include "params/comparison.h"
#include "res/linked_resources.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct State {
    State() {
        UseLinkedResources();
        ResetParameterDocument(*base, 1205, true);
    }
    std::unique_ptr<ParameterDocument> base = std::make_unique<ParameterDocument>();
    // Reused between runs: assigning keeps their storage, which keeps the runs fast.
    std::unique_ptr<ParameterDocument> params = std::make_unique<ParameterDocument>();
    std::unique_ptr<ParameterDocument> again = std::make_unique<ParameterDocument>();
};

void ReadAsDocument(std::string_view raw, ParameterDocument& params, DocumentHeader& header) {
    ByteReader in(raw);
    char first[kHeaderBytes];
    in.GetBytes(reinterpret_cast<uint8_t*>(first), kHeaderBytes);
    ParameterLoadInfo info;
    if (!ReadParameterFileBody(in, first, header, params, info)) return;
    ReadTitleLines(in, header.title);
    if (params.IsComparison())
        BuildCompareTexts(params);
    else
        BuildListTexts(params.set, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static State state;
    // The first byte picks a header so that the bodies of every version are reached at once;
    // 0 hands the bytes over as they are.
    static const char* const kHeaders[] = {"VVELDRVer:1.00", "VVELDRVer:1.10", "VVELDRVer:1.20",
                                           "VVELDRVer:1.70", "MVELDRVer:1.20", "MVELDRVer:1.70"};
    std::string bytes;
    if (size > 0 && data[0] % 7 != 0) {
        bytes = kHeaders[data[0] % 7 - 1];
        bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    std::string_view raw(bytes);

    ParameterDocument* params = state.params.get();
    *params = *state.base;
    DocumentHeader header;
    header.kind = DocumentKind::InverterParameters;
    ReadAsDocument(raw, *params, header);

    // What was read must write out and read in again.
    ByteWriter out;
    WriteParameterFileBody(out, header, *params);
    WriteTitleLines(out, header.title);
    ParameterDocument* again = state.again.get();
    *again = *state.base;
    ReadAsDocument(out.Bytes(), *again, header);

    ReadCompareSource(params->set, 1 + static_cast<int>(size % 3), raw);
    params->compareMode = CompareMode::FilesWithDefault;
    params->filePresent = {true, true, true};
    FlagDifferences(*params);
    BuildCompareTexts(*params);
    return 0;
}
