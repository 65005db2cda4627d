#include "drive/drive_bus.h"

#include "link/link_settings.h"
#include "link/modbus_frame.h"
#include "link/register_map.h"

#include <cctype>
#include <charconv>

namespace {
bool ParseInt(std::string_view s, int& out) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

// Binary bytes of a frame, or nothing when it is no well-formed upper-case frame with a right LRC.
std::optional<std::vector<std::uint8_t>> FrameBytes(std::string_view f) {
    if (f.size() < 11 || f.front() != ':' || f.substr(f.size() - 2) != "\r\n") return std::nullopt;
    std::string_view hex = f.substr(1, f.size() - 3);
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    std::uint8_t lrc = bytes.back();
    bytes.pop_back();
    if (ComputeLrc(bytes.data(), static_cast<int>(bytes.size())) != lrc) return std::nullopt;
    return bytes;
}

int WordAt(const std::vector<std::uint8_t>& b, std::size_t i) {
    return i + 1 < b.size() ? (b[i] << 8) | b[i + 1] : -1;
}

std::string Frame(std::vector<std::uint8_t> bytes) { return EncodeFrame(bytes.data(), static_cast<int>(bytes.size())); }

std::string ExceptionFrame(int station, int function, std::uint8_t code) {
    return Frame({static_cast<std::uint8_t>(station), static_cast<std::uint8_t>(function | kExceptionFlag), code});
}

bool Touches(const FaultRule& rule, int station, int start, int count) {
    if (rule.station != 0 && rule.station != station) return false;
    if (rule.reg < 0) return true;
    return rule.reg >= start && rule.reg < start + std::max(count, 1);
}
}  // namespace

bool ParseFaultRule(std::string_view text, FaultRule& rule, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "bad fault \"" + std::string(text) + "\": " + why;
        return false;
    };
    rule = FaultRule{};
    // The kind, then parts each led by its mark.
    std::size_t at = text.find_first_of(":@#*");
    std::string kind(text.substr(0, at));
    std::string value, station, reg, times;
    while (at != std::string_view::npos) {
        char mark = text[at];
        std::size_t next = text.find_first_of(":@#*", at + 1);
        std::string part(text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        (mark == ':' ? value : mark == '@' ? station : mark == '#' ? reg : times) = part;
        at = next;
    }
    struct Named {
        const char* name;
        FaultKind kind;
        bool needsValue;
    };
    static const Named kinds[] = {
        {"none", FaultKind::NoReply, false},      {"late", FaultKind::LateReply, true},
        {"lrc", FaultKind::WrongLrc, false},      {"lower", FaultKind::LowerCaseHex, false},
        {"exception", FaultKind::Exception, true}, {"long", FaultKind::LongReply, true},
        {"silent-after", FaultKind::SilentAfter, true},
    };
    const Named* found = nullptr;
    for (const Named& n : kinds)
        if (kind == n.name) found = &n;
    if (!found) return fail("unknown kind \"" + kind + "\"");
    rule.kind = found->kind;
    if (found->needsValue && !ParseInt(value, rule.value)) return fail("needs a number after ':'");
    if (!station.empty() && !ParseInt(station, rule.station)) return fail("station after '@'");
    if (!reg.empty() && !ParseInt(reg, rule.reg)) return fail("register after '#'");
    if (!times.empty() && !ParseInt(times, rule.times)) return fail("count after '*'");
    return true;
}

void DriveBus::AddStation(int station, const DriveIdentity& identity) {
    stations_[station] = std::make_unique<DriveStation>(station, identity);
}

DriveStation* DriveBus::Station(int station) {
    auto it = stations_.find(station);
    return it == stations_.end() ? nullptr : it->second.get();
}

std::vector<int> DriveBus::StationNumbers() const {
    std::vector<int> n;
    for (const auto& [s, d] : stations_) n.push_back(s);
    return n;
}

std::optional<BusReply> DriveBus::Handle(std::string_view frame) {
    auto bytes = FrameBytes(frame);
    if (!bytes || bytes->size() < 2) return std::nullopt;
    Request req;
    req.bytes = *bytes;
    req.station = req.bytes[0];
    req.function = req.bytes[1];
    req.start = std::max(WordAt(req.bytes, 2), 0);
    if (req.function == kReadHolding || req.function == kWriteMultiple) req.count = std::max(WordAt(req.bytes, 4), 0);
    else if (req.function == kWriteSingle) req.count = 1;
    ++requests_;
    if (req.station == kBroadcastStation) {
        ApplyBroadcast(req);
        return std::nullopt;
    }
    DriveStation* drive = Station(req.station);
    if (!drive) return std::nullopt;
    int seen = ++requestsPerStation_[req.station];
    for (const FaultRule& f : faults_)
        if (f.kind == FaultKind::SilentAfter && (f.station == 0 || f.station == req.station) && seen > f.value)
            return std::nullopt;
    auto reply = Answer(*drive, req);
    if (!reply) return std::nullopt;
    return ApplyFaults(req, std::move(*reply));
}

void DriveBus::ApplyBroadcast(const Request& req) {
    // Every drive takes a broadcast write that it would accept on its own; none answers.
    if (req.function != kWriteSingle && req.function != kWriteMultiple) return;
    for (auto& [n, drive] : stations_) Answer(*drive, req);
}

std::optional<std::string> DriveBus::Answer(DriveStation& drive, const Request& req) {
    const auto& b = req.bytes;
    int station = req.station;
    auto exception = [&](std::uint8_t code) { return ExceptionFrame(station, req.function, code); };
    switch (req.function) {
        case kReadHolding: {
            if (b.size() != 6) return exception(kExceptionAmount);
            int count = req.count;
            if (count < 1 || count > 125) return exception(kExceptionAmount);
            std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(station), kReadHolding,
                                             static_cast<std::uint8_t>(2 * count)};
            for (int r = req.start; r < req.start + count; ++r) {
                std::uint16_t v = 0;
                if (std::uint8_t e = drive.Read(r, v)) return exception(e);
                out.push_back(static_cast<std::uint8_t>(v >> 8));
                out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            }
            return Frame(out);
        }
        case kWriteSingle: {
            if (b.size() != 6) return exception(kExceptionAmount);
            auto v = static_cast<std::uint16_t>(WordAt(b, 4));
            if (std::uint8_t e = drive.CheckWrite(req.start, v)) return exception(e);
            drive.Write(req.start, v);
            return Frame(b);
        }
        case kDiagnostics: {
            if (b.size() != 6) return exception(kExceptionAmount);
            if (req.start != 0x0000) return exception(kExceptionFunction);
            return Frame(b);  // Return Query Data: the echo
        }
        case kWriteMultiple: {
            int count = req.count;
            if (b.size() < 7 || count < 1 || count > 123 || b[6] != 2 * count ||
                b.size() != static_cast<std::size_t>(7 + 2 * count))
                return exception(kExceptionAmount);
            // All or nothing: every word is checked before any is stored.
            for (int i = 0; i < count; ++i)
                if (std::uint8_t e = drive.CheckWrite(req.start + i, static_cast<std::uint16_t>(WordAt(b, 7 + 2 * static_cast<std::size_t>(i)))))
                    return exception(e);
            for (int i = 0; i < count; ++i)
                drive.Write(req.start + i, static_cast<std::uint16_t>(WordAt(b, 7 + 2 * static_cast<std::size_t>(i))));
            return Frame({b[0], b[1], b[2], b[3], b[4], b[5]});
        }
        default: return exception(kExceptionFunction);
    }
}

std::optional<BusReply> DriveBus::ApplyFaults(const Request& req, std::string reply) {
    BusReply out{std::move(reply), std::chrono::milliseconds(0)};
    for (FaultRule& f : faults_) {
        if (f.kind == FaultKind::SilentAfter || f.times == 0) continue;
        if (!Touches(f, req.station, req.start, req.count)) continue;
        if (f.times > 0) --f.times;
        switch (f.kind) {
            case FaultKind::NoReply: return std::nullopt;
            case FaultKind::LateReply: out.delay += std::chrono::milliseconds(f.value); break;
            case FaultKind::WrongLrc: {
                std::size_t at = out.bytes.size() - 3;  // low LRC digit
                int d = HexDigitValue(out.bytes[at]);
                out.bytes[at] = "0123456789ABCDEF"[(d + 1) & 0xF];
                break;
            }
            case FaultKind::LowerCaseHex:
                for (char& c : out.bytes) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                break;
            case FaultKind::Exception:
                out.bytes = ExceptionFrame(req.station, req.function, static_cast<std::uint8_t>(f.value));
                break;
            case FaultKind::LongReply: {
                // A read reply whose data run on to the asked length, with a right LRC.
                int dataBytes = std::max((f.value - 11) / 2, 0);
                std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(req.station), kReadHolding,
                                               static_cast<std::uint8_t>(dataBytes & 0xFF)};
                for (int i = 0; i < dataBytes; ++i) b.push_back(static_cast<std::uint8_t>(i));
                out.bytes = Frame(b);
                break;
            }
            case FaultKind::SilentAfter: break;
        }
    }
    return out;
}

void DriveBus::Advance(std::chrono::steady_clock::time_point now) {
    using namespace std::chrono;
    if (!clockStarted_) {
        clockStarted_ = true;
        lastAdvance_ = now;
        nextScan_ = now + milliseconds(400);
        nextSecond_ = now + seconds(1);
        nextMinute_ = now + minutes(1);
        return;
    }
    double dt = duration<double>(now - lastAdvance_).count();
    lastAdvance_ = now;
    for (auto& [n, drive] : stations_) drive->Advance(dt);
    while (now >= nextScan_) {
        for (auto& [n, drive] : stations_) drive->LadderTick();
        nextScan_ += milliseconds(400);
    }
    while (now >= nextSecond_) {
        for (auto& [n, drive] : stations_) drive->OnSecond();
        nextSecond_ += seconds(1);
    }
    while (now >= nextMinute_) {
        for (auto& [n, drive] : stations_) drive->OnMinute();
        nextMinute_ += minutes(1);
    }
}
