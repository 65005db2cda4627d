// The client of the frame: receives every menu command, tool-bar button and key, keeps the shell
// state and the window timers, and passes what concerns the document to the document window.
#pragma once

#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_frame.h"
#include "gui/keys.h"
#include "gui/window.h"
#include "ops/ui/drive_operations.h"
#include "shell/client_services.h"
#include "shell/shell_state.h"

#include <memory>

class OnlineCycle;
class CompareCommands;
class PrintCommands;

class MyEditClient : public gui::ClientWindow, public ClientServices {
public:
    explicit MyEditClient(MyFrame* frame);
    ~MyEditClient() override;

    ShellState& State() override { return state_; }
    const ShellState& State() const { return state_; }
    MyFrame* Frame() const override { return frame_; }
    int LadderToolBar() const override { return frame_ ? frame_->LadderBar() : -1; }
    // New, Open, Save, the recent files and the document window.
    Documents& Docs() override { return *documents_; }
    // Link, read, write and password; the online cycle; comparisons; printing.
    DriveOperations& Drive() override { return *drive_; }
    gui::Window* DialogParent() override { return this; }
    gui::ClientWindow* Area() override { return this; }
    OnlineCycle& Online() { return *online_; }
    CompareCommands& Compare() { return *compare_; }
    PrintCommands& Printing() { return *printing_; }

    void SetDocumentWindow(gui::Window* window) override { documentWindow_ = window; }
    gui::Window* DocumentWindow() const override { return documentWindow_; }
    void SetPreviewWindow(gui::Window* window) override { previewWindow_ = window; }
    gui::Window* PreviewWindow() const override { return previewWindow_; }
    void NotifyDocument(int code) override;

    void OnCommand(int id) override;
    void OnCommandEnable(int id, gui::CommandState& state) override;
    void OnUser(int code, int family) override;
    void OnTimer(int id) override;
    void OnSize() override;
    bool CanClose() override;

    // A key of the frame with the modifiers its event reports.
    void OnKeyDown(int vk, gui::KeyModifiers held = {});
    void OnKeyUp(int vk, gui::KeyModifiers held = {});

    // The 400 ms tick runs from the first document on.
    void StartOnlineTimer() override;
    void StartSimulationClocks() override;
    void StopSimulationClocks() override;
    void CloseMonitorDialogs() override;
    void MonitorTitlesChanged() override;

    // Commands.
    void CmClearProgram();
    void CmClearComments();
    void CmUndo(bool redo);
    void CmFind();
    void CmReplace();
    void CmToggleView(int id);
    void CmLadderToolbar();
    // F1: the user's guide in the browser. It is installed beside the program as kGuideFile.
    static constexpr const char* kGuideFile = "kelmora-guide.html";
    void CmHelp();
    // Where CmHelp looks for the guide (the program's own folder unless set).
    void SetGuideFolder(std::string folder) { guideFolder_ = std::move(folder); }
    void CmAbout();
    void CmExit();
    void CloseFindReplace() override;

    // Commands whose windows come with their own subsystems; each says so in one place.
    void CmDocuments(int id);
    void CmCompare(int id);
    void CmPrinting(int id);
    void CmDriveOperation(int id);
    void CmPassword(int id);
    void CmStationTitle();
    void CmSymbols();
    // The online cycle of monitor mode, run on the 400 ms tick.
    void RunOnlineCycle();
    // Client notifications (family 556) of the drive operations.
    void OnClientNotification(int code);

private:
    std::string guideFolder_;
    MyFrame* frame_;
    ShellState state_;
    gui::Window* documentWindow_ = nullptr;
    gui::Window* previewWindow_ = nullptr;
    // Last, so that the document window goes before the rest of the client.
    std::unique_ptr<Documents> documents_;
    std::unique_ptr<DriveOperations> drive_;
    std::unique_ptr<OnlineCycle> online_;
    std::unique_ptr<CompareCommands> compare_;
    std::unique_ptr<PrintCommands> printing_;
};
