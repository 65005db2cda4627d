// The commands of the link to the drives, reading and writing programs and parameters, the drive password.
#pragma once

#include "link/comm_pg.h"
#include "link/link_settings.h"
#include "link/ui/link_dialogs.h"
#include "model/ladder_program.h"
#include "ops/drive_service.h"
#include "shell/drive_commands.h"
#include "shell/shell_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ClientServices;

class DriveOperations final : public DriveCommands {
public:
    // KELMORA_ONE_BY_ONE=1 in the environment starts the program with one-by-one parameter reads
    // (the Link dialog has no place for it).
    explicit DriveOperations(ClientServices& client);
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

    // The serial line and the stations, shared with the online cycle.
    CommPg& Comm() { return comm_; }
    DriveService& Service() { return service_; }
    LinkSettings& Settings() { return settings_; }
    StationList& Stations() { return stations_; }
    // The station single-station requests go to; 0 before the first link.
    int CurrentStation() const override { return currentStation_; }
    void SetCurrentStation(int station);
    bool Linked() const;
    // Software version (15-01) and horsepower code (15-00) of the current station as last read.
    int Version() const { return version_; }
    int ModelCode() const override { return modelCode_; }

    // Reads the ladder (after the password check) or all parameters of a station into the
    // document without the Read dialog, with every progress window and failure message; false
    // when the read did not complete, and the document is then as it was. The Compare command
    // reads the drive's parameters this way.
    bool ReadFromDrive(int station, DocumentKind kind) override;
    // The ladder monitor's read of the program: the Read dialog with its kind fixed to the ladder,
    // starting at station; false when it was cancelled or did not complete. The station read is
    // the current station afterwards.
    bool ReadLadderForMonitor(int station);
    // The station's version and horsepower code into their panes, with the failure messages;
    // false when one did not come.
    bool ReadIdentity(int station);

    // Closes the port and resets the online state (the Link dialog's Unlink; also used by the
    // failure paths that close the port).
    void Unlink();

    // The edit mode from now on, and the status bar's pane saying so.
    void SetEditMode(EditMode mode);

    // What the last link to a list or to every station found; empty before the first.
    const std::vector<FoundStation>& LastScan() const { return lastScan_; }

    // The ladder status pane from the shell state: the drive's run state as last read, or that it
    // is not known since.
    void ShowLadderState() override;

private:
    using Outcome = DriveOutcome;
    // What a parameter write to one station of several leaves the command to do.
    enum class WriteFailure { None, TimedOut, Refused, Stop };

    void CmLink();
    void CmRead();
    // The Read command's dialog (unless the monitor runs), save question and read; true when the
    // document now holds what the drive sent.
    bool Read(DocumentKind kind, bool kindFixed);
    void CmWrite();
    void CmPasswordSet();
    void CmPasswordClear();
    void CmStationTitle();

    // Three attempts; the outcome in the order time-out, bad frame, exception.
    Outcome Exchange(const RequestFrame& frame) { return service_.Exchange(frame); }
    void ShowFailure(Outcome outcome);
    // After the last read of a command: no doubled or late frame followed, so no answer kept was
    // another request's. False with the failure shown.
    bool Settled();
    // Exchange, and the failure's message when there is one.
    bool Ask(const RequestFrame& frame);
    // A write: to station 0 sent once and never reported.
    bool Put(const RequestFrame& frame, int station);
    void NotLinkedNotice();
    // A write whose stations all missed the link probe.
    void AllAbsentNotice(const std::vector<int>& missed);
    // "001, 004, ..." for a message: the first eight stations.
    static std::string NumberList(const std::vector<int>& stations);
    void PasswordErrorNotice();
    bool ReadLadder(int station);
    bool ReadParameters(int station);
    bool WriteLadder(int station);
    WriteFailure WriteParameters(int station, bool several, bool& noticeShown);
    // How a write to one station of several ended: tried and with what failure (None: written),
    // or left out because the station missed the link.
    struct WriteResult {
        int station;
        WriteFailure failure;
        bool tried;
        bool absent;
    };
    void ShowWriteSummary(const std::vector<WriteResult>& results);
    bool PasswordLetsRead(int station);
    // The document becomes one of kind read from station: made when none is open, switched when
    // it is of the other kind (and then nameless until Save As). false when it was switched.
    bool BecomeDriveDocument(DocumentKind kind, int station);
    bool ChoosePasswordStation(int whatForTextId);

    void ShowPane(int pane, const std::string& text);
    void ShowStation();
    void ShowVersion();
    void ShowModel();
    // Version and model of the current station after a link to several stations.
    void ShowIdentity();
    void ShowEditMode();
    void ShowLineDetail(const std::string& text);
    // The status bar's line after a transfer: a text of "Station %03d" and a count.
    static std::string StationLine(int textId, int station, int count = 0);
    // Where a parameter write stopped, and what the drive holds since.
    static std::string WriteStoppedLine(int station, int written, int total, ParameterCode stoppedAt,
                                        ParameterCode lastWritten);

    ClientServices& client_;
    CommPg comm_;
    DriveService service_{comm_};
    LinkSettings settings_;
    StationList stations_;
    int currentStation_ = 0;
    int version_ = 0;
    int modelCode_ = 0;
    // The stations the last link to a list or to every station found; shown by the Link dialog.
    bool scanned_ = false;
    std::vector<FoundStation> lastScan_;
    // Stations that did not answer the last link probe; writes pass them over.
    std::array<bool, kLastStation + 1> absent_{};
};
