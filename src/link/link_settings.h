// The serial settings of the link, the list of stations to talk to, and the texts the status bar
// builds from what a drive reports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kFirstStation = 1;
constexpr int kLastStation = 254;
constexpr int kBroadcastStation = 0;  // every drive on the line listens, none answers

// Parity and stop-bit numbers as the serial driver counts them.
constexpr int kParityNone = 0;
constexpr int kParityOdd = 1;
constexpr int kParityEven = 2;
constexpr int kOneStopBit = 0;
constexpr int kTwoStopBits = 2;

struct LinkSettings {
    int port = 1;  // 1..8 for COM1..COM8
    int baudRate = 38400;  // 4800, 9600, 19200 or 38400
    int dataBits = 8;  // 7 or 8
    int parity = kParityNone;
    int stopBits = kOneStopBit;
    // Parameters read one request each, as older drives may need, instead of runs of registers.
    bool oneByOne = false;
    // How long a probe listens before a silent station counts as absent (ms, 1..500), for device
    // servers and adapters slower than the line's own figure; 0 takes it from the line. Like the
    // port, it belongs to the installation, so "Default setting" leaves it.
    int probeTimeoutMs = 0;

    // "Default setting": everything but the port.
    void ResetLine() {
        baudRate = 38400;
        dataBits = 8;
        parity = kParityNone;
        stopBits = kOneStopBit;
    }
    bool operator==(const LinkSettings&) const = default;
};

// The longest a probe may listen: the ordinary reply time-out.
constexpr int kMaxProbeTimeoutMs = 500;
// "200" gives 200; anything but a whole number of 1..500 ms gives 0 (from the line).
int ParseProbeTimeout(std::string_view text);
// KELMORA_PROBE_TIMEOUT_MS read the same way.
int ProbeTimeoutFromEnvironment();

struct StationList {
    int count = 0;  // 0..254
    // Ascending, 1..254 each; a station that failed the link probe is set to 0 in place.
    std::array<std::uint8_t, kLastStation> stations{};

    std::uint8_t operator[](int i) const { return stations[static_cast<std::size_t>(i)]; }
    // Every station 1..254.
    static StationList All();
    static StationList Single(int station);
};

// What an empty station field stands for.
enum class EmptyStationField {
    StationOne,   // the Link and Write dialogs
    AllStations,  // the Monitor dialog's All Stations field
};

// The station field's text to the stations it names: "1,3,5-12", ranges either way round, numbers
// clamped into 1..254, everything but digits, ',' and '-' ignored.
StationList ParseStationList(std::string_view text, EmptyStationField empty = EmptyStationField::StationOne);

// The version pane's text for parameter 15-01: 220 gives "Ver: 2.20", 1234 "Ver: 12.34". The three
// patterns come from the string table.
std::string VersionText(std::uint16_t version);
