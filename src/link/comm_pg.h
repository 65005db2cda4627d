// The one serial port of the program and its reader thread. The GUI thread sends one request at a
// time and is blocked until the reply has arrived or 500 ms have passed. The reader thread watches
// the line all the time: it skips whatever comes before a ':', cuts the bytes into frames at LF and
// hands every frame over through a packet socket, stamped with its arrival time. The waiting
// caller alone decides what a frame is: the answer, the line's echo of the request, a frame meant
// for something else, or a surplus frame that shows the line doubled a reply.
#pragma once

#include "link/link_settings.h"
#include "link/modbus_frame.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The outcome of the last transaction; at most one is set. Test them in this order.
struct ReplyStatus {
    bool timedOut = false;
    bool badFrame = false;
    bool exception = false;

    bool Ok() const { return !timedOut && !badFrame && !exception; }
};

// Why the last transaction failed, in more detail than ReplyStatus, for the second line of a
// message and for the trace.
enum class LineProblem {
    None,
    TimedOut,  // no answer in any attempt
    Corrupt,   // a reply failed its length, hex or LRC test
    Doubled,   // the line delivered a frame no request asked for: an earlier answer may be stale
    Exception, // the drive refused the request
};

enum class OpenPortResult {
    Opened,
    OpenFailed,   // "COM%d Port is open fail"
    SetupFailed,  // "Link Protocol fail": the port is closed again
};

// Whether the line returns our own requests (a 2-wire RS-485 adapter with local echo). Learned from
// the traffic itself each time the port opens.
enum class LineEcho { Unknown, Echoes, NoEcho };

// What the line did during one transaction, for the traffic views and tests.
struct ExchangeLog {
    int attempts = 0;
    int echoesSkipped = 0;
    int foreignDropped = 0;   // good frames for another station, function or register
    int lateDropped = 0;      // frames taken as the late reply of an earlier request
    int noiseBytes = 0;       // bytes before a ':' that the reader skipped
    std::chrono::microseconds roundTrip{0};  // write to answer of the last attempt
};

// The device behind "COM1".."COM8": $KELMORA_COM<n> when set, else /dev/ttyS<n-1>. Empty for a
// port number outside 1..8.
std::string PortDevicePath(int port);

class CommPg {
public:
    // At least this long passes between the last frame the program took from the line, or the end
    // of its own last request, and the next request.
    static constexpr std::chrono::milliseconds kGap{2};
    static constexpr std::chrono::milliseconds kReplyTimeout{500};
    // How long after its time-out a late reply is still expected. Before a request whose reply
    // could be mistaken for it goes out, the program waits that long for it at most.
    static constexpr std::chrono::milliseconds kLateReplyHorizon{500};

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
    // The device and the system's reason of the last failed open, for the message's detail line.
    const std::string& OpenedPath() const { return path_; }
    const std::string& OpenError() const { return openError_; }
    // Starts the reader thread; false (port closed again) when it cannot be started.
    bool StartReader();
    // Stops the reader promptly and closes the port. Safe to call when closed.
    void ClosePort();
    bool IsOpen() const { return fd_ >= 0; }
    bool IsReady() const { return fd_ >= 0 && readerRunning_.load(); }
    bool ReaderRunning() const { return readerRunning_.load(); }

    // The frame the next Transact sends.
    RequestFrame& Request() { return request_; }
    void SetRequest(const RequestFrame& frame) { request_ = frame; }

    // Sends the request and waits for its answer; ReplyStatus() and the reply describe the result.
    void Transact();
    // Transact again while the reply times out or is a bad frame, up to attempts in all. A request
    // to station 0 is sent once: no drive answers it. A doubled line is not retried: a retry could
    // only hide an earlier answer that was somebody else's.
    void TransactRetried(int attempts);
    // SetRequest + TransactRetried.
    const ReplyStatus& Send(const RequestFrame& frame, int attempts = 3);

    // Told after every TransactRetried (and so every Send), on the calling thread, with the request
    // and the line as the transaction left it. Keep it short: the line waits for it.
    using Observer = std::function<void(const RequestFrame&, const CommPg&)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // After the last request of a command whose answers are kept: waits a little for a frame that
    // nobody asked for (a doubled or very late reply). False, with badFrame and Doubled set, when
    // one came, or came since the last request: then some answer of the command may be stale.
    // wait 0 only looks at what has arrived already.
    bool ConfirmQuiet(std::chrono::milliseconds wait);
    // The wait that covers a doubled reply at the line's speed.
    std::chrono::milliseconds SettleTime() const;

    const ReplyStatus& Status() const { return status_; }
    LineProblem Problem() const { return problem_; }
    LineEcho Echo() const { return echo_; }
    const ExchangeLog& LastExchange() const { return log_; }
    // The last reply's bytes as received; valid after a Transact that did not time out (length 0
    // after a time-out).
    const char* Reply() const { return reply_; }
    int ReplyLength() const { return status_.timedOut ? 0 : replyLength_; }
    std::uint16_t ReplyWord(int k) const { return DecodeWord(reply_, ReplyLength(), k); }
    std::uint8_t ReplyExceptionCode() const { return ExceptionCode(reply_, ReplyLength()); }

private:
    struct Frame {
        std::chrono::steady_clock::time_point at;     // its last byte came
        std::chrono::steady_clock::time_point start;  // its ':' came
        int noiseBefore = 0;
        std::string bytes;
    };
    // A request that timed out: its reply may still come and must not answer another request.
    struct LateCredit {
        RequestFrame request;
        std::chrono::steady_clock::time_point until;
    };
    enum class Verdict { Answer, Skip, Tentative };

    enum class Packet { None, Frame, Ack };

    void ReaderLoop();
    void Wake();
    // The next packet from the reader until the deadline: a frame, or a purge's acknowledgement.
    Packet Receive(std::chrono::steady_clock::time_point deadline, Frame& frame, std::uint32_t& ack);
    // The next frame from the reader, waiting until the deadline; false when none came.
    bool NextFrame(std::chrono::steady_clock::time_point deadline, Frame& frame);
    // Drops what the reader holds and what is queued in the port; frames that arrived since the
    // last request are judged as surplus. False when the reader did not answer.
    bool Purge();
    // True when the frame was the late reply of a request that timed out.
    bool JudgeSurplus(const Frame& frame);
    void AwaitLateReplies();
    bool TakeLateCredit(const char* reply, int length, const RequestFrame* except);
    Verdict Judge(const Frame& frame, bool& echoSeen);
    // With the echo unknown, a 06 or 08 request got one frame equal to itself: send a read, whose
    // reply differs from its request, to learn whether the line echoes. True when that one frame
    // was the drive's answer.
    bool LearnEcho();
    void WriteRequest();
    void Finish();

    int fd_ = -1;
    bool socket_ = false;
    std::atomic<bool> dropped_{false};
    int wakePipe_[2] = {-1, -1};  // GUI -> reader: look at the purge request
    int frames_[2] = {-1, -1};    // reader -> GUI: one packet a frame (or a purge acknowledgement)
    std::thread reader_;
    std::string path_;
    std::string openError_;
    int charTimeUs_ = 260;  // one character at the line's speed
    // When the line was last busy as far as the program knows: the last frame taken from it, or the
    // last character of our own request. The gap before a request runs from it.
    std::chrono::steady_clock::time_point quietSince_{};

    RequestFrame request_;
    char reply_[kReplyCapacity] = {};
    int replyLength_ = 0;
    ReplyStatus status_;
    LineProblem problem_ = LineProblem::None;
    ExchangeLog log_;
    LineEcho echo_ = LineEcho::Unknown;

    // What the surplus frames are judged against: the last request sent. doubled_ is set when a
    // frame came that could have answered it and no late reply explains.
    RequestFrame lastRequest_;
    // The last answered requests: a copy of one of their answers, coming while later requests
    // of other lengths wait, shows a doubling line as well.
    std::array<RequestFrame, 4> answered_{};
    std::size_t answeredNext_ = 0;
    bool CopyOfAnAnswer(const char* bytes, int length) const;
    bool doubled_ = false;
    std::vector<LateCredit> credits_;
    Observer observer_;

    std::atomic<bool> readerRunning_{false};
    std::atomic<std::uint32_t> purgeRequest_{0};
    std::atomic<int> noiseBytes_{0};
};
