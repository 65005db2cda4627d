// Window tests: an offscreen application, the resource tables linked in, and the scripted host.
#pragma once

#include "app/my_app.h"
#include "gui/dialog.h"
#include "gui/host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Where a test's emulated bus serves: a pseudo-terminal, or on Windows, which has none, a TCP port
// of this machine (what the tcp option of the bus takes; empty: the pseudo-terminal).
#ifdef _WIN32
inline const std::string kTestBusTcp = "127.0.0.1:0";
#else
inline const std::string kTestBusTcp;
#endif
// The program's environment as a test sets it (KELMORA_COM1 and the like), on either system.
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// Wine draws the dialogs' fonts with faces of other widths than Windows' own, so what fits there
// says nothing of Windows: the text fit is checked on the other systems.
bool TextFitMeasurable();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    gui::Host& host() { return gui::Host::Get(); }
    // The next message box is answered with a.
    void Answer(gui::Answer a) { host().answers.push_back(a); }
    // The next modal dialog must be template id; act fills it and closes it.
    void OnDialog(int id, std::function<void(gui::Dialog&)> act) {
        host().dialogSteps.push_back({id, std::move(act)});
    }
    // The next "Model select" (New) is answered: model by name, kind 0 parameters / 1 ladder,
    // frequency by its list position (0 = 50 Hz).
    void ScriptModelSelect(const std::string& model, int kind, int frequency = 0);
    // Lets posted notifications run.
    void Drain();
    // Lets events run until done() holds or five seconds have passed; returns done().
    bool WaitFor(const std::function<bool()>& done);
    // Fails the test for each text of the dialog that its control cuts; every scripted modal
    // dialog is checked so as it comes up.
    static void ExpectTextsFit(gui::Dialog& dialog, const std::string& where = std::string());
    // Saves what a window shows under build/screens/<name>.png and returns the path.
    std::string Grab(gui::Window& window, const std::string& name);
    // The whole program's frame, started as at a normal start but without the logo's wait.
    MyApp& StartApp();

    std::unique_ptr<MyApp> app_;
};
