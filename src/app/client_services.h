// What the windows of the drive operations need of the client, so that they reach it without its
// header: the shell state, the frame's panes, the documents, the notifications to the document
// window, the client's timers, and the client itself as the parent of their dialogs.
#pragma once

#include "app/shell_state.h"

class MyFrame;
class Documents;
class DriveOperations;
namespace gui {
class Window;
}

// Code families of the internal notifications.
constexpr int kFamilyDocument = 3333;
constexpr int kFamilyClient = 556;
constexpr int kFamilyPreview = 7777;

// Window timers of the client.
constexpr int kTimerOnline = 9104;
constexpr int kTimerSecond = 9105;
constexpr int kTimerMinute = 9106;

class ClientServices {
public:
    virtual ShellState& State() = 0;
    virtual MyFrame* Frame() const = 0;
    virtual Documents& Docs() = 0;
    virtual DriveOperations& Drive() = 0;
    // The parent of the dialogs and messages of a command.
    virtual gui::Window* DialogParent() = 0;
    virtual gui::Window* DocumentWindow() const = 0;
    virtual gui::Window* PreviewWindow() const = 0;
    virtual void NotifyDocument(int code) = 0;
    virtual void CloseFindReplace() = 0;
    virtual void StartOnlineTimer() = 0;
    virtual void StartSimulationClocks() = 0;
    virtual void StopSimulationClocks() = 0;

protected:
    ~ClientServices() = default;
};
