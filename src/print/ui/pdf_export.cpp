/*
 * Turns a ladder, parameter or compare file on disk into a PDF of the pages the print dialog sends
 * to a printer, without opening a window. PrintPdfMain parses the command line into a PdfRequest
 * and runs PrintFileToPdf inside the windowless runner. PrintFileToPdf loads the document, checks
 * the --pages words against its kind, fills PrintSettings and a PrintSource with the plan, used
 * blocks and pass-through links, and hands each page to DrawPrintPage through a PrintJob that
 * writes the PDF. IsPrintPdfCall lets the caller choose this path beforehand.
 */
#include "print/ui/pdf_export.h"

#include "gui/application.h"
#include "gui/print_job.h"
#include "model/document_file.h"
#include "model/res_text.h"
#include "params/comparison.h"
#include "params/parameter_set.h"
#include "print/ui/print_page.h"

#include <cstdio>
#include <memory>
#include <set>
#include <vector>
#include <sstream>

namespace {

constexpr const char* kOption = "--print-pdf";
constexpr const char* kPagesOption = "--pages";
constexpr const char* kLadderWords = "ladder, blocks, comments";
constexpr const char* kParameterWords = "parameters";

// Words must match exactly, spaces and case included, so " blocks" fails. Empty pieces, as in
// "ladder,,blocks" or a trailing comma, are skipped, and duplicates collapse in the set. On the
// first unknown word it stores it in bad and returns false, and chosen may already hold earlier
// words.
bool SplitPages(const std::string& list, const std::set<std::string>& allowed, std::set<std::string>& chosen,
                std::string& bad) {
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) {
        if (word.empty()) continue;
        if (!allowed.count(word)) {
            bad = word;
            return false;
        }
        chosen.insert(word);
    }
    return true;
}

} // namespace

bool PrintFileToPdf(const PdfRequest& request, int& pagesWritten, std::string& error) {
    pagesWritten = 0;
    auto header = std::make_unique<DocumentHeader>();
    auto program = std::make_unique<LadderProgram>();
    auto params = std::make_unique<ParameterDocument>();
    ResetProgram(*program, *header);
    const LoadResult loaded = LoadDocument(request.input, *header, *program, *params);
    if (!loaded.Ok()) {
        // When the load result carries no message id, the generic not-our-format text is used,
        // prefixed with the input path.
        error = request.input + ": " + ResText(loaded.messageId ? loaded.messageId : res::kStrNotOurFileFormat);
        return false;
    }
    const bool ladder = header->kind == DocumentKind::PlcLadder;

    std::set<std::string> chosen;
    std::string bad;
    // Any kind other than PlcLadder is treated as a parameter or compare file.
    const std::set<std::string> allowed =
        ladder ? std::set<std::string>{"ladder", "blocks", "comments"} : std::set<std::string>{"parameters"};
    if (!SplitPages(request.pages, allowed, chosen, bad)) {
        error = "--pages: \"" + bad + "\" does not fit a " + (ladder ? "ladder" : "parameter") +
                " file; it takes " + (ladder ? kLadderWords : kParameterWords);
        return false;
    }
    // An empty list, or one made only of commas such as ",", selects every word the kind allows.
    if (request.pages.empty() || chosen.empty()) chosen = allowed;

    PrintSettings settings;
    PrintSource src;
    src.settings = &settings;
    src.title = &header->title;
    PagePlan plan;
    UsedBlocks used;
    PassThrough passThrough{};
    if (ladder) {
        settings.printComments = chosen.count("comments") != 0;
        settings.printFunctionBlocks = chosen.count("blocks") != 0;
        const bool ladderPages = chosen.count("ladder") != 0;
        // With only "comments" chosen there would be neither listing pages nor a block page, so
        // this fails instead of writing an empty PDF.
        if (!ladderPages && !settings.printFunctionBlocks) {
            error = "--pages: nothing to print; a ladder file takes ladder or blocks";
            return false;
        }
        // The rows the print dialog proposes: from the first to the last one in use.
        const int lastUsed = LastUsedRow(*program, header->commentCount, settings.printComments);
        // With no row in use the request is rows 1 to kLadderLines, and CommitRange turns that
        // into 1 to 40. With lastUsed 23 the range is 1 to 23.
        const RowRange range = CommitRange(1, lastUsed == 0 ? kLadderLines : lastUsed, lastUsed);
        settings.printFrom = range.first;
        settings.printTo = range.last;
        plan = LadderPagePlan(settings);
        // Cut to a single page: IsFunctionBlockPage then picks page 0, because totalPages − 1 is
        // 0, provided LadderPagePlan set functionBlockPage.
        if (!ladderPages) {
            plan.listingPages = 0;
            plan.totalPages = 1;
        }
        used = FindUsedBlocks(*program);
        // Pass-through links matter only when comment rows print; otherwise the all-false array
        // stays.
        if (settings.printComments) passThrough = FindPassThrough(*program, header->commentCount);
        src.program = program.get();
        src.commentCount = header->commentCount;
        src.used = &used;
        src.passThrough = &passThrough;
    } else {
        const int rows = params->IsComparison() ? BuildCompareTexts(*params) : BuildListTexts(params->set, false);
        plan = ParameterPagePlan(settings.printTitle, rows);
        src.parameters = params.get();
    }
    // src points at locals of this function, so it is valid only while the pages below are drawn.
    src.plan = &plan;

    gui::PrintJob job;
    job.UsePdfFile(request.output, ResText(ladder ? res::kStrLadderPrintJob : res::kStrParameterPrintJob));
    if (!job.Begin()) {
        error = request.output + ": cannot be written";
        return false;
    }
    // The layout follows the PDF job's own resolution, so layout units map to its device pixels.
    const PageGeometry geometry = PaperGeometry(job.DpiX(), job.DpiY());
    for (int page = 0; page < plan.totalPages; ++page) {
        // Page 0 draws on the page Begin opened; each later page starts a new one first.
        if (page > 0) job.NewPage();
        DrawPrintPage(job.Page(), geometry, src, page);
    }
    job.End();
    // pagesWritten stays 0 on every failure path.
    pagesWritten = plan.totalPages;
    return true;
}

bool IsPrintPdfCall(int argc, char** argv) {
    // Only the presence of --print-pdf after the program name counts; whether it has a value is
    // not checked here.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == kOption) return true;
    return false;
}

const char* PrintPdfUsage() {
    return "  kelmora --print-pdf OUT.pdf FILE [--pages LIST]\n"
           "      Prints FILE into OUT.pdf as the print dialog's OK prints it (title block, symbols,\n"
           "      rows from the first to the last in use) and shows no window. LIST is a comma list:\n"
           "      for a ladder file (.plc) any of ladder, blocks, comments (all three when left out);\n"
           "      for a parameter or compare file (.vdx, .cmp) parameters.\n";
}

int PrintPdfMain(int argc, char** argv) {
    PdfRequest request;
    std::vector<std::string> loose;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // When --print-pdf or --pages is the last argument, it has no value to take, falls to the
        // dash check below and ends with status 2.
        if (arg == kOption && i + 1 < argc) {
            request.output = argv[++i];
        } else if (arg == kPagesOption && i + 1 < argc) {
            request.pages = argv[++i];
        } else if (arg.rfind("--pages=", 0) == 0) {
            // Text after the 8 characters of "--pages="; it may be empty, which prints everything.
            request.pages = arg.substr(8);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "kelmora: unknown option %s\n%s", arg.c_str(), PrintPdfUsage());
            return 2;
        } else {
            loose.push_back(arg);
        }
    }
    // Exactly one loose argument is allowed, as the input. A repeated --print-pdf keeps the last
    // output.
    if (request.output.empty() || loose.size() != 1) {
        std::fprintf(stderr, "kelmora: --print-pdf needs an output file and one input file\n%s", PrintPdfUsage());
        return 2;
    }
    request.input = loose[0];
    // Exit statuses: 2 for bad arguments, 1 when loading, --pages or writing fails, 0 on success
    // with a line such as "out.pdf: 1 page" on stdout.
    return gui::RunWithoutWindows(argc, argv, [&request] {
        int pages = 0;
        std::string error;
        if (!PrintFileToPdf(request, pages, error)) {
            std::fprintf(stderr, "kelmora: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %d page%s\n", request.output.c_str(), pages, pages == 1 ? "" : "s");
        return 0;
    });
}
