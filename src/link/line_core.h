// The rules of the line, apart from any device, thread or clock. A LineCore sends requests and
// decides which frame answers which request (reply matching, owed and late replies, a doubling
// line's copies, echo learning, probing, the settle check); everything it needs of the world comes
// through a LineDriver: the time, bytes out, the next frame until a deadline, a wait. CommPg gives
// it a driver over a serial port or a TCP device server with a reader thread; the simulated bus
// (line_sim.h) gives it one in virtual time, so that the same rules run on thousands of
// schedules a second without waiting for them.
//
// The rule itself and the faults it is built to survive are written down once, in line_core.cpp
// ("the rule of the line" and "the fault model").
#pragma once

#include "link/modbus_frame.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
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
// One attempt of a transaction: how it ended, and after how long (its request written to its
// answer, or to giving up on one). Not sent: it never went out (the line gone, a doubling line).
struct LineTry {
    LineProblem problem = LineProblem::None;
    std::chrono::microseconds time{0};
    bool sent = false;
};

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
    std::vector<LineTry> tries;  // every attempt of the transaction, in order
};

using LineClock = std::chrono::steady_clock;

// One frame as the line delivered it, ':' to LF.
struct LineFrame {
    LineClock::time_point at;     // its last byte came
    LineClock::time_point start;  // its ':' came
    int noiseBefore = 0;          // bytes before the ':' that belonged to no frame
    std::string bytes;
};

// Cuts the bytes of the line into frames: skips whatever comes before a ':', ends a frame at LF.
// Fed with the bytes of one read and when they came.
class FrameCutter {
public:
    template <typename Emit>
    void Take(const char* bytes, int n, LineClock::time_point readAt, Emit&& emit) {
        for (int i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c == ':') {
                // A colon always starts a frame; an unfinished one before it was noise.
                if (inFrame_) noise_ += length_;
                inFrame_ = true;
                length_ = 0;
                start_ = readAt;
            } else if (!inFrame_) {
                ++noise_;
                continue;
            }
            // At most 256 bytes are taken; the rest of an overlong frame is read past up to its LF.
            if (length_ < kReplyCapacity) frame_[length_++] = c;
            if (c == '\n') {
                emit(LineFrame{readAt, start_, noise_, std::string(frame_, static_cast<std::size_t>(length_))});
                inFrame_ = false;
                length_ = 0;
                noise_ = 0;
            }
        }
    }
    // The frame in the middle of arriving: its length so far (0 for none) and when its ':' came.
    int PartialLength() const { return inFrame_ ? length_ : 0; }
    LineClock::time_point PartialStart() const { return start_; }

private:
    char frame_[kReplyCapacity] = {};
    int length_ = 0;
    bool inFrame_ = false;
    int noise_ = 0;
    LineClock::time_point start_{};
};

// What the rules need of the world.
class LineDriver {
public:
    virtual ~LineDriver() = default;
    virtual LineClock::time_point Now() = 0;
    virtual void SleepUntil(LineClock::time_point until) = 0;
    // False when the line cannot carry anything (closed, or its reader stopped).
    virtual bool Ready() = 0;
    // The serial device went away: nothing will come any more.
    virtual bool Gone() = 0;
    // Sends the bytes; a request that cannot go out simply gets no answer.
    virtual void Write(const char* bytes, int length) = 0;
    // Makes every frame that has come so far available to NextFrame; false when the line did not
    // answer in time.
    virtual bool Sync() = 0;
    // The next frame, waiting until the deadline; false when none came by then.
    virtual bool NextFrame(LineClock::time_point deadline, LineFrame& frame) = 0;
    // Every byte read so far, for telling silence from anything at all.
    virtual std::uint64_t BytesIn() = 0;
    // The frame in the middle of arriving (length 0: none), for telling a reply cut short from none.
    virtual int PartialLength() = 0;
    virtual LineClock::time_point PartialStart() = 0;
};

class LineCore {
public:
    using Clock = LineClock;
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
    // The most a probe listens for beyond the characters for the latency learned from the line
    // (the caller's fixed time aside): longer would slow every silent station of a scan, while a
    // slower drive is found by its late reply anyway.
    static constexpr std::chrono::milliseconds kProbeLatencyMax{10};

    // Starts on a line just opened: nothing owed, nothing learned. charTimeUs is one character at
    // the line's speed; a socket is given more time for its network.
    void Attach(LineDriver* driver, int charTimeUs, bool socket);
    // The line closed: nothing more can come.
    void Detach();

    RequestFrame& Request() { return request_; }
    void SetRequest(const RequestFrame& frame) { request_ = frame; }
    void TransactRetried(int attempts);
    const ReplyStatus& SendProbe(const RequestFrame& frame, int attempts);
    std::chrono::microseconds ProbeSilence() const;
    void SetProbeSilence(std::chrono::milliseconds fixed) { probeSilenceFixed_ = fixed; }
    std::vector<int> TakeLateProbeStations();
    void AwaitLateReplies(std::chrono::milliseconds within);
    bool ConfirmQuiet(std::chrono::milliseconds wait);
    std::chrono::milliseconds SettleTime() const;

    const ReplyStatus& Status() const { return status_; }
    LineProblem Problem() const { return problem_; }
    LineEcho Echo() const { return echo_; }
    const ExchangeLog& LastExchange() const { return log_; }
    const char* Reply() const { return reply_; }
    int ReplyLength() const { return status_.timedOut ? 0 : replyLength_; }
    int CharTimeUs() const { return charTimeUs_; }

private:
    using Frame = LineFrame;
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

    // The next frame until the deadline; the line was busy until it came.
    bool NextFrame(Clock::time_point deadline, Frame& frame) {
        if (!driver_->NextFrame(deadline, frame)) return false;
        quietSince_ = std::max(quietSince_, frame.at);
        return true;
    }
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

    LineDriver* driver_ = nullptr;
    bool socket_ = false;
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
    // Stations whose probe reply came late, not yet taken.
    std::vector<int> lateProbes_;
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
    std::uint64_t writes_ = 0;  // requests written since the line opened
};
