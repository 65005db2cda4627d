// Serves a DriveBus on a pseudo-terminal (or a given serial device, or TCP) from a thread of its own:
// collects request frames, answers them after the line's turnaround, and paces the reply bytes at
// the baud rate (10 bits a character) so that timings look like a real line. An echo of the request
// is paced the same way but starts with the request, so it is over when the request is.
#pragma once

#include "drive/drive_bus.h"
#include "link/line_backend.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A drive that trips with a fault code (register 0x0121) a while after the server started.
struct DriveTrip {
    int code = 0;     // 1..255
    int station = 0;  // one of the bus's stations
    std::chrono::milliseconds after{0};
};

struct DriveServerOptions {
    std::vector<int> stations = {1};
    DriveIdentity identity;
    // Stations whose model, version or frequency base differ from identity's.
    std::map<int, DriveIdentity> identities;
    int baudRate = 38400;
    bool pacing = true;
    std::chrono::milliseconds turnaround{2};
    // Stations that take another time than turnaround to answer (a mixed bus).
    std::map<int, std::chrono::milliseconds> stationTurnarounds;
    std::string device;    // empty: open a pseudo-terminal (not on Windows: give a COM port or tcp)
    // A symlink to the pseudo-terminal, made on Start, removed on Stop. Only a missing path or a
    // link to a pseudo-terminal (one an earlier run left) is replaced; anything else is refused.
    std::string linkPath;
    // "HOST:PORT", "[IPV6]:PORT" or ":PORT" (127.0.0.1): serve the bus over TCP, one client at a
    // time (port 0: any free).
    std::string tcp;
    std::vector<FaultRule> faults;
    int analog[3] = {0, 0, 0};  // raw V3..V5
    std::vector<DriveTrip> trips;
};

// The --tcp text split: the host without brackets (127.0.0.1 when none is given) and a port of
// 0..65535. False with the reason otherwise.
bool ParseTcpAddress(const std::string& text, std::string& host, int& port, std::string* error = nullptr);

class DriveServer {
public:
    // Replies waiting for the line at most: a client that sends without reading loses the rest,
    // as the buffer of a device server overflows, instead of the emulator growing without bound.
    static constexpr std::size_t kMaxPendingReplies = 64;

    explicit DriveServer(DriveServerOptions options);
    ~DriveServer();
    DriveServer(const DriveServer&) = delete;
    DriveServer& operator=(const DriveServer&) = delete;

    // Opens the line and starts serving; false with a message when the line cannot be opened.
    bool Start(std::string* error = nullptr);
    void Stop();
    // The device the program opens: the pseudo-terminal's slave, or the given device.
    const std::string& DevicePath() const { return devicePath_; }

    // Closes the TCP client's connection, as a device server that lost it would.
    void DropClient();

    void AddFault(const FaultRule& rule);
    void ClearFaults();
    int RequestsHandled();
    // Runs f on the bus while the server is held still.
    void WithBus(const std::function<void(DriveBus&)>& f);

    // Time of n characters on the line.
    std::chrono::nanoseconds CharTime(int n) const;

private:
    struct Pending {
        std::chrono::steady_clock::time_point start;
        std::string bytes;
        std::size_t sent = 0;
        std::optional<std::chrono::milliseconds> repeatAfter;
    };
    void Loop();
    // Trips the drives whose time has come.
    void ApplyTrips(std::chrono::steady_clock::time_point now);
    // What both loops do before their first wait: the drives' clock, the start, the trips due.
    void BeginLoop();
    void TakeBytes(const char* data, std::size_t n, std::chrono::steady_clock::time_point now);
    void Schedule(BusReply reply, int station, std::chrono::steady_clock::time_point requestEnd);
    // A TCP client came or went: nothing it asked for or half-sent goes to anyone else.
    void ForgetConnection();
    bool MakeLink(std::string* error);
    // Hands bytes to the line; how many it took (all of them when they were lost).
    std::size_t WriteOut(const char* bytes, std::size_t n);
    // What a client connects to, printed for it to use.
    static std::string ClientAddress(const std::string& host, int port);
    // Puts bytes on the line's queue by their start time.
    void Enqueue(Pending p);
    // Writes what is due; returns the time the next bytes are due (or max when none wait). blocked:
    // the line took less than was due, so the next bytes wait for it to become writable.
    std::chrono::steady_clock::time_point Transmit(std::chrono::steady_clock::time_point now,
                                                   bool& blocked);

    DriveServerOptions options_;
    DriveBus bus_;
    std::mutex mutex_;
    int fd_ = -1;         // master side, or the device
    int slaveKeep_ = -1;  // our own hold on the slave, so the master never sees a hang-up
    int listen_ = -1;     // the TCP listener; fd_ is then the client, -1 while none is connected
    std::atomic<bool> dropClient_{false};
    int wake_[2] = {-1, -1};
#ifdef _WIN32
    // The TCP listener and client as Winsock SOCKETs (~0 when none), or the COM port.
    std::uintptr_t listener_ = ~std::uintptr_t{0};
    std::uintptr_t client_ = ~std::uintptr_t{0};
    std::unique_ptr<LineBackend> com_;
    bool winsock_ = false;
#endif
    std::string devicePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool linkMade_ = false;

    std::string partial_;  // a request being received
    std::chrono::steady_clock::time_point partialStart_{};
    std::deque<Pending> pending_;  // by start time; the line sends one reply at a time
    std::chrono::steady_clock::time_point lineFree_{};
    std::chrono::steady_clock::time_point started_{};
    std::size_t tripsDone_ = 0;  // trips sorted by time; those before this index have happened
};
