// The one serial port of the program and its reader thread. The GUI thread sends one request at a
// time and is blocked until the reply has arrived or 500 ms have passed. The reader thread watches
// the line all the time: it cuts the bytes into frames and hands every frame over through a queue,
// stamped with its arrival time. The device itself (serial port or TCP device server, POSIX or
// Windows) is a LineBackend below. The waiting caller alone decides what a frame is: the answer,
// the line's echo of the request, the late reply of an earlier request, or a copy of an earlier
// answer from a line that doubles. That decision is the LineCore's (line_core.h), which CommPg
// only feeds with bytes and time; a simulated line (line_sim.h) can feed it instead.
#pragma once

#include "link/line_backend.h"
#include "link/line_core.h"
#include "link/link_settings.h"
#include "link/modbus_frame.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The device behind "COM1".."COM8": $KELMORA_COM<n> when set, else /dev/ttyS<n-1> (\\.\COM<n> on
// Windows). Empty for a port number outside 1..8.
std::string PortDevicePath(int port);

class CommPg : private LineDriver {
public:
    static constexpr std::chrono::milliseconds kGap = LineCore::kGap;
    static constexpr std::chrono::milliseconds kReplyTimeout = LineCore::kReplyTimeout;
    static constexpr std::chrono::milliseconds kLateWindow = LineCore::kLateWindow;
    static constexpr std::chrono::milliseconds kCopyWindow = LineCore::kCopyWindow;
    static constexpr std::chrono::milliseconds kBroadcastPause = LineCore::kBroadcastPause;

    CommPg();
    ~CommPg();  // closes the port
    CommPg(const CommPg&) = delete;
    CommPg& operator=(const CommPg&) = delete;

    // Opens COM<port> and sets the line from the settings (raw bytes, no flow control).
    OpenPortResult OpenPort(int port, const LinkSettings& settings);
    // The same on a device path, for tools that name the device themselves, or on
    // "tcp://HOST:PORT", a serial device server in raw TCP mode: the same frames, time-outs and
    // attempts over a socket.
    OpenPortResult OpenDevice(const std::string& path, const LinkSettings& settings);
    bool IsSocket() const { return socket_; }
    // The other end of a TCP link closed it; every request then times out.
    bool Dropped() const { return dropped_.load(); }
    // The serial device went away (a USB adapter pulled out); every request then times out.
    bool Vanished() const { return vanished_.load(); }
    // The device and the system's reason of the last failed open, for the message's detail line.
    const std::string& OpenedPath() const { return path_; }
    const std::string& OpenError() const { return openError_; }
    // Starts the reader thread; false (port closed again) when it cannot be started.
    bool StartReader();
    // Stops the reader promptly and closes the port. Safe to call when closed.
    void ClosePort();
    bool IsOpen() const { return line_ != nullptr || simulated_; }
    bool IsReady() const { return (line_ && readerRunning_.load()) || simulated_; }
    // Runs the line on another driver (a simulated bus in virtual time) instead of a device: the
    // port closes, and every request goes through the driver until ClosePort.
    void OpenSimulated(LineDriver& driver, int charTimeUs);
    bool ReaderRunning() const { return readerRunning_.load(); }

    // The frame the next Transact sends.
    RequestFrame& Request() { return core_.Request(); }
    void SetRequest(const RequestFrame& frame) { core_.SetRequest(frame); }

    // Sends the request and waits for its answer, again while the reply times out or is a bad
    // frame, up to attempts in all; Status() and the reply describe the result. The attempts of one
    // call ask the same question: a reply to any of them answers it. A request to station 0 is
    // sent once: no drive answers it.
    void TransactRetried(int attempts);
    // SetRequest + TransactRetried.
    const ReplyStatus& Send(const RequestFrame& frame, int attempts = 3);
    // A station probe: Send, but an attempt that hears nothing at all ends as soon as the silence
    // proves nobody answers (ProbeSilence()) instead of after 500 ms. Anything heard, even a
    // corrupt frame, means someone is there: the attempt then waits the full time-out, and so do
    // the ones after it. A good frame that answers something else (another station's late probe
    // reply) proves nobody here.
    const ReplyStatus& SendProbe(const RequestFrame& frame, int attempts);
    // How long a probe's first attempt listens to silence: the probe's and its reply's characters
    // at the line's speed, plus the turnaround and latency seen on this line (a small allowance
    // while none has been seen, a larger one on a TCP device server); or the fixed time set.
    std::chrono::microseconds ProbeSilence() const { return core_.ProbeSilence(); }
    // 0 derives it from the line again.
    void SetProbeSilence(std::chrono::milliseconds fixed) { core_.SetProbeSilence(fixed); }
    // A probe's reply names its station: one that came after its attempt stopped listening (while
    // another station was asked, or after the last) proves that station present all the same.
    // The stations so proven since the last call, each once, in the order their replies came.
    std::vector<int> TakeLateProbeStations() { return core_.TakeLateProbeStations(); }
    // Waits until every attempt still owed has had `within` since it went out for its reply,
    // judging what comes meanwhile as late replies (which TakeLateProbeStations then names).
    void AwaitLateReplies(std::chrono::milliseconds within) { core_.AwaitLateReplies(within); }

    // Told after every TransactRetried (and so every Send), on the calling thread, with the request
    // and the line as the transaction left it. Keep it short: the line waits for it.
    using Observer = std::function<void(const RequestFrame&, const CommPg&)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // After the last request of a command whose answers are kept: waits a little for a frame that
    // nobody asked for and nothing explains (a reply later than its late window, a copy that is
    // not byte for byte the answer). False, with badFrame and Doubled set, when one came, or came
    // since the last request: then some answer of the command may be stale. wait 0 only looks at
    // what has arrived already.
    bool ConfirmQuiet(std::chrono::milliseconds wait) { return core_.ConfirmQuiet(wait); }
    // The wait that covers a doubled reply at the line's speed.
    std::chrono::milliseconds SettleTime() const { return core_.SettleTime(); }

    const ReplyStatus& Status() const { return core_.Status(); }
    LineProblem Problem() const { return core_.Problem(); }
    LineEcho Echo() const { return core_.Echo(); }
    const ExchangeLog& LastExchange() const { return core_.LastExchange(); }
    // The last reply's bytes as received; valid after a Transact that did not time out (length 0
    // after a time-out).
    const char* Reply() const { return core_.Reply(); }
    int ReplyLength() const { return core_.ReplyLength(); }
    std::uint16_t ReplyWord(int k) const { return DecodeWord(Reply(), ReplyLength(), k); }
    std::uint8_t ReplyExceptionCode() const { return ExceptionCode(Reply(), ReplyLength()); }

private:
    using Clock = LineClock;
    enum class Packet { None, Frame, Ack };
    // What the reader hands over: a frame with its arrival times and the noise skipped before it,
    // or (noise -1) the acknowledgement of a sync.
    struct Handed {
        std::int64_t at = 0;
        std::int64_t start = 0;
        std::int32_t noise = 0;
        std::uint32_t sync = 0;
        std::string bytes;
    };

    void ReaderLoop();
    void Wake();
    // The next packet from the reader until the deadline: a frame, or a sync's acknowledgement.
    Packet Receive(Clock::time_point deadline, LineFrame& frame, std::uint32_t& ack);

    // The line as the core sees it: the device, the reader thread and the steady clock.
    Clock::time_point Now() override { return Clock::now(); }
    void SleepUntil(Clock::time_point until) override { std::this_thread::sleep_until(until); }
    bool Ready() override { return line_ && readerRunning_.load(); }
    bool Gone() override { return vanished_.load(); }
    void Write(const char* bytes, int length) override;
    // Has the reader hand over everything it has read so far. False when the reader did not answer.
    bool Sync() override;
    bool NextFrame(Clock::time_point deadline, LineFrame& frame) override;
    std::uint64_t BytesIn() override { return bytesIn_.load(std::memory_order_acquire); }
    int PartialLength() override { return partialLength_.load(std::memory_order_acquire); }
    Clock::time_point PartialStart() override {
        return Clock::time_point(Clock::duration(partialStart_.load(std::memory_order_relaxed)));
    }

    LineCore core_;
    bool simulated_ = false;
    std::unique_ptr<LineBackend> line_;
    bool socket_ = false;
    std::atomic<bool> dropped_{false};
    std::atomic<bool> vanished_{false};
    // Reader -> caller: one entry a frame (or a sync acknowledgement).
    std::mutex handMutex_;
    std::condition_variable handReady_;
    std::deque<Handed> handed_;
    // Frames a Sync collected ahead of its acknowledgement, for NextFrame.
    std::deque<LineFrame> synced_;
    // Caller -> reader, once the line is gone and the reader no longer waits on it.
    std::mutex wakeMutex_;
    std::condition_variable wakeReady_;
    bool woken_ = false;
    std::thread reader_;
    std::string path_;
    std::string openError_;
    int charTimeUs_ = 260;  // one character at the line's speed
    Observer observer_;

    std::atomic<bool> readerRunning_{false};
    std::atomic<std::uint32_t> syncRequest_{0};
    // Every byte the reader took from the line, for telling silence from anything at all.
    std::atomic<std::uint64_t> bytesIn_{0};
    // The frame the reader is in the middle of: its length and when its ':' came (in steady clock
    // ticks), for telling a reply cut short from none at all.
    std::atomic<int> partialLength_{0};
    std::atomic<std::int64_t> partialStart_{0};
};
