#include "ops/exchange_trace.h"

#include "link/register_map.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The binary bytes of a frame between ':' and the LRC.
std::vector<int> FrameBytes(const char* text, int length) {
    std::vector<int> bytes;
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
    if (code.group >= 0 && reg <= kRegParameterLast)
        std::snprintf(text, sizeof text, "0x%04X (%s %s)", reg, CodeName(code).c_str(), ParameterName(code).c_str());
    else
        std::snprintf(text, sizeof text, "0x%04X", reg);
    return text;
}

const char* OutcomeText(const CommPg& comm) {
    switch (comm.Problem()) {
    case LineProblem::None: return "ok";
    case LineProblem::TimedOut: return "timed out";
    case LineProblem::Corrupt: return "bad frame";
    case LineProblem::Doubled: return "doubled line";
    case LineProblem::Exception: return "refused";
    }
    return "?";
}

} // namespace

std::string DescribeExchange(const RequestFrame& request, const CommPg& comm, std::chrono::system_clock::time_point at) {
    const std::vector<int> req = FrameBytes(request.text, request.length);
    std::string out;
    char part[160];
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::snprintf(part, sizeof part, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis % 1000));
    out += part;
    if (req.size() < 2) return out + " (empty request)";
    const int station = req[0], function = req[1];
    const auto word = [&](std::size_t at) { return at + 1 < req.size() ? req[at] * 256 + req[at + 1] : 0; };
    std::snprintf(part, sizeof part, " st %03d fn %02X", station, function);
    out += part;
    std::string values;
    switch (function) {
    case kReadHolding: {
        std::snprintf(part, sizeof part, " read %s x%d", RegisterText(word(2)).c_str(), word(4));
        out += part;
        if (comm.Status().Ok())
            for (int k = 0; k < word(4); ++k) values += " " + std::to_string(comm.ReplyWord(k));
        break;
    }
    case kWriteSingle:
        out += " write " + RegisterText(word(2));
        values = " " + std::to_string(word(4));
        break;
    case kWriteMultiple:
        std::snprintf(part, sizeof part, " write %s x%d", RegisterText(word(2)).c_str(), word(4));
        out += part;
        for (int k = 0; k < word(4); ++k) values += " " + std::to_string(word(7 + 2 * static_cast<std::size_t>(k)));
        break;
    case kDiagnostics:
        std::snprintf(part, sizeof part, " diagnostics %04X data %04X", word(2), word(4));
        out += part;
        break;
    default: break;
    }
    if (!values.empty()) out += (function == kReadHolding ? " ->" : " =") + values;
    out += "  ";
    out += OutcomeText(comm);
    if (comm.Problem() == LineProblem::Exception) {
        std::snprintf(part, sizeof part, " (code %02X)", comm.ReplyExceptionCode());
        out += part;
    }
    if (station == kBroadcastStation) return out + "  (broadcast)";
    std::snprintf(part, sizeof part, "  %.1f ms", static_cast<double>(comm.LastExchange().roundTrip.count()) / 1000.0);
    return out + part;
}
