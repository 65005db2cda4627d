// kelmora-drive: an emulated bus of drives on a pseudo-terminal or a serial device.
#include "drive/drive_server.h"
#include "link/link_settings.h"
#include "res/linked_resources.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

const char kUsage[] =
    "usage: kelmora-drive [options]\n"
    "\n"
    "Emulates drives with a built-in PLC on one Modbus ASCII line. Without --device it opens a\n"
    "pseudo-terminal and prints its path; point the program at it with KELMORA_COM1=PATH.\n"
    "\n"
    "  --stations LIST     station numbers, e.g. 1,3,5-8 (default 1)\n"
    "  --link PATH         also make a symlink PATH to the pseudo-terminal\n"
    "  --device PATH       serve a serial device instead of a pseudo-terminal\n"
    "  --baud N            4800, 9600, 19200 or 38400 (default 38400), for the reply pacing\n"
    "  --no-pacing         send replies at once instead of at 10 bits a character\n"
    "  --turnaround MS     time between request and reply (default 2)\n"
    "  --model CODE        drive horsepower code, parameter 15-00 (default 201)\n"
    "  --version N         software version, parameter 15-01 (default 230, shown as 2.30)\n"
    "  --50hz              parameters start from the 50 Hz defaults (default 60 Hz)\n"
    "  --analog V3,V4,V5   raw values of the analog inputs (default 0,0,0)\n"
    "  --fault FAULT       inject a fault; repeatable. FAULT is KIND[:N][@STATION][#REGISTER][*TIMES]\n"
    "                      KIND: none (no reply), late:MS, lrc (wrong LRC), lower (lower-case hex),\n"
    "                      exception:CODE, long:BYTES, silent-after:N (requests)\n"
    "                      e.g. --fault late:600@1#0x87*1 --fault exception:0x52#0x0098\n"
    "  --help              this text\n";

bool Number(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (!s[0] || *end) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    UseLinkedResources();
    DriveServerOptions options;
    std::string stations = "1";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelmora-drive: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](int& out) {
            const char* v = value();
            if (!Number(v, out)) {
                std::fprintf(stderr, "kelmora-drive: %s: not a number: %s\n", a.c_str(), v);
                std::exit(2);
            }
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--stations") {
            stations = value();
        } else if (a == "--link") {
            options.linkPath = value();
        } else if (a == "--device") {
            options.device = value();
        } else if (a == "--baud") {
            number(options.baudRate);
            if (options.baudRate != 4800 && options.baudRate != 9600 && options.baudRate != 19200 &&
                options.baudRate != 38400) {
                std::fprintf(stderr, "kelmora-drive: --baud: 4800, 9600, 19200 or 38400\n");
                return 2;
            }
        } else if (a == "--no-pacing") {
            options.pacing = false;
        } else if (a == "--turnaround") {
            int ms = 0;
            number(ms);
            options.turnaround = std::chrono::milliseconds(std::max(ms, 0));
        } else if (a == "--model") {
            number(options.identity.modelCode);
        } else if (a == "--version") {
            number(options.identity.version);
        } else if (a == "--50hz") {
            options.identity.use50Hz = true;
        } else if (a == "--analog") {
            if (std::sscanf(value(), "%d,%d,%d", &options.analog[0], &options.analog[1], &options.analog[2]) != 3) {
                std::fprintf(stderr, "kelmora-drive: --analog needs V3,V4,V5\n");
                return 2;
            }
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
    StationList list = ParseStationList(stations);
    if (list.count == 0) {
        std::fprintf(stderr, "kelmora-drive: no station in \"%s\"\n", stations.c_str());
        return 2;
    }
    options.stations.clear();
    for (int k = 0; k < list.count; ++k) options.stations.push_back(list[k]);

    DriveServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "kelmora-drive: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.DevicePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "kelmora-drive: %d station(s) (%d..%d) on %s%s%s, %d baud%s\n", list.count, list[0],
                 list[list.count - 1], server.DevicePath().c_str(), options.linkPath.empty() ? "" : " via ",
                 options.linkPath.c_str(), options.baudRate, options.pacing ? "" : ", no pacing");

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    while (!g_stop) pause();
    server.Stop();
    return 0;
}
