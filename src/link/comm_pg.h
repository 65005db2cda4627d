// The one serial port of the program and its reader thread. The GUI thread sends one request at a
// time and is blocked until the reply has arrived or 500 ms have passed. The reader thread watches
// the line all the time: it skips whatever comes before a ':', cuts the bytes into frames at LF and
// hands every frame over through a queue, stamped with its arrival time. The device itself (serial
// port or TCP device server, POSIX or Windows) is a LineBackend below. The waiting
// caller alone decides what a frame is: the answer, the line's echo of the request, the late reply
// of an earlier request, or a copy of an earlier answer from a line that doubles.
//
// The rule that decides it is written once, in comm_pg.cpp ("the rule of the line"): a frame is
// taken as a request's answer only when no other request can have produced it.
#pragma once

#include "link/line_backend.h"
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

// What came instead of an answer when a request timed out: the most telling frame of the wait.
enum class LineNote {
    None,
    OtherStation,   // a good frame from another station (ExchangeLog::otherStation)
    OtherFunction,  // from the station, for another function
    WrongLength,    // from the station for the function, but of another length or register
    NoLineEnd,      // a frame began and never ended with CR LF
    Vanished,       // the serial device went away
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
    int copiesDropped = 0;    // frames taken as a doubling line's copy of an earlier answer
    std::chrono::microseconds roundTrip{0};  // write to answer of the last attempt
    LineNote note = LineNote::None;
    int otherStation = 0;     // with LineNote::OtherStation
};

// The device behind "COM1".."COM8": $KELMORA_COM<n> when set, else /dev/ttyS<n-1> (\\.\COM<n> on
// Windows). Empty for a port number outside 1..8.
std::string PortDevicePath(int port);

class CommPg {
public:
    // At least this long passes between the last frame the program took from the line, or the end
    // of its own last request, and the next request.
    static constexpr std::chrono::milliseconds kGap{2};
    static constexpr std::chrono::milliseconds kReplyTimeout{500};
    // How long after an attempt went out its reply may still come. Before a request whose reply
    // could be mistaken for it goes out, the program waits for it that long at most.
    static constexpr std::chrono::milliseconds kLateWindow{1200};
    // How long after an answer a doubling line may still repeat it.
    static constexpr std::chrono::milliseconds kCopyWindow{250};
    // After a request to station 0, which no drive answers, the drives' time to take it.
    static constexpr std::chrono::milliseconds kBroadcastPause{100};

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
    bool IsOpen() const { return line_ != nullptr; }
    bool IsReady() const { return line_ && readerRunning_.load(); }
    bool ReaderRunning() const { return readerRunning_.load(); }

    // The frame the next Transact sends.
    RequestFrame& Request() { return request_; }
    void SetRequest(const RequestFrame& frame) { request_ = frame; }

    // Sends the request and waits for its answer, again while the reply times out or is a bad
    // frame, up to attempts in all; Status() and the reply describe the result. The attempts of one
    // call ask the same question: a reply to any of them answers it. A request to station 0 is
    // sent once: no drive answers it.
    void TransactRetried(int attempts);
    // SetRequest + TransactRetried.
    const ReplyStatus& Send(const RequestFrame& frame, int attempts = 3);
    // A station probe: Send, but an attempt that hears nothing at all ends as soon as the silence
    // proves nobody answers (ProbeSilence(), twice that for the second attempt) instead of after
    // 500 ms. Anything heard, even a corrupt frame, means someone is there: the attempt then waits
    // the full time-out, and so do the ones after it.
    const ReplyStatus& SendProbe(const RequestFrame& frame, int attempts);
    // How long a probe's first attempt listens to silence: the probe's and its reply's characters
    // at the line's speed, plus the turnaround and latency seen on this line (a small allowance
    // while none has been seen, a larger one on a TCP device server); or the fixed time set.
    std::chrono::microseconds ProbeSilence() const;
    // 0 derives it from the line again.
    void SetProbeSilence(std::chrono::milliseconds fixed) { probeSilenceFixed_ = fixed; }

    // Told after every TransactRetried (and so every Send), on the calling thread, with the request
    // and the line as the transaction left it. Keep it short: the line waits for it.
    using Observer = std::function<void(const RequestFrame&, const CommPg&)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // After the last request of a command whose answers are kept: waits a little for a frame that
    // nobody asked for and nothing explains (a reply later than its late window, a copy that is
    // not byte for byte the answer). False, with badFrame and Doubled set, when one came, or came
    // since the last request: then some answer of the command may be stale. wait 0 only looks at
    // what has arrived already.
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
    using Clock = std::chrono::steady_clock;
    struct Frame {
        Clock::time_point at;     // its last byte came
        Clock::time_point start;  // its ':' came
        int noiseBefore = 0;
        std::string bytes;
    };
    // An attempt that went out and whose reply has not come: it may still come, until `until`.
    struct Owed {
        RequestFrame request;
        std::uint64_t transaction = 0;
        Clock::time_point sent;
        Clock::time_point until;
    };
    // An answer taken, kept for a while: a doubling line repeats it byte for byte.
    struct Answered {
        RequestFrame request;
        std::uint64_t transaction = 0;
        std::string bytes;
        Clock::time_point at;
        bool copySeen = false;
    };
    enum class Verdict { Answer, Skip, Tentative, Suspect };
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
    Packet Receive(Clock::time_point deadline, Frame& frame, std::uint32_t& ack);
    // The next frame from the reader, waiting until the deadline; false when none came.
    bool NextFrame(Clock::time_point deadline, Frame& frame);
    // Has the reader hand over everything it has read so far; those frames are judged as coming
    // outside any wait. False when the reader did not answer.
    bool Sync();
    // A frame outside the wait for an answer: true when it was the late reply of an owed attempt.
    bool JudgeSurplus(const Frame& frame);
    // Takes the owed attempt (of a transaction other than except, 0 for any) that the frame
    // could be the reply of; false when there is none.
    bool SettleOwed(const Frame& frame, std::uint64_t except);
    void DropExpired();
    // Waits until no attempt of another transaction is owed whose reply would look like the
    // request's own.
    void AwaitOwedReplies();
    // A recent answer of another transaction of the request's shape that the frame is a byte
    // copy of, not yet seen twice; null when there is none.
    Answered* CopyOf(const Frame& frame);
    // Whether the frame came when the request's own reply is due on this line.
    bool FitsOwnRoundTrip(const Frame& frame) const;
    Verdict Judge(const Frame& frame, bool& echoSeen);
    // With the echo unknown, a 06 or 08 request got one frame equal to itself: send a read, whose
    // reply differs from its request, to learn whether the line echoes. True when that one frame
    // was the drive's answer.
    bool LearnEcho();
    // Sends the request and owes its reply.
    Clock::time_point WriteRequest();
    void Transact();
    void NoteForeign(const Frame& frame);
    // How long to give the request's own reply after a frame that may have been a copy.
    Clock::duration ProofWait() const;
    // Keeps how long the drive took beyond the characters of request and reply.
    void LearnTurnaround(Clock::duration roundTrip, int replyLength);

    std::unique_ptr<LineBackend> line_;
    bool socket_ = false;
    std::atomic<bool> dropped_{false};
    std::atomic<bool> vanished_{false};
    // Reader -> caller: one entry a frame (or a sync acknowledgement).
    std::mutex handMutex_;
    std::condition_variable handReady_;
    std::deque<Handed> handed_;
    // Caller -> reader, once the line is gone and the reader no longer waits on it.
    std::mutex wakeMutex_;
    std::condition_variable wakeReady_;
    bool woken_ = false;
    std::thread reader_;
    std::string path_;
    std::string openError_;
    int charTimeUs_ = 260;  // one character at the line's speed
    // When the line was last busy as far as the program knows: the last frame taken from it, or the
    // last character of our own request. The gap before a request runs from it.
    Clock::time_point quietSince_{};

    RequestFrame request_;
    std::uint64_t transaction_ = 0;   // the transaction under way
    std::uint64_t transactions_ = 0;  // transactions begun
    char reply_[kReplyCapacity] = {};
    int replyLength_ = 0;
    ReplyStatus status_;
    LineProblem problem_ = LineProblem::None;
    ExchangeLog log_;
    LineEcho echo_ = LineEcho::Unknown;

    std::vector<Owed> owed_;
    std::vector<Answered> answered_;
    // The longest round trip of the last answers: how soon a reply is due on this line.
    std::array<std::chrono::microseconds, 8> roundTrips_{};
    std::size_t roundTripNext_ = 0;
    // Round trip less the characters of request and reply: the drive's turnaround and the
    // adapter's latency, of the last answers.
    std::array<std::chrono::microseconds, 8> turnarounds_{};
    std::size_t turnaroundNext_ = 0;
    std::chrono::milliseconds probeSilenceFixed_{0};
    // Set for the attempts of a probe that still listen to silence only.
    bool probing_ = false;
    // The attempt of the transaction that went out first and was met by silence, for the round
    // trip of a reply that came only during a later attempt.
    Clock::time_point silentSince_{};
    // Set when a frame came that fits an answered request, is no copy of its answer and no owed
    // attempt explains: some answer taken may then have been another request's.
    bool doubled_ = false;
    // The line has repeated an answer since it was opened.
    bool doublingSeen_ = false;
    // When the attempt under way went out.
    Clock::time_point writtenAt_{};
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
