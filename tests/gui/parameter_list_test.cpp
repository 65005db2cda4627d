// The parameter list of a parameter document: keys, scroll bar, mouse, refusals and the value
// editor, on a window of its own.
#include "shell/shell_state.h"
#include "gui/keys.h"
#include "model/document_history.h"
#include "gui/surface.h"
#include "params/comparison.h"
#include "params/parameter_set.h"
#include "params/ui/invp_dialog.h"
#include "params/ui/parameter_list_view.h"
#include "support/gui_test.h"

#include <memory>

namespace {

// The document window's part for parameter documents: it hands everything to the view.
class ListWindow : public gui::Window {
public:
    explicit ListWindow(ParameterListView& view) : view_(view) {
        view_.SetWindow(this);
        SetGeometry(gui::Rect{0, 0, 1009, 668});
        Show(true);
    }
    void Paint(gui::Surface& s, const gui::Rect& dirty) override { view_.Paint(s, dirty); }
    void OnMouseDown(gui::MouseButton b, gui::Point p) override { view_.OnMouseDown(b, p); }
    void OnDoubleClick(gui::MouseButton b, gui::Point p) override { view_.OnDoubleClick(b, p); }
    void OnMouseMove(gui::Point p) override { view_.OnMouseMove(p); }
    void OnVScroll(gui::ScrollAction a, int position) override { view_.OnVScroll(a, position); }

private:
    ParameterListView& view_;
};

class ParameterListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        header_.kind = DocumentKind::InverterParameters;
        header_.modified = false;
        state_.document = &header_;
        state_.documentOpen = true;
        document_ = std::make_unique<ParameterDocument>();
        ResetParameterDocument(*document_, 1205, true);
        history_ = std::make_unique<DocumentHistory>(program_, header_, document_.get());
        state_.history = history_.get();
        view_ = std::make_unique<ParameterListView>(state_, *document_);
        window_ = std::make_unique<ListWindow>(*view_);
        view_->Reset();
    }
    void TearDown() override {
        window_.reset();
        view_.reset();
        GuiTest::TearDown();
    }
    void Press(int vk, int times = 1) {
        for (int i = 0; i < times; ++i) view_->OnKey(vk, true);
    }
    // Moves the selection to the row of a code with the keyboard, as a person would.
    void SelectCode(ParameterCode code) {
        const int row = CodeToPosition(code);
        while (view_->SelectedRow() < row) Press(gui::vk::Down);
        ASSERT_EQ(view_->CodeAt(view_->SelectedRow()), code);
    }
    int32_t Setting(ParameterCode code) const { return document_->set.Row(code).setting; }

    // What the list shows: the texts drawn when the window is grabbed.
    const gui::Host::DrawnText* Drawn(const std::string& name, const std::string& text) {
        host().recordTexts = true;
        host().texts.clear();
        Grab(*window_, name);
        host().recordTexts = false;
        for (const auto& d : host().texts)
            if (d.text == text) return &d;
        return nullptr;
    }

    DocumentHeader header_;
    LadderProgram program_;
    ShellState state_;
    std::unique_ptr<ParameterDocument> document_;
    std::unique_ptr<DocumentHistory> history_;
    std::unique_ptr<ParameterListView> view_;
    std::unique_ptr<ListWindow> window_;
};

TEST_F(ParameterListTest, KeysKeepFirstAndSelectionInTheirBounds) {
    ASSERT_EQ(view_->RowsPerPage(), 25); // 768-pixel screen
    ASSERT_EQ(view_->Count(), 156);
    EXPECT_EQ(ParameterListView::RowsForScreen(1024), 35);

    // Down walks the page, then scrolls; F never passes count - R = 131.
    Press(gui::vk::Down, 24);
    EXPECT_EQ(view_->First(), 0);
    EXPECT_EQ(view_->Selected(), 24);
    Press(gui::vk::Down, 200);
    EXPECT_EQ(view_->First(), 131);
    EXPECT_EQ(view_->Selected(), 24);
    EXPECT_EQ(window_->ScrollPos(), 155);

    // Up to the top of the page, then scrolling back.
    Press(gui::vk::Up, 30); // 24 to the page's top row, 6 scrolling
    EXPECT_EQ(view_->Selected(), 0);
    EXPECT_EQ(view_->First(), 125);
    Press(gui::vk::Up, 200);
    EXPECT_EQ(view_->First(), 0);
    EXPECT_EQ(view_->Selected(), 0);

    // Page Down: full pages, then on the last page only the selection moves.
    Press(gui::vk::Next);
    EXPECT_EQ(view_->First(), 25);
    Press(gui::vk::Down, 3);
    Press(gui::vk::Next, 5); // four whole pages to 125, then 6 steps to 131 and the rest dropped
    EXPECT_EQ(view_->First(), 131);
    EXPECT_EQ(view_->Selected(), 24);
    Press(gui::vk::Up, 5);
    Press(gui::vk::Next);
    EXPECT_EQ(view_->First(), 131);
    EXPECT_EQ(view_->Selected(), 24);

    // Page Up: back by pages, then to the first row when F is 0.
    Press(gui::vk::Prior);
    EXPECT_EQ(view_->First(), 106);
    EXPECT_EQ(view_->Selected(), 24);
    Press(gui::vk::Prior, 10);
    EXPECT_EQ(view_->First(), 0);
    EXPECT_EQ(view_->Selected(), 0);
}

TEST_F(ParameterListTest, PageDownEndingExactlyOnTheLastFirstRowKeepsTheSelection) {
    // From F = 106 the R-th step reaches 131 exactly: the selection stays where it was.
    Press(gui::vk::Down, 24 + 106);
    ASSERT_EQ(view_->First(), 106);
    Press(gui::vk::Up, 20);
    ASSERT_EQ(view_->Selected(), 4);
    Press(gui::vk::Next);
    EXPECT_EQ(view_->First(), 131);
    EXPECT_EQ(view_->Selected(), 4);
}

TEST_F(ParameterListTest, ScrollBarMovesThePage) {
    struct Case {
        gui::ScrollAction action;
        int position;
        int first, selected; // after the action, from F = 0, S = 3
    };
    const Case cases[] = {
        {gui::ScrollAction::Track, 50, 47, 3},   {gui::ScrollAction::Track, 155, 131, 24},
        {gui::ScrollAction::Track, 1, 0, 1},     {gui::ScrollAction::LineDown, 0, 0, 4},
        {gui::ScrollAction::PageDown, 0, 25, 3}, {gui::ScrollAction::PageUp, 0, 0, 0},
    };
    for (const Case& c : cases) {
        view_->Reset();
        Press(gui::vk::Down, 3);
        view_->OnVScroll(c.action, c.position);
        EXPECT_EQ(view_->First(), c.first) << c.position;
        EXPECT_EQ(view_->Selected(), c.selected) << c.position;
        EXPECT_EQ(window_->ScrollPos(), c.first + c.selected);
    }
}

TEST_F(ParameterListTest, ReadOnlyCodesRefuseTheEditor) {
    struct Case {
        ParameterCode code;
        EditMode mode;
        const char* message; // nullptr: the editor opens
    };
    const Case cases[] = {
        {{13, 0}, EditMode::OfflineEdit, "Only read function, can not write !!"},
        {{15, 3}, EditMode::OfflineEdit, "Only read function, can not write !!"},
        {{15, 6}, EditMode::OfflineEdit, "Online Edit Disabled, can not write !!"},
        {{15, 6}, EditMode::OnlineEdit, nullptr},
        {{15, 5}, EditMode::OfflineEdit, nullptr},
    };
    for (const Case& c : cases) {
        view_->Reset();
        state_.editMode = c.mode;
        host().messages.clear();
        const int beeps = host().beeps;
        SelectCode(c.code);
        if (c.message) {
            Answer(gui::Answer::Ok);
        } else {
            OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) { d.Press(INVPDialog::kCancelX); });
        }
        Press(gui::vk::Space);
        if (c.message) {
            ASSERT_EQ(host().messages.size(), 1u) << c.code.Key();
            EXPECT_EQ(host().messages[0].text, c.message);
            EXPECT_EQ(host().messages[0].caption, "Error Message");
            EXPECT_EQ(host().messages[0].flags, gui::MbOk | gui::MbIconError);
            EXPECT_EQ(host().beeps, beeps + 1);
        } else {
            EXPECT_TRUE(host().messages.empty()) << c.code.Key();
        }
    }
    EXPECT_FALSE(header_.modified);
}

// Enter and F2 open the editor on the setting; a digit opens it with that digit typed.
TEST_F(ParameterListTest, EnterF2AndDigitsOpenTheEditor) {
    struct Case {
        int key;
        const char* shown; // the editor's text as it opens
        const char* typed; // then typed before OK (nullptr: OK as it is)
        int32_t stored;    // 3-00 afterwards
    };
    const Case cases[] = {
        {gui::vk::Return, "50.00", "55", 5500},
        {gui::vk::F2, "55.00", nullptr, 5500},
        {'7', "7", nullptr, 700},
        {'4', "4", "45.5", 4550},
    };
    SelectCode({3, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        OnDialog(INVPDialog::kTemplate, [&c](gui::Dialog& d) {
            EXPECT_EQ(d.GetText(INVPDialog::kValue), c.shown);
            if (c.typed) d.Type(INVPDialog::kValue, c.typed);
            d.Press(gui::IdOk);
        });
        Press(c.key);
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(Setting({3, 0}), c.stored);
    }
    // Other letters do nothing; a read-only row refuses a digit as it refuses Space.
    Press('A');
    EXPECT_TRUE(host().messages.empty());
    view_->OnVScroll(gui::ScrollAction::Track, CodeToPosition({13, 0}));
    Answer(gui::Answer::Ok);
    Press('1');
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Only read function, can not write !!");
}

// Edit > Find... jumps to a row by its code or by words of its name, and says when nothing fits.
TEST_F(ParameterListTest, FindJumpsToTheRowByCodeOrName) {
    constexpr int kFindDialog = 64, kFindField = 101;
    struct Case {
        const char* query;
        ParameterCode expect; // {-1, -1}: not found
    };
    const Case cases[] = {
        {"9-00", {9, 0}},
        {"trip prevention selection", {9, 2}}, // the next one after 9-00
        {"3-0", {3, 0}},
        {"Upper Limit", {3, 0}},
        {"no such parameter", {-1, -1}},
    };
    std::string last;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        host().messages.clear();
        const ParameterCode before = view_->CodeAt(view_->SelectedRow());
        OnDialog(kFindDialog, [&](gui::Dialog& d) {
            EXPECT_EQ(d.GetText(kFindField), last) << "the last search is offered again";
            d.Type(kFindField, c.query);
            d.Press(gui::IdOk);
        });
        if (c.expect.group < 0) Answer(gui::Answer::Ok);
        view_->OnNotification(51);
        last = c.query;
        if (c.expect.group < 0) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, "Search Parameter 'no such parameter' not found.");
            EXPECT_EQ(host().messages[0].caption, "Search Message");
            EXPECT_EQ(view_->CodeAt(view_->SelectedRow()), before);
        } else {
            EXPECT_TRUE(host().messages.empty());
            EXPECT_EQ(view_->CodeAt(view_->SelectedRow()), c.expect);
            EXPECT_GE(view_->SelectedRow(), view_->First());
            EXPECT_LT(view_->SelectedRow(), view_->First() + view_->RowsPerPage());
            EXPECT_EQ(window_->ScrollPos(), view_->SelectedRow());
        }
    }
}

// A setting other than its default is bold, one not yet saved carries a star; long names get the
// room the window has beyond the list.
TEST_F(ParameterListTest, MarksAndTheDescriptionWidth) {
    SelectCode({9, 0});
    const std::string name = document_->set.listTexts.name[CodeToPosition({9, 0})];
    ASSERT_EQ(name, "Trip Prevention Selection During Acceleration");
    const std::string shown = document_->set.listTexts.setting[CodeToPosition({9, 0})];
    const gui::Host::DrawnText* before = Drawn("parameter_list_marks_before", shown);
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->bold);
    EXPECT_EQ(Drawn("parameter_list_marks_before", "*"), nullptr);
    // The whole name fits between its start and the code column, which moved right for it.
    gui::Bitmap scratch(10, 10, gui::Color::Rgb(255, 255, 255));
    gui::Surface measure(scratch);
    measure.SetFont(gui::Font{"MS Sans Serif", 17, 400});
    EXPECT_GT(view_->DescriptionExtra(), 0);
    EXPECT_LE(13 + measure.TextExtent(name).cx, 340 + view_->DescriptionExtra());
    const gui::Host::DrawnText* code = Drawn("parameter_list_marks_before", " 9-00");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->x, 345 + view_->DescriptionExtra());

    const int32_t old = Setting({9, 0});
    OnDialog(INVPDialog::kTemplate, [old](gui::Dialog& d) {
        d.Type(INVPDialog::kValue, old == 0 ? "1" : "0");
        d.Press(gui::IdOk);
    });
    Press(gui::vk::Return);
    const std::string changed = document_->set.listTexts.setting[CodeToPosition({9, 0})];
    const gui::Host::DrawnText* after = Drawn("parameter_list_marks_after", changed);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->bold);
    const gui::Host::DrawnText* star = Drawn("parameter_list_marks_after", "*");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->y, after->y);
    EXPECT_TRUE(view_->Unsaved({9, 0}));
    // Saved: the star goes, the bold stays.
    header_.modified = false;
    EXPECT_EQ(Drawn("parameter_list_marks_saved", "*"), nullptr);
    EXPECT_TRUE(Drawn("parameter_list_marks_saved", changed)->bold);
    EXPECT_FALSE(view_->Unsaved({9, 0}));
}

// Offline edits are undo steps; the list shows what undo brought back.
// A setting outside its parameter's range, as a read from a drive can bring, is marked on its row;
// settings within range are not.
TEST_F(ParameterListTest, ASettingOutsideItsRangeIsMarked) {
    constexpr ParameterCode k104{1, 4};
    ASSERT_FALSE(CheckLimits(k104, 2200));
    document_->set.Row(k104).setting = 2200;
    view_->Reset();
    host().recordTexts = true;
    host().texts.clear();
    Grab(*window_, "parameter_list_out_of_range");
    host().recordTexts = false;
    std::vector<int> markedRows;
    int codeY = -1;
    for (const auto& d : host().texts) {
        if (d.text == "!") markedRows.push_back(d.y);
        if (d.text == CodeText(k104)) codeY = d.y;
    }
    ASSERT_NE(codeY, -1);
    EXPECT_EQ(markedRows, std::vector<int>{codeY});
}

TEST_F(ParameterListTest, OfflineEditsUndoAndRedo) {
    SelectCode({3, 0});
    OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) {
        d.Type(INVPDialog::kValue, "60");
        d.Press(gui::IdOk);
    });
    Press(gui::vk::Return);
    ASSERT_EQ(Setting({3, 0}), 6000);
    ASSERT_TRUE(history_->Undo());
    view_->OnNotification(3);
    EXPECT_EQ(Setting({3, 0}), 5000);
    EXPECT_EQ(document_->set.listTexts.setting[CodeToPosition({3, 0})], "50.00   ");
    ASSERT_TRUE(history_->Redo());
    view_->OnNotification(3);
    EXPECT_EQ(document_->set.listTexts.setting[CodeToPosition({3, 0})], "60.00   ");
    // An Online Edit hands the value to the drive and adds no step.
    state_.linked = true;
    state_.editMode = EditMode::OnlineEdit;
    view_->SetOnlineWrite([](ParameterCode, int, int32_t, const std::string&) {});
    OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) {
        d.Type(INVPDialog::kValue, "40");
        d.Press(gui::IdOk);
    });
    Press(gui::vk::Return);
    ASSERT_TRUE(history_->Undo());
    EXPECT_FALSE(history_->CanUndo());
}

TEST_F(ParameterListTest, OverRangeKeepsTheEditorOpenAndTheSetting) {
    SelectCode({3, 0});
    ASSERT_EQ(Setting({3, 0}), 5000);
    OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(INVPDialog::kValue), "50.00");
        d.Type(INVPDialog::kValue, "650.01");
        d.Press(gui::IdOk); // refused: the dialog stays open
        EXPECT_EQ(d.GetText(INVPDialog::kValue), "650.01");
        d.Type(INVPDialog::kValue, "60");
        d.Press(gui::IdOk);
    });
    Answer(gui::Answer::Ok);
    Press(gui::vk::Space);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Over Range !!\n\nCode:3-00\n\nRange Value:0.01~650.00");
    EXPECT_EQ(host().messages[0].caption, "Error Message");
    EXPECT_EQ(host().messages[0].flags, gui::MbOk | gui::MbIconInformation);
    EXPECT_EQ(Setting({3, 0}), 6000);
    EXPECT_EQ(document_->set.listTexts.setting[CodeToPosition({3, 0})], "60.00   ");
    EXPECT_TRUE(header_.modified);
}

TEST_F(ParameterListTest, TheEditorRefusesNameplateValuesNoMotorHas) {
    // A 200 V drive of 4.5 A and 0.75 kW (model 201).
    document_->set.modelCode = 201;
    const struct {
        ParameterCode code;
        const char* typed;
        const char* refused; // empty: stored
    } cases[] = {
        {{0, 5}, "0", "0-05 Motor Rated Frequency (Hz): 0.0 is not a value a motor has; enter 0.1 to 650.0."},
        {{0, 5}, "651", "0-05 Motor Rated Frequency (Hz): 651.0 is not a value a motor has; enter 0.1 to 650.0."},
        {{0, 1}, "0", "0-01 Motor Rated Voltage (V AC): 0.0 is not a value a motor has; enter 0.1 to 440.0."},
        {{0, 2}, "14", "0-02 Motor Rated Current (Amps AC): 14.0 is not a value a motor has; enter 0.1 to 13.5."},
        {{0, 3}, "0", "0-03 Motor Rated Power (kW): 0.0 is not a value a motor has; enter 0.1 to 2.4."},
        {{0, 3}, "1.1", ""},
        {{0, 5}, "50", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host().messages.clear();
        SelectCode(c.code);
        const int32_t before = Setting(c.code);
        const bool refused = *c.refused != 0;
        OnDialog(INVPDialog::kTemplate, [&c, refused](gui::Dialog& d) {
            d.Type(INVPDialog::kValue, c.typed);
            d.Press(gui::IdOk);
            // Refused: the editor stays open with what was typed; Escape leaves it.
            if (refused) d.Press(INVPDialog::kCancelX);
        });
        if (refused) Answer(gui::Answer::Ok);
        Press(gui::vk::Space);
        if (refused) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, c.refused);
            EXPECT_EQ(Setting(c.code), before);
        } else {
            EXPECT_TRUE(host().messages.empty());
            EXPECT_EQ(Setting(c.code), ParseValue(c.typed, FormatOf(c.code)));
        }
        while (view_->SelectedRow() > 0) Press(gui::vk::Up);
    }
}

TEST_F(ParameterListTest, OverRangeTextsNameTheRange) {
    EXPECT_EQ(INVPDialog::OverRangeText({3, 22}), "Over Range !!\n\nCode:3-22\n\nRange Value:2~16");
    EXPECT_EQ(INVPDialog::OverRangeText({15, 6}), "Over Range !!\n\nCode:15-06\n\nRange Value:0,1110/1111/1112");
}

TEST_F(ParameterListTest, EditorChecksPictureAndFactoryResetValues) {
    state_.editMode = EditMode::OnlineEdit; // no drive linked: stored like any value
    SelectCode({15, 6});
    OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) {
        d.Type(INVPDialog::kValue, "12a"); // the picture refuses letters as they are typed
        EXPECT_EQ(d.GetText(INVPDialog::kValue), "");
        d.Type(INVPDialog::kValue, "1000");
        d.Press(gui::IdOk); // inside 0..1112 but not a reset code
        d.Type(INVPDialog::kValue, "1110");
        d.Press(gui::IdOk);
    });
    Answer(gui::Answer::Ok);
    Press(gui::vk::Space);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(Setting({15, 6}), 1110);
    EXPECT_TRUE(header_.modified);
}

TEST_F(ParameterListTest, OnlineEditHandsTheValueToTheDrive) {
    state_.linked = true;
    state_.editMode = EditMode::OnlineEdit;
    std::vector<int32_t> written;
    view_->SetOnlineWrite([&](ParameterCode code, int, int32_t value, const std::string& text) {
        EXPECT_EQ(code, (ParameterCode{15, 6}));
        EXPECT_EQ(text, FormatValue(value, ValueFormat::Integer));
        written.push_back(value);
    });
    SelectCode({15, 6});
    for (const char* entry : {"0", "1111"}) {
        OnDialog(INVPDialog::kTemplate, [entry](gui::Dialog& d) {
            d.Type(INVPDialog::kValue, entry);
            d.Press(gui::IdOk);
        });
        Press(gui::vk::Space);
    }
    // 0 sends nothing; nothing is stored until the drive took it.
    EXPECT_EQ(written, (std::vector<int32_t>{1111}));
    EXPECT_EQ(Setting({15, 6}), 0);
    EXPECT_FALSE(header_.modified);
}

TEST_F(ParameterListTest, MouseEditsOnlyEditableSettings) {
    // Rows 0..24 show 0-00..2-07; 0-04 (row 4) is editable. Put 13-00 on the page too.
    auto cellOf = [](int n) { return gui::Point{700, 35 + 25 * n + 10}; };
    window_->OnMouseMove(cellOf(4));
    EXPECT_TRUE(view_->Hover());
    EXPECT_EQ(window_->Pointer(), kPointerEdit);
    window_->OnMouseDown(gui::MouseButton::Left, cellOf(4));
    EXPECT_EQ(view_->Selected(), 4);
    OnDialog(INVPDialog::kTemplate, [](gui::Dialog& d) { d.Press(INVPDialog::kCancelX); });
    window_->OnDoubleClick(gui::MouseButton::Left, cellOf(4));
    EXPECT_FALSE(header_.modified);

    // Outside the setting column: the arrow, and a click selects nothing.
    window_->OnMouseMove(gui::Point{200, 35 + 25 * 7 + 10});
    EXPECT_FALSE(view_->Hover());
    EXPECT_EQ(window_->Pointer(), 0);
    window_->OnMouseDown(gui::MouseButton::Left, gui::Point{200, 35 + 25 * 7 + 10});
    EXPECT_EQ(view_->Selected(), 4);

    // A read-only row: the refusal pointer, no selection, no editor and no message.
    view_->OnVScroll(gui::ScrollAction::Track, CodeToPosition({13, 0}));
    const int n = CodeToPosition({13, 0}) - view_->First();
    window_->OnMouseMove(cellOf(n));
    EXPECT_EQ(window_->Pointer(), kPointerRefused);
    EXPECT_FALSE(view_->Hover());
    const int selected = view_->Selected();
    window_->OnMouseDown(gui::MouseButton::Left, cellOf(n == 0 ? 1 : n));
    window_->OnDoubleClick(gui::MouseButton::Left, cellOf(n));
    EXPECT_EQ(view_->Selected(), selected);
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(ParameterListTest, CompareListsOnlyDifferingRowsReadOnly) {
    // File with file: 30 rows differ, so the list scrolls by rows and pages but never edits.
    document_->compareMode = CompareMode::FileWithFile;
    document_->filePresent = {true, true, false};
    document_->fileNames = {"first_file_with_a_long_name.vdx", "second.vdx", ""};
    for (auto& group : document_->set.rows)
        for (ParameterRow& row : group) row.secondValue = row.setting;
    for (int i = 0; i < 30; ++i) document_->set.Row({3, i}).secondValue += 1;
    FlagDifferences(*document_);
    view_->Reset();
    ASSERT_EQ(view_->Count(), 30);
    EXPECT_EQ(view_->CodeAt(0), (ParameterCode{3, 0}));
    EXPECT_EQ(document_->set.listTexts.second[0].substr(0, 5), "50.01");

    Press(gui::vk::Down, 3);
    EXPECT_EQ(view_->First(), 3);
    Press(gui::vk::Next);
    EXPECT_EQ(view_->First(), 5); // 30 - 25
    Press(gui::vk::Up);
    EXPECT_EQ(view_->First(), 4);
    Press(gui::vk::Space);
    window_->OnMouseMove(gui::Point{700, 50});
    EXPECT_FALSE(view_->Hover());
    window_->OnDoubleClick(gui::MouseButton::Left, gui::Point{700, 50});
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(header_.modified);
    Grab(*window_, "compare_list");
}

TEST_F(ParameterListTest, PicturesOfTheList) {
    Press(gui::vk::Down, 26 + 3); // 3-03 selected on the second page
    document_->set.Row({3, 0}).setting = 6000;
    view_->Refresh();
    Grab(*window_, "parameter_list");
    Press(gui::vk::Next, 6);
    Grab(*window_, "parameter_list_end");
}

} // namespace
