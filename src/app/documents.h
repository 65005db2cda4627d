// The document commands: New with "Model select", Open, the recent files, Save and Save As, and
// the switch of the document window between the ladder and the parameter list.
#pragma once

#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/recent_files.h"
#include "shell/document_commands.h"

#include <memory>
#include <optional>
#include <string>

class ClientServices;
class DriveOperations;
class OnlineCycle;
class PrintCommands;
class MyEditChild;
class ParameterListView;
struct AppDocument;

class Documents final : public DocumentCommands {
public:
    Documents(ClientServices& client, DriveOperations& drive, OnlineCycle& online, PrintCommands& printing);
    ~Documents();

    // Commands 101..104 and 890..893.
    void Command(int id);

    // askModel false: no "Model select" (Open and the drive read use it to get a window).
    void NewDocument(bool askModel) override;
    void Open();
    void OpenRecent(int entry); // 0-based
    // true when the file was written.
    bool Save();
    bool SaveAs();
    // Turns the document window into the view of a kind; false when a double use keeps the ladder.
    bool SwitchKind(DocumentKind kind, bool checkDoubleUse = true) override;
    // The switch to the other kind as a document of its own: nameless until Save As, since its
    // file holds the other kind, and no comparison unless the parameter table holds one. false
    // when a double use keeps the ladder.
    bool SwitchToNameless(DocumentKind kind, bool checkDoubleUse) override;

    // Start-up: reads the lists beside the program and puts their items into the File menu.
    void LoadRecentFiles();
    const RecentFiles& Recent() const { return recent_; }

    // The document window and its parameter list; null before the first document.
    MyEditChild* Window() const { return child_.get(); }
    bool HasWindow() const override { return child_ != nullptr; }
    ParameterListView* ParameterList() const { return listView_.get(); }

    // Sizes the document window for a kind: a ladder with "Ladder Tools" shown leaves room for
    // the bar, a ladder without it and the parameter list take that room too.
    void SizeWindow(DocumentKind kind);

    // The status panes of the document: file name, ladder status, model, edit mode.
    void ShowDocumentStatus() override;

    // The save question before the document is replaced (New, Open, Read, a comparison), with
    // Yes, No and Cancel; false when the command must stop.
    bool AskToSave(int textId, int captionId) override;
    // Before the document is replaced or compared: a running simulation is left, after telling why.
    void StopSimulation() override;

private:
    bool RefusedForDoubleUse();
    void CreateWindow(DocumentKind kind);
    bool LoadFile(const std::string& path);
    bool WriteTo(const std::string& path);
    void Remember(const std::string& name, const std::string& folder);
    std::string ModelText() const;

    ClientServices& client_;
    DriveOperations& drive_;
    OnlineCycle& online_;
    PrintCommands& printing_;
    AppDocument& doc_;
    std::unique_ptr<MyEditChild> child_;
    std::unique_ptr<ParameterListView> listView_;
    RecentFiles recent_;
};
