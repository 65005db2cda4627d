// The one serial port of the program and its reader thread. The GUI thread sends one request at a
// time and is blocked until the reply has arrived or 500 ms have passed; the reader thread waits
// for the end of a frame (LF) and copies the reply. The two share a few atomics and the reply
// buffer under the hand-over rule below, without locks.
#pragma once

#include "link/link_settings.h"
#include "link/modbus_frame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

// The outcome of the last transaction; at most one is set. Test them in this order.
struct ReplyStatus {
    bool timedOut = false;
    bool badFrame = false;
    bool exception = false;

    bool Ok() const { return !timedOut && !badFrame && !exception; }
};

enum class OpenPortResult {
    Opened,
    OpenFailed,   // "COM%d Port is open fail"
    SetupFailed,  // "Link Protocol fail": the port is closed again
};

// The device behind "COM1".."COM8": $KELMORA_COM<n> when set, else /dev/ttyS<n-1>. Empty for a
// port number outside 1..8.
std::string PortDevicePath(int port);

class CommPg {
public:
    static constexpr std::chrono::milliseconds kGap{2};
    static constexpr std::chrono::milliseconds kReplyTimeout{500};

    CommPg();
    ~CommPg();  // closes the port
    CommPg(const CommPg&) = delete;
    CommPg& operator=(const CommPg&) = delete;

    // Opens COM<port> and sets the line from the settings (raw bytes, no flow control).
    OpenPortResult OpenPort(int port, const LinkSettings& settings);
    // The same on a device path, for tools that name the device themselves.
    OpenPortResult OpenDevice(const std::string& path, const LinkSettings& settings);
    // Starts the reader thread; false (port closed again) when it cannot be started.
    bool StartReader();
    // Stops the reader promptly and closes the port. Safe to call when closed.
    void ClosePort();
    bool IsOpen() const { return fd_ >= 0; }
    bool IsReady() const { return fd_ >= 0 && readerRunning_.load(); }

    // The frame the next Transact sends.
    RequestFrame& Request() { return request_; }
    void SetRequest(const RequestFrame& frame) { request_ = frame; }

    // Sends the request and waits for the reply; ReplyStatus() and the reply describe the result.
    void Transact();
    // Transact again while the reply times out or is a bad frame, up to attempts in all. A request
    // to station 0 is sent once: no drive answers it.
    void TransactRetried(int attempts);
    // SetRequest + TransactRetried.
    const ReplyStatus& Send(const RequestFrame& frame, int attempts = 3);

    const ReplyStatus& Status() const { return status_; }
    // The last reply's bytes as received; valid after a Transact that did not time out (length 0
    // after a time-out).
    const char* Reply() const { return reply_; }
    int ReplyLength() const { return status_.timedOut ? 0 : replyLength_.load(std::memory_order_acquire); }
    std::uint16_t ReplyWord(int k) const { return DecodeWord(reply_, ReplyLength(), k); }
    std::uint8_t ReplyExceptionCode() const { return ExceptionCode(reply_, ReplyLength()); }

    // The shared flags, for tests and diagnostics.
    bool AwaitingReply() const { return awaitingReply_.load() != 0; }
    bool ReplyGateOpen() const { return replyGate_.load() != 0; }
    bool ReaderRunning() const { return readerRunning_.load(); }

private:
    void ReaderLoop();
    void Wake(int fd);
    void DrainSignals();
    // Waits on the reader's signal pipe until pred() holds or the deadline passes.
    template <class Pred>
    bool WaitUntil(std::chrono::steady_clock::time_point deadline, Pred pred);

    int fd_ = -1;
    int wakePipe_[2] = {-1, -1};    // GUI -> reader: look at the flags again
    int signalPipe_[2] = {-1, -1};  // reader -> GUI: a reply was taken, a purge was made
    std::thread reader_;

    RequestFrame request_;
    char reply_[kReplyCapacity] = {};
    std::atomic<int> replyLength_{0};
    ReplyStatus status_;

    // The flags of the hand-over. awaitingReply_ and replyGate_ hold the number of the request they
    // belong to (0 = clear/closed), so that a copy begun for one request can never complete a
    // later one.
    std::atomic<bool> readerRunning_{false};
    std::atomic<std::uint32_t> awaitingReply_{0};
    std::atomic<std::uint32_t> replyGate_{0};
    std::uint32_t lastRequestId_ = 0;
    // Purges are made by the reader, which alone reads the port: the GUI asks and waits.
    std::atomic<std::uint32_t> purgeRequest_{0};
    std::atomic<std::uint32_t> purgeDone_{0};
};
