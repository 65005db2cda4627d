// Print title, print settings, printing to a PDF file and the print preview, driven through the
// frame's commands as a person would.
#include "app/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "gui/keys.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_commands.h"
#include "support/gui_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

namespace fs = std::filesystem;

constexpr int kTitleDialog = 18, kLadderPrintDialog = 24, kParameterPrintDialog = 52;

// Pages of a PDF as the writer lays out its page objects.
int PdfPages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(data.begin(), data.end(), page),
                                          std::sregex_iterator()));
}

class PrintingTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("kelmora_print_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);
        TheDocument() = AppDocument{};
        frame_ = &StartApp().Frame();
    }
    void TearDown() override {
        GuiTest::TearDown();
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
    }
    MyEditClient& Client() { return frame_->Client(); }
    PrintCommands& Printing() { return Client().Printing(); }
    void NewDocument(int kind) {
        OnDialog(TypeDialog::kTemplate, [=](gui::Dialog& d) {
            d.ComboSelect(TypeDialog::kKind, kind);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::New));
    }
    void NewLadder() { NewDocument(1); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_, oldCwd_;
    MyFrame* frame_ = nullptr;
};

TEST_F(PrintingTest, TitleFieldsAreCutToTheirCapacityAndMarkTheDocument) {
    NewLadder();
    TheDocument().header.modified = false;
    OnDialog(kTitleDialog, [](gui::Dialog& d) {
        d.Type(113, std::string(30, 'T'));
        d.Type(111, std::string(25, 'C'));
        d.Type(103, "Ann");
        d.Type(107, std::string(60, 'r'));
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::PrintTitle));
    const TitleBlock& t = TheDocument().header.title;
    EXPECT_EQ(t[TitleField::Title], std::string(26, 'T'));
    EXPECT_EQ(t[TitleField::CompanyName], std::string(20, 'C'));
    EXPECT_EQ(t[TitleField::Programmer], "Ann");
    EXPECT_EQ(t[TitleField::Remark3], std::string(50, 'r'));
    EXPECT_TRUE(TheDocument().header.modified);

    // Cancel keeps everything; OK without a change still marks the document.
    OnDialog(kTitleDialog, [](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(103), "Ann");
        d.Type(103, "Bob");
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::PrintTitle));
    EXPECT_EQ(t[TitleField::Programmer], "Ann");
    TheDocument().header.modified = false;
    OnDialog(kTitleDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::PrintTitle));
    EXPECT_TRUE(TheDocument().header.modified);
}

TEST_F(PrintingTest, LadderPrintsTheCommittedRangeToThePrinter) {
    NewLadder();
    LadderProgram& p = TheDocument().program;
    p.lines[6].SetContact(0, 'I', '1');
    p.lines[6].SetCoil(kCoilTypeNormal, 'T', '3');
    RefreshConnectors(p);
    const std::string pdf = Path("ladder.pdf");
    host().printTargets.push_back(pdf);
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(108), "1");
        EXPECT_EQ(d.GetText(109), "7");
        d.Type(108, "50");
        d.Type(109, "60");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    const PrintSettings& s = Printing().Settings();
    EXPECT_EQ(s.printFrom, 1);
    EXPECT_EQ(s.printTo, 7);
    // Seven rows with the title block: one ladder page and the function block page.
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_FALSE(Client().State().busy);
    ASSERT_FALSE(host().printJobs.empty());
    EXPECT_EQ(host().printJobs.back(), "Q640RT PLC Ladder Print Lines....");

    // Without title and function blocks over 1..40 of an empty ladder: three pages.
    LadderProgram empty;
    DocumentHeader h;
    ResetProgram(empty, h);
    p = empty;
    const std::string pdf2 = Path("ladder2.pdf");
    host().printTargets.push_back(pdf2);
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(109), "40");
        d.Press(101);
        d.Press(104);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_FALSE(s.printTitle);
    EXPECT_FALSE(s.printFunctionBlocks);
    EXPECT_EQ(PdfPages(pdf2), 3);
}

TEST_F(PrintingTest, CancelLeavesTheChoicesAndACancelledPrinterPrintsNothing) {
    NewLadder();
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) {
        d.Press(103);
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_TRUE(Printing().Settings().printComments);

    host().printTargets.push_back(std::nullopt);
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(Client().State().busy);
}

TEST_F(PrintingTest, ParameterListPrintsAndPreviewOnlyTakesTheTitleChoice) {
    NewDocument(0);
    ASSERT_EQ(TheDocument().header.kind, DocumentKind::InverterParameters);
    const std::string pdf = Path("params.pdf");
    host().printTargets.push_back(pdf);
    OnDialog(kParameterPrintDialog, [](gui::Dialog& d) {
        EXPECT_FALSE(d.IsShown(102));
        EXPECT_FALSE(d.IsShown(108));
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_EQ(PdfPages(pdf), 7); // 156 rows, 24 a page with the title block

    Printing().Settings().printSymbols = true;
    OnDialog(kParameterPrintDialog, [](gui::Dialog& d) {
        d.Press(101);
        d.Press(110); // "Pre&view"
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_FALSE(Printing().Settings().printTitle);
    ASSERT_NE(Printing().Preview(), nullptr);
    EXPECT_EQ(Printing().Preview()->Plan().totalPages, 6);
    Grab(*Printing().Preview(), "print_preview_parameters");
}

TEST_F(PrintingTest, PreviewPagesThroughAndCloses) {
    NewLadder();
    LadderProgram& p = TheDocument().program;
    for (int line : {0, 19, 33}) p.lines[line].SetContact(0, 'I', '1');
    p.lines[0].SetCoil(kCoilTypeNormal, 'Q', '1');
    p.lines[19].SetCoil(kCoilTypeRising, 'T', '2');
    p.symbols.symbols[0] = "START";
    TheDocument().header.title[TitleField::Title] = "Conveyor";
    RefreshConnectors(p);
    ASSERT_TRUE(frame_->Click(cmd::PrintPreview));
    MyEditChild3* preview = Printing().Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(Client().State().previewOpen);
    EXPECT_TRUE(Client().State().busy);
    // Rows 1..34 with the title block: three ladder pages and the function block page.
    EXPECT_EQ(preview->Plan().totalPages, 4);
    Grab(*preview, "print_preview_ladder_page1");
    gui::Window::Send(preview, 4, kFamilyPreview);
    gui::Window::Send(preview, 4, kFamilyPreview);
    gui::Window::Send(preview, 4, kFamilyPreview);
    EXPECT_EQ(preview->CurrentPage(), 3);
    Grab(*preview, "print_preview_function_blocks");
    gui::Window::Send(preview, 4, kFamilyPreview);
    EXPECT_EQ(preview->CurrentPage(), 3); // stays on the last page
    gui::Window::Send(preview, 3, kFamilyPreview);
    EXPECT_EQ(preview->CurrentPage(), 2);
    gui::Window::Send(preview, 1, kFamilyPreview);
    EXPECT_EQ(preview->CurrentPage(), 0);
    gui::Window::Send(preview, 2, kFamilyPreview);
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_FALSE(Client().State().previewOpen);
    EXPECT_FALSE(Client().State().busy);
}

} // namespace
