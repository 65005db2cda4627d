/*
 * Draws the whole ladder view onto a gui::Surface from the snapshot handed to Paint: the mode
 * header, the side pane of used or live element marks, an info box for a function block coil, the
 * numbered grid with its rails, each program line or comment row, the live power-flow overlay, the
 * cursor and mark tint, the readout of the element under the cursor and the grid's bottom edge.
 * Paint stores the input pointer in in_ and then calls the private steps in a fixed order. Every
 * step reads its geometry, editor, shell state and live status through in_, so none of them may
 * run outside Paint. Later steps draw over earlier ones, which is why the teal tint comes after
 * the elements and the overlay.
 */
#include "ladder/ui/ladder_painter.h"

#include "gui/pictures.h"
#include "ladder/block_fields.h"
#include "ladder/simulator.h"
#include "model/res_text.h"
#include "res/own/ladder_pointers.h"
#include "res/string_ids.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
using gui::Color;
using gui::PenStyle;

constexpr Color kBlue = Color::Rgb(0, 0, 255);
constexpr Color kBlack = Color::Rgb(0, 0, 0);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr Color kGreen = Color::Rgb(0, 150, 0);
constexpr Color kMagenta = Color::Rgb(255, 0, 255);
constexpr Color kBrightGreen = Color::Rgb(0, 250, 0);
constexpr Color kOlive = Color::Rgb(135, 135, 0);
constexpr Color kGrey = Color::Rgb(200, 200, 200);

constexpr int kCell = LadderGeometry::kCell;

// Prints one int through a printf format into a 32-byte buffer; snprintf truncates longer output,
// e.g. Format("%03d", 7) gives "007".
std::string Format(const char* fmt, int v) {
    char b[32];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}
// Two characters, the element kind and its number character, so a contact of kind 'I' and number
// '3' reads "I3"; a blank reference shows two spaces to keep the column width.
std::string Ref(ContactRef c) {
    if (c.kind == kBlank) return "  ";
    return {char(c.kind), char(c.number)};
}
// Source names for a frequency: V3 or V5 for the two analog sources, " n" for any other value, the
// same width in each case.
std::string Source(int s) { return s == kFrequencySourceV3 ? "V3" : s == kFrequencySourceV5 ? "V5" : " n"; }
// Keeps at most n characters, e.g. an 11-character symbol cut to 8.
std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The program's texts of the view, loaded once.
struct Texts {
    std::string used, capacity, program, monitor, simulator, coilContact, symbol, statusOn, tm2;
    // Every string is loaded through LoadString when the single instance is built.
    Texts()
        : used(LoadString(res::kStrUsedInProgram)), capacity(LoadString(res::kStrCapacity)),
          program(LoadString(res::kStrPcModeProgram)), monitor(LoadString(res::kStrPcModeMonitor)),
          simulator(LoadString(res::kStrPcModeSimulator)),
          coilContact(LoadString(res::kStrCoilContactLabel)), symbol(LoadString(res::kStrSymbolLabel)),
          statusOn(LoadString(res::kStrStatusOn)), tm2(LoadString(res::kStrTm2Status)) {}
};
// A function-local static, so the texts are loaded on the first call and shared by every later
// paint.
const Texts& TheTexts() {
    static const Texts t;
    return t;
}

gui::Font LadderFont() {
    gui::Font f;
    f.face = "Courier New";
    f.height = 17;
    f.width = 8; // the grid's columns are counted in characters of 8 px
    return f;
}
} // namespace

// Falls back to plain solid bitmaps of one cell when the picture resources cannot be loaded, so
// the highlight can still be drawn.
LadderPainter::LadderPainter() : white_(gui::Picture(kPictureWhiteCell)), teal_(gui::Picture(kPictureTealCell)) {
    if (white_.IsNull()) white_ = gui::Bitmap(kCell, kCell, kWhite);
    if (teal_.IsNull()) teal_ = gui::Bitmap(kCell, kCell, Color::Rgb(0, 128, 128));
}

// Live means the monitor is on, or the simulator is both selected and running; a stopped simulator
// paints like edit mode.
bool LadderPainter::IsLive() const {
    const ShellState& sh = *in_->shell;
    return sh.monitorMode || (sh.simulatorMode && sh.simulationRunning);
}

void LadderPainter::Paint(gui::Surface& s, const LadderPaintInput& in) {
    // Every later step reads the input through in_, so it must be set before any of them runs; the
    // pointer is only meaningful during this call.
    in_ = &in;
    const LadderGeometry& g = *in.geometry;
    // Clears at least up to x0 + 620 so the info box, whose right edge is at x0 + 597, is erased
    // even on a narrow screen, and 60 px past the grid bottom for the bottom edge line.
    s.FillRect({0, 0, std::max(g.screenWidth, g.x0 + 620), g.GridBottom() + 60}, kWhite);
    s.SetFont(LadderFont());
    s.SetBackground(kWhite, false);
    Header(s);
    if (in.shell->view.ioStatus) SidePane(s);
    InfoBox(s);
    Grid(s);
    Rows(s);
    if (IsLive()) LiveOverlay(s);
    Highlight(s);
    Readout(s);
    BottomEdge(s);
}

void LadderPainter::Header(gui::Surface& s) {
    const LadderGeometry& g = *in_->geometry;
    const ShellState& sh = *in_->shell;
    const Texts& t = TheTexts();
    s.SetTextColor(kBlue);
    // Monitor mode wins over simulator mode; with neither set the program-mode label is shown.
    s.Text(g.screenWidth - 190, 1, sh.monitorMode ? t.monitor : sh.simulatorMode ? t.simulator : t.program);
    if (sh.view.capacity) {
        s.SetTextColor(kGreen);
        s.Text(g.x0 + 100, 1, t.capacity);
        s.SetTextColor(kBlue);
        // The free capacity is padded to three characters so shorter numbers still overwrite the
        // whole field.
        s.Text(g.x0 + 180, 1, Format("%3d", in_->editor->Usage().FreeCapacity()));
    }
}

void LadderPainter::SidePane(gui::Surface& s) {
    const Texts& t = TheTexts();
    const bool live = IsLive();
    const Color markColour = live ? kMagenta : kBlue;
    const LiveStatus& st = *in_->live;
    const ElementUsage usage = in_->editor->Usage();
    // Outside live mode a mark means the element is used by the program; in live mode it means its
    // status byte is 1, with F blocks read from blockActive and any kind without a status table
    // reading as off.
    auto on = [&](char kind, int n) -> bool {
        if (!live) return usage.IsUsed(kind, n);
        if (kind == 'F') return st.blockActive[static_cast<std::size_t>(n)] == 1;
        const std::uint8_t* b = StatusBytesOf(st, static_cast<std::uint8_t>(kind));
        return b && b[n] == 1;
    };
    // A header of "K:digits" groups and its mark line.
    auto group = [&](int y, const char* header) {
        s.SetTextColor(kBlack);
        s.Text(4, y, header);
        std::string marks(std::strlen(header), ' ');
        char kind = 0;
        // Walks the header character by character: a letter followed by ':' sets the current kind,
        // ':' and spaces are skipped, and each digit or letter A-F is the element number 1-15, so
        // "M:123456789ABCDEF" tests M1 to M15.
        for (std::size_t i = 0; header[i]; ++i) {
            const char c = header[i];
            if (header[i + 1] == ':') {
                kind = c;
                continue;
            }
            if (c == ':' || c == ' ') continue;
            const int n = c <= '9' ? c - '0' : c - 'A' + 10;
            // The '*' goes at the same index as its digit, so with the monospaced font it sits
            // directly under that number.
            if (on(kind, n)) marks[i] = '*';
        }
        s.SetTextColor(markColour);
        s.Text(4, y + 17, marks);
    };
    s.SetTextColor(markColour);
    // The caption above the groups reads as a status caption when live and as a usage caption
    // otherwise, in the same colour as the marks.
    s.Text(4, 70, live ? t.statusOn : t.used);
    group(104, "I:1234567 Q:12");
    group(138, "M:123456789ABCDEF");
    group(172, "T:12345678");
    group(206, "C:1234 G:1234");
    group(240, "H:1234");
    group(274, "F:12345678");
    // The count of edge contacts is a usage figure only, so it is left out while live.
    if (!live) {
        s.SetTextColor(kBlack);
        s.Text(4, 308, "D:");
        s.SetTextColor(kBlue);
        s.Text(20, 308, Format("%d", usage.edgeContacts));
    }
    s.SetTextColor(markColour);
    s.Text(4, 359, t.tm2);
    s.SetTextColor(kBlack);
    s.Text(4, 376, "S1 S2 S3 S4 S5 S6");
    s.Text(4, 410, "AIN   R1 R2");
    std::string m1(18, ' '), m2(12, ' ');
    // Marks for I1-I6 go at indexes 0, 3, ..., 15, under S1 to S6 of the row above.
    for (int i = 1; i <= 6; ++i)
        if (on('I', i)) m1[static_cast<std::size_t>((i - 1) * 3)] = '*';
    // In "AIN   R1 R2" index 0 is under AIN, 6 under R1 and 9 under R2, so I7, Q1 and Q2 mark
    // those three labels.
    if (on('I', 7)) m2[0] = '*';
    if (on('Q', 1)) m2[6] = '*';
    if (on('Q', 2)) m2[9] = '*';
    s.SetTextColor(markColour);
    s.Text(4, 393, m1);
    s.Text(4, 427, m2);
}

InfoBlock InfoBoxBlock(const LadderEditor& ed, int mouseBlockRow) {
    // A mouse row of 0 or more takes priority; otherwise the block is taken from the cursor, and
    // only when the cursor stands in coil column 6.
    int row = mouseBlockRow;
    if (row < 0) {
        if (ed.cursorColumn != 6) return {};
        row = ed.cursorRow;
    }
    const int line = ed.LineOfRow(ed.topLine + row);
    // A view row with no program line behind it gives no block.
    if (line < 0) return {};
    const LadderLine& l = ed.Program().lines[static_cast<std::size_t>(line)];
    const std::uint8_t kind = l.CoilKind();
    const int n = ElementNumber(l.CoilNumber());
    // The kind == 0 test must come first, because strchr also matches the string's terminating
    // zero; numbers outside 1-15 are rejected as well.
    if (kind == 0 || !std::strchr("TCFGH", static_cast<char>(kind)) || n < 1 || n > 15) return {};
    return {row, line, static_cast<char>(kind), n};
}

void LadderPainter::InfoBox(gui::Surface& s) {
    // Reset before every early return so InfoBoxRow reports -1 whenever no box is drawn.
    infoRow_ = -1;
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    const LadderProgram& p = ed.Program();
    const InfoBlock block = InfoBoxBlock(ed, in_->mouseBlockRow);
    if (block.row < 0) return;
    const int row = block.row, line = block.line, n = block.number;
    const auto kind = static_cast<std::uint8_t>(block.kind);
    infoRow_ = row;
    const bool live = IsLive();
    const int y0 = g.RowTop(row);
    // A timer in mode 7 is drawn as two timers in a box twice as tall, 205 px instead of 103.
    const bool twoTimers = kind == 'T' && p.blocks.Timer(n).Mode() == 7;
    int off = 0;
    // The box is moved up near the bottom of the grid: on the last row a single box moves 60 px
    // up; a two-timer box in the last three rows moves by (rows - row) * 60 - 223, e.g. -43 on
    // rows - 3 and -163 on the last row, so its bottom lands at y0 + 162 or y0 + 42.
    if (row == g.rows - 1 || (twoTimers && row >= g.rows - 3)) off = twoTimers ? (g.rows - row) * 60 - 223 : -60;
    const int top = y0 + off;
    const int x = g.x0;

    s.SetPen(kBlack, 1);
    // A short stub from the right rail at the coil row's wire height leads into the box, which may
    // be shifted off that row.
    s.Line(x + 467, y0 + 30, x + 476, y0 + 30);
    s.SetNoBrush();
    s.Rectangle(x + 476, top, x + 597, top + (twoTimers ? 205 : 103));
    // Draws a block symbol between heights a and b relative to top: two thick sides with inward
    // ticks at both ends, one output stub at height out on the right and an input stub on the left
    // for each listed height.
    auto symbol = [&](int a, int b, int out, std::initializer_list<int> inputs) {
        s.SetPen(kBlack, 2);
        s.Line(x + 504, top + a, x + 504, top + b);
        s.Line(x + 568, top + a, x + 568, top + b);
        for (int yy : {a, b}) {
            s.Line(x + 504, top + yy, x + 508, top + yy);
            s.Line(x + 564, top + yy, x + 568, top + yy);
        }
        s.Line(x + 568, top + out, x + 572, top + out);
        for (int in : inputs) s.Line(x + 500, top + in, x + 504, top + in);
    };
    // Texts sit on the element rows: y given as in the table, relative to top - 35.
    auto text = [&](int tx, int ty, const std::string& str, Color c = kBlack) {
        s.SetTextColor(c);
        s.Text(x + tx, top - 35 + ty, str);
    };
    // The name is the coil's kind followed by its stored number character, not the decoded number
    // n.
    const std::string name = {char(kind), char(p.lines[line].CoilNumber())};
    const LiveStatus& st = *in_->live;
    const Color value = kMagenta;
    switch (kind) {
    case 'T': {
        const TimerRecord& r = p.blocks.Timer(n);
        const int mode = r.Mode();
        // Timer modes 2, 3, 4 and 6 have a reset input, so they get a second input stub at 77 and
        // the reset reference under the time base.
        const bool reset = mode == 2 || mode == 3 || mode == 4 || mode == 6;
        if (reset)
            symbol(26, 77, 60, {43, 77});
        else
            symbol(26, 77, 60, {43});
        // As the coil dialog shows them: "001.2" for 0.1 s, "0012" otherwise.
        auto timeText = [](int v, int base) { return FormatField(v, TimerPresetFormat(base)); };
        text(572, 86, name);
        text(484, 69, Format("%d", r.TimeBase1()));
        if (reset) text(484, 103, Ref(r.ResetInput()));
        text(512, 52, Format("%d", mode));
        // The running value, shown only when live, is formatted with the preset's format so both
        // read alike.
        if (live) text(512, 69, timeText(st.timerValue[static_cast<std::size_t>(n)], r.TimeBase1()), value);
        text(512, 86, timeText(r.Preset1(), r.TimeBase1()));
        if (twoTimers) {
            s.SetPen(kGrey, 1, PenStyle::Dot);
            // The second timer sits 102 px lower in the doubled box, below a dotted separator, and
            // repeats the layout of the first with its own time base, value and preset.
            s.Line(x + 477, top + 102, x + 596, top + 102);
            symbol(128, 179, 162, {145});
            text(572, 188, name);
            text(484, 171, Format("%d", r.TimeBase2()));
            text(512, 154, Format("%d", mode));
            if (live) text(512, 171, timeText(st.timerValue2[static_cast<std::size_t>(n)], r.TimeBase2()), value);
            text(512, 188, timeText(r.Preset2(), r.TimeBase2()), live ? value : kBlack);
        }
        break;
    }
    case 'C': {
        const CounterRecord& r = p.blocks.Counter(n);
        // Counters always have two inputs: direction at 69 and reset at 103.
        symbol(26, 77, 60, {43, 77});
        text(572, 86, name);
        text(484, 69, Ref(r.DirectionInput()));
        text(484, 103, Ref(r.ResetInput()));
        text(512, 52, Format("%d", r.Mode()));
        // Counter values are padded to four digits, e.g. 7 becomes "0007".
        if (live) text(512, 69, Format("%04d", st.counterValue[static_cast<std::size_t>(n)]), value);
        text(512, 86, Format("%04d", r.Preset()));
        break;
    }
    case 'F': {
        const ControlBlockRecord& r = p.blocks.ControlBlock(n);
        // A control block has four inputs: forward/reverse, terminal and the two frequency
        // sources.
        symbol(26, 77, 60, {26, 43, 60, 77});
        text(572, 86, name);
        text(484, 52, Ref(r.FwdRevInput()));
        text(484, 69, Ref(r.TerminalInput()));
        text(484, 86, Source(r.Frequency1Source()));
        text(484, 103, Source(r.Frequency2Source()));
        text(512, 52, FormatField(r.AccelTime(), kFormatTime));
        text(512, 69, FormatField(r.DecelTime(), kFormatTime));
        auto freq = [&](int source, int stored, int ty) {
            // A frequency taken from V3 or V5 shows the live analog reading in frequency units
            // while live; a fixed-value source, or any source outside live mode, shows the stored
            // value.
            if (source != kFrequencySourceValue && live)
                text(512, ty,
                     FormatField(in_->analog->Value(source == kFrequencySourceV3 ? 3 : 5,
                                                    static_cast<int>(AnalogUnit::Freq)),
                                 kFormatHundredths),
                     value);
            else
                text(512, ty, FormatField(stored, kFormatHundredths));
        };
        freq(r.Frequency1Source(), r.Frequency1(), 86);
        freq(r.Frequency2Source(), r.Frequency2(), 103);
        break;
    }
    case 'G': {
        const AnalogCompareRecord& r = p.blocks.AnalogCompare(n);
        symbol(26, 77, 60, {43});
        text(572, 86, name);
        // The compared analog input is shown as "V" plus the source number.
        text(484, 69, "V" + Format("%d", r.Source()));
        text(512, 52, Format("%d", r.Mode()));
        // Values as the coil dialog shows them, in the input's format ("002.00"); the unit goes
        // under the block's name, where the narrow symbol leaves room for it.
        const AnalogFormat format = AnalogFormatOf(r.Source(), r.Unit());
        if (live) text(512, 69, AnalogFieldText(in_->analog->Value(r.Source(), r.Unit()), format), value);
        // Upper limit above the lower one, in the order of the record and of the coil dialog's
        // "Upper/Lower:" fields.
        text(512, 86, AnalogFieldText(r.UpperLimit(), format));
        text(512, 103, AnalogFieldText(r.LowerLimit(), format));
        // A zero unit text id means the format has no unit, and no unit is printed.
        if (format.unitTextId) text(572, 103, LoadString(format.unitTextId));
        break;
    }
    case 'H': {
        const EncoderCompareRecord& r = p.blocks.EncoderCompare(n);
        symbol(26, 77, 60, {43, 77});
        text(572, 86, name);
        text(484, 69, Ref(r.InputA()));
        text(484, 103, Ref(r.InputB()));
        text(512, 52, Format("%d", r.Mode()));
        // Encoder values and presets are padded to five digits.
        if (live) text(512, 69, Format("%05d", st.encoderValue[static_cast<std::size_t>(n)]), value);
        text(512, 86, Format("%05d", r.PresetA2()));
        text(512, 103, Format("%05d", r.PresetC()));
        break;
    }
    default: break;
    }
}

void LadderPainter::Grid(gui::Surface& s) {
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    const int bottom = g.GridBottom();
    s.SetTextColor(kBlack);
    // Line numbers are 1-based and three digits wide, e.g. topLine 9 on screen row 0 prints "010";
    // they stop at the last view row.
    for (int r = 0; r < g.rows && ed.topLine + r < ed.ViewRows(); ++r)
        s.Text(g.x0 + 4, 55 + kCell * r, Format("%03d", ed.topLine + r + 1));
    s.SetPen(kGrey, 1, PenStyle::Dot);
    // Dotted guides mark the six column boundaries across the whole grid height and the borders
    // between rows.
    for (int i = 1; i <= 6; ++i) s.Line(g.x0 + 40 + kCell * i, 35, g.x0 + 40 + kCell * i, bottom);
    for (int j = 1; j < g.rows; ++j) s.Line(g.x0 + 40, 35 + kCell * j, g.x0 + 465, 35 + kCell * j);
    s.SetPen(kBlack, 3);
    // The thick left and right rails frame the seven element columns.
    s.Line(g.x0 + 38, 35, g.x0 + 38, bottom);
    s.Line(g.x0 + 466, 35, g.x0 + 466, bottom);
    const Texts& t = TheTexts();
    s.SetTextColor(kGreen);
    s.Text(10, 1, t.coilContact);
    s.Text(10, 16, t.symbol);
}

void LadderPainter::Rows(gui::Surface& s) {
    const LadderEditor& ed = *in_->editor;
    for (int r = 0; r < in_->geometry->rows; ++r) {
        const int v = ed.topLine + r;
        // Rows past the end of the view are left empty.
        if (v >= ed.ViewRows()) break;
        if (ed.IsCommentRow(v))
            CommentRow(s, r, v);
        else
            ProgramLine(s, r, ed.LineOfRow(v));
    }
}

void LadderPainter::ContactShape(gui::Surface& s, int column, int top, bool negated) {
    const int j = in_->geometry->CellLeft(column);
    // In column 0 the left lead starts at the rail; in columns 2 and 4 it reaches 30 px back into
    // the connector column to its left.
    const int jl = column == 0 ? j : j - 30;
    s.Line(jl, top + 30, j + 25, top + 30);
    s.Line(j + 25, top + 15, j + 25, top + 45);
    s.Line(j + 35, top + 15, j + 35, top + 45);
    s.Line(j + 35, top + 30, j + 90, top + 30);
    // A negated contact gets a diagonal stroke between its plates.
    if (negated) s.Line(j + 35, top + 15, j + 25, top + 45);
}

void LadderPainter::CoilShape(gui::Surface& s, int top, std::uint8_t type) {
    const int j = in_->geometry->CellLeft(6);
    // The coil's lead also starts 30 px back, in connector column 5.
    s.Line(j - 30, top + 30, j + 21, top + 30);
    s.SetNoBrush();
    s.Ellipse(j + 21, top + 18, j + 45, top + 42);
    s.Line(j + 45, top + 30, j + 65, top + 30);
    // Rising and falling coils get a small arrow in the circle, pointing up or down; this leaves a
    // blue 3 px pen set for the caller's next strokes.
    if (type == kCoilTypeRising || type == kCoilTypeFalling) {
        s.SetPen(kBlue, 3);
        const bool up = type == kCoilTypeRising;
        const int tip = up ? top + 25 : top + 35, foot = up ? top + 28 : top + 32;
        s.Line(j + 33, tip, j + 30, foot);
        s.Line(j + 33, tip, j + 36, foot);
    }
}

void LadderPainter::ProgramLine(gui::Surface& s, int row, int line) {
    const LadderGeometry& g = *in_->geometry;
    const LadderProgram& p = in_->editor->Program();
    const LadderLine& l = p.lines[line];
    const int top = g.RowTop(row);
    // symbolView 0 draws labels and symbols, 1 labels only and 2 symbols only.
    const bool labels = in_->symbolView == 0 || in_->symbolView == 1;
    const bool symbols = in_->symbolView == 0 || in_->symbolView == 2;
    auto label = [&](int column, std::uint8_t kind, std::uint8_t number) {
        const int j = g.CellLeft(column);
        if (labels) {
            s.SetTextColor(kBlue);
            // Edge contacts D and d show only their kind letter, with no number.
            s.Text(j + 23, top + 1, {char(kind), kind == 'D' || kind == 'd' ? ' ' : char(number)});
        }
        const int index = SymbolIndex(kind, number);
        // A symbol name is printed under the element only when one is stored for it, cut to 8
        // characters to fit the cell.
        if (symbols && index >= 0 && !p.symbols.symbols[static_cast<std::size_t>(index)].empty()) {
            s.SetTextColor(kBlack);
            s.Text(j + 1, top + 43, Cut(p.symbols.symbols[static_cast<std::size_t>(index)], 8));
        }
    };
    s.SetPen(kBlue, 1);
    for (int slot = 0; slot < 3; ++slot) {
        // Contact slots 0, 1 and 2 are drawn in the even columns 0, 2 and 4.
        const int column = slot * 2;
        const std::uint8_t kind = l.ContactKind(slot);
        if (kind == kBlank) continue;
        const int j = g.CellLeft(column);
        // A '-' contact is a plain wire through its cell, from the same start as a contact's lead
        // to the cell's right end.
        if (kind == '-') {
            s.Line(column == 0 ? j : j - 30, top + 30, j + 90, top + 30);
            continue;
        }
        // Lowercase kinds are the negated contacts.
        ContactShape(s, column, top, kind >= 'a' && kind <= 'z');
        label(column, kind, l.ContactNumber(slot));
    }
    for (int slot = 0; slot < 3; ++slot) {
        // Connector slots sit in the odd columns 1, 3 and 5, 30 px into the cell.
        const int x = g.CellLeft(slot * 2 + 1) + 30;
        switch (l.Connector(slot)) {
        // A through glyph spans the whole row, a junction runs from the wire down to the row's
        // bottom, and an end glyph runs from the row's top down to the wire.
        case kGlyphVerticalThrough: s.Line(x, top, x, top + 60); break;
        case kGlyphJunctionDown: s.Line(x, top + 30, x, top + 60); break;
        case kGlyphVerticalEnd: s.Line(x, top, x, top + 31); break;
        default: break;
        }
    }
    if (l.CoilKind() != kBlank) {
        CoilShape(s, top, l.CoilType());
        if (l.CoilType() == kCoilTypePulse) {
            s.SetTextColor(kBlue);
            // A pulse coil is marked by a "P" inside its circle.
            s.Text(g.CellLeft(6) + 30, top + 22, "P");
        }
        label(6, l.CoilKind(), l.CoilNumber());
    }
}

namespace {
// Does a vertical link pass through comment row v in connector slot? It does when the program
// line above reaches its cell's bottom there or the one below (not line 0) reaches its top.
bool LinkThroughComment(const LadderEditor& ed, int v, int slot) {
    const LadderProgram& p = ed.Program();
    int above = v - 1;
    while (above >= 0 && ed.IsCommentRow(above)) --above;
    int below = v + 1;
    while (below < ed.ViewRows() && ed.IsCommentRow(below)) ++below;
    if (above >= 0) {
        const std::uint8_t gl = p.lines[ed.LineOfRow(above)].Connector(slot);
        if (gl == kGlyphVerticalThrough || gl == kGlyphJunctionDown) return true;
    }
    if (below < ed.ViewRows()) {
        const int line = ed.LineOfRow(below);
        const std::uint8_t gl = p.lines[line].Connector(slot);
        if (line > 0 && (gl == kGlyphVerticalThrough || gl == kGlyphVerticalEnd)) return true;
    }
    return false;
}
} // namespace

void LadderPainter::CommentRow(gui::Surface& s, int row, int viewRow) {
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    const int top = g.RowTop(row);
    s.SetTextColor(kOlive);
    const CommentBlock& c = ed.Program().comments[static_cast<std::size_t>(viewRow)];
    // Each comment block's lines are printed 16 px apart, starting 4 px above the row's top.
    for (int i = 0; i < kCommentLines; ++i) s.Text(g.x0 + 45, top - 4 + 16 * i, c.lines[static_cast<std::size_t>(i)]);
    s.SetPen(kBlue, 1);
    for (int slot = 0; slot < 3; ++slot)
        if (LinkThroughComment(ed, viewRow, slot)) s.Line(g.x0 + 130 + 120 * slot, top, g.x0 + 130 + 120 * slot, top + 60);
}

void LadderPainter::LiveOverlay(gui::Surface& s) {
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    const LadderProgram& p = ed.Program();
    const LiveStatus& st = *in_->live;
    // Live strokes are magenta in monitor mode and bright green in the simulator.
    const Color pen = in_->shell->monitorMode ? kMagenta : kBrightGreen;
    auto coilOn = [&](std::uint8_t kind, std::uint8_t number) {
        const int n = ElementNumber(number);
        if (n < 1 || n > 15) return false;
        // Only F1 to F8 can be active: std::min keeps the index at 8 or below while the n <= 8
        // test turns F9-F15 off.
        if (kind == 'F') return st.blockActive[static_cast<std::size_t>(std::min(n, 8))] == 1 && n <= 8;
        const std::uint8_t* b = StatusBytesOf(st, kind);
        return b && b[n] == 1;
    };
    for (int r = 0; r < g.rows; ++r) {
        const int v = ed.topLine + r;
        if (v >= ed.ViewRows()) break;
        const int top = g.RowTop(r);
        if (ed.IsCommentRow(v)) {
            s.SetPen(pen, 2);
            for (int slot = 0; slot < 3; ++slot)
                if (LinkThroughComment(ed, v, slot)) s.Line(g.x0 + 130 + 120 * slot, top, g.x0 + 130 + 120 * slot, top + 60);
            continue;
        }
        const int line = ed.LineOfRow(v);
        const LadderLine& l = p.lines[line];
        for (int slot = 0; slot < 3; ++slot) {
            const int column = slot * 2;
            const std::uint8_t kind = l.ContactKind(slot);
            if (kind == kBlank) continue;
            const int j = g.CellLeft(column);
            // Edge contacts keep their state per cell, indexed by the line's byte offset plus the
            // slot's contact byte, so two D contacts on different cells have separate edge flags.
            const int cell = line * kLineBytes + LadderLine::kContactBytes[static_cast<std::size_t>(slot)];
            bool conducts;
            if (kind == '-')
                conducts = true;
            else if (kind == 'D')
                conducts = st.risingEdge[static_cast<std::size_t>(cell)] == 1;
            else if (kind == 'd')
                conducts = st.fallingEdge[static_cast<std::size_t>(cell)] == 0;
            else
                conducts = ContactConducts(st, kind, l.ContactNumber(slot));
            if (kind == '-') {
                s.SetPen(pen, 2);
                s.Line(column == 0 ? j : j - 30, top + 30, j + 90, top + 30);
                continue;
            }
            const bool negated = kind >= 'a' && kind <= 'z';
            // A conducting element is redrawn with the 2 px live pen; any other one is wiped with
            // a 2 px white stroke and redrawn in the thin blue of the static drawing.
            if (conducts) {
                s.SetPen(pen, 2);
            } else {
                s.SetPen(kWhite, 2);
                ContactShape(s, column, top, negated);
                s.SetPen(kBlue, 1);
            }
            ContactShape(s, column, top, negated);
        }
        // Connectors are always drawn in the live pen, whatever the state of their neighbouring
        // elements.
        s.SetPen(pen, 2);
        for (int slot = 0; slot < 3; ++slot) {
            const int x = g.CellLeft(slot * 2 + 1) + 30;
            switch (l.Connector(slot)) {
            case kGlyphVerticalThrough: s.Line(x, top, x, top + 60); break;
            case kGlyphJunctionDown: s.Line(x, top + 30, x, top + 60); break;
            case kGlyphVerticalEnd: s.Line(x, top, x, top + 31); break;
            default: break;
            }
        }
        if (l.CoilKind() != kBlank) {
            if (coilOn(l.CoilKind(), l.CoilNumber())) {
                s.SetPen(pen, 2);
            } else {
                s.SetPen(kWhite, 2);
                CoilShape(s, top, l.CoilType());
                s.SetPen(kBlue, 1);
            }
            CoilShape(s, top, l.CoilType());
        }
    }
}

void LadderPainter::Highlight(gui::Surface& s) {
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    // The teal bitmap is combined with AND, so it tints the cell while leaving its lines visible.
    s.DrawBitmap(g.CellLeft(ed.cursorColumn), g.RowTop(ed.cursorRow), teal_, gui::BitmapMode::And);
    if (!ed.HasMark()) return;
    for (int r = 0; r < g.rows; ++r) {
        // Marks are 1-based view rows, hence the + 1, and rows past the end of the view are not
        // tinted.
        const int v1 = ed.topLine + r + 1;
        if (v1 < ed.markStart || v1 > ed.markEnd || v1 > ed.ViewRows()) continue;
        for (int c = 0; c < LadderGeometry::kColumns; ++c) {
            // The cursor cell was already tinted above, so it is skipped here.
            if (c == ed.cursorColumn && r == ed.cursorRow) continue;
            s.DrawBitmap(g.CellLeft(c), g.RowTop(r), teal_, gui::BitmapMode::And);
        }
    }
}

void LadderPainter::Readout(gui::Surface& s) {
    const LadderEditor& ed = *in_->editor;
    const int line = ed.LineOfRow(ed.CursorViewRow());
    std::string kn = "  ", sym;
    // A cursor on a connector column, or on a view row with no program line, leaves the readout
    // blank.
    if (line >= 0 && KindOfColumn(ed.cursorColumn) != ColumnKind::Connector) {
        const LadderLine& l = ed.Program().lines[line];
        const bool coil = ed.cursorColumn == 6;
        // Contact slot is column / 2, e.g. column 4 is slot 2; column 6 is the coil.
        const std::uint8_t kind = coil ? l.CoilKind() : l.ContactKind(ed.cursorColumn / 2);
        const std::uint8_t number = coil ? l.CoilNumber() : l.ContactNumber(ed.cursorColumn / 2);
        kn = {char(kind), kind == 'D' || kind == 'd' ? ' ' : char(number)};
        const int index = SymbolIndex(kind, number);
        if (index >= 0) sym = ed.Program().symbols.symbols[static_cast<std::size_t>(index)];
    }
    // Pads or cuts the symbol to exactly 22 characters so the field always has the same width.
    sym.resize(22, ' ');
    s.SetTextColor(kBlue);
    s.Text(125, 1, kn);
    s.Text(97, 16, sym);
}

void LadderPainter::BottomEdge(gui::Surface& s) {
    const LadderGeometry& g = *in_->geometry;
    const LadderEditor& ed = *in_->editor;
    const int y = g.rows * kCell + 36;
    // When the view's last row is on screen the grid is closed by a thick black line; otherwise
    // the line is whited out and a dotted guide shows the program goes on below.
    if (ed.topLine + g.rows >= ed.ViewRows()) {
        s.SetPen(kBlack, 3);
        s.Line(g.x0 + 41, y, g.x0 + 463, y);
    } else {
        s.SetPen(kWhite, 3);
        s.Line(g.x0 + 41, y, g.x0 + 463, y);
        s.SetPen(kGrey, 1, PenStyle::Dot);
        s.Line(g.x0 + 40, y - 1, g.x0 + 465, y - 1);
    }
}
