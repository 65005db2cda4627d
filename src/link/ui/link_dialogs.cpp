/*
 * Runs the communication dialogs. The Link dialog edits the caller's serial settings in place and,
 * on Link, rewrites the caller's station list. The single-station and Monitor dialogs turn a combo
 * selection or a typed list into a station list and a choice. The descriptions dialog edits a copy
 * and writes it back only on OK. Combo entries are the stations in order, so index i stands for
 * station i + 1 both when filling (FillStationCombo) and when reading (SelectedStation). Each
 * dialog fills its controls in SetupWindow, tracks edits in OnChange and takes its result in
 * OnCommand before the base class handles the button.
 */
#include "link/ui/link_dialogs.h"

#include "model/res_text.h"
#include "params/drive_models.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>

void FillStationCombo(gui::Dialog& dialog, int id, int station) {
    dialog.ComboClear(id);
    for (int s = kFirstStation; s <= kLastStation; ++s) dialog.ComboAdd(id, std::to_string(s));
    // An out-of-range station, 0 included, is clamped first, so the selection always lands on an
    // entry of the list.
    dialog.ComboSelect(id, std::clamp(station, kFirstStation, kLastStation) - 1);
}

namespace {
int SelectedStation(const gui::Dialog& dialog, int id) {
    const int index = dialog.ComboSelection(id);
    // No selection (-1) reads as the first station rather than as an invalid number.
    return index < 0 ? kFirstStation : index + 1;
}
} // namespace

// ---- Link --------------------------------------------------------------------------------------

std::string FoundStationText(const FoundStation& found) {
    char head[32];
    // Zero-padded to three digits, so station 3 gives "Station 003: ".
    std::snprintf(head, sizeof head, "Station %03d: ", found.station);
    std::string model = found.modelCode ? ModelName(found.modelCode) : std::string();
    // A nonzero code with no known name shows the number itself, and code 0 shows that the station
    // did not tell.
    if (model.empty()) model = found.modelCode ? "model code " + std::to_string(found.modelCode) : "model unknown";
    std::string text = head + model;
    // Version 0 means not reported and adds nothing.
    if (found.version) text += ", " + VersionText(static_cast<std::uint16_t>(found.version));
    return text;
}

COMMDialog::COMMDialog(gui::Window* parent, LinkSettings& settings, StationList& stations, int currentStation,
                       bool linked, const std::vector<FoundStation>* lastScan)
    : gui::Dialog(parent, kTemplate), settings_(settings), stations_(stations), currentStation_(currentStation),
      linked_(linked), lastScan_(lastScan) {}

void COMMDialog::SetupWindow() {
    for (int p = 1; p <= 8; ++p) ComboAdd(kPort, std::to_string(p));
    // Ports 1..8 sit at indexes 0..7, and a stored port outside that range is shown as the nearer
    // end.
    ComboSelect(kPort, std::clamp(settings_.port, 1, 8) - 1);
    ShowSettings();
    SetCheck(kSingle, true);
    SetCheck(kAll, false);
    // Station 0 is the broadcast address, which is never linked: before the first link, 1.
    SetText(kStationText, std::to_string(std::max(1, currentStation_)));
    SetTextLimit(kStationText, 19);
    // A time-out of 0 or less shows as an empty field rather than a number.
    SetText(kProbeTimeout, settings_.probeTimeoutMs > 0 ? std::to_string(settings_.probeTimeoutMs) : std::string());
    // Whole milliseconds 1..500 or nothing; a key that would leave that is refused as typed.
    SetTextLimit(kProbeTimeout, 3);
    SetInputCheck(kProbeTimeout, [](std::string& text) {
        return text.empty() || ParseProbeTimeout(text) > 0 ? gui::InputCheck::Acceptable : gui::InputCheck::Invalid;
    });
    ComboClear(kFound);
    if (lastScan_) {
        for (const FoundStation& f : *lastScan_) ComboAdd(kFound, FoundStationText(f));
        // A scan that found nobody says so in the list; before any scan (null) the list stays
        // empty.
        if (lastScan_->empty()) ComboAdd(kFound, "No station answered.");
    }
    if (linked_) {
        // While linked, every setting and OK are locked, which leaves Unlink and Close as the ways
        // out; the found-stations list is not in this set and stays usable.
        for (int id : {kPort, kBaud4800, kBaud9600, kBaud19200, kBaud38400, kData7, kData8, kParityNone, kParityEven,
                       kParityOdd, kStop1, kStop2, kDefault, kSingle, kAll, kStationText, kProbeTimeout,
                       gui::IdOk})
            Enable(id, false);
    }
}

void COMMDialog::ShowSettings() {
    SetCheck(kBaud4800, settings_.baudRate == 4800);
    SetCheck(kBaud9600, settings_.baudRate == 9600);
    SetCheck(kBaud19200, settings_.baudRate == 19200);
    SetCheck(kBaud38400, settings_.baudRate == 38400);
    SetCheck(kData7, settings_.dataBits == 7);
    SetCheck(kData8, settings_.dataBits == 8);
    // The global qualifier reaches the parity values, which the class's control ids of the same
    // names hide.
    SetCheck(kParityNone, settings_.parity == ::kParityNone);
    SetCheck(kParityEven, settings_.parity == ::kParityEven);
    SetCheck(kParityOdd, settings_.parity == ::kParityOdd);
    SetCheck(kStop1, settings_.stopBits == kOneStopBit);
    SetCheck(kStop2, settings_.stopBits == kTwoStopBits);
}

void COMMDialog::OnChange(int id) {
    switch (id) {
    case kPort: {
        const int index = ComboSelection(kPort);
        if (index >= 0) settings_.port = index + 1;
        return;
    }
    // A radio group reports the button turned off as well as the one turned on; only the checked
    // one writes, so each setting follows the last choice.
    case kBaud4800: if (IsChecked(id)) settings_.baudRate = 4800; return;
    case kBaud9600: if (IsChecked(id)) settings_.baudRate = 9600; return;
    case kBaud19200: if (IsChecked(id)) settings_.baudRate = 19200; return;
    case kBaud38400: if (IsChecked(id)) settings_.baudRate = 38400; return;
    case kData7: if (IsChecked(id)) settings_.dataBits = 7; return;
    case kData8: if (IsChecked(id)) settings_.dataBits = 8; return;
    case kParityNone: if (IsChecked(id)) settings_.parity = ::kParityNone; return;
    case kParityEven: if (IsChecked(id)) settings_.parity = ::kParityEven; return;
    case kParityOdd: if (IsChecked(id)) settings_.parity = ::kParityOdd; return;
    case kStop1: if (IsChecked(id)) settings_.stopBits = kOneStopBit; return;
    case kStop2: if (IsChecked(id)) settings_.stopBits = kTwoStopBits; return;
    case kSingle:
    // Either station-mode button sets the station field's enabled state to whether Single is
    // checked.
    case kAll: Enable(kStationText, IsChecked(kSingle)); return;
    // Re-parsed on every change, so the setting follows the field as it is typed.
    case kProbeTimeout: settings_.probeTimeoutMs = ParseProbeTimeout(GetText(kProbeTimeout)); return;
    default: return;
    }
}

void COMMDialog::OnCommand(int id) {
    switch (id) {
    case kDefault:
        // ShowSettings must follow so that the radio buttons show the reset values.
        settings_.ResetLine();
        ShowSettings();
        return;
    case gui::IdOk:
        // The caller's station list is written only here; Close and Unlink leave it as it was.
        stations_ = IsChecked(kAll) ? StationList::All() : ParseStationList(GetText(kStationText));
        CloseWindow(kResultLink);
        return;
    // kResultUnlink is the button's own id, 106.
    case kUnlink: CloseWindow(kResultUnlink); return;
    default: gui::Dialog::OnCommand(id); return;
    }
}

// ---- one station -------------------------------------------------------------------------------

StationSelectDialog::StationSelectDialog(gui::Window* parent, int whatForTextId, int currentStation)
    : gui::Dialog(parent, kTemplate), whatFor_(whatForTextId), station_(currentStation) {}

void StationSelectDialog::SetupWindow() {
    char caption[80];
    // The loaded caption resource is the format, taking the two loaded strings as arguments; a
    // result over 79 characters is cut by snprintf.
    std::snprintf(caption, sizeof caption, LoadString(res::kStrSelectStationCaption).c_str(),
                  LoadString(res::kStrSelectStation).c_str(), LoadString(whatFor_).c_str());
    SetCaptionText(caption);
    FillStationCombo(*this, kStation, station_);
}

void StationSelectDialog::OnCommand(int id) {
    // The selection is taken before the base class handles OK; on Cancel, station_ keeps the
    // station passed in.
    if (id == gui::IdOk) station_ = SelectedStation(*this, kStation);
    gui::Dialog::OnCommand(id);
}

// ---- Monitor -----------------------------------------------------------------------------------

namespace {
constexpr int kStationTextLimit = 19;
}

MonitorSELDialog::MonitorSELDialog(gui::Window* parent, StationList& stations, int currentStation, bool ladderDocument,
                                   std::vector<int> known)
    : gui::Dialog(parent, kTemplate), stations_(stations), currentStation_(currentStation),
      ladderDocument_(ladderDocument), known_(std::move(known)) {}

std::string MonitorSELDialog::StationsText(const std::vector<int>& stations) {
    std::string text;
    // Trace for {1,2,3,7}: the first run advances j to index 2 and gives "1-3", the next gives
    // ",7", so the result is "1-3,7"; a run of one has no dash, and an empty list gives "".
    for (std::size_t i = 0; i < stations.size();) {
        std::size_t j = i;
        while (j + 1 < stations.size() && stations[j + 1] == stations[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(stations[i]);
        if (j > i) text += '-' + std::to_string(stations[j]);
        i = j + 1;
    }
    // Over 19 characters, the text collapses to the first and last elements joined by a dash.
    if (int(text.size()) > kStationTextLimit && !stations.empty())
        text = std::to_string(stations.front()) + '-' + std::to_string(stations.back());
    return text;
}

void MonitorSELDialog::SetupWindow() {
    FillStationCombo(*this, kStation, currentStation_);
    // The stations the last link found are the likely ones to watch; without them, every station.
    char text[80];
    std::snprintf(text, sizeof text, LoadString(res::kStrAllStationsRange).c_str(), kLastStation);
    SetText(kStationText, known_.empty() ? std::string(text) : StationsText(known_));
    SetTextLimit(kStationText, kStationTextLimit);
    SetCheck(kSingle, true);
    SetCheck(kAll, false);
    SetCheck(kLadder, ladderDocument_);
    SetCheck(kInverterStatus, !ladderDocument_);
    // The dialog opens in Single mode, with the station combo and both monitor kinds enabled.
    EnableFor(false);
}

void MonitorSELDialog::EnableFor(bool all) {
    Enable(kStationText, all);
    Enable(kStation, !all);
    Enable(kInverterStatus, !all);
    Enable(kLadder, !all);
    // Several stations have no inverter-status or ladder choice, so both are cleared.
    if (all) {
        SetCheck(kInverterStatus, false);
        SetCheck(kLadder, false);
    }
}

void MonitorSELDialog::OnChange(int id) {
    if (id == kAll && IsChecked(kAll)) EnableFor(true);
    if (id == kSingle && IsChecked(kSingle)) {
        EnableFor(false);
        // Coming back from All Stations, both kinds are unchecked, so the default for the document
        // kind is checked again.
        if (!IsChecked(kInverterStatus) && !IsChecked(kLadder)) {
            SetCheck(kLadder, ladderDocument_);
            SetCheck(kInverterStatus, !ladderDocument_);
        }
    }
}

void MonitorSELDialog::OnCommand(int id) {
    if (id == gui::IdOk) {
        if (IsChecked(kAll)) {
            // An empty field here means every station.
            stations_ = ParseStationList(GetText(kStationText), EmptyStationField::AllStations);
            choice_ = Choice::SeveralStations;
        } else {
            // Only in Single mode does the kind radio decide the choice.
            stations_ = StationList::Single(SelectedStation(*this, kStation));
            choice_ = IsChecked(kLadder) ? Choice::LadderProgram : Choice::InverterStatus;
        }
    }
    gui::Dialog::OnCommand(id);
}

// ---- descriptions ------------------------------------------------------------------------------

StationDesc::StationDesc(gui::Window* parent, StationDescriptions& descriptions)
    : gui::Dialog(parent, kTemplate), descriptions_(descriptions), work_(descriptions) {}

void StationDesc::SetupWindow() {
    // slot_ starts at 1, so the dialog opens on station 1's text.
    FillStationCombo(*this, kStation, slot_);
    SetTextLimit(kText, kTextLimit);
    SetText(kText, work_[slot_]);
}

void StationDesc::OnChange(int id) {
    if (id != kStation) return;
    const int index = ComboSelection(kStation);
    // Nothing is done when the selection has not moved to another station.
    if (index < 0 || index + 1 == slot_) return;
    // The edit of the station being left is saved into the copy, cut to 64 characters, before the
    // next station's text replaces it.
    work_[slot_] = GetText(kText).substr(0, kTextLimit);
    slot_ = index + 1;
    SetText(kText, work_[slot_]);
}

void StationDesc::OnCommand(int id) {
    if (id == gui::IdOk) {
        // The shown station's text is saved first, since OnChange saves only on leaving a station;
        // Cancel skips all of this, so the caller's descriptions stay untouched.
        work_[slot_] = GetText(kText).substr(0, kTextLimit);
        descriptions_ = work_;
    }
    gui::Dialog::OnCommand(id);
}
