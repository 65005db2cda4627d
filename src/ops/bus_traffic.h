// The exchanges the Bus Traffic window lists: handed over by whatever thread runs the line, taken
// by the window on its own timer, shown column by column, filtered, counted per station and
// written as CSV.
#pragma once

#include "ops/exchange_trace.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Records waiting for the window. Adding costs a lock and a move, so that the line never waits for
// the window; past the capacity the oldest waiting records go.
class TrafficInbox {
public:
    explicit TrafficInbox(std::size_t capacity = 20000) : capacity_(capacity) {}
    void Add(ExchangeRecord record);
    std::vector<ExchangeRecord> Take();
    // How many were dropped because nobody took them in time.
    std::size_t Overflowed() const;

private:
    mutable std::mutex mutex_;
    std::vector<ExchangeRecord> waiting_;
    std::size_t capacity_;
    std::size_t overflowed_ = 0;
};

// Hooks an inbox onto a line: every transaction is recorded into it until the line's observer is
// set to something else.
void ObserveInto(CommPg& comm, std::shared_ptr<TrafficInbox> inbox);

// One row as the window shows it.
struct TrafficRow {
    std::string time;      // "10:41:07.312"
    std::string station;   // "001"
    std::string function;  // "03 Read"
    std::string reg;       // "0x0018", or "sub 0000" for a probe
    std::string name;      // "3-00 Upper limit", "Output freq.", "Ladder block 3"; " x12" for a run
    std::string values;    // in their display format: "60.00 50.00", "0x0001", "50.00 Hz"
    std::string outcome;   // "OK", "time-out", "exception 0x52 \"Address Error !\"" ...
    std::string roundTrip; // "12.4" (ms); empty without an answer
};
TrafficRow RowOf(const ExchangeRecord& record);

enum class OutcomeFilter { All, Ok, TimedOut, LrcError, Exception, EchoSkipped, Doubled, AnyFailure };
constexpr int kOutcomeFilters = 8;
// The filter's name as the window's list offers it.
const char* OutcomeFilterName(OutcomeFilter filter);
// station -1 passes every station.
bool Passes(const ExchangeRecord& record, int station, OutcomeFilter filter);

struct StationTally {
    int exchanges = 0;
    int retries = 0;    // attempts beyond the first
    int timeOuts = 0;
    int exceptions = 0;
};
using TrafficTally = std::map<int, StationTally>;
void Count(TrafficTally& tally, const ExchangeRecord& record);
// "Station 001: 156 exchanges, 2 retries, 1 time-out, 0 exceptions"
std::string SummaryText(int station, const StationTally& tally);

// A header line and one line a record, CR LF ended, fields quoted where they need it.
std::string TrafficCsv(const std::vector<const ExchangeRecord*>& records);
