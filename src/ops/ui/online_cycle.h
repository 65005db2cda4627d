// The commands of monitor mode, the PC simulation, run, stop, quit and ladder clear.
#pragma once

#include "link/modbus_frame.h"
#include "model/ladder_program.h"
#include "params/parameter_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class AllStationCycle;
class ClientServices;
class DriveOperations;
class LadderSimulator;
class MonitorINVDialog;
class TrendWindows;

class OnlineCycle {
public:
    OnlineCycle(ClientServices& client, DriveOperations& drive);
    ~OnlineCycle();
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);
    // One online cycle of monitor mode, run on the 400 ms tick.
    void RunCycle();

    // Online Edit: one parameter of the document goes to the current station; the document
    // takes the value only when the drive did.
    void WriteParameter(int group, int index, std::int32_t value);

    // Before the document is replaced, compared or given another model: a running simulation
    // is left, after telling the user.
    void AutoStopSimulator();

    // The open one-station monitor, or null.
    MonitorINVDialog* StationDialog() const { return StationMonitorOpen() ? stationDialog_.get() : nullptr; }
    AllStationCycle& AllStations() { return *allStations_; }
    // The trend windows of the monitored stations.
    TrendWindows& Trends() { return *trends_; }
    // Unlink: the monitor dialogs close without a word to the drive.
    void CloseMonitorDialogs();
    // The station descriptions changed: open monitor dialogs show the new ones.
    void RefreshMonitorTitles();

private:
    void CmSimulator();
    void CmQuit();
    void CmRunStop(bool run);
    void CmLadderClear();
    void CmMonitor();
    void StartSimulator();
    void LeaveSimulator();
    // Beep and "not linked"; true when the command must stop.
    bool RefusedUnlinked();
    // One request with three attempts; on a failure its message (time-out, checksum, exception)
    // and false.
    bool Ask(const RequestFrame& frame);
    // The same for a request of the monitor: a time-out asks whether to go on or to unlink.
    bool AskMonitor(const RequestFrame& frame);
    void ShowFailure(bool monitor);
    // Parameter 1-00 of the station hands the run command to the PLC; otherwise its notice.
    bool PlcLetsLadderRun(int station);
    bool PlcLadderEnabled(int station);
    void StartLadderMonitor(int station);
    // The Monitor command's choice of kind: the document becomes one of it (the save question
    // first); false when the user kept the document as it is.
    bool SwitchDocumentTo(DocumentKind kind);
    void WriteNotedBlock();
    void StopLadderMonitor();
    bool ReadPlcFunctions(int station);
    // The cycle's last step: the current values of the function block the ladder window shows.
    void ReadShownBlock(int station);
    // The reply's words 0..count-1.
    template <std::size_t N>
    void ReplyWords(std::uint16_t (&words)[N]) const;
    void ShowStation(int station);
    void ShowLadderStatus(bool running);
    void ForgetLadderStatus();
    void CloseTools();
    LadderSimulator* Simulator() const;
    // The station monitor of a parameter document.
    void OpenStationMonitor(int station);
    void FrontStationMonitor();
    bool StationMonitorOpen() const;
    void PollStation(int station);
    void SendStationRequests(int station);
    // A request of the one-station monitor failed: its message; Abort ends the monitor as Unlink.
    void StationMonitorFailed(int station);
    // A parameter the station monitor wrote: the document takes it when it holds that station's
    // parameters; otherwise the user hears once that the document no longer matches the drive.
    void DriveParameterWritten(int station, ParameterCode code, std::int32_t value);

    ClientServices& client_;
    DriveOperations& drive_;
    std::unique_ptr<MonitorINVDialog> stationDialog_;
    std::unique_ptr<TrendWindows> trends_;
    std::unique_ptr<AllStationCycle> allStations_;
};
