// The all-station monitor of a parameter document: the probe of the listed stations that opens
// it, the poll of the linked stations of the page shown on the 400 ms tick, and the requests its
// columns leave. A station that stops answering can be given up (Abort) without ending the
// monitor of the others.
#pragma once

#include "ops/drive_service.h"
#include "params/ui/monitor_minv_dialog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class ClientServices;
class DriveOperations;
class TrendWindows;

class AllStationCycle {
public:
    // Time one tick may spend polling: a station that would end past it waits for the next tick,
    // where the round goes on from it. Five stations at 38400 baud take most of a 400 ms tick, so
    // the page is spread over ticks and the window keeps time to answer the user.
    static constexpr std::chrono::milliseconds kTickBudget{250};

    // Told of each parameter a column wrote to its drive, so that the document can follow.
    using WrittenFn = std::function<void(int station, ParameterCode code, std::int32_t value)>;

    AllStationCycle(ClientServices& client, DriveOperations& drive, WrittenFn written, TrendWindows& trends);
    ~AllStationCycle();

    // Probes the stations of the station list under the progress window, then opens the dialog on
    // the page of the first station that answered and turns the monitor on.
    void Start();
    // One tick's poll of the page shown; returns at once when the dialog is not open.
    void RunCycle();
    bool IsOpen() const;
    // The dialog goes (Unlink, a failure that closed the port); the monitor flags are the caller's.
    void Close();
    // The station descriptions changed.
    void RefreshTitles();
    MonitorMINVDialog* Dialog() const;

private:
    // One station's poll; false when the cycle must end here.
    bool PollStation(int station);
    // Sends what the station's column asked; false when the station failed.
    bool SendRequests(int station);
    // The failure of the last request to station, told; Abort takes the station out.
    void StationFailed(int station);
    void DialogNote(MonitorMINVDialog::Note note, int station);

    ClientServices& client_;
    DriveOperations& drive_;
    WrittenFn written_;
    TrendWindows& trends_;
    std::unique_ptr<MonitorMINVDialog> dialog_;
    // Column of the page where the next tick starts, and the page it belongs to.
    int nextColumn_ = 0;
    int nextPage_ = -1;
};
