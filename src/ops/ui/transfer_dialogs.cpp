/*
 * Runs the read and write transfer dialogs: each fills its controls in SetupWindow, reacts to
 * control changes in OnChange, and on OK copies the chosen values out before handing the command
 * to gui::Dialog. ReadDialog keeps the station, kind and edit mode in members that the caller
 * reads afterwards. WriteDialog writes the chosen stations straight into the caller's StationList
 * reference, so that list must outlive the dialog.
 */
#include "ops/ui/transfer_dialogs.h"

#include "link/ui/link_dialogs.h"
#include "model/res_text.h"
#include "res/string_ids.h"

ReadDialog::ReadDialog(gui::Window* parent, int currentStation, DocumentKind kind, EditMode editMode, bool monitorOn,
                       bool kindFixed)
    : gui::Dialog(parent, kTemplate), station_(currentStation), kind_(kind), editMode_(editMode),
      monitorOn_(monitorOn), kindFixed_(kindFixed) {}

void ReadDialog::SetupWindow() {
    FillStationCombo(*this, kStation, station_);
    ComboAdd(kKind, LoadString(res::kStrInverterParameter));
    ComboAdd(kKind, LoadString(res::kStrPlcLadder));
    // Any kind other than PlcLadder starts on the parameters item.
    ComboSelect(kKind, kind_ == DocumentKind::PlcLadder ? kKindLadder : kKindParameters);
    SetCheck(kOnlineEdit, editMode_ == EditMode::OnlineEdit);
    Enable(kKind, !kindFixed_);
    EnableOnlineEdit();
}

void ReadDialog::EnableOnlineEdit() {
    // Online edit is offered only for the parameters item, never while the kind is fixed or the
    // monitor is on. OnCommand reads the box only under the same conditions.
    Enable(kOnlineEdit, !kindFixed_ && !monitorOn_ && ComboSelection(kKind) == kKindParameters);
}

void ReadDialog::OnChange(int id) {
    if (id == kKind) EnableOnlineEdit();
}

void ReadDialog::OnCommand(int id) {
    if (id == gui::IdOk) {
        const int index = ComboSelection(kStation);
        // Combo items count from 0 and stations from 1, so item 0 gives station 1. No selection
        // (-1) falls back to kFirstStation.
        station_ = index < 0 ? kFirstStation : index + 1;
        if (!kindFixed_) {
            kind_ = ComboSelection(kKind) == kKindLadder ? DocumentKind::PlcLadder : DocumentKind::InverterParameters;
            // A ladder read, an active monitor or a fixed kind leaves editMode_ as it was passed
            // in.
            if (kind_ == DocumentKind::InverterParameters && !monitorOn_)
                editMode_ = IsChecked(kOnlineEdit) ? EditMode::OnlineEdit : EditMode::OfflineEdit;
        }
    }
    gui::Dialog::OnCommand(id);
}

WriteDialog::WriteDialog(gui::Window* parent, StationList& stations, int currentStation)
    : gui::Dialog(parent, kTemplate), stations_(stations), currentStation_(currentStation) {}

void WriteDialog::SetupWindow() {
    SetCheck(kSingle, true);
    SetCheck(kAll, false);
    // The field starts with the current station only.
    SetText(kStationText, std::to_string(currentStation_));
    SetTextLimit(kStationText, 19);
}

void WriteDialog::OnChange(int id) {
    // The station field can be edited only while the single choice is checked.
    if (id == kSingle || id == kAll) Enable(kStationText, IsChecked(kSingle));
}

void WriteDialog::OnCommand(int id) {
    if (id == gui::IdOk)
        stations_ = IsChecked(kAll) ? StationList::All() : ParseStationList(GetText(kStationText));
    gui::Dialog::OnCommand(id);
}
