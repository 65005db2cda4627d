// What the command groups and the windows inside the client need of it, so that they reach it
// without its header: the shell state, the frame's panes, the other command groups, the document
// and preview windows, the notifications to the document window, the client's timers, and the
// client itself as the parent of their dialogs and windows.
#pragma once

#include "app/shell_state.h"

class MyFrame;
class Documents;
class DriveOperations;
class OnlineCycle;
class PrintCommands;
namespace gui {
class Window;
class ClientWindow;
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
    virtual OnlineCycle& Online() = 0;
    virtual PrintCommands& Printing() = 0;
    // The parent of the dialogs and messages of a command.
    virtual gui::Window* DialogParent() = 0;
    // The client window itself: the area of the document and preview windows, and where
    // requests of family 556 are posted.
    virtual gui::ClientWindow* Area() = 0;
    // The document window registers itself as the target of family 3333, the preview as itself.
    virtual void SetDocumentWindow(gui::Window* window) = 0;
    virtual gui::Window* DocumentWindow() const = 0;
    virtual void SetPreviewWindow(gui::Window* window) = 0;
    virtual gui::Window* PreviewWindow() const = 0;
    virtual void NotifyDocument(int code) = 0;
    virtual void CloseFindReplace() = 0;
    virtual void StartOnlineTimer() = 0;
    virtual void StartSimulationClocks() = 0;
    virtual void StopSimulationClocks() = 0;
    // The station monitor dialogs close (Unlink) or show new station descriptions.
    virtual void CloseMonitorDialogs() = 0;
    virtual void MonitorTitlesChanged() = 0;

protected:
    ~ClientServices() = default;
};
