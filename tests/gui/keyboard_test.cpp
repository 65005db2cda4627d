// Keys typed as a person types them: key events of the toolkit sent to the widget that has the
// keyboard focus, with the scripted dialogs up and holding the keyboard while they are open, so
// that a key-up lands in a dialog the key-down opened, as it does on a desktop.
#ifndef KELMORA_GUI_BACKEND_qt
#include <gtest/gtest.h>

TEST(KeyboardTest, NeedsTheQtBackend) {
    GTEST_SKIP() << "these tests press keys on the focused Qt widget; the Win32 backend has no key sender in the test support yet";
}
#else
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/qt/impl.h"
#include "ladder/ui/ladder_find_dialog.h"
#include "ladder/ui/my_edit_child.h"
#include "ops/ui/bus_traffic_window.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_commands.h"
#include "support/gui_test.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kContactDialog = 30, kSavedDialog = 26, kLadderPrintDialog = 24, kFindDialog = 34, kSymbolDialog = 16;
constexpr int kStrNot = 103;

class KeyboardTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        host().dialogsTakeKeyboard = true;
        dir_ = fs::temp_directory_path() / "kelmora_keyboard";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        TheDocument() = AppDocument{};
        frame_ = &StartApp().Frame();
        ScriptModelSelect("DRV2-0P5", 1);
        ASSERT_TRUE(frame_->Click(cmd::New));
        Focus(frame_->Impl()->widget);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
    }
    void TearDown() override {
        GuiTest::TearDown();
        fs::remove_all(dir_);
    }

    // The window comes to the front and has the keyboard, as after a click on it.
    void Focus(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Typed on the keyboard: down and up to whatever has the focus at each moment.
    static void Type(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyPress(Focused(), key, held);
        QTest::keyRelease(Focused(), key, held);
    }
    // A shortcut whose key-down opens a modal dialog: the modifier and the key go down on the
    // window, and both come up in the dialog, which the user then closes.
    void ShortcutIntoDialog(Qt::Key modifierKey, Qt::KeyboardModifier modifier, Qt::Key key, int dialogId,
                            int button) {
        OnDialog(dialogId, [=](gui::Dialog& d) {
            QWidget* inDialog = Focused();
            ASSERT_NE(inDialog, nullptr);
            EXPECT_EQ(inDialog->window(), d.Impl()->widget->window()) << "the dialog has the keyboard";
            QTest::keyRelease(inDialog, key, modifier);
            QTest::keyRelease(inDialog, modifierKey, Qt::NoModifier);
            d.Press(button);
        });
        QTest::keyPress(Focused(), modifierKey, modifier);
        QTest::keyPress(Focused(), key, modifier);
        EXPECT_TRUE(host().dialogSteps.empty()) << "the shortcut opened dialog " << dialogId;
    }

    MyEditChild& Child() { return *frame_->Client().Docs().Window(); }
    LadderEditor& Ed() { return Child().Editor(); }
    LadderProgram& Program() { return TheDocument().program; }
    std::string Cell(int line, int column) {
        const LadderLine& l = Program().lines[line];
        return {char(l.ContactKind(column / 2)), char(l.ContactNumber(column / 2))};
    }

    MyFrame* frame_ = nullptr;
    fs::path dir_;
};

// Alt+E opens the Edit menu and R there is Replace alone: the replace dialog opens.
TEST_F(KeyboardTest, AltEThenROpensReplace) {
    Type(Qt::Key_E, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "Alt+E opens the Edit menu";
    QTest::keyClick(popup, Qt::Key_R);
    Drain();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "R chose an item and closed the menu";
    EXPECT_TRUE(frame_->Client().State().replaceOpen);
    EXPECT_FALSE(frame_->Client().State().findOpen);
}

// Whatever dialog took the key-ups of a shortcut, the next plain keys are plain: i opens the
// contact dialog normally open, and d on a marked line asks for a D contact instead of deleting
// the marked line.
TEST_F(KeyboardTest, ModifiersEndWithTheirShortcutWhenADialogTookTheKeyUps) {
    struct Case {
        const char* name;
        Qt::Key modifierKey;
        Qt::KeyboardModifier modifier;
        Qt::Key key;
        int dialog;
    };
    const Case cases[] = {
        {"Ctrl+S ends in the saved notice", Qt::Key_Control, Qt::ControlModifier, Qt::Key_S, kSavedDialog},
        {"Ctrl+P ends in the print dialog", Qt::Key_Control, Qt::ControlModifier, Qt::Key_P, kLadderPrintDialog},
        {"Shift+I opens the contact dialog", Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_I, kContactDialog},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ed().SetContact(1, 0, 'I', '1');
        Ed().GoTo({0, 0});
        TheDocument().header.modified = true;
        if (c.dialog == kSavedDialog)
            host().filePaths.push_back((dir_ / ("keys" + std::to_string(++saved) + ".plc")).string());
        ShortcutIntoDialog(c.modifierKey, c.modifier, c.key, c.dialog,
                           c.dialog == kSavedDialog ? gui::IdOk : gui::IdCancel);
        Focus(frame_->Impl()->widget);

        bool negated = true;
        OnDialog(kContactDialog, [&](gui::Dialog& d) {
            negated = d.IsChecked(kStrNot);
            d.Press(gui::IdCancel);
        });
        Type(Qt::Key_I);
        EXPECT_TRUE(host().dialogSteps.empty()) << "i opened the contact dialog";
        EXPECT_FALSE(negated) << "i without Shift is normally open";

        // A marked line and d: the dialog for a D contact, the marked line stays.
        Ed().GoTo({1, 0});
        Child().OnCommand(20001); // Mark Start
        Child().OnCommand(20002); // Mark End
        ASSERT_TRUE(Ed().HasMark());
        OnDialog(kContactDialog, [](gui::Dialog& d) { d.Press(gui::IdCancel); });
        Type(Qt::Key_D);
        EXPECT_TRUE(host().dialogSteps.empty()) << "d opened the contact dialog";
        EXPECT_EQ(Cell(1, 0), "I1") << "the marked line is still there";
        Ed().ClearMark();
    }
}

// With the preview up, no key reaches the ladder behind it; the preview's own keys turn and zoom
// its pages.
TEST_F(KeyboardTest, PrintPreviewOwnsTheKeyboard) {
    for (int line = 0; line < 40; ++line) Ed().SetContact(line, 0, 'I', '1');
    Ed().GoTo({0, 0});
    const int top = Ed().topLine;
    ASSERT_TRUE(frame_->Click(cmd::PrintPreview));
    MyEditChild3* preview = frame_->Client().Printing().Preview();
    ASSERT_NE(preview, nullptr);
    Focus(frame_->Impl()->widget);
    ASSERT_GE(preview->Plan().totalPages, 3);

    // Keys that would edit, open a dialog (unscripted here, so a failure) or scroll the ladder.
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_I, Qt::Key_A, Qt::Key_Return, Qt::Key_Insert, Qt::Key_N,
                        Qt::Key_Backspace, Qt::Key_Space})
        Type(key);
    Type(Qt::Key_D, Qt::ControlModifier);
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 0), "I1");
    EXPECT_EQ(Program().lines[39].ContactKind(0), 'I');
    EXPECT_EQ(Ed().CursorViewRow(), 0);

    Type(Qt::Key_PageDown);
    EXPECT_EQ(preview->CurrentPage(), 1);
    EXPECT_EQ(Ed().topLine, top) << "the ladder behind did not scroll";
    Type(Qt::Key_End);
    EXPECT_EQ(preview->CurrentPage(), preview->Plan().totalPages - 1);
    Type(Qt::Key_Home);
    EXPECT_EQ(preview->CurrentPage(), 0);
    Type(Qt::Key_Down);
    EXPECT_EQ(preview->CurrentPage(), 1);
    Type(Qt::Key_PageUp);
    EXPECT_EQ(preview->CurrentPage(), 0);
    Type(Qt::Key_Plus);
    EXPECT_GT(preview->Zoom(), 1.0);
    Type(Qt::Key_Minus);
    EXPECT_EQ(preview->Zoom(), 1.0);
    EXPECT_EQ(Ed().topLine, top);
    EXPECT_EQ(Ed().CursorViewRow(), 0);

    Type(Qt::Key_Escape);
    EXPECT_EQ(frame_->Client().Printing().Preview(), nullptr);
    // The ladder has the keys again.
    Type(Qt::Key_Down);
    EXPECT_EQ(Ed().CursorViewRow(), 1);
}

// A dialog asked for comes up with the keyboard, also when it was open already behind the frame.
TEST_F(KeyboardTest, DialogsAskedForTakeTheKeyboard) {
    QWidget* main = frame_->Impl()->widget;
    const auto hasKeyboard = [](gui::Dialog& d) {
        QWidget* f = Focused();
        return f && f->window() == d.Impl()->widget->window();
    };

    ASSERT_TRUE(frame_->Click(cmd::Find));
    gui::Dialog* find = Child().FindDialog();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*find); }));
    // What is typed goes into the dialog, not into the ladder.
    QTest::keyClicks(Focused(), "Q1");
    EXPECT_EQ(Program().lines[0].ContactKind(0), ' ');
    Focus(main);
    ASSERT_TRUE(frame_->Click(cmd::Find));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*find); })) << "Find again";
    Focus(main);
    ASSERT_TRUE(frame_->Click(cmd::Replace));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*find); })) << "Replace while Find is open";

    // The symbol list is modal: what is typed goes into its fields, not into the ladder behind it.
    Focus(main);
    bool symbolsHadKeyboard = false;
    OnDialog(kSymbolDialog, [&](gui::Dialog& d) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(d); }));
        symbolsHadKeyboard = true;
        Type(Qt::Key_Delete);
        d.Press(gui::IdCancel);
    });
    Ed().SetContact(0, 0, 'I', '1');
    Ed().GoTo({0, 0});
    ASSERT_TRUE(frame_->Click(cmd::Symbol));
    EXPECT_TRUE(symbolsHadKeyboard) << "Symbol";
    EXPECT_EQ(Program().lines[0].ContactKind(0), 'I') << "Delete in the symbol list reached the ladder";

    ASSERT_TRUE(frame_->Click(cmd::BusTraffic));
    BusTrafficWindow* traffic = frame_->BusTraffic();
    ASSERT_NE(traffic, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*traffic); })) << "Bus Traffic";
    Focus(main);
    ASSERT_TRUE(frame_->Click(cmd::BusTraffic));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*traffic); })) << "Bus Traffic again";
    traffic->Destroy();
}

} // namespace
#endif
