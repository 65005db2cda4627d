/*
 * Turns one exchange with a drive into a record and a one-line trace text. RecordExchange takes
 * the attempts, timings and dropped frames from the line's last exchange log, then decodes the
 * request's hex bytes into station, function, register, count and values. TraceText formats that
 * record with a clock time, the parameter name of the register when it has one, and how each
 * attempt went. Read values are copied from the line's current reply, so RecordExchange belongs
 * right after the exchange, before another request replaces that reply.
 */
#include "ops/exchange_trace.h"

#include "link/register_map.h"

#include <cstdio>
#include <ctime>

namespace {

// The binary bytes of a frame between ':' and the LRC.
std::vector<int> FrameBytes(const char* text, int length) {
    std::vector<int> bytes;
    // Starts after ':' and leaves out the last four characters; a 17-character frame gives i = 1,
    // 3, …, 11, six bytes. A character that is not a hex digit ends the bytes early, so a broken
    // frame yields fewer.
    for (int i = 1; i + 1 < length - 4; i += 2) {
        const int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes.push_back(hi * 16 + lo);
    }
    return bytes;
}

std::string RegisterText(int reg) {
    char text[120];
    const ParameterCode code = ParameterAtRegister(reg);
    // Only registers up to kRegParameterLast are named, even where ParameterAtRegister maps a
    // higher one.
    if (code.group >= 0 && reg <= kRegParameterLast)
        std::snprintf(text, sizeof text, "0x%04X (%s %s)", reg, CodeName(code).c_str(), ParameterName(code).c_str());
    else
        std::snprintf(text, sizeof text, "0x%04X", reg);
    return text;
}

const char* OutcomeText(LineProblem problem) {
    switch (problem) {
    case LineProblem::None: return "ok";
    case LineProblem::TimedOut: return "timed out";
    case LineProblem::Corrupt: return "bad frame";
    case LineProblem::Doubled: return "doubled line";
    case LineProblem::Exception: return "refused";
    }
    // Reached only by a value outside the listed problems.
    return "?";
}

std::string Millis(std::chrono::microseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

// "ok  12.4 ms", "timed out after 45.1 ms", "refused (code 02)  11.0 ms". Only the last attempt
// can be refused, so the exception code is the exchange's.
std::string ExceptionCodeText(LineProblem problem, int exceptionCode) {
    if (problem != LineProblem::Exception) return "";
    char code[16];
    std::snprintf(code, sizeof code, " (code %02X)", exceptionCode);
    return code;
}

std::string ExceptionText(const ExchangeRecord& r) { return ExceptionCodeText(r.outcome, r.exceptionCode); }

std::string TryText(const LineTry& t, int exceptionCode) {
    std::string out = OutcomeText(t.problem) + ExceptionCodeText(t.problem, exceptionCode);
    // A try that sent nothing reports just that, without a time; a time-out shows how long it
    // waited instead of a round trip.
    if (!t.sent) return out + ", nothing sent";
    if (t.problem == LineProblem::TimedOut) return out + " after " + Millis(t.time);
    return out + "  " + Millis(t.time);
}

} // namespace

std::string ClockText(std::chrono::system_clock::time_point at) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    // Whole seconds for the local time, with the remainder as the fraction: 1500 ms since the
    // epoch gives second 1 and ".500".
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis % 1000));
    return text;
}

ExchangeRecord RecordExchange(const RequestFrame& request, const CommPg& comm, std::chrono::system_clock::time_point at) {
    ExchangeRecord r;
    r.at = at;
    const ExchangeLog& log = comm.LastExchange();
    r.outcome = comm.Problem();
    r.attempts = log.attempts;
    r.echoesSkipped = log.echoesSkipped;
    r.framesDropped = log.foreignDropped + log.lateDropped;
    r.roundTrip = log.roundTrip;
    r.tries = log.tries;
    // The exception code is kept only for a refusal, so other outcomes leave it at the record's
    // default.
    if (r.outcome == LineProblem::Exception) r.exceptionCode = comm.ReplyExceptionCode();
    const std::vector<int> req = FrameBytes(request.text, request.length);
    // Fewer than two bytes give no station and function, so nothing else of the request can be
    // decoded.
    if (req.size() < 2) {
        r.empty = true;
        return r;
    }
    r.station = req[0];
    r.function = req[1];
    // A word whose second byte lies past the decoded bytes reads as 0, so a truncated request
    // never indexes beyond req.
    const auto word = [&](std::size_t i) { return i + 1 < req.size() ? req[i] * 256 + req[i + 1] : 0; };
    switch (r.function) {
    case kReadHolding:
        r.reg = word(2);
        r.count = word(4);
        // Read values come from the reply, so they are kept only when the exchange ended well.
        if (comm.Status().Ok())
            for (int k = 0; k < r.count; ++k) r.values.push_back(comm.ReplyWord(k));
        break;
    case kWriteSingle:
        r.reg = word(2);
        r.count = 1;
        r.values.push_back(static_cast<std::uint16_t>(word(4)));
        break;
    case kWriteMultiple:
        r.reg = word(2);
        r.count = word(4);
        for (int k = 0; k < r.count; ++k)
            r.values.push_back(static_cast<std::uint16_t>(word(7 + 2 * static_cast<std::size_t>(k))));
        break;
    case kDiagnostics:
        r.reg = word(2);
        r.data = word(4);
        break;
    default: break;
    }
    return r;
}

std::string TraceText(const ExchangeRecord& r) {
    std::string out = ClockText(r.at);
    if (r.empty) return out + " (empty request)";
    char part[160];
    std::snprintf(part, sizeof part, " st %03d fn %02X", r.station, r.function);
    out += part;
    switch (r.function) {
    case kReadHolding:
    case kWriteMultiple:
        std::snprintf(part, sizeof part, "%s %s x%d", r.function == kReadHolding ? " read" : " write",
                      RegisterText(r.reg).c_str(), r.count);
        out += part;
        break;
    case kWriteSingle: out += " write " + RegisterText(r.reg); break;
    case kDiagnostics:
        std::snprintf(part, sizeof part, " diagnostics %04X data %04X", r.reg, r.data);
        out += part;
        break;
    default: break;
    }
    if (!r.values.empty()) {
        out += r.function == kReadHolding ? " ->" : " =";
        for (std::uint16_t v : r.values) out += " " + std::to_string(v);
    }
    // A broadcast is never answered, so it gets its outcome without any timing.
    if (r.Broadcast()) return out + "  " + OutcomeText(r.outcome) + "  (broadcast)";
    if (r.tries.size() == 1) return out + "  " + TryText(r.tries.front(), r.exceptionCode);
    // With no attempts listed, one is made from the outcome and round trip so it prints like a
    // single try.
    if (r.tries.empty()) {
        // A record that does not say how its attempts went: the outcome, and a round trip if one came.
        LineTry last;
        last.problem = r.outcome;
        last.time = r.roundTrip;
        last.sent = true;
        // A zero round trip means no reply time is known, so only the outcome and any exception
        // code are shown.
        if (r.roundTrip.count() == 0) return out + "  " + OutcomeText(r.outcome) + ExceptionText(r);
        return out + "  " + TryText(last, r.exceptionCode);
    }
    // Each try is numbered from 1 and given the same exception code, as only the last one can be a
    // refusal.
    for (std::size_t k = 0; k < r.tries.size(); ++k)
        out += (k ? "; try " : "  try ") + std::to_string(k + 1) + ": " + TryText(r.tries[k], r.exceptionCode);
    return out;
}
