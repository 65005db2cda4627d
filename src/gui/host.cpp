/*
 * Answers, from queues a test fills, everything that would otherwise wait for a person, and
 * records each request so the test can check it afterwards. Each Take call and RunScriptedDialog
 * consumes the front of its queue. An empty queue, or a dialog step for another template, goes to
 * Unscripted instead of blocking.
 */
#include "gui/host.h"

#include "gui/dialog.h"

#include <cstdio>

namespace gui {

Host& Host::Get() {
    static Host host;
    return host;
}

// Assigning a fresh Host clears every queue, record and hook left by an earlier test before
// scripted mode starts.
void Host::StartScript() {
    *this = Host();
    scripted_ = true;
}

// The queues and records stay for the test to read afterwards; onUnscripted is kept as well.
void Host::EndScript() {
    scripted_ = false;
    onProcessEvents = nullptr;
    onDialogRun = nullptr;
}

void Host::Unscripted(const std::string& what) {
    if (onUnscripted)
        onUnscripted(what);
    else
        std::fprintf(stderr, "unscripted: %s\n", what.c_str());
}

Answer DefaultAnswer(unsigned flags) {
    // The low four bits pick the button set. For example, a Yes/No/Cancel box with MbDefaultNo
    // gives No, and with neither default flag it gives Yes.
    const unsigned buttons = flags & 0xF;
    if ((flags & MbDefaultCancel) && (buttons == MbYesNoCancel || buttons == MbOkCancel)) return Answer::Cancel;
    if ((flags & MbDefaultNo) && (buttons == MbYesNo || buttons == MbYesNoCancel)) return Answer::No;
    return buttons == MbYesNo || buttons == MbYesNoCancel ? Answer::Yes : Answer::Ok;
}

Answer Host::TakeAnswer(const MessageRecord& given) {
    MessageRecord record = given;
    record.defaultAnswer = DefaultAnswer(record.flags);
    messages.push_back(record);
    // The box is already recorded; with nothing queued, an OK-only box gets Ok and any other box
    // gets Cancel.
    if (answers.empty()) {
        Unscripted("message box \"" + record.text + "\" (caption \"" + record.caption + "\")");
        return (record.flags & 0xF) == MbOk ? Answer::Ok : Answer::Cancel;
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool Host::RunScriptedDialog(Dialog& dialog, int templateId) {
    dialogsRun.push_back(templateId);
    // A step for another template stays queued for its own dialog, while dialogsRun still records
    // this one.
    if (dialogSteps.empty() || dialogSteps.front().templateId != templateId) {
        Unscripted("modal dialog " + std::to_string(templateId) + " \"" + dialog.CaptionText() +
                   "\"");
        return false;
    }
    auto step = std::move(dialogSteps.front());
    dialogSteps.pop_front();
    // onDialogRun sees the dialog before the step closes it.
    if (onDialogRun) onDialogRun(dialog);
    step.act(dialog);
    return true;
}

std::optional<std::string> Host::TakePrintTarget(const std::string& documentName) {
    if (printTargets.empty()) {
        Unscripted("print dialog for \"" + documentName + "\"");
        return std::nullopt;
    }
    auto p = printTargets.front();
    printTargets.pop_front();
    return p;
}

std::optional<std::string> Host::TakeFilePath(const FileDialogRecord& record) {
    // The request is recorded even when no path is queued.
    fileDialogs.push_back(record);
    if (filePaths.empty()) {
        Unscripted("file dialog \"" + record.title + "\"");
        return std::nullopt;
    }
    auto p = filePaths.front();
    filePaths.pop_front();
    return p;
}

} // namespace gui
