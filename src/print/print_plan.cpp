/*
 * Works out what the printed listings contain and how they split into pages. It finds the used
 * extent of a ladder program, clamps the row range to print, plans the pages, and maps each
 * printed row to its view row and program line. It also finds which function blocks the ladder
 * uses and which vertical wires pass the comment rows, and builds the text of each function block
 * row. It keeps no state of its own. Block texts are resource formats filled with fixed-width
 * digits from Digits. ScaleForResolution picks the measure set that page layout starts from.
 */
#include "print/print_plan.h"

#include "model/res_text.h"

#include <algorithm>
#include <cstdio>

namespace {

// Byte positions of a ladder line tested for content; a line with all of them blank and no
// vertical link counts as empty.
constexpr std::array<int, 9> kContentBytes = {0, 1, 3, 4, 6, 7, 9, 10, 11};

// View rows are the program lines plus the comment rows, with the comment count clamped to
// 0..kMaxComments.
int ViewRowCount(int commentCount) { return kLadderLines + std::clamp(commentCount, 0, kMaxComments); }

// The library's formats take plain values; the texts are short, so one buffer does.
template <typename... Args>
std::string Format(int formatId, Args... args) {
    const std::string format = ResText(formatId);
    char buffer[160];
    // Output longer than the 160-byte buffer is cut off by snprintf, which still ends it with a
    // terminator.
    std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
    return buffer;
}

// Decimal digits of a stored value, most significant first.
template <int N>
std::array<char, N> Digits(int value) {
    std::array<char, N> d{};
    // Fills from the last digit backwards, so Digits<4>(123) gives '0','1','2','3'; digits above N
    // are dropped, so 12345 gives '2','3','4','5'.
    for (int i = N - 1; i >= 0; --i) {
        d[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return d;
}

// Passes a stored byte as a char for a %c argument.
char C(std::uint8_t b) { return static_cast<char>(b); }

std::string TimerPreset(const TimerRecord& r) {
    const int mode = r.Mode();
    const auto p1 = Digits<4>(r.Preset1());
    std::string text;
    // Mode 7 prints two presets, each with the text of its own time base; every other mode prints
    // one.
    if (mode == 7) {
        const auto p2 = Digits<4>(r.Preset2());
        const int first = r.TimeBase1() == kTimeBase100ms ? res::kStrPreset1Tenths
                          : r.TimeBase1() == kTimeBase1min ? res::kStrPreset1Min
                                                           : res::kStrPreset1Sec;
        const int second = r.TimeBase2() == kTimeBase100ms ? res::kStrPreset2Tenths
                           : r.TimeBase2() == kTimeBase1min ? res::kStrPreset2Min
                                                            : res::kStrPreset2Sec;
        text = Format(first, p1[0], p1[1], p1[2], p1[3]) + Format(second, p2[0], p2[1], p2[2], p2[3]);
    } else if (r.TimeBase1() == kTimeBase100ms) {
        text = Format(res::kStrPresetTenths, p1[0], p1[1], p1[2], p1[3], ResText(7025).c_str());
    } else {
        // Here and in the 100 ms branch, every base but one minute takes the same unit text.
        const int unit = r.TimeBase1() == kTimeBase1min ? 7026 : 7025;
        text = Format(res::kStrPresetWhole, p1[0], p1[1], p1[2], p1[3], ResText(unit).c_str());
    }
    // Modes 2, 3, 4 and 6 add the reset contact after the preset.
    if (mode == 2 || mode == 3 || mode == 4 || mode == 6) {
        const ContactRef reset = r.ResetInput();
        text += Format(res::kStrResetContact, ResText(7027).c_str(), C(reset.kind), C(reset.number));
    }
    return text;
}

std::string AnalogLimit(const AnalogCompareRecord& r, int value) {
    const auto d = Digits<5>(value);
    int source = r.Source();
    // Sources 1 and 2 print in hundredths; sources 3 to 5 follow the record's unit, Freq giving
    // hundredths and Scale whole numbers; every other case prints tenths.
    bool hundredths = source == 1 || source == 2;
    bool whole = false;
    if (source >= 3 && source <= 5) {
        hundredths = r.Unit() == static_cast<int>(AnalogUnit::Freq);
        whole = r.Unit() == static_cast<int>(AnalogUnit::Scale);
    }
    if (hundredths) return Format(res::kStrLimitHundredths, d[0], d[1], d[2], d[3], d[4]);
    if (whole) return Format(res::kStrLimitWhole, d[0], d[1], d[2], d[3]);
    return Format(res::kStrLimitTenths, d[0], d[1], d[2], d[3]);
}

std::string Frequency(int source, int value, bool second) {
    if (source == kFrequencySourceV3 || source == kFrequencySourceV5) {
        const std::string text = ResText(source == kFrequencySourceV3 ? res::kStrSecondSourceV3
                                                                      : res::kStrSecondSourceV5);
        // The first frequency has no leading slash.
        return second || text.empty() ? text : text.substr(1);
    }
    const auto d = Digits<5>(value);
    const std::string text = Format(res::kStrSecondFrequency, d[0], d[1], d[2], d[3], d[4]);
    // In both branches the empty check keeps substr(1) from throwing std::out_of_range on an empty
    // text.
    return second || text.empty() ? text : text.substr(1);
}

} // namespace

bool LineHasContent(const LadderProgram& program, int line) {
    const LadderLine& l = program.lines[static_cast<std::size_t>(line)];
    for (int i : kContentBytes)
        if (l[i] != kBlank) return true;
    const LineLinks& links = program.links[static_cast<std::size_t>(line)];
    for (int slot = 0; slot < 3; ++slot)
        if (links.HasVertical(slot)) return true;
    return false;
}

int LastUsedRow(const LadderProgram& program, int commentCount, bool countViewRows) {
    if (!countViewRows) {
        for (int line = kLadderLines - 1; line >= 0; --line)
            if (LineHasContent(program, line)) return line + 1;
        return 0;
    }
    for (int row = ViewRowCount(commentCount) - 1; row >= 0; --row) {
        // With view rows, a comment row counts as used by its kind alone, and the result is a
        // 1-based view row.
        if (program.rowKinds.IsComment(row)) return row + 1;
        const int line = ProgramLineOfRow(program, commentCount, row);
        if (line >= 0 && line < kLadderLines && LineHasContent(program, line)) return row + 1;
    }
    return 0;
}

int ParseRowField(const std::string& text) {
    // Takes one to three decimal digits: "007" gives 7, while "", "1000" and "12a" give 0.
    if (text.empty() || text.size() > 3) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

RowRange CommitRange(int first, int last, int lastUsed) {
    // A backwards range is turned round first: 9 to 3 with 20 used rows commits as 3 to 9.
    if (first > last) std::swap(first, last);
    return ClampPreviewRange(first, last, lastUsed);
}

RowRange ClampPreviewRange(int first, int last, int lastUsed) {
    // An empty program (lastUsed 0) is limited by all ladder lines; first 0 and last 50 with 20
    // used rows become 1 to 20.
    const int limit = lastUsed == 0 ? kLadderLines : lastUsed;
    if (first <= 0 || first > limit) first = 1;
    if (last > limit) last = limit;
    // A range that still runs backwards after the clamp prints its first row only.
    if (last < first) last = first;
    return {first, last};
}

int PagePlan::RowsOnPage(int page) const {
    // Pages past the listing, such as the function block page, hold no listing rows.
    if (page < 0 || page >= listingPages) return 0;
    const int start = FirstRowOfPage(page);
    // The last page holds what remains: a plan ending at row 30, on a page starting at row 25,
    // gives 6.
    return std::min(rowsPerPage, lastRow - start + 1);
}

PagePlan LadderPagePlan(const PrintSettings& settings) {
    PagePlan plan;
    plan.kind = ListingKind::Ladder;
    // A page holds 12 rows with the title block and 16 without.
    plan.rowsPerPage = settings.printTitle ? 12 : 16;
    plan.firstRow = settings.printFrom;
    plan.lastRow = std::max(settings.printTo, settings.printFrom);
    // Rounds up: rows 1 to 30 at 12 a page give (29 + 12) / 12 = 3 pages. lastRow is raised to
    // firstRow, so a reversed setting still gives one page.
    plan.listingPages = (plan.lastRow - plan.firstRow + plan.rowsPerPage) / plan.rowsPerPage;
    plan.functionBlockPage = settings.printFunctionBlocks;
    plan.totalPages = plan.listingPages + (plan.functionBlockPage ? 1 : 0);
    return plan;
}

PagePlan ParameterPagePlan(bool printTitle, int rowCount) {
    PagePlan plan;
    plan.kind = ListingKind::Parameters;
    plan.rowsPerPage = printTitle ? 24 : 27;
    plan.firstRow = 1;
    plan.lastRow = std::max(rowCount, 0);
    // 50 rows at 24 a page give 3 pages; a negative count is taken as 0.
    plan.listingPages = (plan.lastRow + plan.rowsPerPage - 1) / plan.rowsPerPage;
    // An empty comparison still gives one page with its column titles.
    if (plan.listingPages == 0) plan.listingPages = 1;
    plan.totalPages = plan.listingPages;
    return plan;
}

PrintRow LadderRowAt(const LadderProgram& program, int commentCount, bool printComments, int row) {
    PrintRow r;
    r.number = row;
    // Without comments, printed row n is program line n − 1 and view row n − 1.
    if (!printComments) {
        r.line = row - 1;
        r.viewRow = row - 1;
        return r;
    }
    r.viewRow = row - 1;
    r.comment = program.rowKinds.IsComment(r.viewRow);
    // With comments, a comment row leaves line at its default; the other rows find their program
    // line through ProgramLineOfRow.
    if (!r.comment) r.line = ProgramLineOfRow(program, commentCount, r.viewRow);
    return r;
}

UsedBlocks FindUsedBlocks(const LadderProgram& program) {
    UsedBlocks found;
    auto mark = [&](std::uint8_t kind, std::uint8_t number, bool coil) {
        // Lower-case letters lose 32 to become upper case, so 't' and 'T' match the same kind.
        const char upper = static_cast<char>(kind >= 'a' && kind <= 'z' ? kind - 32 : kind);
        for (int k = 0; k < kFunctionBlockKinds; ++k) {
            if (kFunctionBlockLetters[static_cast<std::size_t>(k)] != upper) continue;
            // An encoder comparator is driven by its coil only; a contact alone does not use it.
            if (static_cast<FunctionBlockKind>(k) == FunctionBlockKind::EncoderCompare && !coil) return;
            // Only numbers 1 to kRecordsPerKind mark a record; other numbers are dropped.
            const int n = ElementNumber(number);
            if (n >= 1 && n <= kRecordsPerKind)
                found.used[static_cast<std::size_t>(k)][static_cast<std::size_t>(n - 1)] = true;
        }
    };
    for (const LadderLine& l : program.lines) {
        // All three contact slots are offered as contacts; the coil is offered only when it is not
        // blank.
        for (int slot = 0; slot < 3; ++slot) mark(l.ContactKind(slot), l.ContactNumber(slot), false);
        if (l.CoilKind() != kBlank) mark(l.CoilKind(), l.CoilNumber(), true);
    }
    return found;
}

PassThrough FindPassThrough(const LadderProgram& program, int commentCount) {
    PassThrough flags{};
    // Per connector slot, whether the last program row above carries a wire downward.
    std::array<bool, 3> carried{};
    const int rows = ViewRowCount(commentCount);
    for (int row = 0; row < rows && row < kViewRows; ++row) {
        if (program.rowKinds.IsComment(row)) {
            // A comment row takes the carried flags, so the wires can be drawn through it; program
            // rows keep false and set carried for the rows below.
            flags[static_cast<std::size_t>(row)] = carried;
            continue;
        }
        const int line = ProgramLineOfRow(program, commentCount, row);
        // A row without a valid line leaves the flags of the line above in place.
        if (line < 0 || line >= kLadderLines) continue;
        for (int slot = 0; slot < 3; ++slot) {
            const std::uint8_t glyph = program.lines[static_cast<std::size_t>(line)].Connector(slot);
            carried[static_cast<std::size_t>(slot)] =
                glyph == kGlyphJunctionDown || glyph == kGlyphVerticalThrough;
        }
    }
    return flags;
}

std::string PageNumberText(int page, int totalPages) {
    return Format(res::kStrPageOfPages, page, totalPages);
}

int FunctionBlockSectionTitle(FunctionBlockKind kind) {
    switch (kind) {
    case FunctionBlockKind::Timer: return 7017;
    case FunctionBlockKind::Counter: return 7030;
    case FunctionBlockKind::AnalogCompare: return 7039;
    case FunctionBlockKind::EncoderCompare: return 7047;
    case FunctionBlockKind::ControlBlock: return 7036;
    }
    return 7017;
}

BlockRowText FunctionBlockRow(const FunctionBlockTable& blocks, const UsedBlocks& used,
                              FunctionBlockKind kind, int number) {
    BlockRowText row;
    row.used = ResText(used.Used(kind, number) ? 7028 : 7029);
    // Mode m of 1..modes picks the m-th text from firstId, so timer mode 3 gives
    // kStrPrintTimerMode1 + 2; mode 0 or one past the count gives an empty text.
    auto modeText = [](int firstId, int mode, int modes) {
        return mode >= 1 && mode <= modes ? ResText(firstId + mode - 1) : std::string();
    };
    switch (kind) {
    case FunctionBlockKind::Timer: {
        const TimerRecord& r = blocks.Timer(number);
        row.label = Format(res::kStrTimerLabel, number);
        row.mode = modeText(res::kStrPrintTimerMode1, r.Mode(), 7);
        row.preset.push_back(TimerPreset(r));
        break;
    }
    case FunctionBlockKind::Counter: {
        const CounterRecord& r = blocks.Counter(number);
        row.label = Format(res::kStrCounterLabel, number);
        row.mode = modeText(res::kStrPrintCounterMode1, r.Mode(), 4);
        const auto p = Digits<4>(r.Preset());
        const ContactRef dir = r.DirectionInput(), reset = r.ResetInput();
        row.preset.push_back(Format(res::kStrCounterPreset, p[0], p[1], p[2], p[3],
                                    ResText(7035).c_str(), C(dir.kind), C(dir.number),
                                    ResText(7027).c_str(), C(reset.kind), C(reset.number)));
        break;
    }
    case FunctionBlockKind::AnalogCompare: {
        const AnalogCompareRecord& r = blocks.AnalogCompare(number);
        row.label = Format(res::kStrAnalogLabel, number);
        row.mode = modeText(res::kStrPrintAnalogMode1, r.Mode(), 3);
        // The upper limit, a space, the lower limit, then a comma, the select label and "V" with
        // the source number, such as "V3".
        row.preset.push_back(AnalogLimit(r, r.UpperLimit()) + " " + AnalogLimit(r, r.LowerLimit()) +
                             "," + ResText(res::kStrSelectLabel) + "V" +
                             std::to_string(r.Source()));
        break;
    }
    case FunctionBlockKind::EncoderCompare: {
        const EncoderCompareRecord& r = blocks.EncoderCompare(number);
        row.label = Format(res::kStrEncoderLabel, number);
        row.mode = modeText(res::kStrPrintEncoderMode1, r.Mode(), 2);
        const auto a = Digits<5>(r.PresetA2()), c = Digits<5>(r.PresetC());
        const ContactRef ia = r.InputA(), ib = r.InputB();
        row.preset.push_back(Format(res::kStrEncoderPreset, a[0], a[1], a[2], a[3], a[4], c[0], c[1],
                                    c[2], c[3], c[4], ResText(7046).c_str(), C(ia.kind),
                                    C(ia.number), ResText(7053).c_str(), C(ib.kind), C(ib.number)));
        break;
    }
    case FunctionBlockKind::ControlBlock: {
        const ControlBlockRecord& r = blocks.ControlBlock(number);
        row.label = Format(res::kStrControlLabel, number);
        // Control blocks have a single mode text and three preset lines: the times, the two
        // frequencies, then the two contacts.
        row.mode = ResText(7043);
        const auto acc = Digits<5>(r.AccelTime()), dec = Digits<5>(r.DecelTime());
        row.preset.push_back(Format(res::kStrAccDecTimes, ResText(7037).c_str(), acc[0], acc[1],
                                    acc[2], acc[3], acc[4], dec[0], dec[1], dec[2], dec[3], dec[4]));
        row.preset.push_back(ResText(7038) + Frequency(r.Frequency1Source(), r.Frequency1(), false) +
                             Frequency(r.Frequency2Source(), r.Frequency2(), true));
        const ContactRef fwd = r.FwdRevInput(), tm = r.TerminalInput();
        row.preset.push_back(Format(res::kStrControlContacts, ResText(7044).c_str(), C(fwd.kind),
                                    C(fwd.number), ResText(7045).c_str(), C(tm.kind), C(tm.number)));
        break;
    }
    }
    return row;
}

PageScale ScaleForResolution(int dpiX, int dpiY) {
    // A resolution matches on either axis, and the tests run in the order written: 1200 by 360
    // takes the 1200 set, and 600, the preview's resolution, falls to the last set.
    auto is = [&](int dpi) { return dpiX == dpi || dpiY == dpi; };
    if (is(1200)) return {10.0, 18.8, 6.66, 2400, 600};
    if (is(360)) return {3.0, 5.64, 2.0, 720, 120};
    if (is(180)) return {1.5, 2.82, 1.0, 240, 120};
    if (is(300)) return {2.5, 4.7, 2.0, 480, 120};
    return {5.0, 9.4, 3.33, 1200, 300};
}


