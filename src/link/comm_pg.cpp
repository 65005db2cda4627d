#include "link/comm_pg.h"

#include "link/register_map.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

std::string PortDevicePath(int port) {
    if (port < 1 || port > 8) return {};
    std::string var = "KELMORA_COM" + std::to_string(port);
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
#ifdef _WIN32
    return "\\\\.\\COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

namespace {
using Clock = std::chrono::steady_clock;

// Frames the caller has not collected; beyond this the reader drops new ones rather than grow
// without bound when nobody reads the line.
constexpr std::size_t kHandedCapacity = 1024;

int FunctionOf(const RequestFrame& r) {
    return r.length >= 5 ? (HexDigitValue(r.text[3]) << 4 | HexDigitValue(r.text[4])) : -1;
}

int FrameByte(const std::string& f, int position) {
    if (static_cast<int>(f.size()) < position + 2) return -1;
    const int hi = HexDigitValue(f[static_cast<std::size_t>(position)]);
    const int lo = HexDigitValue(f[static_cast<std::size_t>(position) + 1]);
    return hi < 0 || lo < 0 ? -1 : hi << 4 | lo;
}

// A frame equal to a read or multiple write request can only be the line's echo: the replies of
// these functions differ from their requests. Requests to station 0 get no reply at all.
bool OnlyEchoCanEqual(const RequestFrame& r) {
    const int f = FunctionOf(r);
    return r.Station() == kBroadcastStation || f == kReadHolding || f == kWriteMultiple;
}

// Whether one frame could be the normal reply to both requests: a read of as many registers from
// the same station (a read reply names no register), a probe of the same station, the same
// write.
bool SharesReplies(const RequestFrame& a, const RequestFrame& b) {
    if (a.Station() != b.Station() || FunctionOf(a) != FunctionOf(b)) return false;
    switch (FunctionOf(a)) {
    case kReadHolding: return a.View().substr(9, 4) == b.View().substr(9, 4);
    case kDiagnostics: return true;
    case kWriteMultiple: return a.View().substr(5, 8) == b.View().substr(5, 8);
    default: return a.View() == b.View();
    }
}

// A frame that a reply to this request could be.
bool CouldAnswer(const RequestFrame& r, const char* bytes, int length) {
    const ReplyFit fit = FitReply(r, bytes, length);
    return fit == ReplyFit::Answer || (fit == ReplyFit::Identical && !OnlyEchoCanEqual(r));
}

bool IsExceptionReply(const char* bytes, int length) {
    return length == 11 && (HexDigitValue(bytes[3]) & 0x8) != 0;
}
}  // namespace

CommPg::CommPg() {
    // A slow device server can be given more than the derived probe time without a rebuild.
    if (const char* env = std::getenv("KELMORA_PROBE_TIMEOUT_MS"); env && *env) {
        char* end = nullptr;
        const long ms = std::strtol(env, &end, 10);
        if (*end == '\0' && ms >= 1 && ms <= kReplyTimeout.count()) probeSilenceFixed_ = std::chrono::milliseconds(ms);
    }
}

CommPg::~CommPg() { ClosePort(); }

OpenPortResult CommPg::OpenPort(int port, const LinkSettings& settings) {
    std::string path = PortDevicePath(port);
    if (path.empty()) {
        path_.clear();
        openError_ = std::strerror(ENODEV);
        return OpenPortResult::OpenFailed;
    }
    return OpenDevice(path, settings);
}

OpenPortResult CommPg::OpenDevice(const std::string& path, const LinkSettings& settings) {
    if (line_) ClosePort();
    path_ = path;
    openError_.clear();
    socket_ = path.rfind(kTcpPortPrefix, 0) == 0;
    dropped_.store(false);
    LineOpening opening = OpenLineBackend(path, settings);
    if (!opening.line) {
        openError_ = opening.error;
        return opening.result;
    }
    const int bits = 1 + settings.dataBits + (settings.parity != kParityNone ? 1 : 0) +
                     (settings.stopBits == kTwoStopBits ? 2 : 1);
    charTimeUs_ = bits * 1000000 / std::max(settings.baudRate, 1);
    line_ = std::move(opening.line);
    {
        std::lock_guard lock(handMutex_);
        handed_.clear();
    }
    woken_ = false;
    quietSince_ = Clock::now();
    echo_ = LineEcho::Unknown;
    owed_.clear();
    answered_.clear();
    roundTrips_ = {};
    turnarounds_ = {};
    turnaroundNext_ = 0;
    doubled_ = false;
    doublingSeen_ = false;
    vanished_.store(false);
    return OpenPortResult::Opened;
}

bool CommPg::StartReader() {
    if (!line_) return false;
    if (reader_.joinable()) return true;
    readerRunning_.store(true);
    try {
        reader_ = std::thread([this] { ReaderLoop(); });
    } catch (const std::system_error&) {
        readerRunning_.store(false);
        ClosePort();
        return false;
    }
    return true;
}

void CommPg::ClosePort() {
    readerRunning_.store(false);
    if (reader_.joinable()) {
        Wake();
        reader_.join();
    }
    line_.reset();
    {
        std::lock_guard lock(handMutex_);
        handed_.clear();
    }
    owed_.clear();
    answered_.clear();
    doubled_ = false;
}

void CommPg::Wake() {
    if (!line_) return;
    line_->Wake();
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wakeReady_.notify_one();
}

// ---- the reader thread -------------------------------------------------------------------------

void CommPg::ReaderLoop() {
    char frame[kReplyCapacity];
    int length = 0;
    bool inFrame = false;
    int noise = 0;
    Clock::time_point frameStart{};
    std::uint32_t syncDone = 0;
    char chunk[512];
    const auto send = [&](Handed&& h) {
        {
            std::lock_guard lock(handMutex_);
            // A frame the caller never collects is dropped rather than stalling the line.
            if (h.noise >= 0 && handed_.size() >= kHandedCapacity) return;
            handed_.push_back(std::move(h));
        }
        handReady_.notify_one();
    };
    const auto take = [&](const char* bytes, int n) {
        const auto readAt = Clock::now();
        bytesIn_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        for (int i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c == ':') {
                // A colon always starts a frame; an unfinished one before it was noise.
                if (inFrame) noise += length;
                inFrame = true;
                length = 0;
                frameStart = readAt;
            } else if (!inFrame) {
                ++noise;
                continue;
            }
            // At most 256 bytes are taken; the rest of an overlong frame is read past up to its LF.
            if (length < kReplyCapacity) frame[length++] = c;
            if (c == '\n') {
                send(Handed{Clock::now().time_since_epoch().count(), frameStart.time_since_epoch().count(), noise, 0,
                            std::string(frame, static_cast<std::size_t>(length))});
                inFrame = false;
                length = 0;
                noise = 0;
            }
        }
        partialStart_.store(frameStart.time_since_epoch().count(), std::memory_order_relaxed);
        partialLength_.store(inFrame ? length : 0, std::memory_order_release);
    };
    // Takes what the line gives within the wait, then whatever else it holds now; false when the
    // other end is gone.
    const auto readAvailable = [&](int timeoutMs) {
        for (int wait = timeoutMs;; wait = 0) {
            const int n = line_->Read(chunk, sizeof chunk, wait);
            if (n > 0) {
                take(chunk, n);
                continue;
            }
            if (n == 0) return true;
            (socket_ ? dropped_ : vanished_).store(true);
            return false;
        }
    };
    while (readerRunning_.load(std::memory_order_acquire)) {
        if (dropped_.load() || vanished_.load()) {
            // A line that is gone is not watched any more, only the caller.
            std::unique_lock lock(wakeMutex_);
            wakeReady_.wait_for(lock, std::chrono::milliseconds(50), [&] { return woken_; });
            woken_ = false;
        } else {
            readAvailable(-1);
        }
        const std::uint32_t sync = syncRequest_.load(std::memory_order_acquire);
        if (sync != syncDone) {
            // Everything that came before the request is handed over ahead of the acknowledgement.
            if (!dropped_.load() && !vanished_.load()) readAvailable(0);
            syncDone = sync;
            const std::int64_t now = Clock::now().time_since_epoch().count();
            send(Handed{now, now, -1, sync, {}});
        }
    }
}

// ---- the rule of the line ----------------------------------------------------------------------
//
// A Modbus ASCII reply carries no request number, and a read's reply names its station, function
// and length but not its register. So a frame is taken as a request's answer only when no other
// request can have produced it:
//
//  1. Every attempt that goes out is owed one reply. An attempt whose reply did not come in time
//     stays owed until a frame that could be its reply comes, or kLateWindow after it went out.
//     A corrupt frame settles nothing: the reply it spoilt may have been another's.
//  2. A request does not go out while an attempt of another transaction is owed whose reply would
//     look like its own (SharesReplies): it waits for that reply, or for its window to close. The
//     attempts of one transaction (its retries) carry the same bytes and ask the same question, so
//     a reply to any of them answers it; those still owed when it ends hold back the next request
//     of their shape.
//  3. An exception reply names neither register nor length: while another transaction's attempt
//     to the same station and function is owed, it counts as that attempt's reply.
//  4. A frame that began before the request went out answers something else.
//  5. A line that doubles repeats a reply byte for byte, within kCopyWindow. A frame equal to a
//     recent answer of another request of the same shape, whose copy has not come, counts as
//     that copy (a copy of the answer to the same request would be as true as the answer). If
//     the request's own reply does not follow within two round trips, it is asked once more, and
//     the next frame that fits answers it. When that answer equals the frame taken for a copy,
//     the values simply coincide: the frame was the first attempt's reply. Until the line has
//     shown a copy, an equal frame that comes just when the request's own reply is due (by the
//     characters and the turnaround seen on this line) is taken as that reply, so that a good
//     line pays nothing for equal values read one after the other. (What this leaves open: the
//     first copy a line ever makes arriving just when the next reply of its shape is due, with
//     that reply lost; and a copy, then the own reply later than the proof wait, with a value
//     changed between the two attempts.)
//  6. The echo of a 2-wire adapter is learned only where it is certain: a frame equal to a 03 or 10
//     request is its echo (their replies never equal them), and the answer of one without that
//     frame before it shows a line that does not echo. Two copies of a 06 or 08 request are an
//     echo and the reply, or a doubled reply: the answer either way, and no lesson.
//
// All of this costs nothing on a good line: the waits of 2, 3 and 5 start only after a time-out,
// a corrupt frame, or an answer equal to the one before it.

CommPg::Packet CommPg::Receive(Clock::time_point deadline, Frame& frame, std::uint32_t& ack) {
    Handed h;
    {
        std::unique_lock lock(handMutex_);
        while (handed_.empty()) {
            const auto now = Clock::now();
            if (now >= deadline) return Packet::None;
            // Waits are whole milliseconds, rounded up, as the line's timings have always had them.
            handReady_.wait_for(lock, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        h = std::move(handed_.front());
        handed_.pop_front();
    }
    if (h.noise < 0) {
        ack = h.sync;
        return Packet::Ack;
    }
    frame.at = Clock::time_point(Clock::duration(h.at));
    frame.start = Clock::time_point(Clock::duration(h.start));
    quietSince_ = std::max(quietSince_, frame.at);
    frame.noiseBefore = h.noise;
    frame.bytes = std::move(h.bytes);
    return Packet::Frame;
}

bool CommPg::NextFrame(Clock::time_point deadline, Frame& frame) {
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, frame, ack)) {
        case Packet::Frame: return true;
        case Packet::None: return false;
        case Packet::Ack: break;  // an acknowledgement nobody waits for any more
        }
    }
}

bool CommPg::Sync() {
    const std::uint32_t id = syncRequest_.load(std::memory_order_relaxed) + 1;
    syncRequest_.store(id, std::memory_order_release);
    Wake();
    const auto deadline = Clock::now() + kReplyTimeout;
    Frame f;
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, f, ack)) {
        case Packet::None: return false;
        case Packet::Ack:
            if (ack == id) return true;
            break;
        case Packet::Frame:
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
            break;
        }
    }
}

void CommPg::DropExpired() {
    const auto now = Clock::now();
    std::erase_if(owed_, [&](const Owed& o) { return o.until < now; });
    std::erase_if(answered_, [&](const Answered& a) { return a.at + kCopyWindow < now; });
}

bool CommPg::SettleOwed(const Frame& frame, std::uint64_t except) {
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    DropExpired();
    // The oldest first: replies come in the order their requests went.
    for (auto it = owed_.begin(); it != owed_.end(); ++it) {
        // A reply cannot begin before its request went out.
        if (it->transaction == except || it->sent > frame.start) continue;
        if (CouldAnswer(it->request, bytes, length)) {
            owed_.erase(it);
            return true;
        }
    }
    return false;
}

bool CommPg::JudgeSurplus(const Frame& frame) {
    if (SettleOwed(frame, 0)) return true;
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    bool fits = false;
    for (Answered& a : answered_) {
        if (!CouldAnswer(a.request, bytes, length)) continue;
        if (a.bytes == frame.bytes) {
            // A doubling line's copy: the answer taken was the drive's all the same.
            a.copySeen = true;
            doublingSeen_ = true;
            ++log_.copiesDropped;
            return false;
        }
        fits = true;
    }
    if (fits) {
        doubled_ = true;
        return false;
    }
    if (request_.length > 0 && CouldAnswer(request_, bytes, length) && !IsExceptionReply(bytes, length) &&
        FitReply(request_, bytes, length) != ReplyFit::Identical)
        doubled_ = true;
    return false;
}

void CommPg::AwaitOwedReplies() {
    for (;;) {
        DropExpired();
        Clock::time_point until{};
        for (const Owed& o : owed_)
            if (o.transaction != transaction_ && SharesReplies(o.request, request_)) until = std::max(until, o.until);
        if (until == Clock::time_point{}) return;
        Frame f;
        if (NextFrame(until, f)) {
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
        }
    }
}

bool CommPg::FitsOwnRoundTrip(const Frame& frame) const {
    std::chrono::microseconds least = std::chrono::microseconds::max(), most{0};
    for (std::size_t k = 0; k < turnarounds_.size() && k < turnaroundNext_; ++k) {
        least = std::min(least, turnarounds_[k]);
        most = std::max(most, turnarounds_[k]);
    }
    if (turnaroundNext_ == 0) return false;
    const auto wire = std::chrono::microseconds(static_cast<long long>(charTimeUs_) *
                                                (request_.length + static_cast<int>(frame.bytes.size())));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(frame.at - writtenAt_);
    return took >= wire + least - std::chrono::milliseconds(1) && took <= wire + most + most / 4 + std::chrono::milliseconds(2);
}

CommPg::Answered* CommPg::CopyOf(const Frame& frame) {
    // Until the line has shown a copy, an equal answer that comes when this request's own reply is
    // due is taken for that reply: registers read one by one give equal values all the time.
    if (!doublingSeen_ && FitsOwnRoundTrip(frame)) return nullptr;
    // A copy of the answer to the same question would be as true as the answer itself.
    for (Answered& a : answered_)
        if (a.transaction != transaction_ && !a.copySeen && a.bytes == frame.bytes && frame.start <= a.at + kCopyWindow &&
            a.request.View() != request_.View() && SharesReplies(a.request, request_))
            return &a;
    return nullptr;
}

void CommPg::NoteForeign(const Frame& frame) {
    const int station = FrameByte(frame.bytes, 1);
    const int function = FrameByte(frame.bytes, 3);
    LineNote note = LineNote::WrongLength;
    if (station != request_.Station()) {
        note = LineNote::OtherStation;
    } else if ((function & 0x7F) != FunctionOf(request_)) {
        note = LineNote::OtherFunction;
    }
    // The frame nearest to being the answer is the one worth naming.
    if (log_.note == LineNote::None || static_cast<int>(note) > static_cast<int>(log_.note)) {
        log_.note = note;
        if (note == LineNote::OtherStation) log_.otherStation = station;
    }
}

CommPg::Verdict CommPg::Judge(const Frame& frame, bool& echoSeen) {
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    log_.noiseBytes += frame.noiseBefore;
    switch (FitReply(request_, bytes, length)) {
    case ReplyFit::Corrupt: return Verdict::Answer;
    case ReplyFit::Foreign:
        if (SettleOwed(frame, transaction_)) {
            ++log_.lateDropped;
        } else {
            ++log_.foreignDropped;
            NoteForeign(frame);
            JudgeSurplus(frame);
        }
        return Verdict::Skip;
    case ReplyFit::Answer:
        // An exception reply may be another request's of this station and function (rule 3).
        if (IsExceptionReply(bytes, length)) {
            DropExpired();
            for (auto it = owed_.begin(); it != owed_.end(); ++it) {
                if (it->transaction != transaction_ && it->request.Station() == request_.Station() &&
                    FunctionOf(it->request) == FunctionOf(request_)) {
                    owed_.erase(it);
                    ++log_.lateDropped;
                    return Verdict::Skip;
                }
            }
        }
        if (CopyOf(frame)) return Verdict::Suspect;
        if (OnlyEchoCanEqual(request_)) echo_ = echoSeen ? LineEcho::Echoes : LineEcho::NoEcho;
        return Verdict::Answer;
    case ReplyFit::Identical:
        break;
    }
    if (OnlyEchoCanEqual(request_)) {
        echo_ = LineEcho::Echoes;
        echoSeen = true;
        ++log_.echoesSkipped;
        return Verdict::Skip;
    }
    // 06 and 08: the drive's reply equals the request, so the echo comes first on a line that
    // echoes and is the only copy on one that does not. A second copy is the answer either way.
    if (echoSeen) return Verdict::Answer;
    echoSeen = true;
    switch (echo_) {
    case LineEcho::Echoes: ++log_.echoesSkipped; return Verdict::Skip;
    case LineEcho::NoEcho: return CopyOf(frame) ? Verdict::Suspect : Verdict::Answer;
    case LineEcho::Unknown: return Verdict::Tentative;
    }
    return Verdict::Skip;
}

bool CommPg::LearnEcho() {
    const RequestFrame asked = request_;
    const std::uint64_t askedTransaction = transaction_;
    // The read is a transaction of its own: its reply is owed like any other.
    request_ = ReadRunState(asked.Station());
    transaction_ = ++transactions_;
    const auto written = WriteRequest();
    bool answered = true;
    const auto deadline = written + kReplyTimeout;
    Frame f;
    while (NextFrame(deadline, f)) {
        const char* bytes = f.bytes.data();
        const int length = static_cast<int>(f.bytes.size());
        if (asked.View() == f.bytes) {
            // The drive's own reply, after our echo and slower than we waited.
            echo_ = LineEcho::Echoes;
            break;
        }
        const ReplyFit fit = FitReply(request_, bytes, length);
        if (fit == ReplyFit::Identical) {
            // The line echoes: the one copy we had was our own request coming back. The drive's
            // reply may still come; it stays owed.
            echo_ = LineEcho::Echoes;
            answered = false;
            break;
        }
        if (fit == ReplyFit::Answer) {
            echo_ = LineEcho::NoEcho;
            SettleOwed(f, 0);
            break;
        }
        if (!SettleOwed(f, 0)) JudgeSurplus(f);
    }
    request_ = asked;
    transaction_ = askedTransaction;
    // The asked request's one reply came, as the echo or as the answer.
    if (answered) {
        for (auto it = owed_.begin(); it != owed_.end(); ++it)
            if (it->transaction == transaction_) {
                owed_.erase(it);
                break;
            }
    }
    return answered;
}

CommPg::Clock::time_point CommPg::WriteRequest() {
    const auto written = Clock::now();
    owed_.push_back({request_, transaction_, written, written + kLateWindow});
    // A request that cannot go out simply gets no answer.
    line_->Write(request_.text, request_.length, static_cast<int>(kReplyTimeout.count()));
    // The line is busy until the last character has left.
    quietSince_ = std::max(quietSince_, Clock::now() + std::chrono::microseconds(charTimeUs_ * request_.length));
    return written;
}

Clock::duration CommPg::ProofWait() const {
    std::chrono::microseconds longest{0};
    for (const auto rt : roundTrips_) longest = std::max(longest, rt);
    if (longest.count() == 0) longest = kReplyTimeout;
    // A quarter more than the slowest recent round trip, and a few characters on top.
    return longest + longest / 4 + std::chrono::microseconds(4LL * charTimeUs_) + std::chrono::milliseconds(2);
}

void CommPg::Transact() {
    // 1. A gap before every request: the line has been quiet that long when it goes. The time since
    // the last byte counts, and so does the sync, which the reader does meanwhile.
    const auto gapEnd = std::min(quietSince_, Clock::now()) + kGap;
    status_ = {};
    problem_ = LineProblem::None;
    replyLength_ = 0;
    const int attempts = log_.attempts;
    log_ = {};
    log_.attempts = attempts;
    if (!line_ || !readerRunning_.load()) {
        std::this_thread::sleep_until(gapEnd);
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        if (vanished_.load()) log_.note = LineNote::Vanished;
        return;
    }
    // 2. Whatever came since the last request is judged; so are frames of the rest of the gap, and
    // the owed replies that could pass for this one's (rule 2).
    if (!Sync()) {
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        return;
    }
    std::this_thread::sleep_until(gapEnd);
    Frame f;
    while (NextFrame(Clock::now(), f)) {
        log_.noiseBytes += f.noiseBefore;
        if (JudgeSurplus(f)) ++log_.lateDropped;
    }
    AwaitOwedReplies();
    if (doubled_) {
        doubled_ = false;
        status_.badFrame = true;
        problem_ = LineProblem::Doubled;
        return;
    }
    // 3. Send, and wait at most 500 ms for the answer; a probe that hears nothing, less.
    const std::uint64_t bytesBefore = bytesIn_.load(std::memory_order_acquire);
    std::uint64_t echoBytes = 0;
    auto written = WriteRequest();
    writtenAt_ = written;
    if (probing_ && silentSince_ == Clock::time_point{}) silentSince_ = written;
    auto deadline = written + (probing_ ? std::chrono::duration_cast<Clock::duration>(ProbeSilence() * log_.attempts)
                                        : Clock::duration(kReplyTimeout));
    // Nobody answers station 0: give the drives the frame and a pause to take it, no more.
    if (request_.Station() == kBroadcastStation)
        deadline = written + std::chrono::microseconds(static_cast<long long>(charTimeUs_) * request_.length) + kBroadcastPause;
    bool echoSeen = false;
    bool tentative = false;
    bool askedAgain = false;
    std::string suspect;                 // the frame taken for a copy
    std::uint64_t suspectOf = 0;         // the transaction whose answer it copied
    Clock::time_point graceEnd = Clock::time_point::max();
    Clock::time_point proofEnd = Clock::time_point::max();
    Frame answer;
    bool answered = false;
    for (;;) {
        const auto until = std::min({deadline, graceEnd, proofEnd});
        if (!NextFrame(until, f)) {
            if (tentative && LearnEcho()) {
                answered = true;
                break;
            }
            if (probing_ && Clock::now() >= deadline &&
                bytesIn_.load(std::memory_order_acquire) - bytesBefore > echoBytes) {
                // Something came that was no echo: someone is there, and gets the full time.
                probing_ = false;
                silentSince_ = {};
                deadline = written + kReplyTimeout;
                continue;
            }
            if (proofEnd != Clock::time_point::max() && Clock::now() < deadline && !askedAgain) {
                // Rule 5: what came was a copy, and this request's own reply has not followed in a
                // round trip. Ask once more; the next frame that fits is this request's.
                askedAgain = true;
                proofEnd = Clock::time_point::max();
                std::this_thread::sleep_until(std::max(Clock::now(), quietSince_ + kGap));
                written = WriteRequest();
                writtenAt_ = written;
                deadline = written + kReplyTimeout;
                echoSeen = false;
                continue;
            }
            break;
        }
        // Rule 4: begun before the request went, whatever it is, it answers something else.
        if (f.start < written) {
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
            continue;
        }
        const int echoesBefore = log_.echoesSkipped;
        Verdict v = Judge(f, echoSeen);
        if (log_.echoesSkipped != echoesBefore || v == Verdict::Tentative)
            echoBytes += f.bytes.size() + static_cast<std::size_t>(f.noiseBefore);
        if (v == Verdict::Suspect) {
            if (askedAgain) {
                v = Verdict::Answer;
            } else {
                Answered* copied = CopyOf(f);
                copied->copySeen = true;
                suspect = f.bytes;
                suspectOf = copied->transaction;
                ++log_.copiesDropped;
                proofEnd = std::max(f.at, written + ProofWait());
                continue;
            }
        }
        if (v == Verdict::Skip) continue;
        answer = f;
        if (v == Verdict::Answer) {
            answered = true;
            break;
        }
        // The one copy of a 06 or 08 request: the drive's reply should follow the line's echo
        // within a turnaround and a frame; give it that long before finding out which it was.
        tentative = true;
        graceEnd = f.at + std::chrono::milliseconds(50) +
                   std::chrono::microseconds(2LL * charTimeUs_ * (request_.length + 2));
    }
    if (!answered) {
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        if (vanished_.load()) {
            log_.note = LineNote::Vanished;
        } else if (log_.note == LineNote::None) {
            const int partial = partialLength_.load(std::memory_order_acquire);
            const auto partialStart = Clock::time_point(Clock::duration(partialStart_.load(std::memory_order_relaxed)));
            if (partial > 0 && partialStart >= written) log_.note = LineNote::NoLineEnd;
        }
        return;
    }
    const ReplyCheck check = CheckReply(answer.bytes.data(), static_cast<int>(answer.bytes.size()));
    // A good answer settles one attempt of this transaction; a corrupt frame settles none (rule 1).
    if (!check.badFrame) {
        // Asked again and answered as the frame taken for a copy: the simple reading is that the
        // line did not double and this request's value equals the one before. So that frame was
        // the first attempt's reply, and a copy of the answer before may still come.
        const bool coincided = askedAgain && answer.bytes == suspect;
        if (!suspect.empty() && !coincided) doublingSeen_ = true;
        if (coincided)
            for (Answered& a : answered_)
                if (a.transaction == suspectOf) a.copySeen = false;
        for (int settled = coincided ? 2 : 1; settled > 0; --settled)
            for (auto it = owed_.begin(); it != owed_.end(); ++it)
                if (it->transaction == transaction_) {
                    owed_.erase(it);
                    break;
                }
        DropExpired();
        answered_.push_back({request_, transaction_, answer.bytes, answer.at, false});
        if (answered_.size() > 8) answered_.erase(answered_.begin());
        const auto rt = std::chrono::duration_cast<std::chrono::microseconds>(answer.at - written);
        roundTrips_[roundTripNext_++ % roundTrips_.size()] = rt;
        // Learned from clean exchanges only, so that a fault does not widen what counts as due. A
        // probe's reply that came only while a later attempt listened answers either attempt (a drive
        // that hears a request while it turns round may drop the first): the later one when its
        // characters fit in the time, since a guess too short costs a retry and the next answer
        // corrects it, while one too long slows every probe after it.
        if (silentSince_ != Clock::time_point{}) {
            const int length = static_cast<int>(answer.bytes.size());
            const auto chars = std::chrono::microseconds(static_cast<long long>(charTimeUs_) * (request_.length + length));
            LearnTurnaround(answer.at - written >= chars ? answer.at - written : answer.at - silentSince_, length);
        } else if (log_.attempts == 1 && !askedAgain)
            LearnTurnaround(answer.at - written, static_cast<int>(answer.bytes.size()));
    }
    // Someone answered, if only with a corrupt frame: a retry of a probe waits the full time.
    probing_ = false;
    silentSince_ = {};
    log_.roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(answer.at - written);
    replyLength_ = static_cast<int>(answer.bytes.size());
    std::memcpy(reply_, answer.bytes.data(), answer.bytes.size());
    status_.badFrame = check.badFrame;
    status_.exception = check.exception;
    problem_ = check.badFrame ? LineProblem::Corrupt : check.exception ? LineProblem::Exception : LineProblem::None;
}

void CommPg::LearnTurnaround(Clock::duration roundTrip, int replyLength) {
    const auto chars = std::chrono::microseconds(static_cast<long long>(charTimeUs_) * (request_.length + replyLength));
    auto beyond = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip) - chars;
    // One reply delayed by a fault must not slow every probe after it for long.
    beyond = std::clamp(beyond, std::chrono::microseconds(0), std::chrono::microseconds(kReplyTimeout) / 2);
    turnarounds_[turnaroundNext_++ % turnarounds_.size()] = beyond;
}

std::chrono::microseconds CommPg::ProbeSilence() const {
    if (probeSilenceFixed_.count() > 0) return probeSilenceFixed_;
    // The probe and its reply are 17 characters each.
    const auto wire = std::chrono::microseconds(static_cast<long long>(charTimeUs_) * 2 * 17);
    std::chrono::microseconds seen{0};
    for (const auto t : turnarounds_) seen = std::max(seen, t);
    // A drive answers within a few milliseconds; a device server on the network adds its own.
    const std::chrono::microseconds allowance = socket_ ? std::chrono::milliseconds(40) : std::chrono::milliseconds(6);
    return wire + std::max(allowance, seen + seen / 2 + std::chrono::microseconds(1000));
}

const ReplyStatus& CommPg::SendProbe(const RequestFrame& frame, int attempts) {
    probing_ = true;
    silentSince_ = {};
    request_ = frame;
    TransactRetried(attempts);
    probing_ = false;
    silentSince_ = {};
    return status_;
}

void CommPg::TransactRetried(int attempts) {
    if (request_.Station() == kBroadcastStation) attempts = 1;
    transaction_ = ++transactions_;
    log_.attempts = 0;
    do {
        ++log_.attempts;
        Transact();
    } while ((status_.timedOut || status_.badFrame) && problem_ != LineProblem::Doubled && log_.attempts < attempts);
    // No drive answers station 0: nothing is owed for it.
    if (request_.Station() == kBroadcastStation)
        std::erase_if(owed_, [&](const Owed& o) { return o.transaction == transaction_; });
    if (observer_) observer_(request_, *this);
}

const ReplyStatus& CommPg::Send(const RequestFrame& frame, int attempts) {
    request_ = frame;
    TransactRetried(attempts);
    return status_;
}

std::chrono::milliseconds CommPg::SettleTime() const {
    // A doubled reply follows the first within a few frames' time; 40 characters cover the
    // longest reply the program reads in one go twice over, and 60 ms a USB adapter's latency
    // timer a few times over.
    return std::chrono::milliseconds(60) + std::chrono::milliseconds(2 * 40 * charTimeUs_ / 1000);
}

bool CommPg::ConfirmQuiet(std::chrono::milliseconds wait) {
    if (!line_ || !readerRunning_.load()) return true;
    const auto deadline = Clock::now() + wait;
    Frame f;
    while (NextFrame(deadline, f)) JudgeSurplus(f);
    if (!doubled_) return true;
    doubled_ = false;
    status_ = {};
    status_.badFrame = true;
    problem_ = LineProblem::Doubled;
    replyLength_ = 0;
    return false;
}
