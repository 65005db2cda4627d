// What the command groups and the windows of the features need of the app's client, so that they
// reach it without any header of the app: the shell state, the frame and its panes, the document
// commands, the drive link, the document and preview windows, the notifications to the document
// window, the client's timers, and the client itself as the parent of their dialogs and windows.
#pragma once

#include "shell/document_commands.h"
#include "shell/drive_commands.h"
#include "shell/shell_state.h"
#include "shell/status_panes.h"

namespace gui {
class Window;
class ClientWindow;
class FrameWindow;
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
    // The main window: its status panes (StatusPane) and tool bars; null while it is being made.
    virtual gui::FrameWindow* Frame() const = 0;
    // The frame's "Ladder Tools" bar, -1 when it has none.
    virtual int LadderToolBar() const = 0;
    virtual DocumentCommands& Docs() = 0;
    virtual DriveCommands& Drive() = 0;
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
