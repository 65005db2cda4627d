// A new parameter document whose program is linked to drives of the emulated bus, served on a
// pseudo-terminal that COM1 reaches, paced at 38400 baud with a turnaround of 2 ms as a real line.
#pragma once

#include "drive/drive_server.h"
#include "support/gui_test.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MyEditClient;
class MyFrame;

class LinkedDocumentTest : public GuiTest {
protected:
    // Starts the bus with stations (and trips), COM1 on it, and the program with no document.
    void StartBus(const std::vector<int>& stations, const std::vector<DriveTrip>& trips = {});
    // StartBus, then a new parameter document linked through the Link dialog with stationText in
    // its Single field. Call from SetUp.
    void StartLinked(const std::vector<int>& stations, const std::string& stationText,
                     const std::vector<DriveTrip>& trips = {});
    void TearDown() override;

    MyEditClient& Client();
    std::uint16_t Register(int station, int reg);
    void SetRegister(int station, int reg, int value);
    // The 400 ms tick.
    void Tick();

    MyFrame* frame_ = nullptr;
    std::unique_ptr<DriveServer> server_;
};
