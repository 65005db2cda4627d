// kelmora-drive: an emulated bus of drives on a pseudo-terminal or a serial device.
#include "drive/drive_server.h"
#include "link/register_map.h"
#include "model/document_file.h"
#include "params/parameter_set.h"
#include "res/linked_resources.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
// Written only by OnSignal and polled by the wait loop at the end of main; volatile sig_atomic_t
// is the type a signal handler may store to and the main thread still sees.
volatile std::sig_atomic_t g_stop = 0;

// Does nothing but set the flag; stopping the server is left to main after its wait loop ends, so
// the handler keeps to work a signal handler may do.
void OnSignal(int) { g_stop = 1; }

// The usage text ends on "KIND is one of:" because --help prints the fault kinds from
// FaultKindsHelp between this and kUsageEnd.
const char kUsage[] =
    "usage: kelmora-drive [options]\n"
    "\n"
#ifdef _WIN32
    "Emulates drives with a built-in PLC on one Modbus ASCII line: a COM port (--device COMn) or\n"
    "TCP (--tcp). The pseudo-terminal and --link of the Linux build do not exist on Windows.\n"
    "\n"
    "  --stations LIST     station numbers 1..254, e.g. 1,3,5-8 (default 1)\n"
    "  --device COMn       serve a serial port\n"
#else
    "Emulates drives with a built-in PLC on one Modbus ASCII line. Without --device it opens a\n"
    "pseudo-terminal and prints its path; point the program at it with KELMORA_COM1=PATH.\n"
    "\n"
    "  --stations LIST     station numbers 1..254, e.g. 1,3,5-8 (default 1)\n"
    "  --link PATH         also make a symlink PATH to the pseudo-terminal (replaces only a\n"
    "                      missing path or an earlier run's link, never a file)\n"
    "  --device PATH       serve a serial device instead of a pseudo-terminal\n"
#endif
    "  --tcp HOST:PORT     serve the bus over TCP instead, one client at a time, as a serial\n"
    "                      device server in raw mode does (port 0: any free port; :PORT\n"
    "                      listens on 127.0.0.1, [ADDRESS]:PORT on an IPv6 address; the\n"
    "                      tcp://HOST:PORT to use is printed)\n"
    "  --baud N            4800, 9600, 19200 or 38400 (default 38400), for the reply pacing\n"
    "  --no-pacing         send replies at once instead of at 10 bits a character\n"
    "  --turnaround MS[@STATION]\n"
    "                      time between request and reply, 0..10000 (default 2), of every\n"
    "                      drive or of the one at STATION (a mixed bus); repeatable\n"
    "  --model CODE[@STATION]\n"
    "                      drive horsepower code, parameter 15-00 (default 201), of every\n"
    "                      drive or of the one at STATION; repeatable\n"
    "  --params FILE@STATION\n"
    "                      the drive at STATION starts with the settings of a parameter\n"
    "                      file (.vdx) instead of the factory settings; repeatable\n"
    "  --version N         software version, parameter 15-01 (default 230, shown as 2.30)\n"
    "  --50hz              parameters start from the 50 Hz defaults (default 60 Hz)\n"
    "  --analog V3,V4,V5   raw values of the analog inputs, 0..65535 each (default 0,0,0)\n"
    "  --trip CODE@STATION[:AFTER_S]\n"
    "                      the drive at STATION trips with fault CODE (1..255, register 0x0121)\n"
    "                      AFTER_S seconds after the start (0..86400, default 0); repeatable.\n"
    "                      The command word's fault reset (Abnormity Reset) clears it.\n"
    "  --fault FAULT       inject a fault; repeatable.\n"
    "                      FAULT is KIND[:N][@STATION][#REGISTER][*TIMES]:\n"
    "                      it touches requests to STATION (1..255; default any) that include\n"
    "                      REGISTER (0..0xFFFF; default any), the first TIMES times it applies\n"
    "                      (default always). Numbers are decimal or 0x-hex. KIND is one of:\n";

// Printed after the fault kinds list, so the example and --help line close the usage text.
const char kUsageEnd[] =
    "                      e.g. --fault late:600@1#0x87*1 --fault exception:0x52#0x0098\n"
    "  --help              this text\n";

// A whole number in low..high, decimal or 0x-hex, nothing after it.
bool Number(const char* s, long low, long high, int& out) {
    // strtol sets errno only on overflow, so it is cleared first; a stale ERANGE from earlier
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes decimal and 0x-hex, but also reads a leading 0 as octal, so "010" gives 8.
    long v = std::strtol(s, &end, 0);
    // The empty check comes first because strtol on "" returns 0 with end at the start; *end
    // rejects trailing text such as "12a"; the narrowing to int is safe only because the range was
    // checked first.
    if (!s[0] || *end || errno == ERANGE || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// "CODE@STATION[:AFTER_S]".
bool ParseTrip(const std::string& text, DriveTrip& trip) {
    // The first '@' ends the code, and the colon is searched only after it, so "5@3:30" gives code
    // 5, station 3 and a trip after 30 s.
    const std::size_t at = text.find('@');
    if (at == std::string::npos) return false;
    const std::size_t colon = text.find(':', at);
    int code = 0, station = 0, after = 0;
    if (!Number(text.substr(0, at).c_str(), 1, 255, code)) return false;
    // Without a colon the station runs to the end of the text.
    if (!Number(text.substr(at + 1, colon == std::string::npos ? std::string::npos : colon - at - 1).c_str(), 1,
                254, station))
        return false;
    // With no ":AFTER_S" part, after stays 0 and the drive trips at the start.
    if (colon != std::string::npos && !Number(text.substr(colon + 1).c_str(), 0, 86400, after)) return false;
    trip = {code, station, std::chrono::seconds(after)};
    return true;
}

// "TEXT@STATION": the text and a station 1..254.
bool AtStation(const std::string& text, std::string& before, int& station) {
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    before = text.substr(0, at);
    return Number(text.substr(at + 1).c_str(), 1, 254, station);
}

// The parameters a write would send, from a .vdx, into the drive's registers.
bool StartFrom(DriveStation& drive, const std::string& path, std::string& why) {
    // LoadDocument fills a program as well as the parameters; only the parameters are used here.
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    auto params = std::make_unique<ParameterDocument>();
    // Rejects a file that fails to load, a document of another kind and a comparison document.
    if (!LoadDocument(path, header, *program, *params).Ok() || header.kind != DocumentKind::InverterParameters ||
        params->IsComparison()) {
        why = path + ": not a parameter file (.vdx)";
        return false;
    }
    // Each parameter goes to its register in the order ParameterWriteOrder gives, its setting cut
    // to 16 bits.
    for (ParameterCode code : ParameterWriteOrder())
        drive.Write(ParameterRegister(code), static_cast<std::uint16_t>(params->set.Row(code).setting));
    return true;
}

// "1,3,5-8": numbers and ranges 1..254 (either way round) separated by commas, nothing else.
bool ParseStations(const std::string& text, std::vector<int>& out) {
    // The set drops duplicates and sorts, so "5-3,4,4" yields 3, 4, 5.
    std::set<int> taken;
    std::size_t at = 0;
    // The loop runs while at <= size, so an empty text or a trailing comma still yields an empty
    // item, which the station check refuses; "1," therefore fails.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        // When there is no comma the length is npos, and substr takes the rest of the text.
        std::size_t length = comma == std::string::npos ? comma : comma - at;
        std::string item = text.substr(at, length);
        // The dash is searched from index 1, so a leading '-' is not taken as a range; the digit
        // check then refuses it.
        std::size_t dash = item.find('-', 1);
        auto station = [](const std::string& s, int& n) {
            // Only plain digits pass, so signs, spaces and "0x5", all of which Number alone would
            // take, are refused.
            return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos &&
                   Number(s.c_str(), 1, 254, n);
        };
        int lo = 0, hi = 0;
        if (dash == std::string::npos) {
            if (!station(item, lo)) return false;
            hi = lo;
        } else if (!station(item.substr(0, dash), lo) || !station(item.substr(dash + 1), hi)) {
            return false;
        }
        // A range may be written either way round: "8-5" adds 5..8.
        for (int s = std::min(lo, hi); s <= std::max(lo, hi); ++s) taken.insert(s);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // An empty result cannot pass, so the bus always has at least one station, and out is sorted
    // ascending.
    out.assign(taken.begin(), taken.end());
    return !out.empty();
}
}  // namespace

// Reads every option first, then checks the stations and the per-station options against the bus,
// then builds the server and loads parameter files into its drives before starting it. Bad usage
// exits with 2 and a failed start with 1; after that, main waits for a signal.
int main(int argc, char** argv) {
    UseLinkedResources();
    DriveServerOptions options;
    std::string stations = "1";
    std::map<int, int> models;                  // by station
    std::map<int, std::string> startFiles;      // by station
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, and ends the program with status 2 when an
        // option is the last argument.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelmora-drive: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Reads the next argument as a number in low..high or exits with 2, naming the option and
        // the text.
        auto number = [&](int& out, long low, long high) {
            const char* v = value();
            if (!Number(v, low, high, out)) {
                std::fprintf(stderr, "kelmora-drive: %s: \"%s\" is not a number in %ld..%ld\n",
                             a.c_str(), v, low, high);
                std::exit(2);
            }
        };
        // The help is printed in three parts so the fault kinds list sits where kUsage breaks off.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(FaultKindsHelp("                      ").c_str(), stdout);
            std::fputs(kUsageEnd, stdout);
            return 0;
        } else if (a == "--stations") {
            stations = value();
        } else if (a == "--link") {
#ifdef _WIN32
            // On Windows --link is refused even before its value is read.
            std::fprintf(stderr, "kelmora-drive: --link needs a pseudo-terminal, which Windows does not have\n");
            return 2;
#else
            options.linkPath = value();
#endif
        } else if (a == "--device") {
            options.device = value();
        } else if (a == "--tcp") {
            options.tcp = value();
            std::string host, why;
            int port = 0;
            // The address is parsed here only to refuse a bad one before anything starts; host and
            // port are not kept.
            if (!ParseTcpAddress(options.tcp, host, port, &why)) {
                std::fprintf(stderr, "kelmora-drive: --tcp: %s\n", why.c_str());
                return 2;
            }
        } else if (a == "--baud") {
            const char* v = value();
            int b = 0;
            // Any number is read first, and then only the four listed rates are accepted.
            if (!Number(v, 0, 1000000, b) || (b != 4800 && b != 9600 && b != 19200 && b != 38400)) {
                std::fprintf(stderr, "kelmora-drive: --baud: \"%s\" is not 4800, 9600, 19200 or 38400\n",
                             v);
                return 2;
            }
            options.baudRate = b;
        } else if (a == "--no-pacing") {
            options.pacing = false;
        } else if (a == "--turnaround") {
            const std::string v = value();
            std::string time;
            int station = 0, ms = 0;
            // An '@' picks the form: "50@3" sets station 3 only, and "50" sets the default for
            // every drive.
            const bool one = v.find('@') != std::string::npos;
            if (one ? !AtStation(v, time, station) || !Number(time.c_str(), 0, 10000, ms)
                    : !Number(v.c_str(), 0, 10000, ms)) {
                std::fprintf(stderr, "kelmora-drive: --turnaround: \"%s\" is not MS or MS@STATION (0..10000, 1..254)\n",
                             v.c_str());
                return 2;
            }
            // A repeated --turnaround for the same station, or without one, replaces the earlier
            // value.
            if (one) options.stationTurnarounds[station] = std::chrono::milliseconds(ms);
            else options.turnaround = std::chrono::milliseconds(ms);
        } else if (a == "--model") {
            const std::string v = value();
            std::string code;
            int station = 0, model = 0;
            // As with --turnaround, an '@' decides between one drive and the default for all
            // drives.
            const bool one = v.find('@') != std::string::npos;
            if (one ? !AtStation(v, code, station) || !Number(code.c_str(), 0, 0xFFFF, model)
                    : !Number(v.c_str(), 0, 0xFFFF, model)) {
                std::fprintf(stderr, "kelmora-drive: --model: \"%s\" is not CODE or CODE@STATION (0..65535, 1..254)\n",
                             v.c_str());
                return 2;
            }
            // Per-station models are only collected here; they become identities after the loop,
            // once --version and --50hz are known.
            if (one) models[station] = model;
            else options.identity.modelCode = model;
        } else if (a == "--params") {
            const std::string v = value();
            std::string file;
            int station = 0;
            if (!AtStation(v, file, station)) {
                std::fprintf(stderr, "kelmora-drive: --params: \"%s\" is not FILE@STATION (1..254)\n", v.c_str());
                return 2;
            }
            // A later --params for the same station replaces the earlier file.
            startFiles[station] = file;
        } else if (a == "--version") {
            number(options.identity.version, 0, 0xFFFF);
        } else if (a == "--50hz") {
            options.identity.use50Hz = true;
        } else if (a == "--analog") {
            std::string v = value();
            // c2 is looked for only when c1 exists; fewer than two commas leaves c2 at npos and
            // fails, and extra commas stay in the third field, so "1,2,3,4" fails on "3,4".
            std::size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
            int* in = options.analog;
            if (c2 == std::string::npos || !Number(v.substr(0, c1).c_str(), 0, 0xFFFF, in[0]) ||
                !Number(v.substr(c1 + 1, c2 - c1 - 1).c_str(), 0, 0xFFFF, in[1]) ||
                !Number(v.substr(c2 + 1).c_str(), 0, 0xFFFF, in[2])) {
                std::fprintf(stderr,
                             "kelmora-drive: --analog needs V3,V4,V5, each 0..65535, not \"%s\"\n",
                             v.c_str());
                return 2;
            }
        } else if (a == "--trip") {
            const char* v = value();
            DriveTrip trip;
            if (!ParseTrip(v, trip)) {
                std::fprintf(stderr,
                             "kelmora-drive: --trip: \"%s\" is not CODE@STATION[:AFTER_S] (code 1..255, "
                             "station 1..254, seconds 0..86400)\n",
                             v);
                return 2;
            }
            // The trip's station is checked against the bus only after --stations is parsed, since
            // that option may come later.
            options.trips.push_back(trip);
        } else if (a == "--fault") {
            FaultRule rule;
            std::string error;
            if (!ParseFaultRule(value(), rule, &error)) {
                std::fprintf(stderr, "kelmora-drive: %s\n", error.c_str());
                return 2;
            }
            options.faults.push_back(rule);
        } else {
            std::fprintf(stderr, "kelmora-drive: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    // Stations are parsed after the loop so --stations may come anywhere on the command line.
    if (!ParseStations(stations, options.stations)) {
        std::fprintf(stderr,
                     "kelmora-drive: --stations: \"%s\" is no list of stations 1..254 such as 1,3,5-8\n",
                     stations.c_str());
        return 2;
    }

    for (const DriveTrip& trip : options.trips) {
        if (std::find(options.stations.begin(), options.stations.end(), trip.station) == options.stations.end()) {
            std::fprintf(stderr, "kelmora-drive: --trip: station %d is not on the bus\n", trip.station);
            return 2;
        }
    }

    // Gathers every station named by --model, --params or --turnaround; each must be on the bus,
    // or the run stops with 2.
    std::vector<int> own;
    for (const auto& [station, model] : models) own.push_back(station);
    for (const auto& [station, file] : startFiles) own.push_back(station);
    for (const auto& [station, time] : options.stationTurnarounds) own.push_back(station);
    for (int station : own) {
        if (std::find(options.stations.begin(), options.stations.end(), station) == options.stations.end()) {
            std::fprintf(stderr, "kelmora-drive: station %d is not on the bus\n", station);
            return 2;
        }
    }
    for (const auto& [station, model] : models) {
        // Each copy starts from the shared identity after all options are read, so --version and
        // --50hz reach these drives whatever the option order.
        DriveIdentity id = options.identity;
        id.modelCode = model;
        options.identities[station] = id;
    }

    // The server comes first because the drives that the parameter files fill live in its bus.
    DriveServer server(options);
    std::string error;
    for (const auto& start : startFiles) {
        // bus.Station is dereferenced without a check; the check above guarantees that each
        // station with a file is on the bus.
        server.WithBus([&](DriveBus& bus) {
            if (!StartFrom(*bus.Station(start.first), start.second, error)) error = "--params: " + error;
        });
        // Stops at the first file that fails; error is set only by a failed StartFrom.
        if (!error.empty()) {
            std::fprintf(stderr, "kelmora-drive: %s\n", error.c_str());
            return 2;
        }
    }
    // A failed start exits with 1, unlike the 2 for bad usage, so callers can tell them apart.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "kelmora-drive: %s\n", error.c_str());
        return 1;
    }
    // Only the device path goes to stdout, flushed at once, so a script can read it while the
    // summary goes to stderr.
    std::printf("%s\n", server.DevicePath().c_str());
    std::fflush(stdout);
    // front and back are the lowest and highest stations because the list is sorted.
    std::fprintf(stderr, "kelmora-drive: %zu station(s) (%d..%d) on %s%s%s, %d baud%s\n",
                 options.stations.size(), options.stations.front(), options.stations.back(),
                 server.DevicePath().c_str(), options.linkPath.empty() ? "" : " via ",
                 options.linkPath.c_str(), options.baudRate, options.pacing ? "" : ", no pacing");

#ifdef _WIN32
    // Ctrl+C and Ctrl+Break arrive as signals of the C runtime; the wait looks at the flag often.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // SIGBREAK exists only on Windows and carries Ctrl+Break.
    std::signal(SIGBREAK, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
#else
    // The zeroed sigaction has no flags and an empty mask; pause returns once a handler has run,
    // and the loop then checks the flag.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // SIGHUP is caught as well, so closing the terminal also stops the server before exit.
    sigaction(SIGHUP, &sa, nullptr);
    while (!g_stop) pause();
#endif
    // Runs after any of the handled signals has set the flag.
    server.Stop();
    return 0;
}
