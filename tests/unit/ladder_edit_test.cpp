// The ladder editor without windows: cursor bounds, lines and comment rows, mark and clipboard,
// find and replace, undo.
#include "ladder/ladder_edit.h"

#include <gtest/gtest.h>

namespace {

// Fixture with one editor bound to a program and header; each test starts from a new program in a
// ten-row view with the modified flag cleared.
class LadderEdit : public ::testing::Test {
protected:
    LadderProgram program;
    DocumentHeader header;
    // Declared after program and header so both are constructed before the editor that is given
    // them, since members initialise in declaration order.
    LadderEditor ed{program, header};

    void SetUp() override {
        ed.NewProgram();
        // Ten visible rows: the paging, scrolling and thumb numbers in the cursor test are derived
        // from this value.
        ed.rows = 10;
        // Cleared after NewProgram so a test sees the flag set only by its own edits.
        header.modified = false;
    }
    // Places contact "I1" style text at a view row / column.
    void Contact(int row, int column, const char* kn) {
        // The two characters of kn are kind and number, so "I1" passes 'I' and '1'; row is a view
        // row, which differs from the program line once comment rows exist.
        ASSERT_TRUE(ed.SetContact(row, column, kn[0], kn[1]));
    }
    // Places a normal coil at a view row; there is no column argument because a line has one coil
    // cell, column 6.
    void Coil(int row, const char* kn) { ASSERT_TRUE(ed.SetCoil(row, kCoilTypeNormal, kn[0], kn[1])); }
    // Reads by program line, not view row. Column 6 is the coil; contact columns 0, 2 and 4 map
    // through column / 2 to contact slots 0, 1 and 2.
    std::string Cell(int line, int column) const {
        const LadderLine& l = program.lines[line];
        if (column == 6) return {char(l.CoilKind()), char(l.CoilNumber())};
        return {char(l.ContactKind(column / 2)), char(l.ContactNumber(column / 2))};
    }
};

// Screen size gives the grid origin and visible rows: the large flag costs a row at 1024x768 (10
// to 9) but not at 1280x1024, and leaves x0 the same in both pairs.
TEST(LadderGeometryTest, RowsAndOriginFromTheScreen) {
    struct Case {
        int w, h;
        bool large;
        int x0, rows;
    };
    const Case cases[] = {{1024, 768, false, 274, 10}, {1024, 768, true, 274, 9},
                          {1280, 1024, false, 402, 14}, {1280, 1024, true, 402, 14},
                          {640, 480, false, 162, 5}};
    for (const Case& c : cases) {
        const LadderGeometry g = LadderGeometry::FromScreen(c.w, c.h, c.large);
        EXPECT_EQ(g.x0, c.x0) << c.w << "x" << c.h;
        EXPECT_EQ(g.rows, c.rows) << c.w << "x" << c.h << (c.large ? " large" : "");
    }
    // At 1024x768 the first cell starts at x0 + 40 and y 35, and a row is 60 pixels, so y 35 + 180
    // + 10 falls in row 3 and x0 + 465 in the coil column.
    const LadderGeometry g = LadderGeometry::FromScreen(1024, 768, false);
    int col = -1, row = -1;
    EXPECT_TRUE(g.CellAt(g.x0 + 40, 35, col, row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    EXPECT_TRUE(g.CellAt(g.x0 + 465, 35 + 60 * 3 + 10, col, row));
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 3);
    // One pixel left of x0 + 40 or above y 35 is outside the grid and returns false.
    EXPECT_FALSE(g.CellAt(g.x0 + 39, 100, col, row));
    EXPECT_FALSE(g.CellAt(g.x0 + 100, 34, col, row));
}

// End goes to column 6; moving right from it wraps to column 0 of the next row, and moving left
// from column 0 wraps back to column 6 of the row above.
TEST_F(LadderEdit, CursorWrapsAndStopsAtTheEnds) {
    ed.MoveLeft();
    EXPECT_EQ(ed.cursorColumn, 0);
    EXPECT_EQ(ed.CursorViewRow(), 0);
    ed.End();
    ed.MoveRight();
    EXPECT_EQ(ed.cursorColumn, 0);
    EXPECT_EQ(ed.cursorRow, 1);
    ed.MoveLeft();
    EXPECT_EQ(ed.cursorColumn, 6);
    EXPECT_EQ(ed.cursorRow, 0);
    // Bottom row: Down scrolls, the cursor row stays.
    for (int i = 0; i < 9; ++i) ed.MoveDown();
    EXPECT_EQ(ed.cursorRow, 9);
    // With the cursor on the last visible row, one more Down scrolls topLine from 0 to 1.
    ed.MoveDown();
    EXPECT_EQ(ed.cursorRow, 9);
    EXPECT_EQ(ed.topLine, 1);
    // Page down to the last page; the cursor goes to the last row.
    for (int i = 0; i < 6; ++i) ed.PageDown();
    // topLine stops at 30, the 40 program lines less the 10 visible rows; ScrollPos is topLine
    // plus cursorRow, 30 + 9 = 39.
    EXPECT_EQ(ed.topLine, 30);
    EXPECT_EQ(ed.cursorRow, 9);
    EXPECT_EQ(ed.ScrollPos(), 39);
    // Down on the last program line goes nowhere: the view row stays 39.
    ed.MoveDown();
    EXPECT_EQ(ed.CursorViewRow(), 39);
    ed.End();
    ed.MoveRight();
    EXPECT_EQ(ed.cursorColumn, 6) << "the very last cell keeps the cursor";
    // PageUp moves topLine back by the ten visible rows and keeps the cursor row; once topLine is
    // 0, a further PageUp moves the cursor to row 0.
    ed.PageUp();
    EXPECT_EQ(ed.topLine, 20);
    EXPECT_EQ(ed.cursorRow, 9);
    ed.PageUp();
    ed.PageUp();
    EXPECT_EQ(ed.topLine, 0);
    ed.PageUp();
    EXPECT_EQ(ed.cursorRow, 0);
    // Dragging the thumb keeps the cursor row when it can.
    ed.cursorRow = 4;
    // TrackTo takes the wanted scroll position: 20 with cursor row 4 gives topLine 16; 39 would
    // need topLine 35, which clamps to 30, so the cursor row becomes 9 to reach 39.
    ed.TrackTo(20);
    EXPECT_EQ(ed.topLine, 16);
    EXPECT_EQ(ed.cursorRow, 4);
    ed.TrackTo(39);
    EXPECT_EQ(ed.topLine, 30);
    EXPECT_EQ(ed.cursorRow, 9);
}

TEST_F(LadderEdit, InsertLineRefusedWhileLineFortyIsUsed) {
    Contact(0, 0, "I1");
    Contact(39, 2, "M3");
    const LadderProgram before = program;
    EXPECT_FALSE(ed.InsertProgramLine(0));
    EXPECT_EQ(Cell(0, 0), "I1");
    ASSERT_TRUE(ed.ClearCell(39, 2));
    // A vertical link on line 39 counts as use too.
    ASSERT_TRUE(ed.ToggleLink(39, 3));
    EXPECT_FALSE(ed.InsertProgramLine(0));
    ASSERT_TRUE(ed.ToggleLink(39, 3));
    EXPECT_TRUE(ed.InsertProgramLine(0));
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_EQ(Cell(1, 0), "I1");
}

TEST_F(LadderEdit, DeletingALineTakesItsLinksAndMovesTheRestUp) {
    Contact(1, 0, "I1");
    Contact(2, 0, "I2");
    Contact(3, 0, "I3");
    ASSERT_TRUE(ed.ToggleLink(2, 1)); // joins 1 and 2
    ASSERT_TRUE(ed.ToggleLink(3, 1)); // joins 2 and 3
    EXPECT_EQ(program.lines[2][2], kGlyphVerticalThrough);
    ed.DeleteLine(2);
    EXPECT_EQ(Cell(1, 0), "I1");
    EXPECT_EQ(Cell(2, 0), "I3");
    EXPECT_EQ(program.lines[1][2], kGlyphJunctionDown);
    EXPECT_EQ(program.lines[2][2], kGlyphVerticalEnd);
    EXPECT_TRUE(header.modified);
    // Line 0 never keeps a link that moved up onto it.
    ed.DeleteLine(0);
    ed.DeleteLine(0);
    EXPECT_EQ(Cell(0, 0), "I3");
    EXPECT_EQ(program.links[0][2], 0);
}

TEST_F(LadderEdit, CommentRowsShiftWithTheirProgramLines) {
    Contact(0, 0, "I1");
    Contact(1, 0, "I2");
    ASSERT_TRUE(ed.InsertCommentRow(1)); // view: I1, comment, I2
    program.comments[1].lines[0] = "pump";
    EXPECT_EQ(header.commentCount, 1);
    EXPECT_EQ(ed.ViewRows(), 41);
    EXPECT_EQ(ed.LineOfRow(2), 1);
    // Inserting on the comment row puts the new line above it, before I2.
    ASSERT_TRUE(ed.InsertProgramLine(1));
    EXPECT_FALSE(ed.IsCommentRow(1));
    EXPECT_TRUE(ed.IsCommentRow(2));
    // Comment text is indexed by view row, so it moves with its row from index 1 to 2.
    EXPECT_EQ(program.comments[2].lines[0], "pump");
    EXPECT_EQ(Cell(1, 0), "  ");
    EXPECT_EQ(Cell(2, 0), "I2");
    EXPECT_EQ(ed.LineOfRow(3), 2);
    // A comment row at the very end blocks inserting program lines.
    ASSERT_TRUE(ed.InsertCommentRow(ed.ViewRows()));
    EXPECT_FALSE(ed.InsertProgramLine(0));
    ed.DeleteLine(ed.ViewRows() - 1);
    ed.DeleteLine(2);
    EXPECT_EQ(header.commentCount, 0);
    EXPECT_EQ(Cell(2, 0), "I2");
    // 40 program rows plus kMaxComments (120) comment rows give the 160 view rows, and one more
    // insert is refused.
    for (int i = 0; i < kMaxComments; ++i) ASSERT_TRUE(ed.InsertCommentRow(0));
    EXPECT_FALSE(ed.InsertCommentRow(0));
    EXPECT_EQ(ed.ViewRows(), 160);
}

TEST_F(LadderEdit, ClearCellAndBackspace) {
    Contact(0, 0, "I1");
    Contact(1, 0, "I2");
    ASSERT_TRUE(ed.ToggleLink(1, 1));
    // Delete on the contact removes only the contact.
    EXPECT_TRUE(ed.ClearCell(1, 0));
    EXPECT_TRUE(program.links[1].HasVertical(0));
    EXPECT_FALSE(ed.ClearCell(1, 0)) << "empty cell: the caller asks about the line";
    Contact(1, 0, "I2");
    // Backspace from the connector column onto the contact takes the link as well.
    ed.GoTo({1, 1});
    // Backspace moves the cursor from connector column 1 to column 0 and clears both the contact
    // and the link of slot 0.
    ed.Backspace();
    EXPECT_EQ(ed.cursorColumn, 0);
    EXPECT_EQ(Cell(1, 0), "  ");
    EXPECT_FALSE(program.links[1].HasVertical(0));
    Coil(0, "Q1");
    // Clearing the coil cell also blanks its coil type.
    EXPECT_TRUE(ed.ClearCell(0, 6));
    EXPECT_EQ(program.lines[0].CoilType(), kBlank);
    EXPECT_FALSE(ed.ToggleLink(0, 1)) << "no link on the first line";
}

TEST_F(LadderEdit, CapacityCountsContactsWiresAndCoils) {
    // An empty program has 160 free; each placed element, the wire "--" included, takes one, so
    // three contacts and a coil leave 156.
    EXPECT_EQ(ed.Usage().FreeCapacity(), 160);
    Contact(0, 0, "I1");
    Contact(0, 2, "--");
    Contact(0, 4, "D-");
    Coil(0, "Q1");
    EXPECT_EQ(ed.Usage().FreeCapacity(), 156);
}

TEST_F(LadderEdit, MarkEndBeforeStartIsSwapped) {
    // Mark values are one above the view row here: a start at row 4 also sets markEnd to 5, and an
    // end at row 2 gives 3, which lies before the start, so the two are swapped to 3..5.
    ed.GoTo({4, 0});
    EXPECT_TRUE(ed.SetMarkStart());
    EXPECT_EQ(ed.markEnd, 5);
    ed.GoTo({2, 0});
    EXPECT_TRUE(ed.SetMarkEnd());
    EXPECT_EQ(ed.markStart, 3);
    EXPECT_EQ(ed.markEnd, 5);
    // Setting the start at row 2 again would give 3, the value already held, so nothing changes
    // and false is returned.
    EXPECT_FALSE(ed.SetMarkStart()) << "same range again";
}

TEST_F(LadderEdit, PasteBringsBackTheBlockSettingsOfCopiedCoils) {
    Contact(0, 0, "I1");
    Coil(0, "T1");
    Contact(1, 0, "I2");
    // Timer 1's mode and preset are set before the copy so the paste can be checked for bringing
    // them back.
    program.blocks.Timer(1).SetMode(2);
    program.blocks.Timer(1).SetPreset1(1234);
    ed.GoTo({0, 0});
    ed.SetMarkStart();
    ed.GoTo({1, 0});
    ed.SetMarkEnd();
    // Copy takes view rows 0 and 1 and ends the mark.
    ASSERT_TRUE(ed.Copy());
    EXPECT_FALSE(ed.HasMark());
    // Changed after the copy; the paste below must restore 1234.
    program.blocks.Timer(1).SetPreset1(99);
    ed.GoTo({5, 0});
    ASSERT_TRUE(ed.Paste());
    EXPECT_EQ(program.blocks.Timer(1).Preset1(), 1234);
    EXPECT_EQ(program.blocks.Timer(1).Mode(), 2);
    EXPECT_EQ(Cell(5, 0), "I1");
    EXPECT_EQ(Cell(5, 6), "T1");
    EXPECT_EQ(Cell(6, 0), "I2");
    // The cursor ends below the pasted block: view row 5 plus two lines gives 7.
    EXPECT_EQ(ed.CursorViewRow(), 7);
    // No double-use check on paste, and the clipboard stays.
    EXPECT_TRUE(CheckDoubleUse(program).usedTwice);
    EXPECT_TRUE(ed.clipboard.holdsLines);
}

TEST_F(LadderEdit, PasteOverRangeChangesNothing) {
    for (int l = 0; l < 39; ++l) Contact(l, 0, "I1");
    ed.GoTo({0, 0});
    ed.SetMarkStart();
    ed.GoTo({1, 0});
    ed.SetMarkEnd();
    ASSERT_TRUE(ed.Copy());
    program.blocks.Timer(2).SetPreset1(7);
    const LadderProgram before = program;
    header.modified = false;
    EXPECT_FALSE(ed.PasteFits());
    EXPECT_FALSE(ed.Paste());
    EXPECT_FALSE(header.modified);
    // The refused paste leaves every line byte for byte as before, and the flag unset.
    for (int l = 0; l < kLadderLines; ++l) EXPECT_EQ(program.lines[l].bytes, before.lines[l].bytes);
    // One line fits exactly.
    ed.GoTo({0, 0});
    ed.SetMarkStart();
    ed.Copy();
    EXPECT_TRUE(ed.Paste());
    EXPECT_EQ(Cell(39, 0), "I1");
    // Comment rows count against 120.
    for (int i = 0; i < kMaxComments; ++i) ASSERT_TRUE(ed.InsertCommentRow(0));
    ed.GoTo({0, 0});
    ed.SetMarkStart();
    ed.Copy();
    // With 120 comment rows and all 40 lines in use, the paste is refused.
    EXPECT_FALSE(ed.Paste());
}

TEST_F(LadderEdit, CutRemovesTheRangeAndPasteRestoresComments) {
    Contact(0, 0, "I1");
    Contact(1, 0, "I2");
    ASSERT_TRUE(ed.InsertCommentRow(1));
    program.comments[1].lines[2] = "note";
    // The mark covers view rows 1 and 2: the comment row and I2.
    ed.GoTo({1, 0});
    ed.SetMarkStart();
    ed.GoTo({2, 0});
    ed.SetMarkEnd();
    ASSERT_TRUE(ed.Cut());
    EXPECT_EQ(header.commentCount, 0);
    EXPECT_EQ(Cell(0, 0), "I1");
    EXPECT_EQ(Cell(1, 0), "  ");
    ed.GoTo({0, 0});
    ASSERT_TRUE(ed.Paste());
    EXPECT_TRUE(ed.IsCommentRow(0));
    EXPECT_EQ(program.comments[0].lines[2], "note");
    EXPECT_EQ(Cell(0, 0), "I2");
    EXPECT_EQ(Cell(1, 0), "I1");
}

TEST_F(LadderEdit, FindMatchesKindsCaseSensitivelyBothWays) {
    // Before the comment row is added the cells are M1 at row 0, m2 at row 1, coil M3 at row 2 and
    // MA at row 3; the comment at view row 2 moves the last two to view rows 3 and 4.
    Contact(0, 2, "M1");
    Contact(1, 0, "m2");
    Coil(2, "M3");
    Contact(3, 4, "MA");
    ASSERT_TRUE(ed.InsertCommentRow(2)); // comment rows are skipped
    struct Step {
        const char* text;
        bool backward;
        ViewCell expect;
        bool found;
    };
    // Each step starts at the previous step's cursor. "M" matches the kind of M1, M3 and MA but
    // not m2; a failed search leaves the cursor where it was. Blank searches visit only cell
    // columns 0, 2, 4 and 6, skip used cells and pass over comment row 2.
    const Step steps[] = {
        {"M", false, {0, 2}, true},  {"M", false, {3, 6}, true}, {"M", false, {4, 4}, true},
        {"M", false, {4, 4}, false}, {"M", true, {3, 6}, true},  {"m", true, {1, 0}, true},
        {"m", true, {1, 0}, false},  {"MA", false, {4, 4}, true}, {"Q", false, {4, 4}, false},
        // Two blanks (an empty field) find empty cells, forwards and up, over comment rows.
        {"  ", false, {4, 6}, true}, {"  ", true, {4, 2}, true},  {"  ", true, {4, 0}, true},
        {"  ", true, {3, 4}, true},  {"  ", true, {3, 2}, true},  {"  ", true, {3, 0}, true},
        {"  ", true, {1, 6}, true},
    };
    for (const Step& s : steps) {
        // The second field switches to matching symbol names, the third searches backward.
        EXPECT_EQ(ed.Find({s.text, false, s.backward}), s.found) << s.text;
        EXPECT_EQ((ViewCell{ed.CursorViewRow(), ed.cursorColumn}), s.expect) << s.text;
    }
    // Symbol search needs the whole name: "Pump" finds the cell at view row 1 but "Pum" does not,
    // and an empty text matches nothing.
    program.symbols.symbols[SymbolIndex('M', '2')] = "Pump";
    ed.GoTo({0, 0});
    EXPECT_TRUE(ed.Find({"Pump", true, false}));
    EXPECT_EQ(ed.CursorViewRow(), 1);
    EXPECT_FALSE(ed.Find({"Pum", true, false}));
    EXPECT_FALSE(ed.Find({"", true, false})) << "an empty cell has no symbol";
    // A full first line leaves no empty cell above line 2.
    for (int c : {0, 2, 4}) Contact(0, c, "I1");
    Coil(0, "Q1");
    ed.GoTo({1, 0});
    // Searching backward from row 1 has only row 0 to look at, and every cell of it is now used.
    EXPECT_FALSE(ed.Find({"  ", false, true}));
}

TEST_F(LadderEdit, ReplaceRulesAtCoils) {
    Coil(0, "T1");
    Coil(1, "T2");
    Coil(2, "Q1");
    // Q1 gets a rising coil type so a later replace with another kind can be seen resetting it.
    program.lines[2][LadderLine::kCoilType] = kCoilTypeRising;
    struct Case {
        int row;
        const char* with;
        ReplaceCheck expect;
    };
    // In these cases a coil cell refuses I1, lower-case m1 and the wire; T2 would be used twice
    // because row 1 already holds it; T1 onto itself is allowed.
    const Case cases[] = {{0, "I1", ReplaceCheck::Cant},   {0, "m1", ReplaceCheck::Cant},
                          {0, "--", ReplaceCheck::Cant},   {0, "T2", ReplaceCheck::DoubleUsed},
                          {0, "T1", ReplaceCheck::Allowed}, {2, "Q2", ReplaceCheck::Allowed},
                          {2, "M1", ReplaceCheck::Allowed}};
    for (const Case& c : cases)
        EXPECT_EQ(ed.ReplaceAt({c.row, 6}, c.with[0], c.with[1]), c.expect) << c.with;
    // Row 0 still holds T1, and row 2 ends with the last allowed replace, M1.
    EXPECT_EQ(Cell(0, 6), "T1");
    EXPECT_EQ(Cell(2, 6), "M1");
    EXPECT_EQ(program.lines[2].CoilType(), kCoilTypeNormal) << "a new kind gets the normal type";
    // Replacing with two blanks empties the coil, blanking both kind and type.
    EXPECT_EQ(ed.ReplaceAt({1, 6}, ' ', ' '), ReplaceCheck::Allowed);
    EXPECT_EQ(program.lines[1].CoilKind(), kBlank);
    EXPECT_EQ(program.lines[1].CoilType(), kBlank);
    // Filling empty cells: a coil put into an empty coil cell is a normal coil.
    EXPECT_TRUE(ed.Matches({1, 6}, "  ", false));
    EXPECT_EQ(ed.ReplaceAt({1, 6}, 'T', '3'), ReplaceCheck::Allowed);
    EXPECT_EQ(program.lines[1].CoilType(), kCoilTypeNormal);
    // Lower case is allowed in a contact cell.
    EXPECT_EQ(ed.ReplaceAt({1, 0}, 'i', '4'), ReplaceCheck::Allowed);
    EXPECT_EQ(Cell(1, 0), "i4");
}

TEST_F(LadderEdit, ReplaceAllStopsWhereTheAnswerIsNo) {
    Contact(0, 0, "M1");
    Coil(1, "M1");
    Contact(2, 0, "M1");
    Coil(3, "M1");
    // Replaces M1 with I2 from the start; the first match is found from the same origin the run
    // will use.
    ReplaceRequest r{"M1", 'I', '2', ReplaceDirection::FromStart, true};
    ViewCell first;
    ASSERT_TRUE(ed.FindFrom(ed.ReplaceOrigin(r), r.text, false, false, first));
    int asked = 0;
    // The callback is asked only for cells that cannot be replaced, here the M1 coil at view row
    // 1; answering false stops the run, so only the row 0 contact was replaced and n is 1.
    const int n = ed.ReplaceAll(r, first, [&](ViewCell c, ReplaceCheck check) {
        ++asked;
        EXPECT_EQ(c, (ViewCell{1, 6}));
        EXPECT_EQ(check, ReplaceCheck::Cant);
        return false;
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Cell(0, 0), "I2");
    EXPECT_EQ(Cell(2, 0), "M1");
    // Yes skips the refused coil and goes on.
    ASSERT_TRUE(ed.FindFrom(ed.ReplaceOrigin(r), r.text, false, false, first));
    // With row 0 done, the run starts at the coil on row 1, skips it and the coil on row 3, and
    // replaces only the row 2 contact.
    EXPECT_EQ(ed.ReplaceAll(r, first, [](ViewCell, ReplaceCheck) { return true; }), 1);
    EXPECT_EQ(Cell(2, 0), "I2");
    EXPECT_EQ(Cell(3, 6), "M1");
}

TEST_F(LadderEdit, UndoAndRedoRestoreTheWholeProgram) {
    Contact(0, 0, "I1");
    ASSERT_TRUE(ed.InsertCommentRow(0));
    program.comments[0].lines[0] = "x";
    ed.GoTo({1, 0});
    ed.SetMarkStart();
    ASSERT_TRUE(ed.Cut());
    EXPECT_EQ(Cell(0, 0), "  ");
    ASSERT_TRUE(ed.Undo());
    EXPECT_EQ(Cell(0, 0), "I1");
    ASSERT_TRUE(ed.Undo());
    EXPECT_EQ(header.commentCount, 0);
    EXPECT_EQ(Cell(0, 0), "I1");
    ASSERT_TRUE(ed.Undo());
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_FALSE(ed.Undo());
    ASSERT_TRUE(ed.Redo());
    ASSERT_TRUE(ed.Redo());
    EXPECT_EQ(header.commentCount, 1);
    EXPECT_EQ(ed.LineOfRow(1), 0);
    // A new edit drops what could be redone.
    Contact(1, 2, "Q1");
    EXPECT_FALSE(ed.Redo());
    // A snapshot that changed nothing is dropped, and gives back what could be redone.
    ASSERT_TRUE(ed.Undo());
    // An open snapshot holds redo back; with no change since, dropping it returns the Q1 step to
    // redo.
    ed.Snapshot();
    EXPECT_FALSE(ed.CanRedo());
    EXPECT_TRUE(ed.DropSnapshotIfUnchanged());
    ASSERT_TRUE(ed.Redo());
    EXPECT_EQ(Cell(0, 2), "Q1");
    ASSERT_TRUE(ed.Undo());
    EXPECT_EQ(Cell(0, 2), "  ");
}

// Symbols, the title block and whole-program operations share the one history: undoing an earlier
// edit never takes a later change of another part with it.
TEST_F(LadderEdit, UndoStepsOverEveryPartOfTheDocument) {
    // A shared history covers program, header and parameters; the second editor records its
    // contact through it, and each Snapshot records the direct change made before it as a step.
    ParameterDocument params;
    DocumentHistory history(program, header, &params);
    LadderEditor doc(program, header, &history);
    ASSERT_TRUE(doc.SetContact(0, 0, 'I', '1'));
    history.Snapshot();
    program.symbols.symbols[SymbolIndex('I', '1')] = "Start";
    history.Snapshot();
    ResetProgram(program, header);
    history.Snapshot();
    header.title[TitleField::Title] = "Pump";
    history.Snapshot();
    // Left without a snapshot: the first Undo still takes it back and keeps the title.
    params.set.rows[3][0].setting = 4200;
    params.stationDescriptions[1] = "Line 1";

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(params.set.rows[3][0].setting, 0);
    EXPECT_EQ(params.stationDescriptions[1], "");
    EXPECT_EQ(header.title[TitleField::Title], "Pump");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(header.title[TitleField::Title], "");
    EXPECT_EQ(Cell(0, 0), "  ") << "still cleared";
    // Undoing the reset brings back both the contact and the symbol as they were before it.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Cell(0, 0), "I1") << "the program before the clear";
    EXPECT_EQ(program.symbols.symbols[SymbolIndex('I', '1')], "Start");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(program.symbols.symbols[SymbolIndex('I', '1')], "");
    EXPECT_EQ(Cell(0, 0), "I1");
    // The editor's Undo works on the same history, so it takes the oldest step and leaves nothing
    // to undo.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_FALSE(history.CanUndo());
    // Five redos replay every step, the parameter change that never had a snapshot included.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(history.Redo());
    EXPECT_EQ(params.set.rows[3][0].setting, 4200);
    EXPECT_EQ(header.title[TitleField::Title], "Pump");
    EXPECT_EQ(Cell(0, 0), "  ");

    // A value kept by Keep (written to a drive) survives every undo.
    history.Keep([](DocumentState& s) { s.settings[3][0] = 4200; });
    while (history.Undo()) {
    }
    EXPECT_EQ(params.set.rows[3][0].setting, 4200);
}

// A step begun and cancelled (a comment row inserted, its dialog cancelled) leaves the document
// exactly as it was, unmodified included.
TEST_F(LadderEdit, RevertRestoresTheModifiedFlag) {
    header.modified = false;
    ASSERT_TRUE(ed.InsertCommentRow(0));
    EXPECT_TRUE(header.modified);
    // Revert takes back the open step entirely: the comment row goes, the flag returns to false
    // and no undo step remains.
    ed.Revert();
    EXPECT_FALSE(header.modified);
    EXPECT_EQ(header.commentCount, 0);
    EXPECT_FALSE(ed.CanUndo());
    // Backspace over an empty cell changes nothing and adds no step.
    ed.GoTo({0, 2});
    ed.Backspace();
    EXPECT_FALSE(header.modified);
    EXPECT_FALSE(ed.CanUndo());
}

} // namespace
