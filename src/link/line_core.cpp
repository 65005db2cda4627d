#include "link/line_core.h"

#include "link/link_settings.h"
#include "link/register_map.h"

#include <algorithm>
#include <cstring>

namespace {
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

void LineCore::Attach(LineDriver* driver, int charTimeUs, bool socket) {
    driver_ = driver;
    charTimeUs_ = charTimeUs;
    socket_ = socket;
    quietSince_ = driver->Now();
    echo_ = LineEcho::Unknown;
    owed_.clear();
    answered_.clear();
    lateProbes_.clear();
    roundTrips_ = {};
    turnarounds_ = {};
    turnaroundNext_ = 0;
    doubled_ = false;
    doublingSeen_ = false;
}

void LineCore::Detach() {
    owed_.clear();
    answered_.clear();
    lateProbes_.clear();
    doubled_ = false;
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

void LineCore::DropExpired() {
    const auto now = driver_->Now();
    std::erase_if(owed_, [&](const Owed& o) { return o.until <= now; });
    std::erase_if(answered_, [&](const Answered& a) { return a.at + kCopyWindow <= now; });
}

bool LineCore::SettleOwed(const Frame& frame, std::uint64_t except) {
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    DropExpired();
    // The oldest first: replies come in the order their requests went.
    for (auto it = owed_.begin(); it != owed_.end(); ++it) {
        // A reply cannot begin before its request went out.
        if (it->transaction == except || it->sent > frame.start) continue;
        if (CouldAnswer(it->request, bytes, length)) {
            // A good probe reply names its station: that drive is there, however late it spoke.
            const int station = it->request.Station();
            if (FunctionOf(it->request) == kDiagnostics && !CheckReply(bytes, length).badFrame &&
                std::find(lateProbes_.begin(), lateProbes_.end(), station) == lateProbes_.end())
                lateProbes_.push_back(station);
            owed_.erase(it);
            return true;
        }
    }
    return false;
}

bool LineCore::JudgeSurplus(const Frame& frame) {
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

void LineCore::AwaitOwedReplies() {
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

bool LineCore::FitsOwnRoundTrip(const Frame& frame) const {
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

LineCore::Answered* LineCore::CopyOf(const Frame& frame) {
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

void LineCore::NoteForeign(const Frame& frame) {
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

LineCore::Verdict LineCore::Judge(const Frame& frame, bool& echoSeen) {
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

bool LineCore::LearnEcho() {
    const RequestFrame asked = request_;
    const std::uint64_t askedTransaction = transaction_;
    // The read is a transaction of its own: its reply is owed like any other.
    request_ = ReadRunState(asked.Station());
    transaction_ = ++transactions_;
    const auto written = WriteRequest();
    bool answered = true;
    bool secondCopy = false;
    const auto deadline = written + kReplyTimeout;
    Frame f;
    while (NextFrame(deadline, f)) {
        const char* bytes = f.bytes.data();
        const int length = static_cast<int>(f.bytes.size());
        if (asked.View() == f.bytes && !secondCopy) {
            // A second copy of the asked request: the drive's reply after the line's echo, or a
            // doubling line's copy of the reply. Answered either way; which line this is, the
            // read tells.
            secondCopy = true;
            continue;
        }
        const ReplyFit fit = FitReply(request_, bytes, length);
        if (fit == ReplyFit::Identical) {
            // The line echoes: the one copy we had was our own request coming back, unless a
            // second came. The drive's reply may still come; it stays owed.
            echo_ = LineEcho::Echoes;
            answered = secondCopy;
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

LineCore::Clock::time_point LineCore::WriteRequest() {
    const auto written = driver_->Now();
    ++writes_;
    owed_.push_back({request_, transaction_, written, written + kLateWindow});
    // A request that cannot go out simply gets no answer.
    driver_->Write(request_.text, request_.length);
    // The line is busy until the last character has left.
    quietSince_ = std::max(quietSince_, driver_->Now() + std::chrono::microseconds(charTimeUs_ * request_.length));
    return written;
}

LineCore::Clock::duration LineCore::ProofWait() const {
    std::chrono::microseconds longest{0};
    for (const auto rt : roundTrips_) longest = std::max(longest, rt);
    if (longest.count() == 0) longest = kReplyTimeout;
    // A quarter more than the slowest recent round trip, and a few characters on top.
    return longest + longest / 4 + std::chrono::microseconds(4LL * charTimeUs_) + std::chrono::milliseconds(2);
}

void LineCore::Transact() {
    // 1. A gap before every request: the line has been quiet that long when it goes. The time since
    // the last byte counts, and so does the sync, which the reader does meanwhile.
    const auto gapEnd = std::min(quietSince_, driver_->Now()) + kGap;
    status_ = {};
    problem_ = LineProblem::None;
    replyLength_ = 0;
    const int attempts = log_.attempts;
    log_ = {};
    log_.attempts = attempts;
    if (!driver_ || !driver_->Ready()) {
        driver_->SleepUntil(gapEnd);
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        if (driver_->Gone()) log_.note = LineNote::Vanished;
        return;
    }
    // 2. Whatever came since the last request is judged; so are frames of the rest of the gap, and
    // the owed replies that could pass for this one's (rule 2).
    if (!driver_->Sync()) {
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        return;
    }
    driver_->SleepUntil(gapEnd);
    Frame f;
    while (NextFrame(driver_->Now(), f)) {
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
    const std::uint64_t bytesBefore = driver_->BytesIn();
    std::uint64_t echoBytes = 0;
    // Bytes of whole good frames that answered something else: they prove nobody here.
    std::uint64_t explainedBytes = 0;
    bool frameGrace = false;
    auto written = WriteRequest();
    writtenAt_ = written;
    if (probing_ && silentSince_ == Clock::time_point{}) silentSince_ = written;
    // Every attempt of a probe listens as briefly: a reply later than that still names its
    // station (TakeLateProbeStations), and the scan asks that one again.
    auto deadline = written + (probing_ ? std::chrono::duration_cast<Clock::duration>(ProbeSilence())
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
            if (probing_ && driver_->Now() >= deadline &&
                driver_->BytesIn() - bytesBefore > echoBytes + explainedBytes) {
                if (!frameGrace && driver_->PartialLength() > 0) {
                    // A frame is on its way: if it turns out to be another station's late reply it
                    // proves nobody here. Let it end before deciding.
                    frameGrace = true;
                    deadline = driver_->Now() + std::chrono::microseconds(20LL * charTimeUs_) + kGap;
                    continue;
                }
                // Something came that was no echo and answered nothing else: someone is there, and
                // gets the full time.
                probing_ = false;
                silentSince_ = {};
                deadline = written + kReplyTimeout;
                continue;
            }
            if (proofEnd != Clock::time_point::max() && driver_->Now() < deadline && !askedAgain) {
                // Rule 5: what came was a copy, and this request's own reply has not followed in a
                // round trip. Ask once more; the next frame that fits is this request's.
                askedAgain = true;
                proofEnd = Clock::time_point::max();
                driver_->SleepUntil(std::max(driver_->Now(), quietSince_ + kGap));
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
            explainedBytes += f.bytes.size();
            continue;
        }
        const int echoesBefore = log_.echoesSkipped;
        const int foreignBefore = log_.foreignDropped + log_.lateDropped;
        Verdict v = Judge(f, echoSeen);
        if (log_.foreignDropped + log_.lateDropped != foreignBefore) explainedBytes += f.bytes.size();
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
        if (driver_->Gone()) {
            log_.note = LineNote::Vanished;
        } else if (log_.note == LineNote::None) {
            if (driver_->PartialLength() > 0 && driver_->PartialStart() >= written) log_.note = LineNote::NoLineEnd;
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

void LineCore::LearnTurnaround(Clock::duration roundTrip, int replyLength) {
    const auto chars = std::chrono::microseconds(static_cast<long long>(charTimeUs_) * (request_.length + replyLength));
    auto beyond = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip) - chars;
    // One reply delayed by a fault must not slow every probe after it for long.
    beyond = std::clamp(beyond, std::chrono::microseconds(0), std::chrono::microseconds(kReplyTimeout) / 2);
    turnarounds_[turnaroundNext_++ % turnarounds_.size()] = beyond;
}

std::chrono::microseconds LineCore::ProbeSilence() const {
    if (probeSilenceFixed_.count() > 0) return probeSilenceFixed_;
    // The probe and its reply are 17 characters each.
    const auto wire = std::chrono::microseconds(static_cast<long long>(charTimeUs_) * 2 * 17);
    // What every reply on this line takes beyond its characters (an adapter's latency): the
    // quickest of the last answers, so that one slow drive does not slow the probe of every
    // station after it. A drive slower than the probe listens is still found: its late reply
    // names it (TakeLateProbeStations).
    std::chrono::microseconds seen = std::chrono::microseconds::max();
    for (std::size_t k = 0; k < turnarounds_.size() && k < turnaroundNext_; ++k) seen = std::min(seen, turnarounds_[k]);
    if (turnaroundNext_ == 0) seen = {};
    seen = std::min<std::chrono::microseconds>(seen, kProbeLatencyMax);
    // A drive answers within a few milliseconds; a device server on the network adds its own.
    const std::chrono::microseconds allowance = socket_ ? std::chrono::milliseconds(40) : std::chrono::milliseconds(6);
    return wire + std::max(allowance, seen + seen / 2 + std::chrono::microseconds(1000));
}

std::vector<int> LineCore::TakeLateProbeStations() {
    std::vector<int> stations;
    stations.swap(lateProbes_);
    return stations;
}

void LineCore::AwaitLateReplies(std::chrono::milliseconds within) {
    if (!driver_ || !driver_->Ready()) return;
    for (;;) {
        DropExpired();
        Clock::time_point until{};
        for (const Owed& o : owed_) until = std::max(until, o.sent + within);
        if (until <= driver_->Now()) break;
        Frame f;
        if (NextFrame(until, f)) {
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
        }
    }
    // What has come already is judged too.
    Frame f;
    while (NextFrame(driver_->Now(), f))
        if (JudgeSurplus(f)) ++log_.lateDropped;
}

const ReplyStatus& LineCore::SendProbe(const RequestFrame& frame, int attempts) {
    probing_ = true;
    silentSince_ = {};
    request_ = frame;
    TransactRetried(attempts);
    probing_ = false;
    silentSince_ = {};
    return status_;
}

void LineCore::TransactRetried(int attempts) {
    if (request_.Station() == kBroadcastStation) attempts = 1;
    transaction_ = ++transactions_;
    log_.attempts = 0;
    std::vector<LineTry> tries;
    do {
        ++log_.attempts;
        const std::uint64_t before = writes_;
        Transact();
        LineTry t;
        t.problem = problem_;
        t.sent = writes_ != before;
        if (t.sent)
            t.time = problem_ == LineProblem::TimedOut
                         ? std::chrono::duration_cast<std::chrono::microseconds>(driver_->Now() - writtenAt_)
                         : log_.roundTrip;
        tries.push_back(t);
    } while ((status_.timedOut || status_.badFrame) && problem_ != LineProblem::Doubled && log_.attempts < attempts);
    log_.tries = std::move(tries);
    // No drive answers station 0: nothing is owed for it.
    if (request_.Station() == kBroadcastStation)
        std::erase_if(owed_, [&](const Owed& o) { return o.transaction == transaction_; });
}

std::chrono::milliseconds LineCore::SettleTime() const {
    // A doubled reply follows the first within a few frames' time; 40 characters cover the
    // longest reply the program reads in one go twice over, and 60 ms a USB adapter's latency
    // timer a few times over.
    return std::chrono::milliseconds(60) + std::chrono::milliseconds(2 * 40 * charTimeUs_ / 1000);
}

bool LineCore::ConfirmQuiet(std::chrono::milliseconds wait) {
    if (!driver_ || !driver_->Ready()) return true;
    const auto deadline = driver_->Now() + wait;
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
