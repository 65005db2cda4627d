// The Read and Write dialogs: which station and which kind to read, which stations to write.
#pragma once

#include "gui/dialog.h"
#include "link/link_settings.h"
#include "shell/shell_state.h"

class ReadDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 40;
    static constexpr int kStation = 106, kKind = 104, kOnlineEdit = 103;
    // Items of the kind list.
    static constexpr int kKindParameters = 0, kKindLadder = 1;

    // kindFixed: the ladder monitor asks, the kind and the edit mode stay as they are.
    ReadDialog(gui::Window* parent, int currentStation, DocumentKind kind, EditMode editMode, bool monitorOn,
               bool kindFixed);
    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

    int Station() const { return station_; }
    DocumentKind Kind() const { return kind_; }
    EditMode Mode() const { return editMode_; }

private:
    void EnableOnlineEdit();

    int station_;
    DocumentKind kind_;
    EditMode editMode_;
    bool monitorOn_;
    bool kindFixed_;
};

class WriteDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 41;
    static constexpr int kSingle = 103, kAll = 106, kStationText = 104;
    WriteDialog(gui::Window* parent, StationList& stations, int currentStation);
    void SetupWindow() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;

private:
    StationList& stations_;
    int currentStation_;
};
