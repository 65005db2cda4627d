// The ladder window driven through the client as a person does: keys, tools, the Mark menu,
// find and replace, live mode; and pictures of what it draws.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/keys.h"
#include "ladder/find_fields.h"
#include "ladder/ui/ladder_painter.h"
#include "ladder/ui/my_edit_child.h"
#include "res/string_ids.h"
#include "support/gui_test.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Fixture with a fresh ladder program with no symbols, cleared live states, edit mode (neither
// monitor nor simulator) and a 1016×640 child window over the app's client.
class LadderWindowTest : public GuiTest {
protected:
    MyEditClient* client = nullptr;
    std::unique_ptr<MyEditChild> child;

    void SetUp() override {
        GuiTest::SetUp();
        client = &StartApp().Frame().Client();
        AppDocument& doc = TheDocument();
        doc.header.kind = DocumentKind::PlcLadder;
        ResetProgram(doc.program, doc.header);
        doc.program.symbols.Clear();
        ClearLiveStates(doc.live, doc.analog);
        client->State().documentOpen = true;
        client->State().monitorMode = client->State().simulatorMode = false;
        client->State().simulationRunning = false;
        child = std::make_unique<MyEditChild>(client);
        child->SetGeometry({0, 0, 1016, 640});
        child->Show(true);
        // Code 4 starts the child on a new document. modified is cleared after it, so each test
        // begins unmodified.
        Send(4);
        doc.header.modified = false;
    }
    void TearDown() override {
        child.reset();
        GuiTest::TearDown();
    }
    // Document-family codes go to the child: 4 for a new document, 53 find, 54 replace, 31 and up
    // for tools.
    void Send(int code) { gui::Window::Send(child.get(), code, kFamilyDocument); }
    void Key(int vk) {
        client->OnKeyDown(vk);
        client->OnKeyUp(vk);
    }
    // The flag pair is {ctrl, shift}, so Shift is the second flag and Ctrl the first.
    void ShiftKey(int vk) {
        client->OnKeyDown(vk, {false, true});
        client->OnKeyUp(vk, {false, true});
    }
    void CtrlKey(int vk) {
        client->OnKeyDown(vk, {true, false});
        client->OnKeyUp(vk, {true, false});
    }
    LadderEditor& Ed() { return child->Editor(); }
    LadderProgram& Program() { return TheDocument().program; }
    // Column 6 is the coil. Contact columns 0, 2 and 4 map to contact index column / 2, that is 0,
    // 1 and 2.
    std::string Cell(int line, int column) {
        const LadderLine& l = Program().lines[line];
        if (column == 6) return {char(l.CoilKind()), char(l.CoilNumber())};
        return {char(l.ContactKind(column / 2)), char(l.ContactNumber(column / 2))};
    }
    // The ASSERT returns only from this helper when the editor refuses the element.
    void Put(int row, int column, const char* kn) { ASSERT_TRUE(Ed().SetContact(row, column, kn[0], kn[1])); }
    void PutCoil(int row, std::uint8_t type, const char* kn) { ASSERT_TRUE(Ed().SetCoil(row, type, kn[0], kn[1])); }
    void OkDialog(int id) {
        OnDialog(id, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    }
    // A point 30 px inside the cell's top-left corner, in the child's coordinates.
    gui::Point CellPoint(int column, int row) {
        const LadderGeometry& g = child->Geometry();
        return {g.CellLeft(column) + 30, g.RowTop(row) + 30};
    }
    void Click(int column, int row) {
        // Moving first gives the child a hover position before the press, as a real click would.
        child->OnMouseMove(CellPoint(column, row));
        child->OnMouseDown(gui::MouseButton::Left, CellPoint(column, row));
        child->OnMouseUp(gui::MouseButton::Left, CellPoint(column, row));
    }
};

TEST_F(LadderWindowTest, KeyboardBuildsARungJoinedToBothRails) {
    // Each dialog is queued before the key that opens it: the contact dialog for I, then the coil
    // dialog for Q after End jumps to the coil column.
    OkDialog(30);
    Key('I');
    Key('A');
    Key(gui::vk::End);
    OkDialog(31);
    Key('Q');
    EXPECT_EQ(Cell(0, 0), "I1");
    EXPECT_EQ(Cell(0, 2), "--");
    EXPECT_EQ(Cell(0, 6), "Q1");
    EXPECT_EQ(Program().lines[0].CoilType(), kCoilTypeNormal);
    EXPECT_EQ(Ed().Usage().FreeCapacity(), 157);
    EXPECT_TRUE(TheDocument().header.modified);
    EXPECT_EQ(Ed().CursorViewRow(), 1) << "after the coil the cursor goes to the next line";
    EXPECT_EQ(Ed().cursorColumn, 0);
    Grab(*child, "ladder_keyboard_rung");
    // Undo takes the coil and then the wire away; redo brings the coil back.
    CtrlKey('Z');
    EXPECT_EQ(Cell(0, 6), "  ");
    CtrlKey('Z');
    EXPECT_EQ(Cell(0, 2), "  ");
    CtrlKey('Y');
    CtrlKey('Y');
    EXPECT_EQ(Cell(0, 6), "Q1");
}

TEST_F(LadderWindowTest, KeysActByColumn) {
    struct Case {
        int row, column, key;
        bool shift;
        int dialog;          // template expected to open (then cancelled), 0 = none
        int expectLink;      // vertical link flag expected at (row, column) afterwards, -1 = skip
        const char* expectCell; // cell text afterwards, nullptr = skip
    };
    // Odd columns are connectors, where L and Space toggle a vertical link. Even columns take
    // contacts and column 6 the coil. Keys that open a dialog find a queued Cancel, so nothing is
    // placed.
    const Case cases[] = {
        {1, 1, 'L', false, 0, kLinkVertical, nullptr},
        {0, 1, 'L', false, 0, 0, nullptr},             // never a link on the first line
        {1, 3, gui::vk::Space, false, 0, kLinkVertical, nullptr},
        {4, 1, 'A', false, 0, 0, nullptr},             // a wire needs a contact column
        {2, 2, 'A', false, 0, -1, "--"},
        {2, 6, 'I', false, 0, -1, "  "},               // no I coil
        {2, 6, 'D', false, 0, -1, "  "},
        {2, 6, 'T', false, 31, -1, "  "},
        {2, 4, 'M', true, 30, -1, "  "},
        {2, 4, gui::vk::Space, false, 30, -1, "  "},
        {3, 6, gui::vk::Space, false, 31, -1, "  "},
    };
    for (const Case& c : cases) {
        Ed().GoTo({c.row, c.column});
        if (c.dialog) OnDialog(c.dialog, [](gui::Dialog& d) { d.Press(gui::IdCancel); });
        c.shift ? ShiftKey(c.key) : Key(c.key);
        // An empty dialogSteps shows each queued handler was used, so every expected dialog did
        // open.
        EXPECT_TRUE(host().dialogSteps.empty()) << "key " << c.key << " at column " << c.column;
        if (c.expectLink >= 0) {
            EXPECT_EQ(Program().links[c.row][LadderLine::ConnectorByte(c.column)], c.expectLink)
                << "key " << c.key << " at column " << c.column;
        }
        if (c.expectCell) {
            EXPECT_EQ(Cell(c.row, c.column), c.expectCell) << "key " << c.key;
        }
    }
    // Shift chose NC for M: the kind remembers it for the next placement.
    EXPECT_TRUE(Ed().negate[NegateIndex('M')]);
    EXPECT_EQ(host().messages.size(), 0u);
}

// A new contact starts at its kind's last number; a new coil always at 1, key or tool alike.
TEST_F(LadderWindowTest, NewCoilsStartAtNumberOneAndContactsAtTheLastNumber) {
    // The T contact dialog shows T's last number, 5. Every coil dialog, by key or by tool, shows
    // 1, even for Q whose last number is 2.
    Ed().lastNumber[LastNumberIndex('T')] = 5;
    Ed().lastNumber[LastNumberIndex('Q')] = 2;
    struct Case {
        const char* name;
        int column;
        bool tool;
        char kind;
        int dialog;
        const char* number;
    };
    const Case cases[] = {
        {"T key on a contact", 0, false, 'T', 30, "5"},
        {"T key on the coil", 6, false, 'T', 31, "1"},
        {"Q key on the coil", 6, false, 'Q', 31, "1"},
        {"T tool on the coil", 6, true, 'T', 31, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        OnDialog(c.dialog, [&](gui::Dialog& d) {
            shown = d.GetText(105);
            d.Press(gui::IdCancel);
        });
        if (c.tool) {
            // Tool codes start at 31, so tool X is sent as 31 + X - 1.
            Send(31 + tool::T - 1);
            Click(c.column, 2);
            child->OnMouseDown(gui::MouseButton::Right, CellPoint(c.column, 2)); // drops the tool
        } else {
            Ed().GoTo({2, c.column});
            Key(c.kind);
        }
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(shown, c.number);
    }
}

// A click in the strip under the last whole row scrolls one line and puts the cursor there; at
// the end of the program there is nothing more to scroll to.
TEST_F(LadderWindowTest, AClickUnderTheLastRowScrollsOneLine) {
    const LadderGeometry& g = child->Geometry();
    // 20 px into the strip below the last whole row, still inside the grid.
    const gui::Point below{g.CellLeft(2) + 30, g.RowTop(g.rows) + 20};
    ASSERT_LE(below.y, g.GridBottom());
    child->OnMouseMove(below);
    child->OnMouseDown(gui::MouseButton::Left, below);
    // One line is scrolled: topLine becomes 1, the cursor lands on view row g.rows, and its column
    // is the clicked one.
    EXPECT_EQ(Ed().topLine, 1);
    EXPECT_EQ(Ed().CursorViewRow(), g.rows);
    EXPECT_EQ(Ed().cursorColumn, 2);

    // With the cursor on the last view row, the same click leaves topLine where it was.
    Ed().GoTo({Ed().ViewRows() - 1, 0});
    const int top = Ed().topLine;
    child->OnMouseMove(below);
    child->OnMouseDown(gui::MouseButton::Left, below);
    EXPECT_EQ(Ed().topLine, top);
    EXPECT_EQ(Ed().CursorViewRow(), Ed().ViewRows() - 1);
}

TEST_F(LadderWindowTest, ToolsActByColumn) {
    Send(31 + tool::Wire - 1);
    Click(0, 0);
    EXPECT_EQ(Cell(0, 0), "--");
    const int beeps = host().beeps;
    // Column 1 is a connector, so the wire tool beeps there, which is beep one.
    Click(1, 1); // wire on a connector: refused
    EXPECT_EQ(host().beeps, beeps + 1);
    Send(31 + tool::Link - 1);
    Click(3, 2);
    EXPECT_TRUE(Program().links[2].HasVertical(1));
    Click(3, 0);
    EXPECT_FALSE(Program().links[0].HasVertical(1));
    Send(31 + tool::I - 1);
    Click(6, 1); // I has no coil
    EXPECT_EQ(host().beeps, beeps + 2) << "no beep for a link on line 1, nothing happens";
    // A right click only drops the tool.
    child->OnMouseDown(gui::MouseButton::Right, CellPoint(0, 0));
    EXPECT_EQ(Ed().currentTool, tool::None);
    EXPECT_EQ(child->Pointer(), 0);
}

TEST_F(LadderWindowTest, ShiftWithAToolClickPlacesTheNormallyClosedContact) {
    Send(31 + tool::M - 1);
    const struct {
        bool shift;
        const char* placed;
    } cases[] = {{false, "M1"}, {true, "m1"}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // Shift is held only across the click. The contact dialog is accepted as it opens, and the
        // kind comes out lowercase.
        if (cases[row].shift) client->OnKeyDown(gui::vk::Shift, {false, true});
        OkDialog(30);
        Click(0, row);
        if (cases[row].shift) client->OnKeyUp(gui::vk::Shift);
        EXPECT_EQ(Cell(row, 0), cases[row].placed);
    }
}

TEST_F(LadderWindowTest, InsertRefusedWhileTheLastLineIsUsed) {
    Put(0, 0, "I1");
    Put(39, 4, "I2");
    Key(gui::vk::Insert);
    EXPECT_EQ(Cell(0, 0), "I1");
    Ed().ClearCell(39, 4);
    Key(gui::vk::Insert);
    EXPECT_EQ(Cell(1, 0), "I1");
}

TEST_F(LadderWindowTest, DeleteAsksBeforeRemovingALine) {
    Put(2, 0, "I1");
    Put(3, 0, "I2");
    Ed().GoTo({2, 0});
    Key(gui::vk::Delete); // the element first
    EXPECT_EQ(Cell(2, 0), "  ");
    EXPECT_TRUE(host().messages.empty());
    Answer(gui::Answer::No);
    Key(gui::vk::Delete);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "To Delete Line 03.\nYES ? or NO ?");
    EXPECT_EQ(host().messages[0].caption, "Message");
    EXPECT_EQ(host().messages[0].defaultAnswer, gui::Answer::No); // Enter keeps the line
    EXPECT_EQ(Cell(3, 0), "I2");
    Answer(gui::Answer::Yes);
    Key(gui::vk::Delete);
    EXPECT_EQ(Cell(2, 0), "I2");
}

TEST_F(LadderWindowTest, MarkMenuCopyPasteAndOverRange) {
    PutCoil(0, kCoilTypeNormal, "T1");
    Program().blocks.Timer(1).SetPreset1(50);
    Ed().GoTo({4, 0});
    // Rows 4 and 2, marked in that order, give start 3 and end 5: the range is ordered and
    // numbered from 1.
    child->OnCommand(20001);
    Ed().GoTo({2, 0});
    child->OnCommand(20002);
    EXPECT_EQ(Ed().markStart, 3);
    EXPECT_EQ(Ed().markEnd, 5);
    Grab(*child, "ladder_marked_range");
    Ed().GoTo({0, 0});
    child->OnCommand(20001);
    child->OnCommand(20004);
    Program().blocks.Timer(1).SetPreset1(9);
    Ed().GoTo({1, 0});
    CtrlKey('V');
    EXPECT_EQ(Cell(1, 6), "T1");
    EXPECT_EQ(Program().blocks.Timer(1).Preset1(), 50);

    // With all 40 lines used, a paste is refused with an error box and no line changes.
    for (int l = 0; l < 40; ++l) Put(l, 0, "M1");
    const LadderProgram before = Program();
    Answer(gui::Answer::Ok);
    CtrlKey('V');
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, "Error Message");
    EXPECT_EQ(host().messages[0].text.rfind("Can't Paste!! Over Range!!", 0), 0u);
    for (int l = 0; l < 40; ++l) EXPECT_EQ(Program().lines[l].bytes, before.lines[l].bytes);
}

TEST_F(LadderWindowTest, FindBothWaysAndNotFound) {
    Put(1, 2, "M1");
    Put(5, 0, "M2");
    LadderSearch& s = TheLadderSearch();
    s = LadderSearch{};
    s.contactText = "M";
    Send(53);
    EXPECT_EQ(Ed().CursorViewRow(), 1);
    EXPECT_EQ(Ed().cursorColumn, 2);
    Send(53);
    EXPECT_EQ(Ed().CursorViewRow(), 5);
    Answer(gui::Answer::Ok);
    Send(53);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Search Contact/Coil 'M' not found.");
    EXPECT_EQ(host().messages[0].caption, "Search Message");
    s.direction = LadderSearch::kUp;
    Send(53);
    EXPECT_EQ(Ed().CursorViewRow(), 1);
    s.bySymbol = true;
    s.symbolText = "Valve";
    Answer(gui::Answer::Ok);
    Send(53);
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[1].text, "Search Symbol 'Valve' not found.");

    // An empty field searches empty cells (two blanks), forwards and up.
    s = LadderSearch{};
    s.contactText = "  ";
    Ed().GoTo({5, 0});
    // From (5, 0), which holds M2, the next empty cell is (5, 2). Up from (1, 4), (1, 2) holds M1,
    // so the search lands on (1, 0).
    Send(53);
    EXPECT_EQ((ViewCell{Ed().CursorViewRow(), Ed().cursorColumn}), (ViewCell{5, 2}));
    s.direction = LadderSearch::kUp;
    Ed().GoTo({1, 4});
    Send(53);
    EXPECT_EQ((ViewCell{Ed().CursorViewRow(), Ed().cursorColumn}), (ViewCell{1, 0}));
    EXPECT_EQ(host().messages.size(), 2u) << "found, so no message";
}

TEST_F(LadderWindowTest, ReplaceAllStopsAtNo) {
    Put(0, 0, "M1");
    PutCoil(1, kCoilTypeNormal, "M1");
    Put(2, 0, "M1");
    LadderSearch& s = TheLadderSearch();
    s = LadderSearch{};
    s.contactText = "M1";
    s.newText = "I3";
    s.direction = LadderSearch::kFromStart;
    s.replaceAll = true;
    Answer(gui::Answer::Yes); // "Are You Sure ? Replace it."
    Answer(gui::Answer::No);  // can't put I3 into a coil: stop
    Send(54);
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[0].text, "Are You Sure ? Replace it.");
    EXPECT_EQ(host().messages[0].defaultAnswer, gui::Answer::No);
    EXPECT_NE(host().messages[1].text.find("Can't Replace M1 with I3 in Here !!"), std::string::npos);
    EXPECT_EQ(host().messages[1].defaultAnswer, gui::Answer::No);
    EXPECT_NE(host().messages[1].text.find("To continue... (Yes/No)??"), std::string::npos);
    EXPECT_EQ(Cell(0, 0), "I3");
    EXPECT_EQ(Cell(1, 6), "M1");
    EXPECT_EQ(Cell(2, 0), "M1");
    // Single replace asks first; No leaves the program as it is.
    s.replaceAll = false;
    // A single replace confirms with a box whose default is Cancel, and No leaves the coil as it
    // was.
    Answer(gui::Answer::No);
    Send(54);
    EXPECT_EQ(host().messages.back().text, "Are You Sure ? Replace 'M1' with 'I3'.");
    EXPECT_EQ(host().messages.back().defaultAnswer, gui::Answer::Cancel);
    EXPECT_EQ(Cell(1, 6), "M1");

    // Empty cells are found and filled too: up from the start of line 4, the empty coil of line 3.
    s.contactText = "  ";
    s.newText = "Q2";
    s.direction = LadderSearch::kUp;
    Ed().GoTo({3, 0});
    Answer(gui::Answer::Yes);
    Send(54);
    EXPECT_EQ(host().messages.back().text, "Are You Sure ? Replace '  ' with 'Q2'.");
    EXPECT_EQ(Cell(2, 6), "Q2");
    EXPECT_EQ(Program().lines[2].CoilType(), kCoilTypeNormal);
    // And an empty new field empties what it finds.
    s.contactText = "Q2";
    s.newText = "  ";
    s.direction = LadderSearch::kFromStart;
    Answer(gui::Answer::Yes);
    Send(54);
    EXPECT_EQ(Cell(2, 6), "  ");
    EXPECT_EQ(Program().lines[2].CoilType(), kBlank);
}

TEST_F(LadderWindowTest, LiveModeRefusesEditsSilently) {
    Put(0, 0, "I1");
    client->State().monitorMode = true;
    TheDocument().header.modified = false;
    // In monitor mode editing keys, undo and tools are all ignored, with no message and no
    // modified flag, and Mark command 20001 is disabled.
    for (int key : {int('A'), int('I'), int('N'), gui::vk::Insert, gui::vk::Delete, gui::vk::Back,
                    gui::vk::Return, gui::vk::Space})
        Key(key);
    CtrlKey('Z');
    Send(31); // a tool
    EXPECT_EQ(Ed().currentTool, tool::None);
    EXPECT_EQ(Cell(0, 0), "I1");
    EXPECT_FALSE(TheDocument().header.modified);
    EXPECT_TRUE(host().messages.empty());
    gui::CommandState st;
    child->OnCommandEnable(20001, st);
    EXPECT_FALSE(st.enabled);
    // Moving still works.
    Key(gui::vk::Down);
    EXPECT_EQ(Ed().CursorViewRow(), 1);
}

// Inserting a comment row and cancelling its dialog leaves the document as it was, unmodified
// included; so does a cancelled edit of an existing comment row.
TEST_F(LadderWindowTest, CancelledCommentDialogsLeaveTheDocumentUnmodified) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // The N key and the N tool insert a comment row; Space on comment row 0 edits it. The tool
    // case then sends code 31 and right-clicks to drop the tool. Each case starts from (2, 0).
    const Case cases[] = {
        {"key N", [this] { Key('N'); }},
        {"tool N", [this] { Send(31 + tool::InsertComment - 1); Click(0, 1); Send(31); child->OnMouseDown(gui::MouseButton::Right, CellPoint(0, 0)); }},
        {"Space on a comment row", [this] { Ed().GoTo({0, 0}); Key(gui::vk::Space); }},
    };
    Put(1, 0, "I1");
    ASSERT_TRUE(Ed().InsertCommentRow(0));
    TheDocument().header.modified = false;
    const LadderProgram before = Program();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ed().GoTo({2, 0});
        OnDialog(21, [](gui::Dialog& d) {
            d.Type(101, "never kept");
            d.Press(gui::IdCancel);
        });
        c.act();
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_FALSE(TheDocument().header.modified);
        // The only comment row is the one inserted before the loop, so the count stays at 1.
        EXPECT_EQ(TheDocument().header.commentCount, 1);
        EXPECT_EQ(Program().rowKinds.bytes, before.rowKinds.bytes);
        EXPECT_EQ(Program().comments[0].lines, before.comments[0].lines);
    }
}

// Undo and redo reach every change: Clear Program, the symbol table and the title block go
// through the same steps as the grid, and the Edit menu greys them when there is nothing to do.
TEST_F(LadderWindowTest, UndoCoversClearProgramAndSymbols) {
    MyFrame& frame = *client->Frame();
    auto menuState = [&](int id) {
        frame.RefreshCommands();
        return frame.StateOf(id).enabled;
    };
    EXPECT_FALSE(menuState(cmd::Undo));
    EXPECT_FALSE(menuState(cmd::Redo));
    // Popup 2 is the Edit menu, whose first two items are Undo and Redo.
    const std::vector<std::string> edit = frame.PopupTexts(2);
    ASSERT_GE(edit.size(), 2u);
    EXPECT_EQ(edit[0], "&Undo\tCtrl+Z");
    EXPECT_EQ(edit[1], "Re&do\tCtrl+Y");

    Put(0, 0, "I1");
    OnDialog(16, [](gui::Dialog& d) {
        d.Type(113, "Start");
        d.Press(gui::IdOk);
    });
    client->OnCommand(cmd::Symbol);
    const int symbol = SymbolIndex('I', '1');
    EXPECT_EQ(Program().symbols.symbols[symbol], "Start");
    EXPECT_TRUE(menuState(cmd::Undo));
    client->OnCommand(cmd::ClearProgram);
    EXPECT_EQ(Cell(0, 0), "  ");
    Put(3, 0, "M1");
    OnDialog(16, [](gui::Dialog& d) { d.Press(gui::IdCancel); });
    // Undo goes back through M1, then the clear, then the symbol. The cancelled symbol dialog adds
    // no step.
    client->OnCommand(cmd::Symbol); // cancelled: no step of its own

    CtrlKey('Z'); // M1
    EXPECT_EQ(Cell(3, 0), "  ");
    CtrlKey('Z'); // the clear
    EXPECT_EQ(Cell(0, 0), "I1");
    EXPECT_EQ(Program().symbols.symbols[symbol], "Start") << "the symbol edited before the clear stays";
    EXPECT_TRUE(menuState(cmd::Redo));
    client->OnCommand(cmd::Undo); // the symbol, from the Edit menu
    EXPECT_EQ(Program().symbols.symbols[symbol], "");
    EXPECT_EQ(Cell(0, 0), "I1");
    // Two redos apply the symbol and then the clear again, in the order they were undone.
    CtrlKey('Y');
    CtrlKey('Y');
    EXPECT_EQ(Cell(0, 0), "  ");
    EXPECT_EQ(Program().symbols.symbols[symbol], "Start");
    EXPECT_TRUE(TheDocument().header.modified);

    // Nothing is undone while the ladder is live.
    client->State().monitorMode = true;
    EXPECT_FALSE(menuState(cmd::Undo));
    CtrlKey('Z');
    EXPECT_EQ(Program().symbols.symbols[symbol], "Start");
    client->State().monitorMode = false;
    // A new document starts without history.
    Send(4);
    EXPECT_FALSE(menuState(cmd::Undo));
    EXPECT_FALSE(menuState(cmd::Redo));
}

// The info box shows an analog comparator's limits as the coil dialog does, upper then lower, in
// the input's format with its unit; the second preset of a two-timer block is a live value (magenta) while live.
TEST_F(LadderWindowTest, InfoBoxShowsAnalogValuesInTheirFormat) {
    PutCoil(0, kCoilTypeNormal, "G1");
    AnalogCompareRecord& g = Program().blocks.AnalogCompare(1);
    // Comparator limits are stored in hundredths and shown in the frequency format: lower 200 as
    // 002.00 and upper 6000 as 060.00, never as raw 00200.
    g.SetModeAndSource(3, 3);
    g.SetUnit(static_cast<int>(AnalogUnit::Freq));
    g.SetLowerLimit(200);
    g.SetUpperLimit(6000);
    PutCoil(1, kCoilTypeNormal, "T1");
    TimerRecord& t = Program().blocks.Timer(1);
    t.SetMode(7);
    t.SetTimeBases(7, kTimeBase1s, kTimeBase1s);
    t.SetPreset1(25);
    t.SetPreset2(40);
    auto drawn = [&](const std::string& text) -> const gui::Host::DrawnText* {
        for (const auto& d : host().texts)
            if (d.text == text) return &d;
        return nullptr;
    };
    host().recordTexts = true;
    Ed().GoTo({0, 6});
    host().texts.clear();
    Grab(*child, "ladder_info_analog");
    ASSERT_NE(drawn("002.00"), nullptr);
    ASSERT_NE(drawn("060.00"), nullptr);
    EXPECT_LT(drawn("060.00")->y, drawn("002.00")->y) << "the upper limit comes first, as in the dialog";
    ASSERT_NE(drawn("Hz"), nullptr);
    // The unit label's x is fixed relative to the grid origin, x0 + 572.
    EXPECT_EQ(drawn("Hz")->x, child->Geometry().x0 + 572) << "the unit sits under the block's name";
    EXPECT_EQ(drawn("00200"), nullptr);

    Ed().GoTo({1, 6});
    client->State().monitorMode = true;
    host().texts.clear();
    Grab(*child, "ladder_info_two_timers_live");
    const gui::Host::DrawnText* second = drawn("0040");
    ASSERT_NE(second, nullptr);
    // Timer 1 in mode 7 shows its second preset, 40, as 0040: magenta in monitor mode and black
    // otherwise.
    EXPECT_EQ(second->color, gui::Color::Rgb(255, 0, 255));
    client->State().monitorMode = false;
    host().texts.clear();
    Grab(*child, "ladder_info_two_timers");
    ASSERT_NE(drawn("0040"), nullptr);
    EXPECT_EQ(drawn("0040")->color, gui::Color::Rgb(0, 0, 0));
    host().recordTexts = false;
}

// The info box writes each value in the coil dialog's own format.
TEST_F(LadderWindowTest, InfoBoxShowsValuesInTheCoilDialogsFormat) {
    TimerRecord& tenths = Program().blocks.Timer(1);
    tenths.SetMode(1);
    tenths.SetTimeBases(1, kTimeBase100ms, kTimeBase100ms);
    tenths.SetPreset1(12);
    TimerRecord& seconds = Program().blocks.Timer(2);
    seconds.SetMode(1);
    seconds.SetTimeBases(1, kTimeBase1s, kTimeBase1s);
    seconds.SetPreset1(12);
    ControlBlockRecord& f = Program().blocks.ControlBlock(1);
    f.SetFrequencySources(kFrequencySourceValue, kFrequencySourceValue);
    f.SetAccelTime(1);
    f.SetDecelTime(25);
    f.SetFrequency1(0);
    f.SetFrequency2(6000);
    PutCoil(0, kCoilTypeNormal, "T1");
    PutCoil(1, kCoilTypeNormal, "T2");
    PutCoil(2, kCoilTypeNormal, "F1");
    const struct {
        int row;
        std::vector<std::string> texts;
    } cases[] = {{0, {"001.2"}}, {1, {"0012"}}, {2, {"0000.1", "0002.5", "000.00", "060.00"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Ed().GoTo({c.row, 6});
        host().recordTexts = true;
        host().texts.clear();
        Grab(*child, "ladder_info_format_" + std::to_string(c.row));
        host().recordTexts = false;
        for (const std::string& text : c.texts)
            EXPECT_TRUE(std::any_of(host().texts.begin(), host().texts.end(),
                                    [&](const gui::Host::DrawnText& d) { return d.text == text; }))
                << text;
    }
}

// The ladder's text runs at 8 px a character: a comment line of the full 51 characters stays
// inside the rails, and the header texts keep clear of their labels and of the scroll bar.
TEST_F(LadderWindowTest, TextRunsAtEightPixelsACharacter) {
    const std::string full = "Pump 2 starts when the tank is low and stops on Q2.";
    ASSERT_EQ(full.size(), 51u);
    ASSERT_TRUE(Ed().InsertCommentRow(0));
    Program().comments[0].lines[0] = full;
    Put(1, 0, "I1");
    Ed().GoTo({1, 0});
    client->State().simulatorMode = true;
    host().recordTexts = true;
    host().texts.clear();
    Grab(*child, "ladder_full_width_comment");
    host().recordTexts = false;
    client->State().simulatorMode = false;
    auto drawn = [&](const std::string& text) -> gui::Host::DrawnText {
        for (const auto& d : host().texts)
            if (d.text == text) return d;
        ADD_FAILURE() << "not drawn: " << text;
        return {};
    };
    const int x0 = child->Geometry().x0;
    const gui::Host::DrawnText comment = drawn(full);
    // 51 characters at 8 px each are 408 px. Starting at x0 + 45, the line ends at x0 + 453, clear
    // of the right rail at x0 + 466.
    EXPECT_EQ(comment.width, 51 * 8);
    EXPECT_EQ(comment.x, x0 + 45);
    EXPECT_LT(comment.x + comment.width, x0 + 466) << "the right rail";
    const gui::Host::DrawnText mode = drawn("PC Mode: Simulator");
    EXPECT_LE(mode.x + mode.width, child->ClientRect().right);
    const struct {
        const char* label;
        int valueX;
    } labels[] = {{"Coil/Contact:", 125}, {"Symbol:", 97}};
    for (const auto& l : labels) {
        const gui::Host::DrawnText label = drawn(l.label);
        // Each header label must end before its value starts: 125 for Coil/Contact and 97 for
        // Symbol.
        EXPECT_LT(label.x + label.width, l.valueX) << l.label;
    }
}

// Pictures to look at: every element form, links through comment rows, info boxes, live states.
TEST_F(LadderWindowTest, Pictures) {
    Grab(*child, "ladder_empty");
    LadderProgram& p = Program();
    const char* contacts[] = {"I1", "Q1", "M1", "T1", "C1", "G1", "H1", "F1", "D-",
                              "i2", "q2", "mA", "t2", "c2", "g2", "h2", "f2", "d-"};
    for (int i = 0; i < 18; ++i) Put(i / 3, (i % 3) * 2, contacts[i]);
    PutCoil(0, kCoilTypeNormal, "Q1");
    PutCoil(1, kCoilTypeRising, "M2");
    PutCoil(2, kCoilTypeFalling, "M3");
    PutCoil(3, kCoilTypePulse, "Q2");
    PutCoil(4, kCoilTypeNormal, "T1");
    PutCoil(5, kCoilTypeNormal, "C1");
    p.symbols.symbols[SymbolIndex('I', '1')] = "StartButton";
    p.symbols.symbols[SymbolIndex('Q', '1')] = "Motor";
    Put(6, 0, "--");
    Put(6, 4, "--");
    Grab(*child, "ladder_contacts_coils");
    // Links joining lines across comment rows.
    Put(7, 0, "I3");
    ASSERT_TRUE(Ed().ToggleLink(7, 1));
    ASSERT_TRUE(Ed().InsertCommentRow(7));
    p.comments[7].lines[0] = "the branch goes on below";
    ASSERT_TRUE(Ed().InsertCommentRow(7));
    Ed().GoTo({8, 0});
    Grab(*child, "ladder_links_through_comments");
    EXPECT_EQ(p.lines[6][2], kGlyphJunctionDown);
    // Info boxes of each block kind at the cursor's coil.
    ASSERT_TRUE(Ed().SetCoil(3, kCoilTypeNormal, 'F', '1'));
    ASSERT_TRUE(Ed().SetCoil(0, kCoilTypeNormal, 'G', '2'));
    ASSERT_TRUE(Ed().SetCoil(1, kCoilTypeNormal, 'H', '1'));
    p.blocks.Timer(1).SetMode(7);
    p.blocks.Timer(1).SetPreset1(25);
    p.blocks.Timer(1).SetPreset2(40);
    // Rows 0, 1, 3, 4 and 5 hold G2, H1, F1, T1 and C1. Row 2's M3 coil is skipped.
    for (int row : {0, 1, 3, 4, 5}) {
        Ed().GoTo({row, 6});
        child->UpdateNow();
        Grab(*child, "ladder_info_" + std::to_string(row));
        EXPECT_EQ(child->Painter().InfoBoxRow(), row);
    }
    // The live overlay in monitor mode.
    client->State().monitorMode = true;
    TheDocument().live.inputStatus[1] = 1;
    TheDocument().live.relayStatus[2] = 1;
    Send(12);
    Grab(*child, "ladder_live_monitor");
    client->State().monitorMode = false;
}

} // namespace
