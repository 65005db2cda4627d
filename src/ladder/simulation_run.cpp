/*
 * Drives LadderSimulator with a simulated clock. ParseSetEvent and ParsePulsesEvent turn
 * "NAME=VALUE@SCAN" and "COUNT@SCAN" texts into SimulationEvents. SimulationRun::Step then applies
 * the events due at the next scan to the live, analog and pulse state it owns. It fires the
 * seconds and minutes callbacks due at 400 ms per scan, runs one scan and captures a ScanSnapshot.
 * SnapshotJson and the table functions format that snapshot.
 */
#include "ladder/simulation_run.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace {

// A decimal number without sign, the whole text.
bool ParseNumber(std::string_view text, int& out) {
    // At most nine digits keep the value inside int. A trailing character or a negative result
    // fails.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return false;
    out = v;
    return true;
}

// Splits "X@scan" into X and the scan number.
bool SplitAt(std::string_view text, std::string_view& what, int& scan, std::string& error) {
    // rfind takes the last '@', so the scan is whatever follows it.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) {
        error = "'" + std::string(text) + "': missing @scan";
        return false;
    }
    what = text.substr(0, at);
    if (!ParseNumber(text.substr(at + 1), scan)) {
        error = "'" + std::string(text) + "': the scan after @ must be a number from 0";
        return false;
    }
    return true;
}

// Channel 7, like any number not listed, falls to the default.
int AnalogUpperBound(int channel) {
    switch (channel) {
    case 1:
    case 2: return 65000;
    case 3:
    case 4:
    case 5: return 10000;
    case 6: return 99999;
    default: return 20000;
    }
}

std::string Bits(const std::uint8_t* status, int first, int last) {
    std::string s;
    for (int n = first; n <= last; ++n) s += status[n] ? '1' : '0';
    return s;
}

}  // namespace

bool ParseSetEvent(std::string_view text, SimulationEvent& out, std::string& error) {
    std::string_view what;
    int scan = 0;
    if (!SplitAt(text, what, scan, error)) return false;
    const auto eq = what.find('=');
    // eq < 2 requires at least one character between the kind letter and '='.
    if (eq == std::string_view::npos || eq < 2) {
        error = "'" + std::string(text) + "': expected NAME=VALUE@SCAN, NAME one of I1..I7, M1..MF, V1..V7";
        return false;
    }
    const char kind = what[0];
    const std::string_view numberText = what.substr(1, eq - 1);
    const std::string_view valueText = what.substr(eq + 1);
    int number = 0;
    // A single letter A..F reads as 10..15, so "MA" means M10. Text that is neither gives 0, which
    // every range check below rejects. Example "MA=0@12": scan 12, kind M, number 10, value 0.
    if (numberText.size() == 1 && numberText[0] >= 'A' && numberText[0] <= 'F')
        number = numberText[0] - 'A' + 10;
    else if (!ParseNumber(numberText, number))
        number = 0;
    int value = 0;
    const bool valueOk = ParseNumber(valueText, value);
    SimulationEvent e;
    e.scan = scan;
    e.number = number;
    e.value = value;
    switch (kind) {
    case 'I':
    case 'M':
        e.target = kind == 'I' ? SimulationTarget::Input : SimulationTarget::Relay;
        // The name is checked before the value, so a bad name is reported even when the value is
        // bad too.
        if (number < 1 || number > (kind == 'I' ? 7 : 15)) {
            error = "'" + std::string(text) + "': no such " + (kind == 'I' ? "input (I1..I7)" : "relay (M1..MF)");
            return false;
        }
        if (!valueOk || value > 1) {
            error = "'" + std::string(text) + "': an input or relay is 0 or 1";
            return false;
        }
        break;
    case 'V':
        e.target = SimulationTarget::Analog;
        if (number < 1 || number > 7) {
            error = "'" + std::string(text) + "': no such analog value (V1..V7)";
            return false;
        }
        if (!valueOk || value > AnalogUpperBound(number)) {
            error = "'" + std::string(text) + "': V" + std::to_string(number) + " takes 0.." +
                    std::to_string(AnalogUpperBound(number));
            return false;
        }
        break;
    default:
        error = "'" + std::string(text) + "': only inputs I, relays M and analog values V can be set";
        return false;
    }
    out = e;
    return true;
}

bool ParsePulsesEvent(std::string_view text, SimulationEvent& out, std::string& error) {
    std::string_view what;
    int scan = 0;
    if (!SplitAt(text, what, scan, error)) return false;
    int value = 0;
    // The encoder tool enters at most 65535 pulses at a time.
    if (!ParseNumber(what, value) || value > 65535) {
        error = "'" + std::string(text) + "': pulses are a number 0..65535";
        return false;
    }
    // Number 0: Apply gives the pulses to every encoder compare.
    out = SimulationEvent{scan, SimulationTarget::Pulses, 0, value};
    return true;
}

void SetAnalogInput(AnalogSources& analog, int channel, int v) {
    // Any channel other than 3 or 4 writes V5's views; Apply calls this only for 3..5. Integer
    // division truncates: v = 500 gives Volt 50, Amp 100, Freq 3250, Scale 500, while v = 7 gives
    // 0, 1, 45 and 7.
    std::array<int, 4>* views = channel == 3 ? &analog.v3 : channel == 4 ? &analog.v4 : &analog.v5;
    (*views)[static_cast<std::size_t>(AnalogUnit::Volt)] = v * 100 / 1000;
    (*views)[static_cast<std::size_t>(AnalogUnit::Amp)] = v * 200 / 1000;
    (*views)[static_cast<std::size_t>(AnalogUnit::Freq)] = v * 6500 / 1000;
    (*views)[static_cast<std::size_t>(AnalogUnit::Scale)] = v;
}

ScanSnapshot TakeSnapshot(int scan, const LiveStatus& live, const AnalogSources& analog) {
    ScanSnapshot s;
    s.scan = scan;
    // Each string starts at element 1, and index 0 of the status arrays is not shown.
    s.I = Bits(live.inputStatus.data(), 1, 7);
    s.Q = Bits(live.outputStatus.data(), 1, 2);
    s.M = Bits(live.relayStatus.data(), 1, 15);
    s.T = Bits(live.timerStatus.data(), 1, kSimTimers);
    s.C = Bits(live.counterStatus.data(), 1, kSimCounters);
    s.G = Bits(live.analogCompareStatus.data(), 1, kSimAnalogCompares);
    s.H = Bits(live.encoderCompareStatus.data(), 1, kSimEncoderCompares);
    for (int n = 1; n <= kSimControlBlocks; ++n) s.F += live.blockActive[static_cast<std::size_t>(n)] ? '1' : '0';
    s.V1 = analog.v1;
    return s;
}

std::string SnapshotJson(const ScanSnapshot& s) {
    std::string out = "{\"scan\":" + std::to_string(s.scan);
    const std::pair<const char*, const std::string*> fields[] = {{"I", &s.I}, {"Q", &s.Q}, {"M", &s.M},
                                                                 {"T", &s.T}, {"C", &s.C}, {"G", &s.G},
                                                                 {"H", &s.H}, {"F", &s.F}};
    // Values go in unescaped, which holds for the '0'/'1' strings that TakeSnapshot builds.
    for (const auto& [key, value] : fields) out += ",\"" + std::string(key) + "\":\"" + *value + "\"";
    out += ",\"V1\":" + std::to_string(s.V1) + "}";
    return out;
}

std::string SnapshotTableHeader() {
    return " scan  I1....I7  Q1Q2  M1...........MF  T1....T8  C1C4  G1G4  H1H4  F1....F8      V1 Hz";
}

std::string SnapshotTableRow(const ScanSnapshot& s) {
    char line[160];
    // V1 prints as whole and hundredths parts, so 3250 shows as 32.50. snprintf cuts off anything
    // beyond the 160-byte buffer.
    std::snprintf(line, sizeof line, "%5d  %-8s  %-4s  %-15s  %-8s  %-4s  %-4s  %-4s  %-8s  %6d.%02d", s.scan,
                  s.I.c_str(), s.Q.c_str(), s.M.c_str(), s.T.c_str(), s.C.c_str(), s.G.c_str(), s.H.c_str(),
                  s.F.c_str(), s.V1 / 100, s.V1 % 100);
    return line;
}

// The simulator holds references to live, analog and pulses, which are declared before it and so
// exist when it is built. Start then clears them and prepares the counters.
SimulationRun::SimulationRun(const LadderProgram& program) : simulator(program, live, analog, pulses) {
    simulator.Start();
}

void SimulationRun::Apply(const SimulationEvent& e) {
    const auto n = static_cast<std::size_t>(e.number);
    // Inputs and relays take any nonzero value as 1.
    const auto v = static_cast<std::uint8_t>(e.value ? 1 : 0);
    switch (e.target) {
    case SimulationTarget::Input: live.inputStatus[n] = v; break;
    case SimulationTarget::Relay: live.relayStatus[n] = v; break;
    case SimulationTarget::Analog:
        if (e.number >= 3 && e.number <= 5)
            SetAnalogInput(analog, e.number, e.value);
        else
            analog.Ref(e.number, 0) = e.value;
        break;
    case SimulationTarget::Pulses:
        // Pulses add to each encoder compare's pending count. EncoderComparators consumes them on
        // its next enabled scan and drops them while disabled.
        for (int h = 1; h <= kSimEncoderCompares; ++h) pulses.pulses[static_cast<std::size_t>(h)] += e.value;
        break;
    }
}

ScanSnapshot SimulationRun::Step(const std::vector<SimulationEvent>& events) {
    // Every step walks all events and applies those stamped with this scan in vector order, so a
    // later event for the same element wins.
    const int scan = nextScan++;
    for (const auto& e : events)
        if (e.scan == scan) Apply(e);
    // The tick of this scan falls at (scan + 1) x 400 ms; clock notifications due by then come first.
    const long long now = static_cast<long long>(scan + 1) * kScanMs;
    // Example: scan 2 ends at 1200 ms, so the first OnSecond fires before it runs. OnMinute first
    // fires before scan 149, which ends at 60000 ms.
    while ((secondsFired + 1) * 1000 <= now) {
        ++secondsFired;
        simulator.OnSecond();
    }
    while ((minutesFired + 1) * 60000 <= now) {
        ++minutesFired;
        simulator.OnMinute();
    }
    simulator.SimulatorScan();
    return TakeSnapshot(scan, live, analog);
}
