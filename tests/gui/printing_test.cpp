// Print title, print settings, printing to a PDF file and the print preview, driven through the
// frame's commands as a person would.
#ifndef KELMORA_GUI_BACKEND_qt
#include <gtest/gtest.h>

// Without the Qt backend the suite is this one test, which reports itself skipped so the run shows
// why no printing test ran.
TEST(PrintingTest, NeedsTheQtBackend) {
    GTEST_SKIP() << "these tests read the Qt MDI sub-windows, the page pictures and wheel events of the Qt backend";
}
#else
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/documents.h"
#include "app/type_dialog.h"
#include "gui/qt/impl.h"
#include "gui/keys.h"
#include "ladder/ui/my_edit_child.h"
#include "model/document_file.h"
#include "print/page_layout.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_commands.h"
#include "print/ui/print_page.h"
#include "support/gui_test.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QMdiSubWindow>
#include <QWheelEvent>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

namespace fs = std::filesystem;

// Dialog ids that OnDialog matches to pick the handler that runs when that dialog opens: the print
// title dialog, the ladder print settings and the parameter print settings.
constexpr int kTitleDialog = 18, kLadderPrintDialog = 24, kParameterPrintDialog = 52;

// Pages of a PDF as the writer lays out its page objects.
int PdfPages(const std::string& path) {
    // Reads the whole file as bytes. A missing file leaves the data empty, so the count is 0.
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The class after "/Page" rules out "/Pages", the node of the page tree. A file with one
    // "/Type /Pages" and two "/Type /Page" objects counts 2.
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(data.begin(), data.end(), page),
                                          std::sregex_iterator()));
}

// A ladder that fills every part of a printout: long titles and remarks, all element kinds, links,
// twelve-letter symbols, full comment rows and function blocks with their longest texts.
void FillLadder(DocumentHeader& header, LadderProgram& p) {
    const char kinds[] = {'I', 'q', 'M', 't', 'C', 'g', 'H', 'f'};
    for (int line = 0; line < kLadderLines; ++line) {
        LadderLine& l = p.lines[static_cast<std::size_t>(line)];
        for (int slot = 0; slot < 3; ++slot)
            l.SetContact(slot, static_cast<std::uint8_t>(kinds[(line + slot) % 8]),
                         static_cast<std::uint8_t>('1' + (line + slot) % 8));
        // Coil types repeat every four lines, and the coil number repeats every eight.
        const std::uint8_t types[] = {kCoilTypeNormal, kCoilTypeRising, kCoilTypeFalling, kCoilTypePulse};
        l.SetCoil(types[line % 4], 'Q', static_cast<std::uint8_t>('1' + line % 8));
        if (line % 3 == 1) p.links[static_cast<std::size_t>(line)][5] = kLinkVertical;
    }
    for (std::string& symbol : p.symbols.symbols) symbol = "PUMP_MOTOR_1";
    // Rows 3 and 4 are next to each other, so the page also holds two comment rows in a row. Each
    // comment line is 51 copies of a wide letter.
    for (int row : {0, 3, 4, 20}) {
        p.rowKinds[row] = RowKinds::kCommentRow;
        for (std::string& line : p.comments[static_cast<std::size_t>(row)].lines)
            line = std::string(51, 'W');
    }
    // The comment row count returned here is kept in the header. The print range and the
    // pass-through search below add it to the 40 ladder rows.
    header.commentCount = NormaliseRowKinds(p);
    // Runs after the contacts, coils, links and row kinds are all set, so the connectors are
    // worked out over the final program.
    RefreshConnectors(p);
    // All eight timers and four counters get set modes, and the timers take four-digit presets, so
    // the function block page has its longest texts.
    for (int n = 1; n <= 8; ++n) {
        p.blocks.Timer(n).SetMode(7);
        p.blocks.Timer(n).SetTimeBases(7, kTimeBase100ms, kTimeBase1s);
        p.blocks.Timer(n).SetPreset1(9999);
        p.blocks.Timer(n).SetPreset2(9999);
    }
    for (int n = 1; n <= 4; ++n) p.blocks.Counter(n).SetMode(4);
    // The title, company and remark lengths equal the limits the title dialog cuts to in
    // TitleFieldsAreCutToTheirCapacityAndMarkTheDocument.
    TitleBlock& t = header.title;
    t[TitleField::Title] = std::string(26, 'T');
    t[TitleField::CompanyName] = std::string(20, 'C');
    t[TitleField::Programmer] = std::string(24, 'P');
    t[TitleField::Version] = std::string(10, 'V');
    t[TitleField::Date] = "2024-01-31";
    t[TitleField::Remark1] = t[TitleField::Remark2] = t[TitleField::Remark3] = std::string(50, 'R');
}

// Pixels of the picture outside the sheet that are not the colour it started with.
int InkOutside(const gui::Bitmap& picture, gui::Color blank, const gui::Rect& sheet) {
    // Checks every pixel one by one. At 180 dpi that is the sheet plus a 90-pixel strip on the
    // right and at the bottom, where any changed pixel counts as ink.
    const QImage& image = picture.Impl()->image;
    const QRgb empty = qRgb(blank.r, blank.g, blank.b);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!sheet.Contains({x, y}) && image.pixel(x, y) != empty) ++ink;
    return ink;
}

QMdiSubWindow* SubWindowOf(gui::Window& w) {
    // The window's widget sits inside its MDI sub-window. qobject_cast gives nullptr when the
    // parent is no QMdiSubWindow.
    return qobject_cast<QMdiSubWindow*>(w.Impl()->widget->parentWidget());
}

// Each test runs in its own empty temp directory, set as the current directory, with a fresh
// document and a newly started app. TearDown undoes these steps in reverse order.
class PrintingTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name makes the directory its own. remove_all first clears what an earlier run
        // left there.
        dir_ = fs::temp_directory_path() / (std::string("kelmora_print_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldCwd_ = fs::current_path();
        // Files the app writes under a relative name end up in the test directory.
        fs::current_path(dir_);
        // Reset before StartApp, so the app never starts on a document that an earlier test
        // changed.
        TheDocument() = AppDocument{};
        frame_ = &StartApp().Frame();
    }
    void TearDown() override {
        // The app goes down first. The old directory comes back before remove_all, so the process
        // is not left in a deleted directory.
        GuiTest::TearDown();
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
    }
    MyEditClient& Client() { return frame_->Client(); }
    PrintCommands& Printing() { return Client().Printing(); }
    // The handler must be queued before Click, because the template dialog opens inside Click. The
    // kind is a combo index: 1 gives a ladder, and 0 gives a parameter document, as the parameter
    // test asserts.
    void NewDocument(int kind) {
        OnDialog(TypeDialog::kTemplate, [=](gui::Dialog& d) {
            d.ComboSelect(TypeDialog::kKind, kind);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::New));
    }
    void NewLadder() { NewDocument(1); }
    // Uses EXPECT because gtest allows ASSERT only in void functions. On failure it returns
    // nullptr, and callers assert on that.
    MyEditChild3* OpenPreview() {
        EXPECT_TRUE(frame_->Click(cmd::PrintPreview));
        MyEditChild3* preview = Printing().Preview();
        EXPECT_NE(preview, nullptr);
        return preview;
    }
    // A full key stroke, down then up. Some handlers may act on the release.
    void Press(int vk) {
        frame_->PressKey(vk);
        frame_->ReleaseKey(vk);
    }
    // Prints rows first..last of the ladder into a PDF file.
    void PrintRows(int first, int last) {
        // Sends the next print job to this PDF and not a printer. Each call writes the same file
        // again.
        host().printTargets.push_back(Path("rows.pdf"));
        // Controls 108 and 109 are the from and to fields, as the defaults read in
        // LadderPrintsTheCommittedRangeToThePrinter show.
        OnDialog(kLadderPrintDialog, [=](gui::Dialog& d) {
            d.Type(108, std::to_string(first));
            d.Type(109, std::to_string(last));
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::Print));
    }
    // Dereferences without a check, so a document window must be open.
    gui::Window& DocumentWindow() { return *Client().Docs().Window(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_, oldCwd_;
    MyFrame* frame_ = nullptr;
};

// "Print From Line = [first] to [last]": each text clear of the fields, three digits in each field.
TEST_F(PrintingTest, TheRangeLabelsShowBetweenTheirFields) {
    NewLadder();
    OnDialog(kLadderPrintDialog, [&](gui::Dialog& d) {
        Grab(d, "print_settings_ladder");
        QLabel* from = nullptr;
        QLabel* to = nullptr;
        // The labels are found by their exact text. A change of wording fails the ASSERTs below
        // and not the layout checks.
        for (QLabel* l : d.Impl()->widget->findChildren<QLabel*>()) {
            if (l->text() == "Print From Line =") from = l;
            if (l->text() == "to") to = l;
        }
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        QList<QLineEdit*> fields = d.Impl()->widget->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);
        // Ordered left to right, fields[0] is the "from" field and fields[1] the "to" field.
        std::sort(fields.begin(), fields.end(), [](QLineEdit* a, QLineEdit* b) { return a->x() < b->x(); });
        // The right end of a label is where its drawn text ends, not its widget box, which may be
        // wider than the text.
        const auto textRight = [](QLabel* l) { return l->x() + l->fontMetrics().horizontalAdvance(l->text()); };
        EXPECT_LE(textRight(from), fields[0]->x());
        EXPECT_LE(fields[0]->x() + fields[0]->width(), to->x());
        EXPECT_LE(textRight(to), fields[1]->x());
        // Each field must hold three digits with 8 pixels to spare for the frame and margins.
        for (QLineEdit* f : fields) EXPECT_LE(f->fontMetrics().horizontalAdvance("888") + 8, f->width());
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    // The queued handler has been used up, which shows the print settings dialog really opened.
    EXPECT_TRUE(host().dialogSteps.empty());
}

TEST_F(PrintingTest, TitleFieldsAreCutToTheirCapacityAndMarkTheDocument) {
    NewLadder();
    // Cleared first, so the check below shows that the dialog set the flag.
    TheDocument().header.modified = false;
    OnDialog(kTitleDialog, [](gui::Dialog& d) {
        // 30, 25 and 60 characters go in. The checks below expect 26, 20 and 50 back, while the
        // three-letter name stays whole.
        d.Type(113, std::string(30, 'T'));
        d.Type(111, std::string(25, 'C'));
        d.Type(103, "Ann");
        d.Type(107, std::string(60, 'r'));
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::PrintTitle));
    // A reference, so the later checks read the title as it stands after each dialog.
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
        // Values of 50 to 60 are typed in, yet the settings read back 1 to 7, and the PDF has the
        // pages of seven rows.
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
    // printJobs records the title each print job was given.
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
        // Controls 101 and 104 switch off the title block and the function blocks, as the settings
        // checks after the print show.
        d.Press(101);
        d.Press(104);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    // s is a reference to the live settings, so it shows what this second dialog committed.
    EXPECT_FALSE(s.printTitle);
    EXPECT_FALSE(s.printFunctionBlocks);
    EXPECT_EQ(PdfPages(pdf2), 3);
}

TEST_F(PrintingTest, CancelLeavesTheChoicesAndACancelledPrinterPrintsNothing) {
    NewLadder();
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) {
        // Control 103 switches the comments off, but Cancel must throw that away, so printComments
        // stays true.
        d.Press(103);
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_TRUE(Printing().Settings().printComments);

    // An empty target stands for the printer dialog being cancelled. No message may follow, and
    // busy must be cleared again.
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
        // The parameter dialog hides controls 102 and 108, so only the choices that fit a
        // parameter list show.
        EXPECT_FALSE(d.IsShown(102));
        EXPECT_FALSE(d.IsShown(108));
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_EQ(PdfPages(pdf), 7); // 156 rows, 24 a page with the title block

    // Set directly, without the dialog, so the test can see whether the preview takes anything
    // other than the title choice.
    Printing().Settings().printSymbols = true;
    OnDialog(kParameterPrintDialog, [](gui::Dialog& d) {
        d.Press(101);
        d.Press(110); // "Pre&view"
    });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    EXPECT_FALSE(Printing().Settings().printTitle);
    ASSERT_NE(Printing().Preview(), nullptr);
    // Without the title block, the 156 rows fit in six pages, against seven with it.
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
    // An open preview holds nothing up: the online tick goes on behind it.
    EXPECT_FALSE(Client().State().busy);
    // Rows 1..34 with the title block: three ladder pages and the function block page.
    EXPECT_EQ(preview->Plan().totalPages, 4);
    Grab(*preview, "print_preview_ladder_page1");
    // The message codes act as the expectations show: 4 moves to the next page, 3 to the one
    // before, 1 to the first, and 2 closes the preview.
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

// The preview is the printout: the first page shows the same texts at the same places of the page
// as the printer gets them, comment rows included, one line under the other.
TEST_F(PrintingTest, PreviewDrawsThePrintedPageTextForTextAndPlaceForPlace) {
    NewLadder();
    FillLadder(TheDocument().header, TheDocument().program);
    // Comment row 0 gets four lines that differ, so their order and places can be checked.
    for (int i = 0; i < 4; ++i) TheDocument().program.comments[0].lines[static_cast<std::size_t>(i)] = "Comment line " + std::to_string(i + 1);
    host().recordTexts = true;
    host().printTargets.push_back(Path("page.pdf"));
    OnDialog(kLadderPrintDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Print));
    // Holds the texts of the whole printout, every page. The preview below draws only page 1, so
    // only the front of this list is compared.
    const std::vector<gui::Host::DrawnText> printed = host().texts;
    host().texts.clear();
    MyEditChild3* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Grab(*preview, "print_preview_page1");
    host().recordTexts = false;
    const std::vector<gui::Host::DrawnText> shown = host().texts;
    // Makes sure the comparison covers a real page and not a handful of texts.
    ASSERT_GT(shown.size(), 40u);
    ASSERT_GT(printed.size(), shown.size());
    // Matching by index needs the printer and the preview to draw the first page's texts in the
    // same order.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].text);
        EXPECT_EQ(shown[i].text, printed[i].text);
        EXPECT_EQ(shown[i].x, printed[i].x);
        EXPECT_EQ(shown[i].y, printed[i].y);
    }
    // The comment row: its four lines in order, at one left edge, each below the one before.
    std::vector<const gui::Host::DrawnText*> comment;
    for (const auto& t : shown)
        if (t.text.rfind("Comment line ", 0) == 0) comment.push_back(&t);
    ASSERT_EQ(comment.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(comment[i]->text, "Comment line " + std::to_string(i + 1));
        EXPECT_EQ(comment[i]->x, comment[0]->x);
        if (i > 0) EXPECT_GT(comment[i]->y, comment[i - 1]->y);
    }

    // For the eye: the preview beside the printer's page, rasterised at its own resolution.
    const PageGeometry paper = PaperGeometry(kPreviewDpi, kPreviewDpi);
    gui::Bitmap page(static_cast<int>(kPrintableWidthInches * kPreviewDpi),
                     static_cast<int>(kPrintableHeightInches * kPreviewDpi), gui::Color::Rgb(255, 255, 255));
    {
        // PrintSource keeps pointers, so every object it points to lives in this block until
        // DrawPrintPage returns. The settings are a copy, so the command's own settings are not
        // touched.
        PrintSettings settings = Printing().Settings();
        const PagePlan plan = preview->Plan();
        const UsedBlocks used = FindUsedBlocks(TheDocument().program);
        const PassThrough through = FindPassThrough(TheDocument().program, TheDocument().header.commentCount);
        PrintSource src;
        src.settings = &settings;
        src.plan = &plan;
        src.title = &TheDocument().header.title;
        src.program = &TheDocument().program;
        src.commentCount = TheDocument().header.commentCount;
        src.used = &used;
        src.passThrough = &through;
        gui::Surface s(page);
        DrawPrintPage(s, paper, src, 0);
    }
    // Loads the preview screenshot from the screens directory, and the ASSERT stops the test when
    // it is missing.
    const QImage shot(QString::fromStdString(std::string(KELMORA_BIN_DIR) + "/../screens/print_preview_page1.png"));
    ASSERT_FALSE(shot.isNull());
    // The printed page is scaled to twice the screenshot's height and set beside it with a
    // 10-pixel dark gap, in one picture for a person to compare.
    const QImage printedPage = page.Impl()->image.scaledToHeight(shot.height() * 2, Qt::SmoothTransformation);
    QImage both(shot.width() + printedPage.width() + 10, std::max(shot.height(), printedPage.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    {
        QPainter painter(&both);
        painter.drawImage(0, 0, shot);
        painter.drawImage(shot.width() + 10, 0, printedPage);
    }
    both.save(QString::fromStdString(std::string(KELMORA_BIN_DIR) + "/../screens/preview_beside_printout.png"));
}

TEST_F(PrintingTest, PreviewIsAWindowWithCaptionAndCloseBoxThatClosesByKeys) {
    NewLadder();
    MyEditChild3* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    QMdiSubWindow* sub = SubWindowOf(*preview);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle().toStdString(), "Print Preview");
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(sub->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(sub->minimumSize(), sub->maximumSize()); // no sizing border
    // A fixed frame of 785 by 500 at (2, 2). On the low 800 by 600 screen with large fonts, the
    // height drops to 488.
    EXPECT_EQ(sub->geometry(), QRect(2, 2, 785, 500));
    EXPECT_FALSE(sub->windowIcon().isNull());
    // The page's sheet fits the window's inside.
    EXPECT_GE(preview->ClientRect().bottom, 466);
    EXPECT_GE(preview->ClientRect().right, 638);
    // Only the document window goes without a frame.
    EXPECT_TRUE(SubWindowOf(DocumentWindow())->windowFlags() & Qt::FramelessWindowHint);

    Press(gui::vk::Escape);
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_FALSE(Client().State().previewOpen);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(Client().State().busy);

    preview = OpenPreview();
    // The same close keys also work as a key combination with a modifier flag set.
    frame_->PressKey(gui::vk::F4, {true, false});
    frame_->ReleaseKey(gui::vk::F4, {true, false});
    EXPECT_EQ(Printing().Preview(), nullptr);

    // The close box.
    preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    SubWindowOf(*preview)->close();
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_FALSE(Client().State().previewOpen);
    EXPECT_FALSE(Client().State().busy);

    // The preview keeps the keyboard while it is open, also with the document window activated
    // behind it: the page keys turn its pages and Escape closes it.
    TheDocument().program.lines[30].SetContact(0, 'I', '1');
    preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    DocumentWindow().Activate();
    EXPECT_FALSE(preview->IsActive());
    Press(gui::vk::Next);
    EXPECT_EQ(preview->CurrentPage(), 1);
    Press(gui::vk::Escape);
    EXPECT_EQ(Printing().Preview(), nullptr);

    // A second preview replaces the first.
    OpenPreview();
    OpenPreview();
    // Counts the visible MDI sub-windows. Two means the document window and one preview, so the
    // second preview took the first one's place.
    auto* area = static_cast<QMdiArea*>(Client().Impl()->widget.data());
    int shown = 0;
    for (QMdiSubWindow* w : area->subWindowList()) shown += w->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 2);
}

TEST_F(PrintingTest, NewOpenRecentAndKindSwitchCloseThePreviewAndStartTheRangeAgain) {
    NewLadder();
    AppDocument& doc = TheDocument();
    // Twenty used lines, so a range of 5 to 9 lies inside the ladder and is kept.
    for (int line = 0; line < 20; ++line) doc.program.lines[static_cast<std::size_t>(line)].SetContact(0, 'I', '1');
    const std::string ladder = Path("conveyor.plc");
    ASSERT_TRUE(SaveDocument(ladder, doc.header, doc.program, doc.params).Ok());
    const std::string bad = Path("bad.plc");
    // A file whose content is no document, to make Open fail.
    std::ofstream(bad) << "not a ladder";
    const PrintSettings& s = Printing().Settings();

    // New: the preview goes at once, the range starts from line 1 again.
    PrintRows(5, 9);
    EXPECT_EQ(s.printFrom, 5);
    ASSERT_NE(OpenPreview(), nullptr);
    NewLadder();
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_FALSE(doc.header.modified);
    // A new document starts the range over at 1 to 40.
    EXPECT_EQ(s.printFrom, 1);
    EXPECT_EQ(s.printTo, 40);

    // A file that cannot be read changes nothing: the preview of the open document stays.
    ASSERT_NE(OpenPreview(), nullptr);
    host().filePaths.push_back(bad);
    // Answers the error message that the failed open shows.
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame_->Click(cmd::Open));
    EXPECT_NE(Printing().Preview(), nullptr);

    // A file that is read replaces the document and closes the preview.
    PrintRows(5, 9);
    host().filePaths.push_back(ladder);
    ASSERT_TRUE(frame_->Click(cmd::Open));
    EXPECT_EQ(Printing().Preview(), nullptr);
    // The header keeps only the file's name, without the directory.
    EXPECT_EQ(doc.header.fileName, "conveyor.plc");
    EXPECT_EQ(s.printFrom, 1);
    EXPECT_EQ(s.printTo, 40);

    // A recent file, remembered by a save.
    host().filePaths.push_back(Path("again.plc"));
    // Saving under a new name puts that file first among the recent files, which FirstRecent then
    // opens.
    ASSERT_TRUE(frame_->Click(cmd::SaveAs));
    ASSERT_NE(OpenPreview(), nullptr);
    ASSERT_TRUE(frame_->Click(cmd::FirstRecent));
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_EQ(doc.header.fileName, "again.plc");

    // The switch to a parameter document.
    ASSERT_NE(OpenPreview(), nullptr);
    Client().Docs().SwitchKind(DocumentKind::InverterParameters);
    EXPECT_EQ(Printing().Preview(), nullptr);
    EXPECT_FALSE(Client().State().busy);
}

TEST_F(PrintingTest, SimulationGoesOnBehindThePreviewAndItsToolsComeBack) {
    NewLadder();
    LadderProgram& p = TheDocument().program;
    p.lines[0].SetContact(0, 'I', '1');
    // The two '-' slots carry the rung through from input 1 to coil Q1, so the output follows the
    // input.
    p.lines[0].SetContact(1, '-', '-');
    p.lines[0].SetContact(2, '-', '-');
    p.lines[0].SetCoil(kCoilTypeNormal, 'Q', '1');
    RefreshConnectors(p);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    const ViewToggles& v = Client().State().view;
    ASSERT_TRUE(v.inputTool && v.inverterStatus && v.analogTool && v.encoderTool);
    // The analog tool closed by hand before the preview stays closed after it.
    ASSERT_TRUE(frame_->Click(cmd::AnalogTool));
    ASSERT_FALSE(v.analogTool);

    MyEditChild3* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(v.inputTool || v.inverterStatus || v.analogTool || v.encoderTool);
    EXPECT_FALSE(Client().State().busy);
    LiveStatus& live = TheDocument().live;
    live.inputStatus[1] = 1;
    // The online timer tick runs the simulation, which keeps going while the preview is open.
    Client().FireTimer(kTimerOnline);
    EXPECT_EQ(live.outputStatus[1], 1);
    // Hidden behind the document, the same.
    DocumentWindow().Activate();
    live.inputStatus[1] = 0;
    Client().FireTimer(kTimerOnline);
    EXPECT_EQ(live.outputStatus[1], 0);

    preview->Activate();
    // Closing the preview brings back only the tools that were open before it.
    Press(gui::vk::Escape);
    EXPECT_TRUE(v.inputTool);
    EXPECT_TRUE(v.inverterStatus);
    EXPECT_TRUE(v.encoderTool);
    EXPECT_FALSE(v.analogTool);

    // Leaving the simulation while the preview is open: nothing comes back afterwards.
    ASSERT_NE(OpenPreview(), nullptr);
    // Simulation ends while the preview is open. Closing the preview afterwards must not bring its
    // tools back.
    ASSERT_TRUE(frame_->Click(cmd::Quit));
    Printing().ClosePreview();
    EXPECT_FALSE(v.inputTool || v.inverterStatus || v.encoderTool);
}

TEST_F(PrintingTest, LowScreenWithLargeFontsGivesTheLadderToolsRoomBack) {
    // The running app is dropped, so the new screen metrics apply when it starts again.
    app_.reset();
    host().screen = gui::ScreenMetrics{800, 600, 120};
    frame_ = &StartApp().Frame();
    NewLadder();
    ASSERT_TRUE(frame_->ToolBarVisible(frame_->LadderBar()));
    MyEditChild3* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    // Twelve pixels lower than on the default screen.
    EXPECT_EQ(SubWindowOf(*preview)->geometry(), QRect(2, 2, 785, 488));
    // The ladder bar is hidden and undocked while the preview is open, then both come back after
    // Escape.
    EXPECT_FALSE(frame_->ToolBarVisible(frame_->LadderBar()));
    EXPECT_FALSE(frame_->ToolBarDocked(frame_->LadderBar()));
    Grab(*preview, "print_preview_large_fonts");
    Press(gui::vk::Escape);
    EXPECT_TRUE(frame_->ToolBarVisible(frame_->LadderBar()));
    EXPECT_TRUE(frame_->ToolBarDocked(frame_->LadderBar()));

    // A bar the user hid stays hidden.
    ASSERT_TRUE(frame_->Click(cmd::LadderToolbar));
    ASSERT_NE(OpenPreview(), nullptr);
    Press(gui::vk::Escape);
    EXPECT_FALSE(frame_->ToolBarVisible(frame_->LadderBar()));
}

TEST_F(PrintingTest, PreviewZoomsByKeysAndCtrlWheelAndMovesAZoomedPage) {
    NewLadder();
    FillLadder(TheDocument().header, TheDocument().program);
    MyEditChild3* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Grab(*preview, "print_preview_ladder_full");
    // The checks show: Add goes from 1.0 to 1.25, the main keyboard's plus goes to 1.5, and its
    // minus goes back to 1.25.
    Press(gui::vk::Add);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.25);
    Press(gui::vk::OemPlus);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.5);
    Press(gui::vk::OemMinus);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.25);
    // Ctrl with the wheel, as the mouse sends it: two notches.
    QWheelEvent wheel(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview->Impl()->paintTarget, &wheel);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 2.0);
    EXPECT_EQ(preview->CurrentPage(), 0);
    // Ten notches stop at 4.0, and three back go from 4.0 to 2.0.
    for (int i = 0; i < 10; ++i) preview->OnWheel(1, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 4.0);
    for (int i = 0; i < 3; ++i) preview->OnWheel(-1, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 2.0);

    // A zoomed page is moved by the wheel down to its foot, then the wheel turns the page.
    for (int i = 0; i < 40; ++i) preview->OnWheel(1, false);
    EXPECT_EQ(preview->CurrentPage(), 0);
    const int top = preview->Pan().y;
    preview->OnWheel(-1, false);
    EXPECT_GT(preview->Pan().y, top);
    EXPECT_EQ(preview->CurrentPage(), 0);
    for (int i = 0; i < 40 && preview->CurrentPage() == 0; ++i) preview->OnWheel(-1, false);
    EXPECT_EQ(preview->CurrentPage(), 1);
    // Dragging stays within the page and its margin.
    preview->OnMouseDown(gui::MouseButton::Left, {400, 200});
    preview->OnMouseMove({-5000, -5000});
    preview->OnMouseUp(gui::MouseButton::Left, {-5000, -5000});
    EXPECT_LE(preview->Pan().x, 637 * 2 + 10 - preview->ClientRect().Width());
    EXPECT_LE(preview->Pan().y, 465 * 2 + 10 - preview->ClientRect().Height());
    Grab(*preview, "print_preview_zoomed");

    // Back to the page as a whole: nothing moved any more.
    Press(gui::vk::Subtract);
    Press(gui::vk::Subtract);
    Press(gui::vk::Subtract);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.0);
    EXPECT_EQ(preview->Pan().x, 0);
    EXPECT_EQ(preview->Pan().y, 0);
}

// Each page kind drawn at the printer resolutions: nothing of it may land outside its sheet.
TEST_F(PrintingTest, EveryPageKindStaysOnItsSheetOnPaper) {
    NewLadder();
    // Local copies, so filling them leaves the open document as it is.
    DocumentHeader header = TheDocument().header;
    auto program = std::make_unique<LadderProgram>(TheDocument().program);
    FillLadder(header, *program);
    auto params = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*params, 401, true);
    BuildListTexts(params->set, false);
    const UsedBlocks used = FindUsedBlocks(*program);
    const PassThrough through = FindPassThrough(*program, header.commentCount);

    struct Target {
        std::string name;
        PageGeometry geometry;
        gui::Rect sheet;
        gui::Size picture;
    };
    std::vector<Target> targets;
    // At 180 dpi the sheet is 1398 by 1890 pixels (7.77 times 180, and 10.5 times 180), and the
    // picture is 1488 by 1980.
    for (int dpi : {360, 300, 180}) {
        // A4's width and letter's height, less a quarter inch all round; half an inch beyond.
        const gui::Rect sheet{0, 0, static_cast<int>(7.77 * dpi), static_cast<int>(10.5 * dpi)};
        targets.push_back({std::to_string(dpi) + "dpi", PaperGeometry(dpi, dpi), sheet,
                           {sheet.right + dpi / 2, sheet.bottom + dpi / 2}});
    }
    // Three resolutions, with and without the title block, times three page kinds, make 18
    // pictures.
    for (const Target& t : targets) {
        for (bool title : {true, false}) {
            for (const char* kind : {"ladder", "blocks", "parameters"}) {
                const bool isLadder = std::string(kind) != "parameters";
                PrintSettings settings;
                settings.printTitle = title;
                settings.printFrom = 1;
                // Covers the 40 ladder rows plus the comment rows that FillLadder added.
                settings.printTo = 40 + header.commentCount;
                const PagePlan plan = isLadder ? LadderPagePlan(settings) : ParameterPagePlan(title, 156);
                PrintSource src;
                src.settings = &settings;
                src.plan = &plan;
                src.title = &header.title;
                src.program = isLadder ? program.get() : nullptr;
                src.commentCount = header.commentCount;
                src.used = &used;
                src.passThrough = &through;
                src.parameters = isLadder ? nullptr : params.get();
                // The first page of a kind; for the ladder the one with two comment rows.
                const int page = std::string(kind) == "blocks" ? plan.totalPages - 1 : 0;
                // Grey outside a white sheet, so any ink that falls off the sheet differs from the
                // colour the picture started with.
                const gui::Color blank = gui::Color::Rgb(128, 128, 128);
                gui::Bitmap picture(t.picture.cx, t.picture.cy, blank);
                {
                    gui::Surface s(picture);
                    s.FillRect(t.sheet, gui::Color::Rgb(255, 255, 255));
                    DrawPrintPage(s, t.geometry, src, page);
                }
                const std::string name = t.name + "_" + kind + (title ? "_title" : "");
                EXPECT_EQ(InkOutside(picture, blank, t.sheet), 0) << name;
                // Only the 180 dpi pictures are saved, to be looked at.
                if (t.name == "180dpi") {
                    const std::string dir = std::string(KELMORA_BIN_DIR) + "/../screens";
                    std::filesystem::create_directories(dir);
                    picture.Impl()->image.save(QString::fromStdString(dir + "/page_" + name + ".png"));
                }
            }
        }
    }
}

TEST_F(PrintingTest, CommandLineWritesThePdfWithoutAWindow) {
    NewLadder();
    AppDocument& doc = TheDocument();
    doc.program.lines[6].SetContact(0, 'I', '1');
    const std::string ladder = Path("line7.plc");
    ASSERT_TRUE(SaveDocument(ladder, doc.header, doc.program, doc.params).Ok());
    auto params = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*params, 401, true);
    DocumentHeader paramsHeader = doc.header;
    paramsHeader.kind = DocumentKind::InverterParameters;
    const std::string vdx = Path("pump.vdx");
    ASSERT_TRUE(SaveDocument(vdx, paramsHeader, doc.program, *params).Ok());

    const std::string program = std::string(KELMORA_BIN_DIR) + "/kelmora";
    // Runs the program in a shell and returns its exit code, or -1 when it did not end normally.
    // Its output and errors go to files in the test directory.
    auto run = [&](const std::string& args) {
        // No display at all: the program must not need one.
        const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + program + " " + args +
                                 " >" + Path("out.txt") + " 2>" + Path("err.txt");
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto err = [&] {
        std::ifstream in(Path("err.txt"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Lines 1..7 with the title block: one ladder page and the function block page.
    EXPECT_EQ(run("--print-pdf " + Path("a.pdf") + " " + ladder), 0) << err();
    EXPECT_EQ(PdfPages(Path("a.pdf")), 2);
    EXPECT_EQ(run("--print-pdf " + Path("b.pdf") + " " + ladder + " --pages blocks"), 0) << err();
    EXPECT_EQ(PdfPages(Path("b.pdf")), 1);
    EXPECT_EQ(run("--print-pdf " + Path("c.pdf") + " " + ladder + " --pages ladder,comments"), 0) << err();
    EXPECT_EQ(PdfPages(Path("c.pdf")), 1);
    // The parameter list gives seven pages, as in the printing through the dialog.
    EXPECT_EQ(run("--print-pdf " + Path("p.pdf") + " " + vdx + " --pages parameters"), 0) << err();
    EXPECT_EQ(PdfPages(Path("p.pdf")), 7);
    EXPECT_TRUE(err().empty()) << err();

    // What does not fit the file is refused by name; nothing is written.
    EXPECT_EQ(run("--print-pdf " + Path("d.pdf") + " " + vdx + " --pages ladder"), 1);
    EXPECT_NE(err().find("\"ladder\" does not fit a parameter file"), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(Path("d.pdf")));
    EXPECT_EQ(run("--print-pdf " + Path("e.pdf") + " " + Path("missing.plc")), 1);
    EXPECT_NE(err().find("Error opening file"), std::string::npos) << err();
    // Without a document to print, the exit code is 2.
    EXPECT_EQ(run("--print-pdf " + Path("f.pdf")), 2);
}

} // namespace
#endif
