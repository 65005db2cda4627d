/*
 * Implements the ladder editor's operations on a view made of the fixed program lines plus the
 * comment rows, where topLine + cursorRow gives the cursor's view row. Edits take a Snapshot in
 * the history before they change the program, then call Changed so the connector glyphs and the
 * modified flag follow. Line inserts and pastes run first on a scratch copy of the program, so a
 * refused operation leaves neither a change nor an undo step. Find and replace step through the
 * element columns 0, 2, 4 and 6 and share Matches. Undo, redo and revert are left to
 * DocumentHistory.
 */
#include "ladder/ladder_edit.h"

#include <algorithm>
#include <cstring>

// ---- geometry ----------------------------------------------------------------------------------

LadderGeometry LadderGeometry::FromScreen(int width, int height, bool largeFonts) {
    LadderGeometry g;
    g.screenWidth = width;
    // Widths below 800 are treated as 800, and x0 centres a 475-pixel-wide grid, e.g. width 1024
    // gives (1024 - 475) / 2 = 274. Height 768 gives (768 - 168) / 60 = 10 rows, or (768 - 181) /
    // 60 = 9 rows with large fonts; the clamp keeps at least one row on tiny screens.
    const int w = width <= 800 ? 800 : width;
    g.x0 = (w - 475) / 2;
    g.rows = (largeFonts && height == 768) ? (height - 181) / kCell : (height - 168) / kCell;
    if (g.rows < 1) g.rows = 1;
    return g;
}

bool LadderGeometry::CellAt(int x, int y, int& column, int& row) const {
    if (x < x0 + 40 || x > x0 + 465 || y < kTop || y > GridBottom()) return false;
    // The hit area is 425 pixels wide but seven columns cover 420, so the last pixels give 7 and
    // are clamped to column 6. Rows are clamped the same way because GridBottom extends below the
    // last row, e.g. with 10 rows y = 694 gives row 10 and becomes row 9.
    column = std::min((x - x0 - 40) / kCell, 6);
    row = std::min((y - kTop) / kCell, rows - 1);
    return true;
}

// ---- kinds -------------------------------------------------------------------------------------

namespace tool {
char KindOf(int t) {
    // Indexed by tool number, with slot 0 unused; tools past D and the non-element tools give 0.
    static constexpr char kinds[] = {0, 'I', 'Q', 'M', 'T', 'C', 'G', 'H', 'F', 'D'};
    return t >= 1 && t <= D ? kinds[t] : 0;
}
int OfKind(char kind) {
    // Lower case is folded so that 'q' and 'Q' both find the Q tool; a kind of 0 matches no tool
    // and gives 0.
    if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
    for (int t = I; t <= D; ++t)
        if (KindOf(t) == kind) return t;
    return 0;
}
} // namespace tool

namespace {
char Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); }

// Exact byte comparison with no case folding, so only the letters stored in kFunctionBlockLetters
// give an index; anything else gives -1.
int BlockKindIndex(std::uint8_t kind) {
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        if (kFunctionBlockLetters[k] == kind) return k;
    return -1;
}

} // namespace

int NegateIndex(char kind) {
    // The order puts F before G, unlike the tool numbers, so NegateIndex('f') is 5 while tool F is
    // 8.
    static constexpr char order[] = "IQMTCFGHD";
    const char* p = std::strchr(order, Upper(static_cast<std::uint8_t>(kind)));
    // The kind check is needed because strchr finds the string's terminator for a 0 character,
    // which would otherwise give index 9.
    return p && kind ? static_cast<int>(p - order) : -1;
}

int LastNumberIndex(char kind) {
    // D is the last entry (index 8) and is excluded, so the result always fits the eight-slot
    // lastNumber array.
    const int i = NegateIndex(kind);
    return i >= 0 && i < 8 ? i : -1;
}

int MaxNumberOf(char kind) {
    // Case is folded, so 'm' gives 15 as well; D, wires and blanks fall to 0.
    switch (Upper(static_cast<std::uint8_t>(kind))) {
    case 'I': return 7;
    case 'Q': return 2;
    case 'M': return 15;
    case 'T': return 8;
    case 'C': return 4;
    case 'G': return 4;
    case 'H': return 4;
    case 'F': return 8;
    default: return 0;
    }
}

// ---- state -------------------------------------------------------------------------------------

LadderEditor::LadderEditor(LadderProgram& program, DocumentHeader& header, DocumentHistory* history)
    : program_(program), header_(header),
      ownHistory_(history ? nullptr : std::make_unique<DocumentHistory>(program, header)),
      history_(history ? history : ownHistory_.get()) {
    // ownHistory_ is declared before history_, so ownHistory_.get() is already set when history_
    // is initialised; reordering the members would leave history_ null.
    ResetState();
}

// Every last number starts at 1 and no kind is negated; the clipboard and the visible row count
// are left untouched.
void LadderEditor::ResetState() {
    cursorColumn = cursorRow = topLine = 0;
    markStart = markEnd = 0;
    currentTool = tool::None;
    negate.fill(false);
    lastNumber.fill(1);
    lastCoilWasM = false;
}

void LadderEditor::NewProgram() {
    // The connectors are rebuilt for the blank program, and the history is forgotten last so that
    // undo cannot bring back the previous document.
    ResetProgram(program_, header_);
    ResetState();
    RefreshConnectors(program_);
    ForgetHistory();
}

int LadderEditor::LineOfRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= ViewRows() || IsCommentRow(viewRow)) return -1;
    // Program rows are mapped to their line index using the header's comment count.
    return ProgramLineOfRow(program_, header_.commentCount, viewRow);
}

// Keeps the cursor on the same view row where possible. For example, with 10 rows, topLine 35 and
// cursorRow 9 in a view that shrinks to 42 rows, maxTop becomes 32 and the cursor stays on view
// row 41 as cursorRow 9.
void LadderEditor::ClampView() {
    const int view = ViewRows();
    const int keep = CursorViewRow();
    const int maxTop = std::max(0, view - rows);
    if (topLine > maxTop) topLine = maxTop;
    if (topLine < 0) topLine = 0;
    cursorRow = std::clamp(std::min(keep, view - 1) - topLine, 0, rows - 1);
}

// ---- cursor ------------------------------------------------------------------------------------

void LadderEditor::MoveLeft() {
    if (cursorColumn > 0) {
        --cursorColumn;
        return;
    }
    // At column 0 the cursor wraps to column 6 of the previous row, scrolling when it is on the
    // top screen row; on view row 0 it stays put.
    if (CursorViewRow() == 0) return;
    cursorColumn = 6;
    if (cursorRow > 0)
        --cursorRow;
    else
        --topLine;
}

void LadderEditor::MoveRight() {
    if (cursorColumn < 6) {
        ++cursorColumn;
        return;
    }
    // This mirrors MoveLeft: column 6 wraps to column 0 of the next row, and nothing happens on
    // the last view row.
    if (CursorViewRow() >= ViewRows() - 1) return;
    cursorColumn = 0;
    if (cursorRow < rows - 1)
        ++cursorRow;
    else
        ++topLine;
}

void LadderEditor::MoveUp() {
    if (cursorRow > 0)
        --cursorRow;
    else if (topLine > 0)
        --topLine;
}

void LadderEditor::MoveDown() {
    if (CursorViewRow() >= ViewRows() - 1) return;
    if (cursorRow < rows - 1)
        ++cursorRow;
    else if (topLine < ViewRows() - rows)
        ++topLine;
}

void LadderEditor::PageUp() {
    // Scrolls at most one screen; if the top is reached first the cursor jumps to screen row 0,
    // e.g. topLine 4 with 10 rows stops after 4 steps.
    for (int i = 0; i < rows; ++i) {
        if (topLine == 0) {
            cursorRow = 0;
            break;
        }
        --topLine;
    }
}

void LadderEditor::PageDown() {
    const int maxTop = std::max(0, ViewRows() - rows);
    for (int i = 0; i < rows; ++i) {
        if (topLine >= maxTop) {
            // min(rows, ViewRows()) puts the cursor on the last row actually shown when the view
            // is shorter than the screen.
            cursorRow = std::min(rows, ViewRows()) - 1;
            break;
        }
        ++topLine;
    }
}

void LadderEditor::TrackTo(int p) {
    p = std::clamp(p, 0, ViewRows() - 1);
    // The cursor keeps its screen row unless the top line has to be clamped. For example, with 40
    // view rows, 10 rows, cursorRow 3 and p = 38, topLine becomes clamp(35, 0, 30) = 30 and
    // cursorRow becomes 8.
    topLine = std::clamp(p - cursorRow, 0, std::max(0, ViewRows() - rows));
    cursorRow = std::clamp(p - topLine, 0, rows - 1);
}

void LadderEditor::GoTo(ViewCell cell) {
    cell.row = std::clamp(cell.row, 0, ViewRows() - 1);
    // Scrolls only when the row is off screen, e.g. with topLine 0 and 10 rows, row 15 gives
    // topLine 6 and cursorRow 9.
    if (cell.row < topLine)
        topLine = cell.row;
    else if (cell.row >= topLine + rows)
        topLine = cell.row - rows + 1;
    cursorRow = cell.row - topLine;
    cursorColumn = std::clamp(cell.column, 0, 6);
}

// ---- edits -------------------------------------------------------------------------------------

void LadderEditor::Changed() {
    // Every mutation ends here, so the drawn wires always follow the elements.
    RefreshConnectors(program_);
    header_.modified = true;
}

bool LadderEditor::SetContact(int viewRow, int column, std::uint8_t kind, std::uint8_t number) {
    const int line = LineOfRow(viewRow);
    // column / 2 turns columns 0, 2 and 4 into contact slots 0 to 2; comment rows and rows past
    // the end give -1 and are refused.
    if (line < 0 || KindOfColumn(column) != ColumnKind::Contact) return false;
    if (kind == kBlank) number = kBlank;
    // Wires and D contacts carry '-' as their number, whatever the caller passed.
    if (kind == '-' || kind == 'D' || kind == 'd') number = '-';
    Snapshot();
    program_.lines[line].SetContact(column / 2, kind, number);
    Changed();
    return true;
}

bool LadderEditor::ToggleLink(int viewRow, int column) {
    const int line = LineOfRow(viewRow);
    if (line <= 0 || KindOfColumn(column) != ColumnKind::Connector) return false;
    Snapshot();
    std::uint8_t& flag = program_.links[line][LadderLine::ConnectorByte(column)];
    flag = flag == 0 ? kLinkVertical : 0;
    Changed();
    return true;
}

bool LadderEditor::SetLink(int viewRow, int column) {
    const int line = LineOfRow(viewRow);
    if (line <= 0 || KindOfColumn(column) != ColumnKind::Connector) return false;
    std::uint8_t& flag = program_.links[line][LadderLine::ConnectorByte(column)];
    // An already set link returns before Snapshot, so the link tool adds no empty undo step.
    if (flag != 0) return false;
    Snapshot();
    flag = kLinkVertical;
    Changed();
    return true;
}

bool LadderEditor::SetCoil(int viewRow, std::uint8_t type, std::uint8_t kind, std::uint8_t number) {
    const int line = LineOfRow(viewRow);
    if (line < 0) return false;
    // Unlike ClearCell, this snapshots even when the coil does not change.
    Snapshot();
    if (kind == kBlank)
        program_.lines[line].SetCoil(kBlank, kBlank, kBlank);
    else
        program_.lines[line].SetCoil(type, kind, number);
    Changed();
    return true;
}

bool LadderEditor::ClearCell(int viewRow, int column) {
    const int line = LineOfRow(viewRow);
    if (line < 0) return false;
    LadderLine& l = program_.lines[line];
    switch (KindOfColumn(column)) {
    case ColumnKind::Connector: {
        std::uint8_t& flag = program_.links[line][LadderLine::ConnectorByte(column)];
        // Each case returns false before Snapshot when the cell is already empty, so the caller's
        // question about deleting the line follows without an undo step.
        if (flag == 0) return false;
        Snapshot();
        flag = 0;
        break;
    }
    case ColumnKind::Coil:
        if (l.CoilKind() == kBlank && l.CoilType() == kBlank && l.CoilNumber() == kBlank) return false;
        Snapshot();
        l.SetCoil(kBlank, kBlank, kBlank);
        break;
    case ColumnKind::Contact:
        if (l.ContactKind(column / 2) == kBlank) return false;
        Snapshot();
        l.SetContact(column / 2, kBlank, kBlank);
        break;
    }
    Changed();
    return true;
}

void LadderEditor::Backspace() {
    MoveLeft();
    // The cell cleared is the one left of the original position; on a comment row nothing is
    // cleared after the move.
    const int line = LineOfRow(CursorViewRow());
    if (line < 0) return;
    Snapshot();
    LadderLine& l = program_.lines[line];
    switch (KindOfColumn(cursorColumn)) {
    case ColumnKind::Connector: program_.links[line][LadderLine::ConnectorByte(cursorColumn)] = 0; break;
    case ColumnKind::Coil: l.SetCoil(kBlank, kBlank, kBlank); break;
    case ColumnKind::Contact:
        l.SetContact(cursorColumn / 2, kBlank, kBlank);
        // A cleared contact also drops the vertical link in the connector column to its right.
        program_.links[line][LadderLine::ConnectorByte(cursorColumn + 1)] = 0;
        break;
    }
    RefreshConnectors(program_);
    // Backspace over nothing is no step of its own and leaves the document as it was.
    if (!DropSnapshotIfUnchanged()) header_.modified = true;
}

bool LadderEditor::LineUsed(int line) const {
    // A line counts as used when any of its three contacts is set, any slot has a vertical link,
    // or the coil kind or type is set; a coil number alone does not count.
    const LadderLine& l = program_.lines[line];
    for (int s = 0; s < 3; ++s)
        if (l.ContactKind(s) != kBlank || program_.links[line].HasVertical(s)) return true;
    return l.CoilKind() != kBlank || l.CoilType() != kBlank;
}

// Works on the program and count it is given, so callers can try it on a scratch copy. The number
// of program lines stays kLadderLines, so commentCount is unchanged.
bool LadderEditor::RawInsertProgramLine(LadderProgram& p, int& commentCount, int viewRow) const {
    const int view = kLadderLines + commentCount;
    if (viewRow < 0 || viewRow >= view) return false;
    // Line 39 in use or a comment row at the end: nothing may drop out.
    {
        // Inserting pushes the last program line out of the array, so a last line that is in use
        // refuses the insert.
        const LadderLine& l = p.lines[kLadderLines - 1];
        for (int s = 0; s < 3; ++s)
            if (l.ContactKind(s) != kBlank || p.links[kLadderLines - 1].HasVertical(s)) return false;
        if (l.CoilKind() != kBlank || l.CoilType() != kBlank) return false;
    }
    if (p.rowKinds.IsComment(view - 1)) return false;
    // When viewRow is a comment row, the new line takes the program index of the first program row
    // below it.
    int below = viewRow;
    while (below < view && p.rowKinds.IsComment(below)) ++below;
    if (below >= view) return false;
    const int index = ProgramLineOfRow(p, commentCount, below);
    for (int l = kLadderLines - 1; l > index; --l) {
        p.lines[l] = p.lines[l - 1];
        p.links[l] = p.links[l - 1];
    }
    p.lines[index].bytes.fill(kBlank);
    p.links[index].bytes.fill(0);
    // The row kinds and comments shift down one slot from viewRow, and the new program row takes
    // viewRow itself.
    for (int r = kViewRows - 1; r > viewRow; --r) {
        p.rowKinds[r] = p.rowKinds[r - 1];
        p.comments[r] = p.comments[r - 1];
    }
    p.rowKinds[viewRow] = RowKinds::kProgramRow;
    p.comments[viewRow].Clear();
    RefreshConnectors(p);
    return true;
}

void LadderEditor::RawDeleteLine(LadderProgram& p, int& commentCount, int viewRow) const {
    const int view = kLadderLines + commentCount;
    if (viewRow < 0 || viewRow >= view) return;
    // A deleted comment row shrinks the view. A deleted program line pulls later lines up and
    // blanks the last one, so the line count stays kLadderLines.
    if (p.rowKinds.IsComment(viewRow)) {
        --commentCount;
    } else {
        const int index = ProgramLineOfRow(p, commentCount, viewRow);
        for (int l = index; l < kLadderLines - 1; ++l) {
            p.lines[l] = p.lines[l + 1];
            p.links[l] = p.links[l + 1];
        }
        p.lines[kLadderLines - 1].bytes.fill(kBlank);
        p.links[kLadderLines - 1].bytes.fill(0);
    }
    // The row kinds close the gap, and the freed last slot becomes an empty program row.
    for (int r = viewRow; r < kViewRows - 1; ++r) {
        p.rowKinds[r] = p.rowKinds[r + 1];
        p.comments[r] = p.comments[r + 1];
    }
    p.rowKinds[kViewRows - 1] = RowKinds::kProgramRow;
    p.comments[kViewRows - 1].Clear();
    RefreshConnectors(p);
}

bool LadderEditor::RawInsertCommentRow(LadderProgram& p, int& commentCount, int viewRow) const {
    const int view = kLadderLines + commentCount;
    // viewRow may equal the view size, which appends after the last row. Program lines are
    // untouched, so the connectors are not refreshed.
    if (commentCount >= kMaxComments || viewRow < 0 || viewRow > view) return false;
    for (int r = kViewRows - 1; r > viewRow; --r) {
        p.rowKinds[r] = p.rowKinds[r - 1];
        p.comments[r] = p.comments[r - 1];
    }
    p.rowKinds[viewRow] = RowKinds::kCommentRow;
    p.comments[viewRow].Clear();
    ++commentCount;
    return true;
}

bool LadderEditor::InsertProgramLine(int viewRow) {
    // The insert is tried on a copy, so a refusal returns before Snapshot and leaves no undo step.
    LadderProgram scratch = program_;
    int count = header_.commentCount;
    if (!RawInsertProgramLine(scratch, count, viewRow)) return false;
    Snapshot();
    program_ = std::move(scratch);
    header_.commentCount = count;
    Changed();
    return true;
}

void LadderEditor::DeleteLine(int viewRow) {
    if (viewRow < 0 || viewRow >= ViewRows()) return;
    Snapshot();
    RawDeleteLine(program_, header_.commentCount, viewRow);
    // Deleting a comment row shrinks the view, so the top line and cursor must be clamped again.
    ClampView();
    Changed();
}

bool LadderEditor::InsertCommentRow(int viewRow) {
    // Capacity is checked before Snapshot. Only the modified flag is set because no program line
    // or connector changes.
    if (header_.commentCount >= kMaxComments) return false;
    Snapshot();
    RawInsertCommentRow(program_, header_.commentCount, viewRow);
    header_.modified = true;
    return true;
}

// ---- mark and clipboard ------------------------------------------------------------------------

bool LadderEditor::SetMarkStart() {
    const int before[2] = {markStart, markEnd};
    // Marks are 1-based with 0 meaning unset, so the first mark sets both ends. The swap keeps
    // start <= end, e.g. markEnd 5 with the cursor on view row 7 gives the range 5 to 8.
    markStart = CursorViewRow() + 1;
    if (markEnd == 0) markEnd = markStart;
    if (markStart > markEnd) std::swap(markStart, markEnd);
    return before[0] != markStart || before[1] != markEnd;
}

bool LadderEditor::SetMarkEnd() {
    const int before[2] = {markStart, markEnd};
    markEnd = CursorViewRow() + 1;
    if (markStart == 0) markStart = markEnd;
    if (markStart > markEnd) std::swap(markStart, markEnd);
    return before[0] != markStart || before[1] != markEnd;
}

bool LadderEditor::Copy() {
    if (!HasMark()) return false;
    LadderClipboard& c = clipboard;
    c = LadderClipboard{};
    c.holdsLines = true;
    c.first = markStart;
    // The end is clamped because rows deleted after marking can leave markEnd past the view.
    c.last = std::min(markEnd, ViewRows());
    // v runs over the 0-based rows first - 1 to last - 1.
    for (int v = c.first - 1; v < c.last; ++v) {
        LadderClipboard::Row row;
        if (IsCommentRow(v)) {
            row.comment = true;
            row.texts = program_.comments[v];
        } else {
            const int line = LineOfRow(v);
            row.line = program_.lines[line];
            row.links = program_.links[line];
            const int k = BlockKindIndex(row.line.CoilKind());
            const int n = ElementNumber(row.line.CoilNumber());
            // Records of block coils are stored by kind index and number (slot 0 unused) so that a
            // paste can bring back their settings.
            if (k >= 0 && n >= 1 && n <= kRecordsPerKind) {
                c.copied[k][n] = true;
                c.records[k][n] = program_.blocks.Record(static_cast<FunctionBlockKind>(k), n);
            }
        }
        c.rows.push_back(row);
    }
    ClearMark();
    return true;
}

bool LadderEditor::DeleteMarkedLines() {
    if (!HasMark()) return false;
    Snapshot();
    // Each delete pulls the following rows up, so all deletes hit the same row. For example, a
    // mark of 3 to 5 deletes view row 2 three times, under one snapshot.
    const int first = markStart - 1;
    const int count = std::min(markEnd, ViewRows()) - first;
    for (int i = 0; i < count; ++i) RawDeleteLine(program_, header_.commentCount, first);
    ClearMark();
    ClampView();
    Changed();
    return true;
}

bool LadderEditor::Cut() {
    if (!HasMark()) return false;
    const int start = markStart, end = markEnd;
    // Copy clears the mark, so it is restored for DeleteMarkedLines.
    Copy();
    markStart = start;
    markEnd = end;
    return DeleteMarkedLines();
}

namespace {
// Runs a paste on p; false when it does not fit.
bool PasteInto(const LadderClipboard& c, LadderProgram& p, int& commentCount, int viewRow,
               const std::function<bool(LadderProgram&, int&, int)>& insertLine,
               const std::function<bool(LadderProgram&, int&, int)>& insertComment) {
    // Block records are written before the rows, from byte 1 on, so byte 0 of the target record
    // keeps its value.
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        for (int n = 1; n <= kRecordsPerKind; ++n) {
            if (!c.copied[k][n]) continue;
            FunctionBlockRecord& r = p.blocks.Record(static_cast<FunctionBlockKind>(k), n);
            for (int b = 1; b < kRecordBytes; ++b) r[b] = c.records[k][n][b];
        }
    int v = viewRow;
    // Rows are inserted one after another at increasing view rows to keep their order. A failure
    // midway leaves p half changed, so both callers hand in a copy and throw it away.
    for (const LadderClipboard::Row& row : c.rows) {
        if (row.comment) {
            if (!insertComment(p, commentCount, v)) return false;
            p.comments[v] = row.texts;
        } else {
            if (!insertLine(p, commentCount, v)) return false;
            const int line = ProgramLineOfRow(p, commentCount, v);
            p.lines[line] = row.line;
            p.links[line] = row.links;
        }
        ++v;
    }
    RefreshConnectors(p);
    return true;
}
} // namespace

bool LadderEditor::PasteFits() const {
    if (!clipboard.holdsLines) return false;
    LadderProgram scratch = program_;
    int count = header_.commentCount;
    // Runs the full paste on a copy that is then discarded.
    return PasteInto(
        clipboard, scratch, count, CursorViewRow(),
        [this](LadderProgram& p, int& n, int v) { return RawInsertProgramLine(p, n, v); },
        [this](LadderProgram& p, int& n, int v) { return RawInsertCommentRow(p, n, v); });
}

bool LadderEditor::Paste() {
    if (!clipboard.holdsLines) return false;
    LadderProgram scratch = program_;
    int count = header_.commentCount;
    if (!PasteInto(
            clipboard, scratch, count, CursorViewRow(),
            [this](LadderProgram& p, int& n, int v) { return RawInsertProgramLine(p, n, v); },
            [this](LadderProgram& p, int& n, int v) { return RawInsertCommentRow(p, n, v); }))
        return false;
    Snapshot();
    program_ = std::move(scratch);
    header_.commentCount = count;
    Changed();
    // The cursor moves past the pasted rows; MoveDown stops at the last view row.
    for (std::size_t i = 0; i < clipboard.rows.size(); ++i) MoveDown();
    return true;
}

// ---- find and replace --------------------------------------------------------------------------

bool LadderEditor::Matches(ViewCell cell, const std::string& text, bool symbol) const {
    const int line = LineOfRow(cell.row);
    // Connector columns never match. Column 6 is the coil, and the other columns are contact slot
    // column / 2.
    if (line < 0 || text.empty() || KindOfColumn(cell.column) == ColumnKind::Connector) return false;
    const LadderLine& l = program_.lines[line];
    const bool coil = cell.column == 6;
    const std::uint8_t kind = coil ? l.CoilKind() : l.ContactKind(cell.column / 2);
    const std::uint8_t number = coil ? l.CoilNumber() : l.ContactNumber(cell.column / 2);
    if (symbol) {
        // An empty cell has no symbol; blanks in the search text never match one.
        if (kind == kBlank || !std::strchr("IQMTCGHF", Upper(kind))) return false;
        const int index = SymbolIndex(kind, number);
        return index >= 0 && program_.symbols.symbols[index] == text;
    }
    // Two blanks (the dialogs' empty field) find empty cells: blank kind and number.
    if (text.size() == 1) return kind == static_cast<std::uint8_t>(text[0]);
    if (text.size() == 2)
        return kind == static_cast<std::uint8_t>(text[0]) && number == static_cast<std::uint8_t>(text[1]);
    return false;
}

bool LadderEditor::FindFrom(ViewCell from, const std::string& text, bool symbol, bool backward,
                            ViewCell& found) const {
    const int view = ViewRows();
    ViewCell c = from;
    for (;;) {
        // Next candidate column: 0, 2, 4, 6.
        if (!backward) {
            // The start cell itself is never tested. Odd columns move to the next even one, e.g. 3
            // gives 4, and -1 gives 0, so a FromStart origin of {0, -1} tests row 0, column 0
            // first.
            c.column = c.column < 0 ? 0 : (c.column / 2 + 1) * 2;
            if (c.column > 6) {
                c.column = 0;
                if (++c.row >= view) return false;
            }
        } else {
            // Backward, column 4 gives ((5 / 2) - 1) * 2 = 2, column 0 gives -2 and wraps to
            // column 6 of the previous row, and columns above 6 start at 6. The search never wraps
            // past either end of the view.
            c.column = c.column > 6 ? 6 : ((c.column + 1) / 2 - 1) * 2;
            if (c.column < 0) {
                c.column = 6;
                if (--c.row < 0) return false;
            }
        }
        // This catches a starting row that already lies outside the view.
        if (c.row < 0 || c.row >= view) return false;
        if (Matches(c, text, symbol)) {
            found = c;
            return true;
        }
    }
}

bool LadderEditor::Find(const FindRequest& request) {
    ViewCell found;
    if (!FindFrom({CursorViewRow(), cursorColumn}, request.text, request.symbol, request.backward, found))
        return false;
    GoTo(found);
    return true;
}

ReplaceCheck LadderEditor::CheckReplace(ViewCell cell, std::uint8_t newKind) const {
    // Contact columns accept any kind.
    if (cell.column != 6) return ReplaceCheck::Allowed;
    if (newKind == kBlank || newKind == 'Q' || newKind == 'M') return ReplaceCheck::Allowed;
    // The explicit 0 test is needed because strchr finds the terminator for a 0 byte; I, D, wires
    // and lower-case letters give Cant.
    if (!std::strchr("TCFGH", static_cast<char>(newKind)) || newKind == 0) return ReplaceCheck::Cant;
    return ReplaceCheck::Allowed;
}

ReplaceCheck LadderEditor::ReplaceAt(ViewCell cell, std::uint8_t newKind, std::uint8_t newNumber) {
    const int line = LineOfRow(cell.row);
    if (line < 0 || KindOfColumn(cell.column) == ColumnKind::Connector) return ReplaceCheck::Cant;
    ReplaceCheck check = CheckReplace(cell, newKind);
    if (check != ReplaceCheck::Allowed) return check;
    LadderLine& l = program_.lines[line];
    // A block coil kind and number may appear on one line only, so a duplicate returns DoubleUsed
    // before any snapshot.
    if (cell.column == 6 && BlockKindIndex(newKind) >= 0) {
        for (int o = 0; o < kLadderLines; ++o)
            if (o != line && program_.lines[o].CoilKind() == newKind &&
                program_.lines[o].CoilNumber() == newNumber)
                return ReplaceCheck::DoubleUsed;
    }
    Snapshot();
    if (cell.column == 6) {
        if (newKind == kBlank) {
            l.SetCoil(kBlank, kBlank, kBlank);
        } else {
            // The line's coil type is kept when the kind stays the same or moves among block
            // kinds; switching to Q or M from another kind resets it to normal.
            std::uint8_t type = l.CoilType();
            // A coil put into an empty coil cell starts as a normal coil.
            if (type == kBlank || ((newKind == 'Q' || newKind == 'M') && newKind != l.CoilKind()))
                type = kCoilTypeNormal;
            l.SetCoil(type, newKind, newNumber);
        }
    } else {
        if (newKind == kBlank) newNumber = kBlank;
        l.SetContact(cell.column / 2, newKind, newNumber);
    }
    // The glyphs follow the elements, or a removed element would leave a wire stub behind.
    Changed();
    return ReplaceCheck::Allowed;
}

ViewCell LadderEditor::ReplaceOrigin(const ReplaceRequest& request) const {
    // Column -1 makes FindFrom's first step land on row 0, column 0.
    if (request.direction == ReplaceDirection::FromStart) return {0, -1};
    return {CursorViewRow(), cursorColumn};
}

int LadderEditor::ReplaceAll(const ReplaceRequest& request, ViewCell first,
                             const std::function<bool(ViewCell, ReplaceCheck)>& goOn) {
    // The first cell is replaced without being matched again. Each ReplaceAt takes its own
    // snapshot, so every replacement is a separate undo step.
    const bool backward = request.direction == ReplaceDirection::Up;
    int replaced = 0;
    ViewCell cell = first;
    for (;;) {
        const ReplaceCheck r = ReplaceAt(cell, request.newKind, request.newNumber);
        if (r == ReplaceCheck::Allowed) {
            ++replaced;
            GoTo(cell);
        } else if (!goOn(cell, r)) {
            break;
        }
        ViewCell next;
        // The search continues from the cell just handled, in the request's direction.
        if (!FindFrom(cell, request.text, false, backward, next)) break;
        cell = next;
    }
    return replaced;
}

// ---- undo --------------------------------------------------------------------------------------

bool LadderEditor::Undo() {
    if (!history_->Undo()) return false;
    // The restored document may have a different number of comment rows, so the mark is dropped
    // and the view clamped.
    ClearMark();
    ClampView();
    return true;
}

bool LadderEditor::Redo() {
    if (!history_->Redo()) return false;
    ClearMark();
    ClampView();
    return true;
}

void LadderEditor::Revert() {
    // Unlike Undo and Redo, the mark is kept here; only the view is clamped to the restored row
    // count.
    history_->Revert();
    ClampView();
}
