#include "ops/drive_service.h"

#include "link/register_packing.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

bool Step(const ProgressFn& progress, const TransferStep& step) { return !progress || progress(step); }

// A write's answer: taken, refused (the drive keeps what it had), or never heard (it may hold it).
void Reached(WriteReach* reach, const TransferStep& step, DriveOutcome o) {
    if (!reach) return;
    if (o == DriveOutcome::Ok) {
        ++reach->taken;
        reach->lastTaken = step;
    } else if (o == DriveOutcome::TimedOut || o == DriveOutcome::BadFrame) {
        reach->unconfirmed = true;
        reach->unanswered = step;
    }
}

} // namespace

// ---- requests ----------------------------------------------------------------------------------

DriveOutcome DriveService::Outcome() const {
    const ReplyStatus& status = comm_.Status();
    if (status.timedOut) return DriveOutcome::TimedOut;
    if (status.badFrame) return DriveOutcome::BadFrame;
    if (status.exception) return DriveOutcome::Exception;
    return DriveOutcome::Ok;
}

DriveOutcome DriveService::Exchange(const RequestFrame& frame, int attempts) {
    comm_.Send(frame, attempts);
    if (trace_) trace_(frame, comm_);
    return Outcome();
}

DriveOutcome DriveService::Put(const RequestFrame& frame, int station) {
    // No drive answers station 0, so there is nothing to wait for or to report.
    if (station == kBroadcastStation) {
        comm_.Send(frame, 1);
        if (trace_) trace_(frame, comm_);
        return DriveOutcome::Ok;
    }
    return Exchange(frame);
}

DriveOutcome DriveService::Settle() {
    // What came already is judged first. Then one probe of the station the command talked to:
    // the line keeps order, so a reply still on its way to an earlier request arrives before the
    // probe's answer and is judged there, for the cost of one short exchange rather than a wait
    // for silence.
    if (!comm_.ConfirmQuiet(std::chrono::milliseconds(0))) return DriveOutcome::BadFrame;
    const int station = comm_.Request().Station();
    if (station == kBroadcastStation) return DriveOutcome::Ok;
    const RequestFrame probe = ProbeStation(station);
    comm_.SendProbe(probe, 1);
    if (trace_) trace_(probe, comm_);
    // Only a frame nothing explains counts here; a probe that went unanswered proves nothing.
    if (comm_.Problem() == LineProblem::Doubled) return DriveOutcome::BadFrame;
    return comm_.ConfirmQuiet(std::chrono::milliseconds(0)) ? DriveOutcome::Ok : DriveOutcome::BadFrame;
}

// ---- link --------------------------------------------------------------------------------------

bool DriveService::QuickProbe(int station) {
    // One transaction of two attempts: a late reply to the first still counts for the second. A
    // silent station is given up as soon as its silence proves it absent.
    const RequestFrame frame = ProbeStation(station);
    const ReplyStatus& status = comm_.SendProbe(frame, 2);
    if (trace_) trace_(frame, comm_);
    return !status.timedOut && !status.badFrame;
}

bool DriveService::ProbeInFull(int station) {
    const RequestFrame frame = ProbeStation(station);
    const ReplyStatus& status = comm_.Send(frame, kAttempts);
    if (trace_) trace_(frame, comm_);
    return !status.timedOut && !status.badFrame;
}

bool DriveService::Probe(int station) { return !Scan({station}, {}).empty(); }

bool DriveService::Probe(int station, ProbeFinding& finding) {
    finding = {};
    comm_.TakeLateProbeStations();
    if (QuickProbe(station)) return true;
    const ExchangeLog heard = comm_.LastExchange();
    const bool corrupt = comm_.Status().badFrame;
    // A reply may still be on its way: it counts for as long as any late reply does.
    comm_.AwaitLateReplies(CommPg::kLateWindow);
    const std::vector<int> late = comm_.TakeLateProbeStations();
    if (std::find(late.begin(), late.end(), station) != late.end()) {
        if (ProbeInFull(station)) return true;
        finding.miss = ProbeMiss::Late;
    } else if (comm_.Dropped() || comm_.Vanished()) {
        finding.miss = ProbeMiss::LineLost;
    } else if (heard.note == LineNote::OtherStation) {
        finding.miss = ProbeMiss::OtherStation;
        finding.otherStation = heard.otherStation;
    } else if (corrupt || heard.note != LineNote::None) {
        finding.miss = ProbeMiss::Garbled;
    } else {
        finding.miss = ProbeMiss::Silent;
    }
    return false;
}

std::vector<int> DriveService::Scan(const std::vector<int>& stations, const ProgressFn& progress, bool* cancelled) {
    std::vector<int> found;
    bool stopped = false;
    // Stragglers of earlier commands prove nothing about this list.
    comm_.TakeLateProbeStations();
    const auto has = [](const std::vector<int>& v, int s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    // A station whose probe reply came after its probe had stopped listening is there: asked again
    // with the time a slow drive needs, it is found (or shown not to answer within the time-out).
    const auto confirmLate = [&] {
        for (int s : comm_.TakeLateProbeStations())
            if (has(stations, s) && !has(found, s) && ProbeInFull(s)) found.push_back(s);
    };
    const int total = static_cast<int>(stations.size());
    for (int i = 0; i < total; ++i) {
        const int station = stations[static_cast<std::size_t>(i)];
        if (!Step(progress, {TransferPhase::Probe, i + 1, total, station, {}})) {
            stopped = true;
            break;
        }
        if (QuickProbe(station)) found.push_back(station);
        confirmLate();
    }
    if (!stopped) {
        // The last probes' replies may still be on their way.
        comm_.AwaitLateReplies(CommPg::kReplyTimeout);
        confirmLate();
    }
    if (cancelled) *cancelled = stopped;
    std::sort(found.begin(), found.end());
    return found;
}

DriveOutcome DriveService::ReadIdentity(int station, StationIdentity& identity) {
    if (const DriveOutcome o = Exchange(::ReadVersion(station)); o != DriveOutcome::Ok) return o;
    identity.version = Word(0);
    if (const DriveOutcome o = Exchange(ReadHorsepowerCode(station)); o != DriveOutcome::Ok) return o;
    identity.modelCode = Word(0);
    return DriveOutcome::Ok;
}

DriveOutcome DriveService::ReadLadderRunning(int station, bool& running) {
    const DriveOutcome o = Exchange(ReadRunState(station));
    if (o == DriveOutcome::Ok) running = (Word(0) & 0xF) != 0;
    return o;
}

// ---- password ----------------------------------------------------------------------------------

DriveOutcome DriveService::ReadPassword(int station, int& password) {
    const DriveOutcome o = Exchange(::ReadPassword(station));
    if (o == DriveOutcome::Ok) password = Word(0);
    return o;
}

DriveOutcome DriveService::WritePassword(int station, int password) {
    return Exchange(::WritePassword(station, password));
}

DriveOutcome DriveService::CheckPassword(int station, const std::function<bool(int& typed)>& ask) {
    int password = 0;
    if (const DriveOutcome o = ReadPassword(station, password); o != DriveOutcome::Ok) return o;
    if (password == 0) return DriveOutcome::Ok;
    int typed = 0;
    if (!ask || !ask(typed)) return DriveOutcome::Cancelled;
    return typed == password ? DriveOutcome::Ok : DriveOutcome::PasswordRefused;
}

// ---- parameters --------------------------------------------------------------------------------

int ReadOrderIndex(ParameterCode code) {
    const auto& order = ParameterReadOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == code) return static_cast<int>(i);
    return -1;
}

std::vector<ParameterRun> ParameterRuns(int maxRun) {
    const auto& order = ParameterReadOrder();
    std::vector<int> indexes(order.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    // Along the registers, parameters that the read order keeps apart share a request; reads have
    // no effect on the drive, so their order does not matter to it.
    if (maxRun > 1)
        std::stable_sort(indexes.begin(), indexes.end(), [&](int x, int y) {
            return ParameterRegister(order[static_cast<std::size_t>(x)]) <
                   ParameterRegister(order[static_cast<std::size_t>(y)]);
        });
    std::vector<ParameterRun> runs;
    for (const int i : indexes) {
        const int reg = ParameterRegister(order[static_cast<std::size_t>(i)]);
        // A run grows only by the next register, which then holds a parameter too: no run ever
        // spans a register that is none.
        if (!runs.empty()) {
            ParameterRun& last = runs.back();
            if (last.count < maxRun && reg == last.reg + last.count) {
                ++last.count;
                last.order.push_back(i);
                continue;
            }
        }
        runs.push_back({reg, 1, {i}});
    }
    return runs;
}

DriveOutcome DriveService::ReadParameters(int station, int version, ParameterValues& values,
                                          const ProgressFn& progress, const ParameterReadOptions& options) {
    const auto& order = ParameterReadOrder();
    ParameterValues raw{};
    const auto readOne = [&](int i, int attempts = kAttempts) {
        const DriveOutcome o = Exchange(ReadParameter(station, order[static_cast<std::size_t>(i)]), attempts);
        if (o == DriveOutcome::Ok) raw[static_cast<std::size_t>(i)] = Word(0);
        return o;
    };
    // Progress goes parameter by parameter in either way of reading: the count of codes taken so
    // far, naming the one taken now.
    int taken = 0;
    const auto report = [&](int i) {
        return Step(progress, {TransferPhase::Parameters, ++taken, kParameterReadCount, station,
                               order[static_cast<std::size_t>(i)]});
    };
    const std::vector<ParameterRun> runs = ParameterRuns(options.oneByOne ? 1 : kMaxRun);
    for (const ParameterRun& run : runs) {
        if (!report(run.order[0])) return DriveOutcome::Cancelled;
        if (run.count == 1) {
            if (const DriveOutcome o = readOne(run.order[0]); o != DriveOutcome::Ok) return o;
            continue;
        }
        // A run and then its first code alone share the three attempts one code gets: a drive that
        // stopped answering fails the read as soon as a one-by-one read would (1.5 s), and one that
        // only ignores longer reads still has its first code asked once alone.
        const DriveOutcome o = Exchange(BuildReadRequest(station, run.reg, run.count), kAttempts - 1);
        if (o == DriveOutcome::Ok) {
            for (int k = 0; k < run.count; ++k) raw[static_cast<std::size_t>(run.order[static_cast<std::size_t>(k)])] = Word(k);
            for (int k = 1; k < run.count; ++k)
                if (!report(run.order[static_cast<std::size_t>(k)])) return DriveOutcome::Cancelled;
            continue;
        }
        // A drive that refuses the longer read or does not answer it still gets asked the old way;
        // a corrupt or doubled line stops the read as any other would.
        if (o == DriveOutcome::BadFrame) return o;
        const int firstAttempts = o == DriveOutcome::TimedOut ? 1 : kAttempts;
        if (const DriveOutcome first = readOne(run.order[0], firstAttempts); first != DriveOutcome::Ok) return first;
        for (int k = 1; k < run.count; ++k) {
            const int i = run.order[static_cast<std::size_t>(k)];
            if (!report(i)) return DriveOutcome::Cancelled;
            if (const DriveOutcome each = readOne(i); each != DriveOutcome::Ok) return each;
        }
    }
    if (const DriveOutcome o = Settle(); o != DriveOutcome::Ok) return o;
    // 15-01 is among the parameters: a caller that did not read the version first takes the read's.
    if (version < 0) version = raw[static_cast<std::size_t>(ReadOrderIndex({15, 1}))];
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::int32_t value = raw[i];
        if (ReadNeedsOldVersionQuestion(order[i], value, version) && options.keepOld3_11 && !options.keepOld3_11())
            value = 50;
        values[i] = AdjustReadValue(order[i], value, version);
    }
    return DriveOutcome::Ok;
}

DriveOutcome DriveService::WriteParameters(int station, int version,
                                           const std::function<std::int32_t(ParameterCode)>& valueOf,
                                           const ProgressFn& progress, const ParameterWriteOptions& options) {
    if (station != kBroadcastStation) {
        if (const DriveOutcome o = Exchange(ReadHorsepowerCode(station)); o != DriveOutcome::Ok) return o;
        if (Word(0) != valueOf({15, 0})) return DriveOutcome::ModelMismatch;
    }
    const auto& order = ParameterWriteOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ParameterCode code = order[i];
        if (!options.only.empty() && (i >= options.only.size() || !options.only[i])) continue;
        const TransferStep step{TransferPhase::Parameters, static_cast<int>(i) + 1, kParameterWriteCount, station, code};
        if (!Step(progress, step)) return DriveOutcome::Cancelled;
        bool converted = false;
        const std::int32_t value = AdjustWriteValue(code, valueOf(code), version, &converted);
        if (converted && options.converted3_11) options.converted3_11();
        const DriveOutcome o = Put(WriteParameter(station, code, value), station);
        Reached(options.reach, step, o);
        if (o != DriveOutcome::Ok) return o;
    }
    return DriveOutcome::Ok;
}

// ---- ladder and function blocks ----------------------------------------------------------------

namespace {

struct BlockStage {
    FunctionBlockKind kind;
    TransferPhase phase;
};
constexpr BlockStage kBeforeLimits[] = {{FunctionBlockKind::Timer, TransferPhase::Timers},
                                        {FunctionBlockKind::Counter, TransferPhase::Counters}};
constexpr BlockStage kAfterLimits[] = {{FunctionBlockKind::AnalogCompare, TransferPhase::AnalogCompares},
                                       {FunctionBlockKind::EncoderCompare, TransferPhase::EncoderCompares},
                                       {FunctionBlockKind::ControlBlock, TransferPhase::ControlBlocks}};

} // namespace

DriveOutcome DriveService::ReadLadder(int station, LadderProgram& program, const ProgressFn& progress) {
    // Everything goes into a working copy: a read that fails leaves the program as it was.
    auto work = std::make_unique<LadderProgram>();
    for (int n = 1; n <= kLadderBlocks; ++n) {
        if (!Step(progress, {TransferPhase::Ladder, n, kLadderBlocks, station, {}})) return DriveOutcome::Cancelled;
        if (const DriveOutcome o = Exchange(ReadLadderBlock(station, n)); o != DriveOutcome::Ok) return o;
        LadderBlockWords words{};
        for (int k = 0; k < kLadderBlockWords; ++k) words[static_cast<std::size_t>(k)] = Word(k);
        UnpackLadderBlock(words, n, *work);
    }
    int upperLimit = 0;
    const auto readKind = [&](const BlockStage& stage) {
        const int count = kReachableBlocks[static_cast<std::size_t>(stage.kind)];
        const int words = TransferWords(stage.kind);
        for (int n = 1; n <= count; ++n) {
            if (!Step(progress, {stage.phase, n, count, station, {}})) return DriveOutcome::Cancelled;
            if (const DriveOutcome o = Exchange(ReadFunctionBlock(station, stage.kind, n, 0, words));
                o != DriveOutcome::Ok)
                return o;
            std::uint16_t values[6] = {};
            for (int k = 0; k < words; ++k) values[k] = Word(k);
            UnpackFunctionBlock(stage.kind, values, words, upperLimit, work->blocks.Record(stage.kind, n));
        }
        return DriveOutcome::Ok;
    };
    for (const BlockStage& stage : kBeforeLimits)
        if (const DriveOutcome o = readKind(stage); o != DriveOutcome::Ok) return o;
    if (const DriveOutcome o = Exchange(ReadFrequencyLimits(station)); o != DriveOutcome::Ok) return o;
    upperLimit = Word(0);
    for (const BlockStage& stage : kAfterLimits)
        if (const DriveOutcome o = readKind(stage); o != DriveOutcome::Ok) return o;
    if (const DriveOutcome o = Settle(); o != DriveOutcome::Ok) return o;
    program.lines = work->lines;
    program.links = work->links;
    program.blocks = work->blocks;
    return DriveOutcome::Ok;
}

DriveOutcome DriveService::WriteLadder(int station, const LadderProgram& program, const ProgressFn& progress,
                                       WriteReach* reach) {
    for (int n = 1; n <= kLadderBlocks; ++n) {
        const TransferStep step{TransferPhase::Ladder, n, kLadderBlocks, station, {}};
        if (!Step(progress, step)) return DriveOutcome::Cancelled;
        const DriveOutcome o = Put(WriteLadderBlock(station, n, PackLadderBlock(program, n)), station);
        Reached(reach, step, o);
        if (o != DriveOutcome::Ok) return o;
    }
    int upperLimit = 0;
    const auto writeKind = [&](const BlockStage& stage) {
        const int count = kReachableBlocks[static_cast<std::size_t>(stage.kind)];
        const int words = TransferWords(stage.kind);
        for (int n = 1; n <= count; ++n) {
            const TransferStep step{stage.phase, n, count, station, {}};
            if (!Step(progress, step)) return DriveOutcome::Cancelled;
            const FunctionBlockWords packed = PackFunctionBlock(stage.kind, program.blocks.Record(stage.kind, n), upperLimit);
            const DriveOutcome o = Put(WriteFunctionBlock(station, stage.kind, n, 0, packed.words.data(), words), station);
            Reached(reach, step, o);
            if (o != DriveOutcome::Ok) return o;
        }
        return DriveOutcome::Ok;
    };
    for (const BlockStage& stage : kBeforeLimits)
        if (const DriveOutcome o = writeKind(stage); o != DriveOutcome::Ok) return o;
    // Station 0 has no upper limit to give: a "Freq." limit then travels unscaled.
    if (station != kBroadcastStation) {
        if (const DriveOutcome o = Exchange(ReadFrequencyLimits(station)); o != DriveOutcome::Ok) return o;
        upperLimit = Word(0);
    }
    for (const BlockStage& stage : kAfterLimits)
        if (const DriveOutcome o = writeKind(stage); o != DriveOutcome::Ok) return o;
    return DriveOutcome::Ok;
}

// ---- run, stop, clear, monitor -----------------------------------------------------------------

DriveOutcome DriveService::RunLadder(int station, bool run) {
    if (const DriveOutcome o = Exchange(::ReadVersion(station)); o != DriveOutcome::Ok) return o;
    return Exchange(run ? ::RunLadder(station) : StopLadder(station));
}

DriveOutcome DriveService::ClearLadder(int station) { return Exchange(::ClearLadder(station)); }

std::array<std::uint8_t, kSampleTerminals> MonitorSample::Terminals() const {
    static constexpr int kBits[kSampleTerminals] = {0, 1, 2, 3, 4, 5, kTerminalAinBit, kTerminalRelayR1Bit,
                                                    kTerminalRelayR1Bit + 1};
    std::array<std::uint8_t, kSampleTerminals> on{};
    for (int t = 0; t < kSampleTerminals; ++t) on[static_cast<std::size_t>(t)] = (status[2] >> kBits[t]) & 1u;
    return on;
}

const MonitorPoll& ValuePoll() {
    static const MonitorPoll poll{{MonitorRead::FrequencyLimits, MonitorRead::DriveStatus, MonitorRead::LiveValues},
                                  true,
                                  {}};
    return poll;
}

DriveOutcome DriveService::PollMonitor(int station, MonitorSample& sample, const MonitorPoll& poll) {
    sample.station = station;
    sample.landed = 0;
    for (const MonitorRead read : poll.reads) {
        switch (read) {
        case MonitorRead::FrequencyLimits:
            if (const DriveOutcome o = Exchange(ReadFrequencyLimits(station)); o != DriveOutcome::Ok) return o;
            sample.upperLimit = Word(0);
            sample.lowerLimit = Word(1);
            break;
        case MonitorRead::DriveStatus:
            if (const DriveOutcome o = Exchange(ReadDriveStatus(station)); o != DriveOutcome::Ok) return o;
            for (int k = 0; k < 3; ++k) sample.status[k] = Word(k);
            break;
        case MonitorRead::LiveValues:
            if (const DriveOutcome o = Exchange(ReadLiveValues(station)); o != DriveOutcome::Ok) return o;
            for (int k = 0; k < kLiveValueWords; ++k) sample.live[k] = Word(k);
            break;
        case MonitorRead::CommandWord:
            if (const DriveOutcome o = Exchange(ReadCommandWord(station)); o != DriveOutcome::Ok) return o;
            sample.commandWord = Word(0);
            break;
        case MonitorRead::Parameter:
            if (sample.parameter.group < 0) {
                ++sample.landed;
                continue;
            }
            if (const DriveOutcome o = Exchange(ReadParameter(station, sample.parameter)); o != DriveOutcome::Ok)
                return o;
            sample.parameterValue = Word(0);
            break;
        }
        ++sample.landed;
        if (poll.landed) poll.landed(read, sample);
    }
    return poll.settle ? Settle() : DriveOutcome::Ok;
}
