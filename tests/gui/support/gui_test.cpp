/*
 * Provides the shared fixture for window tests: one toolkit for the whole run, built by a gtest
 * global environment that also attaches the resource tables, and a scripted host started fresh for
 * each test. SetUp fixes the screen and makes any unscripted prompt a failure. It also checks text
 * fit on every modal dialog the script runs. TearDown destroys the app, runs what is still queued,
 * and only then requires every queued answer and dialog step to have been used. The other helpers
 * pump the toolkit's queue, poll for a condition, set environment variables and save window
 * pictures.
 */
#include "gui_test.h"

#include "app/type_dialog.h"
#include "gui/application.h"
#include "gui/resource_library.h"
#include "res/vdxres_format.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static so that the argc and argv the toolkit is built from stay valid for as long as
        // app_ lives, whatever the toolkit keeps of them; the name is a writable array because
        // argv holds char*.
        static int argc = 1;
        static char name[] = "kelmora-tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<gui::Toolkit>(argc, argv);
        gui::AttachResourceTables(&kelmora_vdxres);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<gui::Toolkit> app_;
};

// Registered at namespace scope so the environment exists before any test runs; gtest owns the
// object passed to it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
} // namespace

void GuiTest::SetUp() {
    gui::Host& h = host();
    h.StartScript();
    // A fixed 1024x768 screen at 96 dpi for every test; a test that wants the toolkit's own screen
    // resets this.
    h.screen = gui::ScreenMetrics{1024, 768, 96};
    // A message box or dialog the test queued nothing for fails the test and names what came up.
    h.onUnscripted = [](const std::string& what) { ADD_FAILURE() << "unscripted " << what; };
    h.onDialogRun = [](gui::Dialog& dialog) { ExpectTextsFit(dialog); };
}

bool TextFitMeasurable() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Measurable everywhere except under a Windows build that finds wine_get_version exported by
    // ntdll; if ntdll is not found, the result is also true.
    return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
#else
    return true;
#endif
}

void GuiTest::ExpectTextsFit(gui::Dialog& dialog, const std::string& where) {
    if (!TextFitMeasurable()) return;
    // The label reads, for example, "x1.25: dialog 104 "Link"", or starts at "dialog" when where
    // is empty.
    const std::string name = (where.empty() ? std::string() : where + ": ") + "dialog " +
                             std::to_string(dialog.TemplateId()) + " \"" + dialog.CaptionText() + "\"";
    for (const gui::Dialog::TextRoom& room : dialog.TextRooms()) {
        EXPECT_LE(room.needed.cx, room.rect.Width())
            << name << ", control " << room.id << " \"" << room.text << "\" is cut: it needs " << room.needed.cx
            << " px, has " << room.rect.Width();
        // One line may stand a pixel into its neighbours' room; a text of lines must not lose one.
        if (room.lines) {
            EXPECT_LE(room.needed.cy, room.rect.Height())
                << name << ", control " << room.id << " \"" << room.text << "\" is cut: it needs "
                << room.needed.cy << " px high, has " << room.rect.Height();
        }
    }
}

void GuiTest::TearDown() {
    // The app goes first, so whatever its destruction queues is run by Drain before the script
    // queues are checked.
    app_.reset();
    Drain();
    EXPECT_TRUE(host().answers.empty()) << "message box answers left unused";
    EXPECT_TRUE(host().dialogSteps.empty()) << "dialog steps left unused";
    host().EndScript();
}

void GuiTest::Drain() {
    // Five rounds, so work queued while queued work runs also gets its turn; a longer chain stays
    // queued.
    for (int i = 0; i < 5; ++i) gui::Toolkit::RunQueued();
}

bool GuiTest::WaitFor(const std::function<bool()>& done) {
    // done is tested before the deadline, so a condition that already holds returns true at once;
    // between tests the queue runs and the thread sleeps 5 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        gui::Toolkit::RunQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
    _putenv_s(name, ""); // an empty value removes it there
#else
    unsetenv(name);
#endif
}

std::string GuiTest::Grab(gui::Window& window, const std::string& name) {
    // Pictures go into a screens folder beside the binary folder; create_directories does nothing
    // when it already exists.
    const std::string dir = std::string(KELMORA_BIN_DIR) + "/../screens";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(window.GrabToPng(path)) << path;
    return path;
}

MyApp& GuiTest::StartApp() {
    app_ = std::make_unique<MyApp>();
    app_->InitMainWindow(0.0);
    return *app_;
}

void GuiTest::ScriptModelSelect(const std::string& model, int kind, int frequency) {
    // Captured by value because the step runs only when the dialog opens, after this call returns;
    // the frequency is chosen before the kind.
    OnDialog(TypeDialog::kTemplate, [=](gui::Dialog& d) {
        d.Type(TypeDialog::kModel, model);
        d.ComboSelect(TypeDialog::kFrequency, frequency);
        d.ComboSelect(TypeDialog::kKind, kind);
        d.Press(gui::IdOk);
    });
}
