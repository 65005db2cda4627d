/*
 * Sets up tests that talk to an emulated drive bus. StartBus starts the server, points
 * KELMORA_COM1 at its device, and only then runs the base SetUp and starts the app on an empty
 * document. StartLinked goes further: it creates a parameter document and links it through two
 * scripted dialogs. TearDown closes the program's port before stopping the server, then clears the
 * variable. Register and SetRegister read and write station registers through the server's
 * WithBus.
 */
#include "support/linked_document.h"

#include "shell/app_document.h"
#include "shell/client_services.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_station.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/drive_operations.h"

#include <cstdlib>

void LinkedDocumentTest::StartBus(const std::vector<int>& stations, const std::vector<DriveTrip>& trips) {
    DriveServerOptions o;
    o.stations = stations;
    o.trips = trips;
    o.tcp = kTestBusTcp;
    server_ = std::make_unique<DriveServer>(o);
    std::string error;
    // ASSERT returns only from StartBus, which is why StartLinked checks HasFatalFailure before
    // going on.
    ASSERT_TRUE(server_->Start(&error)) << error;
    SetEnv("KELMORA_COM1", server_->DevicePath());
    // The base SetUp runs here rather than from the framework, after the server is up and COM1 is
    // set.
    GuiTest::SetUp();
    TheDocument() = AppDocument{};
    frame_ = &StartApp().Frame();
}

void LinkedDocumentTest::StartLinked(const std::vector<int>& stations, const std::string& stationText,
                                     const std::vector<DriveTrip>& trips) {
    StartBus(stations, trips);
    if (HasFatalFailure()) return;
    OnDialog(TypeDialog::kTemplate, [](gui::Dialog& d) {
        d.ComboSelect(TypeDialog::kKind, 0);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::New));
    ASSERT_FALSE(Client().State().IsLadder());
    OnDialog(COMMDialog::kTemplate, [stationText](gui::Dialog& d) {
        d.SetCheck(COMMDialog::kSingle, true);
        d.SetText(COMMDialog::kStationText, stationText);
        d.Press(gui::IdOk);
    });
    Client().Drive().OnCommand(cmd::Link);
    ASSERT_TRUE(Client().State().linked);
}

void LinkedDocumentTest::TearDown() {
    // frame_ is set only once StartApp ran, so a test that failed earlier skips closing the port.
    if (frame_) Client().Drive().Comm().ClosePort();
    if (server_) server_->Stop();
    UnsetEnv("KELMORA_COM1");
    GuiTest::TearDown();
}

MyEditClient& LinkedDocumentTest::Client() { return frame_->Client(); }

std::uint16_t LinkedDocumentTest::Register(int station, int reg) {
    std::uint16_t value = 0;
    server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Read(reg, value); });
    return value;
}

void LinkedDocumentTest::SetRegister(int station, int reg, int value) {
    // The int is cut to 16 bits: 70000 stores 4464.
    server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Write(reg, static_cast<std::uint16_t>(value)); });
}

void LinkedDocumentTest::Tick() { Client().FireTimer(kTimerOnline); }
