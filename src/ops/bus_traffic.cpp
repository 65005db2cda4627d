/*
 * Turns recorded line exchanges into text for a traffic listing. TrafficInbox is a mutex-guarded
 * queue: ObserveInto makes the line's observer record each transaction into it, and a reader
 * collects the whole batch with Take. RowOf formats one record into text columns, using the
 * register map for names and display formats. Passes filters records by station and outcome, Count
 * builds per-station tallies for SummaryText, and TrafficCsv writes records through RowOf as CSV
 * lines.
 */
#include "ops/bus_traffic.h"

#include "link/register_map.h"
#include "model/res_text.h"

#include <cstdio>
#include <utility>

void TrafficInbox::Add(ExchangeRecord record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // At capacity the oldest waiting record is dropped before the new one goes in, and the drop is
    // counted in overflowed_.
    if (waiting_.size() >= capacity_) {
        waiting_.erase(waiting_.begin());
        ++overflowed_;
    }
    waiting_.push_back(std::move(record));
}

std::vector<ExchangeRecord> TrafficInbox::Take() {
    std::vector<ExchangeRecord> taken;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Swapping hands over every waiting record in one step and leaves the inbox empty; the
    // overflow count is not reset.
    taken.swap(waiting_);
    return taken;
}

std::size_t TrafficInbox::Overflowed() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return overflowed_;
}

void ObserveInto(CommPg& comm, std::shared_ptr<TrafficInbox> inbox) {
    // The observer holds the shared inbox, so the inbox outlives any caller's copy for as long as
    // this observer stays set on the line.
    comm.SetObserver([inbox = std::move(inbox)](const RequestFrame& request, const CommPg& line) {
        inbox->Add(RecordExchange(request, line));
    });
}

namespace {

std::string Hex4(int value) {
    char text[16];
    // Only the low 16 bits are shown, so -1 becomes "0xFFFF".
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

std::string Scaled(int value, RegisterScale scale) {
    switch (scale) {
    case RegisterScale::Plain: return std::to_string(value);
    case RegisterScale::Tenths: return FormatValue(value, ValueFormat::Decimal1);
    case RegisterScale::Hundredths: return FormatValue(value, ValueFormat::Decimal2);
    case RegisterScale::Hex: return Hex4(value);
    }
    // Reached only for a scale value outside the enumerators.
    return std::to_string(value);
}

// A register counts as a parameter only when it is within the parameter range and maps to a
// parameter with a group of zero or more; all others are named and scaled through RegisterInfoOf.
bool IsParameterRegister(int reg) { return reg <= kRegParameterLast && ParameterAtRegister(reg).group >= 0; }

// A register's name: the parameter's code and name, or the live value's.
std::string RegisterName(int reg) {
    if (IsParameterRegister(reg)) {
        const ParameterCode code = ParameterAtRegister(reg);
        return CodeName(code) + " " + ParameterName(code);
    }
    return RegisterInfoOf(reg).name;
}

std::string ValueText(int reg, std::uint16_t value, bool withUnit) {
    // Parameter values take their own display format and never get a unit appended.
    if (IsParameterRegister(reg)) return FormatValue(value, FormatOf(ParameterAtRegister(reg)));
    const RegisterInfo info = RegisterInfoOf(reg);
    std::string text = Scaled(value, info.scale);
    // The unit is added only when asked for and non-empty, e.g. "50.00 Hz".
    if (withUnit && *info.unit) text += std::string(" ") + info.unit;
    return text;
}

const char* FunctionName(int function) {
    switch (function) {
    case kReadHolding: return "Read";
    case kWriteSingle:
    case kWriteMultiple: return "Write";
    case kDiagnostics: return "Probe";
    default: return "";
    }
}

std::string OutcomeText(const ExchangeRecord& r) {
    std::string text;
    switch (r.outcome) {
    case LineProblem::None: text = "OK"; break;
    // A broadcast gets no reply by design, so its time-out is worded as such rather than as a
    // failure.
    case LineProblem::TimedOut: text = r.Broadcast() ? "broadcast, no reply" : "time-out"; break;
    case LineProblem::Corrupt: text = "LRC error"; break;
    case LineProblem::Doubled: text = "doubled frame dropped"; break;
    case LineProblem::Exception: {
        char code[48];
        std::snprintf(code, sizeof code, "exception 0x%02X", r.exceptionCode);
        text = code;
        const int id = ExceptionMessageId(static_cast<std::uint8_t>(r.exceptionCode));
        // An id of 0 means there is no message text for this exception code.
        if (id) text += " \"" + ResText(id) + "\"";
        break;
    }
    }
    if (r.echoesSkipped > 0) text += ", echo skipped";
    if (r.framesDropped > 0) text += r.framesDropped == 1 ? ", 1 stray frame dropped"
                                                          : ", " + std::to_string(r.framesDropped) + " stray frames dropped";
    if (r.attempts > 1) text += ", " + std::to_string(r.attempts) + " attempts";
    return text;
}

} // namespace

TrafficRow RowOf(const ExchangeRecord& r) {
    TrafficRow row;
    row.time = ClockText(r.at);
    // An empty record fills only the time and outcome columns.
    if (r.empty) {
        row.outcome = OutcomeText(r);
        return row;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%03d", r.station);
    row.station = text;
    std::snprintf(text, sizeof text, "%02X %s", r.function, FunctionName(r.function));
    row.function = text;
    if (r.function == kDiagnostics) {
        // For a probe, reg and data hold the sub-function and its data, not a register address and
        // values.
        std::snprintf(text, sizeof text, "sub %04X", r.reg & 0xFFFF);
        row.reg = text;
        std::snprintf(text, sizeof text, "data %04X", r.data & 0xFFFF);
        row.values = text;
    } else if (r.reg >= 0) {
        row.reg = Hex4(r.reg);
        row.name = RegisterName(r.reg);
        // A multi-register request gets its count appended, e.g. "3-00 Upper limit x12", or "x12"
        // alone when the register has no name.
        if (r.count > 1) row.name += (row.name.empty() ? "x" : " x") + std::to_string(r.count);
        // Units are shown only for a single value; several values are joined by spaces without
        // units.
        const bool single = r.values.size() == 1;
        for (std::size_t k = 0; k < r.values.size(); ++k) {
            if (k) row.values += ' ';
            // Value k belongs to register reg + k.
            row.values += ValueText(r.reg + static_cast<int>(k), r.values[k], single);
        }
    }
    row.outcome = OutcomeText(r);
    // The duration count divided by 1000 gives the milliseconds shown, e.g. 12400 gives "12.4". A
    // time-out or a zero count leaves the column empty.
    if (r.outcome != LineProblem::TimedOut && r.roundTrip.count() > 0) {
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(r.roundTrip.count()) / 1000.0);
        row.roundTrip = text;
    }
    return row;
}

const char* OutcomeFilterName(OutcomeFilter filter) {
    switch (filter) {
    case OutcomeFilter::All: return "All outcomes";
    case OutcomeFilter::Ok: return "OK";
    case OutcomeFilter::TimedOut: return "Time-out";
    case OutcomeFilter::LrcError: return "LRC error";
    case OutcomeFilter::Exception: return "Exception";
    case OutcomeFilter::EchoSkipped: return "Echo skipped";
    case OutcomeFilter::Doubled: return "Doubled frame dropped";
    case OutcomeFilter::AnyFailure: return "Any failure";
    }
    return "";
}

bool Passes(const ExchangeRecord& r, int station, OutcomeFilter filter) {
    // A station filter also rejects empty records, since they carry no station.
    if (station >= 0 && (r.empty || r.station != station)) return false;
    switch (filter) {
    case OutcomeFilter::All: return true;
    case OutcomeFilter::Ok: return r.outcome == LineProblem::None;
    // Broadcast time-outs are expected, so neither this filter nor AnyFailure treats them as
    // failures.
    case OutcomeFilter::TimedOut: return r.outcome == LineProblem::TimedOut && !r.Broadcast();
    case OutcomeFilter::LrcError: return r.outcome == LineProblem::Corrupt;
    case OutcomeFilter::Exception: return r.outcome == LineProblem::Exception;
    case OutcomeFilter::EchoSkipped: return r.echoesSkipped > 0;
    case OutcomeFilter::Doubled: return r.outcome == LineProblem::Doubled;
    case OutcomeFilter::AnyFailure: return r.outcome != LineProblem::None && !r.Broadcast();
    }
    return true;
}

void Count(TrafficTally& tally, const ExchangeRecord& r) {
    if (r.empty) return;
    // A station seen for the first time gets a zeroed tally from the map.
    StationTally& t = tally[r.station];
    ++t.exchanges;
    // Three attempts count as two retries.
    if (r.attempts > 1) t.retries += r.attempts - 1;
    if (r.outcome == LineProblem::TimedOut && !r.Broadcast()) ++t.timeOuts;
    if (r.outcome == LineProblem::Exception) ++t.exceptions;
}

namespace {
std::string Counted(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }
} // namespace

std::string SummaryText(int station, const StationTally& t) {
    char head[32];
    std::snprintf(head, sizeof head, "Station %03d: ", station);
    return head + Counted(t.exchanges, "exchange", "exchanges") + ", " + Counted(t.retries, "retry", "retries") + ", " +
           Counted(t.timeOuts, "time-out", "time-outs") + ", " + Counted(t.exceptions, "exception", "exceptions");
}

namespace {
std::string CsvField(const std::string& text) {
    // Only text containing a comma, quote, CR or LF is quoted; inner quotes are doubled, so a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
} // namespace

std::string TrafficCsv(const std::vector<const ExchangeRecord*>& records) {
    std::string out = "time,station,function,register,name,values,outcome,attempts,round trip ms\r\n";
    for (const ExchangeRecord* r : records) {
        const TrafficRow row = RowOf(*r);
        // The seven text columns are each escaped and followed by a comma. The attempt count is
        // taken from the record and the round trip comes last without escaping.
        for (const std::string* field : {&row.time, &row.station, &row.function, &row.reg, &row.name, &row.values,
                                         &row.outcome})
            out += CsvField(*field) + ",";
        out += std::to_string(r->attempts) + "," + row.roundTrip + "\r\n";
    }
    return out;
}
