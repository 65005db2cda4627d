// Everything that would wait for a person goes through the host: message boxes, modal dialogs,
// file dialogs, the desktop's open verb, beeps, screen metrics and timers. A test puts the host in
// scripted mode and answers each of them; anything unscripted fails the test instead of hanging.
#pragma once

#include "gui/types.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

class Dialog;

struct MessageRecord {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    Answer defaultAnswer = Answer::Ok; // the button Enter would press
};

struct FileDialogRecord {
    bool save = false;
    std::string title;
    std::string filter;
    std::string folder;
    std::string name;
};

struct ScreenMetrics {
    int width = 1024;
    int height = 768;
    int logicalDpi = 96;
};

class Host {
public:
    static Host& Get();

    // Interactive (a person answers) or scripted (a test answers).
    bool Scripted() const { return scripted_; }
    void StartScript();
    void EndScript();

    // What a test sees and answers.
    std::vector<MessageRecord> messages;
    std::deque<Answer> answers;
    // Each modal dialog run takes the next handler for its template id, gets the live dialog
    // (set up, controls filled) and must close it (Press(IdOk) and the like).
    struct DialogStep {
        int templateId;
        std::function<void(Dialog&)> act;
    };
    std::deque<DialogStep> dialogSteps;
    // Sees each dialog as it comes up in scripted mode: a modal one before its step acts on it,
    // a modeless one once it is set up and shown.
    std::function<void(Dialog&)> onDialogRun;
    std::vector<int> dialogsRun;
    std::deque<std::optional<std::string>> filePaths; // nullopt = the user cancels
    std::vector<FileDialogRecord> fileDialogs;
    // The printer dialog: each entry is the PDF file the chosen "printer" writes; nullopt = the
    // user cancels.
    std::deque<std::optional<std::string>> printTargets;
    std::vector<std::string> printJobs; // document names of the jobs started
    std::vector<std::string> shellOpened;
    bool shellSucceeds = true;
    int beeps = 0;
    std::optional<ScreenMetrics> screen;
    // With recordTexts set, every text drawn on a surface is kept here, so a test can read what a
    // window shows.
    struct DrawnText {
        int x = 0, y = 0;
        std::string text;
        Color color;
        bool bold = false;
        int width = 0; // pixels the text advances
    };
    bool recordTexts = false;
    std::vector<DrawnText> texts;
    // Called with a description when something unscripted happens; tests make it a failure.
    std::function<void(const std::string&)> onUnscripted;
    // Runs whenever the program lets queued events through (ProcessEvents), for acting on a
    // window that waits for nothing, such as the progress window's Abort.
    std::function<void()> onProcessEvents;
    // With dialogsTakeKeyboard set, a scripted modal dialog is up and holds the keyboard while its
    // step runs, and gives it back to the window before it when it closes, as on a desktop: keys
    // a test types then go where a person's would.
    bool dialogsTakeKeyboard = false;
    // Timers do not run by themselves in scripted mode; tests fire them.
    bool RealTimers() const { return !scripted_; }

    // Used by the window layer.
    Answer TakeAnswer(const MessageRecord& record);
    bool RunScriptedDialog(Dialog& dialog, int templateId);
    std::optional<std::string> TakeFilePath(const FileDialogRecord& record);
    std::optional<std::string> TakePrintTarget(const std::string& documentName);
    void Unscripted(const std::string& what);

private:
    bool scripted_ = false;
};

// Message boxes and beeps.
Answer MessageBox(const std::string& text, const std::string& caption, unsigned flags);
void Beep();

// File dialogs. filter is "Text|pattern|Text|pattern|..." as the string table stores it.
std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder);
std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder, const std::string& name);

// The desktop's "open" verb on a file or web address; false when nothing could open it.
bool OpenWithDesktop(const std::string& fileOrUrl);
// The folder the running program's executable lies in (where its own files are installed).
std::string ExecutableFolder();

ScreenMetrics Screen();

// Lets queued notifications and events run (tests, and the logo's wait).
void ProcessEvents();

} // namespace gui
