/*
 * Emulates a Modbus ASCII bus: a raw frame is decoded into a Request, routed to the DriveStation
 * under its station number, answered as that drive would answer, and the reply is then altered by
 * the injected FaultRule list. Handle is the entry point. FrameBytes checks the layout and LRC,
 * Echo faults act even on frames that cannot be decoded, broadcasts go to ApplyBroadcast, and
 * other requests go through Answer and then ApplyFaults. The fault rules are shared mutable state:
 * each match with a positive times counts it down, so a rule at 0 is spent and one at -1 never
 * runs out. Advance drives the drives' time, and its first call only starts the clocks.
 */
#include "drive/drive_bus.h"

#include "link/link_settings.h"
#include "link/modbus_frame.h"
#include "link/register_map.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {
// Decimal or 0x-hex, nothing else around it. Numbers too large for the type come back as the
// largest, so that the caller's range check refuses them.
std::optional<long long> ParseNumber(std::string_view s) {
    // The 0x prefix is taken only when digits follow it, so "0x" alone stays decimal and fails at
    // the 'x'. "0x87" parses as 135. from_chars accepts no leading '+' or spaces, and the end
    // check rejects anything left over.
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // This runs before the range check because from_chars still consumes every digit of a
    // too-large number. An all-digit overflow therefore reaches the clamp below instead of
    // counting as malformed.
    if (p != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return s[0] == '-' ? LLONG_MIN : LLONG_MAX;
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// Binary bytes of a frame, or nothing when it is no well-formed upper-case frame with a right LRC.
std::optional<std::vector<std::uint8_t>> FrameBytes(std::string_view f) {
    // Eleven characters is the shortest frame accepted: ':' plus four hex bytes (three data bytes
    // and the LRC) plus CR LF.
    if (f.size() < 11 || f.front() != ':' || f.substr(f.size() - 2) != "\r\n") return std::nullopt;
    std::string_view hex = f.substr(1, f.size() - 3);
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    // The LRC is the last decoded byte and is taken off before the check, so the returned bytes
    // run from the station to the last data byte.
    std::uint8_t lrc = bytes.back();
    bytes.pop_back();
    if (ComputeLrc(bytes.data(), static_cast<int>(bytes.size())) != lrc) return std::nullopt;
    return bytes;
}

// Reads a big-endian word starting at i, or gives -1 when fewer than two bytes remain. For {01 03
// 00 87}, WordAt(2) is 0x0087.
int WordAt(const std::vector<std::uint8_t>& b, std::size_t i) {
    return i + 1 < b.size() ? (b[i] << 8) | b[i + 1] : -1;
}

std::string Frame(std::vector<std::uint8_t> bytes) { return EncodeFrame(bytes.data(), static_cast<int>(bytes.size())); }

std::string ExceptionFrame(int station, int function, std::uint8_t code) {
    return Frame({static_cast<std::uint8_t>(station), static_cast<std::uint8_t>(function | kExceptionFlag), code});
}

// Station 0 and register -1 are wildcards. Otherwise the register must lie in
// start..start+count-1, and a count of 0 is treated as one register. For start 0x86 and count 2,
// registers 0x86 and 0x87 match.
bool Touches(const FaultRule& rule, int station, int start, int count) {
    if (rule.station != 0 && rule.station != station) return false;
    if (rule.reg < 0) return true;
    return rule.reg >= start && rule.reg < start + std::max(count, 1);
}
}  // namespace

namespace {
struct KindInfo {
    const char* name;
    FaultKind kind;
    // low and high bound the number given after ':'; both are unused when arg is null.
    const char* arg;  // nullptr: the kind takes no number
    int low, high;
    const char* help;
};

// The help texts end with the kind's range; '\n' breaks a text onto a second line.
const KindInfo kKinds[] = {
    {"none", FaultKind::NoReply, nullptr, 0, 0, "no reply"},
    {"late", FaultKind::LateReply, "MS", 1, 60000, "the reply leaves MS ms late"},
    {"lrc", FaultKind::WrongLrc, nullptr, 0, 0, "the reply's LRC is wrong"},
    {"lower", FaultKind::LowerCaseHex, nullptr, 0, 0, "the reply in lower-case hex, LRC right"},
    {"exception", FaultKind::Exception, "CODE", 0x01, 0xFF, "exception CODE instead of the reply"},
    {"long", FaultKind::LongReply, "BYTES", 11, 4096,
     "a read reply BYTES long; the program takes 256"},
    {"silent-after", FaultKind::SilentAfter, "N", 0, 1000000,
     "the station answers N requests, then no more"},
    {"echo", FaultKind::Echo, nullptr, 0, 0,
     "the request comes back first, as from a 2-wire adapter;\nalso when no reply follows"},
    {"noise", FaultKind::Noise, "N", 1, 1000, "N junk bytes (never ':' or LF) before the reply"},
    {"twice", FaultKind::Twice, "MS", 0, 60000, "the reply again, MS ms after its first copy"},
    {"busy", FaultKind::Busy, "MS", 1, 60000,
     "the reply leaves MS ms late, and requests to the\nstation in those MS ms get no reply"},
    {"station", FaultKind::WrongStation, "N", 0, 255, "the reply carries station N, LRC right"},
    {"drop-write", FaultKind::DropWrite, "REG", 0, 0xFFFF,
     "a write of register REG is answered as taken but\nnot stored"},
    {"cut", FaultKind::Cut, "N", 1, 200, "the reply stops after N characters, without CR LF"},
    {"spoil", FaultKind::Spoil, "PCT", 1, 100,
     "PCT % of the replies at random dropped, 520..900 ms late,\ndoubled, cut or from another station"},
    {"keypad", FaultKind::Keypad, "VALUE", 0, 0xFFFF,
     "after a read of #REGISTER is answered, the drive holds\nVALUE there, as if set on its keypad"},
};
}  // namespace

bool ParseFaultRule(std::string_view text, FaultRule& rule, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "bad fault \"" + std::string(text) + "\": " + why;
        return false;
    };
    // The rule is reset first, so every field not given keeps its default (any station, any
    // register, no end).
    rule = FaultRule{};
    // The kind, then parts each led by its mark, each at most once.
    const std::string_view marks = ":@#*";
    // For "late:600@1#0x0087*2", kind is "late" and the parts are "600", "1", "0x0087" and "2".
    // Each mark's position in marks picks its slot in parts.
    std::size_t at = text.find_first_of(marks);
    std::string kind(text.substr(0, at));
    std::optional<std::string> parts[4];
    while (at != std::string_view::npos) {
        char mark = text[at];
        std::size_t next = text.find_first_of(marks, at + 1);
        auto& part = parts[marks.find(mark)];
        if (part) return fail(std::string("'") + mark + "' given twice");
        // A last part with no mark after it runs to the end of the text, because npos as a length
        // means the rest.
        std::size_t length = next == std::string_view::npos ? next : next - at - 1;
        part = std::string(text.substr(at + 1, length));
        at = next;
    }
    const KindInfo* found = nullptr;
    for (const KindInfo& k : kKinds)
        if (kind == k.name) found = &k;
    if (!found) return fail("unknown kind \"" + kind + "\" (see --help)");
    rule.kind = found->kind;

    // One number of a part into out, within low..high.
    auto number = [&](const std::optional<std::string>& part, const std::string& what,
                      long long low, long long high, int& out) {
        // An overflow comes back clamped to LLONG_MIN or LLONG_MAX, so it fails the range test
        // below and gets the range message instead of "not a number".
        auto v = ParseNumber(*part);
        if (!v) return fail(what + " is not a number: \"" + *part + "\"");
        if (*v < low || *v > high) {
            char range[64];
            std::snprintf(range, sizeof range, "%lld..%lld", low, high);
            return fail(what + " must be " + range + ", not " + *part);
        }
        out = static_cast<int>(*v);
        return true;
    };
    if (found->arg) {
        std::string form = std::string(found->name) + ":" + found->arg;
        if (!parts[0] || parts[0]->empty())
            return fail(std::string(found->name) + " needs a number: " + form);
        if (!number(parts[0], form, found->low, found->high, rule.value)) return false;
    } else if (parts[0]) {
        return fail(std::string(found->name) + " takes no number");
    }
    // The station range starts at 1 because 0 in the rule means any station and cannot be asked
    // for.
    if (parts[1] && !number(parts[1], "@STATION", 1, 255, rule.station)) return false;
    if (parts[2] && !number(parts[2], "#REGISTER", 0, 0xFFFF, rule.reg)) return false;
    if (parts[3] && !number(parts[3], "*TIMES", 1, 1000000, rule.times)) return false;
    // Keypad writes to rule.reg when it fires, so a rule without a register has nowhere to store
    // its value.
    if (rule.kind == FaultKind::Keypad && rule.reg < 0) return fail("keypad needs the register: keypad:VALUE#REGISTER");
    return true;
}

std::string FaultKindsHelp(std::string_view indent) {
    const int nameWidth = 16;
    std::string out;
    for (const KindInfo& k : kKinds) {
        std::string name = k.name;
        if (k.arg) name += std::string(":") + k.arg;
        std::string help = k.help;
        if (k.arg)
            help += " (" + std::string(k.arg) + " " + std::to_string(k.low) + ".." +
                    std::to_string(k.high) + ")";
        // Each '\n' in a help text becomes a newline plus the indent plus blank name columns, so a
        // second line lines up under the first.
        const std::string continued = "\n" + std::string(indent) + std::string(nameWidth, ' ');
        // The search resumes past the inserted text so that its own leading '\n' is not replaced
        // again.
        for (std::size_t at = help.find('\n'); at != std::string::npos;
             at = help.find('\n', at + continued.size()))
            help.replace(at, 1, continued);
        // Names are padded to 16 columns and always keep at least one space, so "drop-write:REG"
        // (14 characters) gets two spaces.
        name.resize(std::max<std::size_t>(name.size() + 1, nameWidth), ' ');
        out += std::string(indent) + name + help + "\n";
    }
    return out;
}

void DriveBus::AddStation(int station, const DriveIdentity& identity) {
    // A station number given twice gets a fresh drive, replacing the earlier one and its state.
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

BusAnswer DriveBus::Handle(std::string_view frame, std::chrono::steady_clock::time_point arrived) {
    BusAnswer out;
    auto bytes = FrameBytes(frame);
    std::optional<Request> parsed;
    // A frame is addressable only if it carries at least the station and function bytes.
    if (bytes && bytes->size() >= 2) {
        Request req;
        req.bytes = *bytes;
        req.station = req.bytes[0];
        req.function = req.bytes[1];
        // A missing start word counts as register 0. Count comes from the second word only for
        // functions 03 and 10; 06 touches one register and other functions touch none.
        req.start = std::max(WordAt(req.bytes, 2), 0);
        if (req.function == kReadHolding || req.function == kWriteMultiple)
            req.count = std::max(WordAt(req.bytes, 4), 0);
        else if (req.function == kWriteSingle)
            req.count = 1;
        parsed = std::move(req);
    }
    // The adapter hears whatever its own transmitter sends, whether a drive answers or not; a
    // frame too broken to address only meets echo faults that do not pick stations or registers.
    for (FaultRule& f : faults_) {
        if (f.kind != FaultKind::Echo || f.times == 0) continue;
        // Only the first matching Echo rule fires, and only one copy of the request is echoed.
        bool touched = parsed ? Touches(f, parsed->station, parsed->start, parsed->count)
                              : f.station == 0 && f.reg < 0;
        if (!touched) continue;
        if (f.times > 0) --f.times;
        out.echo = std::string(frame);
        break;
    }
    // Undecodable frames are not counted in RequestsHandled. Broadcasts and frames for absent
    // stations are counted.
    if (!parsed) return out;
    const Request& req = *parsed;
    ++requests_;
    if (req.station == kBroadcastStation) {
        ApplyBroadcast(req, arrived);
        return out;
    }
    DriveStation* drive = Station(req.station);
    // Requests dropped here, to absent or busy stations, reach neither the per-station request
    // count nor WritesTo.
    if (!drive || Busy(req.station, arrived)) return out;
    int seen = ++requestsPerStation_[req.station];
    if (req.function == kWriteSingle || req.function == kWriteMultiple) ++writesPerStation_[req.station];
    // With value 3, the first three counted requests to the station are answered and every one
    // after is ignored. SilentAfter ignores both times and the register.
    for (const FaultRule& f : faults_)
        if (f.kind == FaultKind::SilentAfter && (f.station == 0 || f.station == req.station) && seen > f.value)
            return out;
    auto reply = Answer(*drive, req);
    if (reply) out.reply = ApplyFaults(req, std::move(*reply), arrived);
    // This tests Answer's result, not out.reply, so a Keypad rule fires even when a fault
    // swallowed the reply or the answer was an exception.
    if (reply && req.function == kReadHolding)
        for (FaultRule& f : faults_) {
            if (f.kind != FaultKind::Keypad || f.times == 0 || !Touches(f, req.station, req.start, req.count)) continue;
            if (f.times > 0) --f.times;
            // The value is stored directly: it bypasses CheckWrite and DropWrite rules.
            drive->Write(f.reg, static_cast<std::uint16_t>(f.value));
        }
    return out;
}

bool DriveBus::DropsWrite(int station, int reg) {
    for (FaultRule& f : faults_) {
        // DropWrite matches its register through value; the rule's reg field plays no part here.
        // Only the first matching rule is used up.
        if (f.kind != FaultKind::DropWrite || f.times == 0 || f.value != reg) continue;
        if (f.station != 0 && f.station != station) continue;
        if (f.times > 0) --f.times;
        return true;
    }
    return false;
}

bool DriveBus::Busy(int station, std::chrono::steady_clock::time_point at) const {
    auto it = busyUntil_.find(station);
    // A station is busy strictly before its end time, so a request arriving exactly at that time
    // is heard.
    return it != busyUntil_.end() && at < it->second;
}

void DriveBus::ApplyBroadcast(const Request& req, std::chrono::steady_clock::time_point arrived) {
    // Every drive takes a broadcast write that it would accept on its own; none answers. A busy
    // drive does not hear it.
    if (req.function != kWriteSingle && req.function != kWriteMultiple) return;
    // Answer runs with station 0, so DropsWrite sees station 0 and only DropWrite rules without a
    // station apply to broadcasts. The reply frame Answer builds is thrown away.
    for (auto& [n, drive] : stations_)
        if (!Busy(n, arrived)) Answer(*drive, req);
}

std::optional<std::string> DriveBus::Answer(DriveStation& drive, const Request& req) {
    const auto& b = req.bytes;
    int station = req.station;
    auto exception = [&](std::uint8_t code) { return ExceptionFrame(station, req.function, code); };
    switch (req.function) {
        case kReadHolding: {
            // A read must be exactly station, function, start and count. For count 2, the reply
            // byte count is 4, followed by each word high byte first.
            if (b.size() != 6) return exception(kExceptionAmount);
            int count = req.count;
            if (count < 1 || count > 125) return exception(kExceptionAmount);
            std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(station), kReadHolding,
                                             static_cast<std::uint8_t>(2 * count)};
            for (int r = req.start; r < req.start + count; ++r) {
                std::uint16_t v = 0;
                // The first register the drive refuses ends the read with that drive's exception
                // code instead of partial data.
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
            if (!DropsWrite(station, req.start)) drive.Write(req.start, v);
            // An accepted single write is answered with the request itself, whether or not a
            // DropWrite rule dropped the store.
            return Frame(b);
        }
        case kDiagnostics: {
            if (b.size() != 6) return exception(kExceptionAmount);
            // Only subfunction 0 is served.
            if (req.start != 0x0000) return exception(kExceptionFunction);
            return Frame(b);  // Return Query Data: the echo
        }
        case kWriteMultiple: {
            int count = req.count;
            // The byte-count field must be twice the count, and the frame must be exactly seven
            // bytes plus the data. For count 2 that means a byte count of 4 and a frame of 11
            // bytes.
            if (b.size() < 7 || count < 1 || count > 123 || b[6] != 2 * count ||
                b.size() != static_cast<std::size_t>(7 + 2 * count))
                return exception(kExceptionAmount);
            // All or nothing: every word is checked before any is stored.
            for (int i = 0; i < count; ++i)
                if (std::uint8_t e = drive.CheckWrite(req.start + i, static_cast<std::uint16_t>(WordAt(b, 7 + 2 * static_cast<std::size_t>(i)))))
                    return exception(e);
            // This second pass runs only once every word has passed CheckWrite, so a refused word
            // leaves all the registers untouched.
            for (int i = 0; i < count; ++i)
                if (!DropsWrite(station, req.start + i))
                    drive.Write(req.start + i, static_cast<std::uint16_t>(WordAt(b, 7 + 2 * static_cast<std::size_t>(i))));
            // The reply repeats the station, function, start and count.
            return Frame({b[0], b[1], b[2], b[3], b[4], b[5]});
        }
        default: return exception(kExceptionFunction);
    }
}

std::optional<BusReply> DriveBus::ApplyFaults(const Request& req, std::string reply,
                                               std::chrono::steady_clock::time_point arrived) {
    using std::chrono::milliseconds;
    BusReply out{std::move(reply), milliseconds(0), std::nullopt};
    // What the reply says is settled first, how it is written afterwards, so that a changed
    // station or a lower-case reply always keeps the LRC its fault promises.
    std::optional<int> station;
    bool wrongLrc = false, lowerCase = false;
    int noise = 0;
    int cut = 0;
    // Every matching rule applies in list order, so effects combine. Delays and noise add up, a
    // later station or cut replaces an earlier one, and a later Exception or LongReply replaces
    // the bytes.
    for (FaultRule& f : faults_) {
        if (f.kind == FaultKind::SilentAfter || f.kind == FaultKind::Echo || f.kind == FaultKind::DropWrite ||
            f.kind == FaultKind::Keypad || f.times == 0)
            continue;
        if (!Touches(f, req.station, req.start, req.count)) continue;
        if (f.times > 0) --f.times;
        switch (f.kind) {
            // Returning here leaves any later rules in the list unmatched and their times
            // unchanged.
            case FaultKind::NoReply: return std::nullopt;
            case FaultKind::LateReply: out.delay += milliseconds(f.value); break;
            case FaultKind::WrongLrc: wrongLrc = true; break;
            case FaultKind::LowerCaseHex: lowerCase = true; break;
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
            case FaultKind::Noise: noise += f.value; break;
            case FaultKind::Twice: out.repeatAfter = milliseconds(f.value); break;
            case FaultKind::Busy: {
                out.delay += milliseconds(f.value);
                auto& until = busyUntil_[req.station];
                // Taking the maximum keeps a shorter Busy from ending an earlier, longer busy
                // time.
                until = std::max(until, arrived + milliseconds(f.value));
                break;
            }
            case FaultKind::WrongStation: station = f.value; break;
            case FaultKind::Cut: cut = f.value; break;
            case FaultKind::Spoil: {
                // With PCT 100 every reply is spoiled. The five outcomes below are then equally
                // likely.
                if (std::uniform_int_distribution<int>(0, 99)(random_) >= f.value) break;
                switch (std::uniform_int_distribution<int>(0, 4)(random_)) {
                case 0: return std::nullopt;
                case 1: out.delay += milliseconds(std::uniform_int_distribution<int>(520, 900)(random_)); break;
                case 2: out.repeatAfter = milliseconds(std::uniform_int_distribution<int>(0, 30)(random_)); break;
                // The cut falls between the first and the last character, so the ':' is always
                // sent and the LF is always lost.
                case 3: cut = std::uniform_int_distribution<int>(1, static_cast<int>(out.bytes.size()) - 1)(random_); break;
                // Station 1 becomes 2, 254 becomes 1 and 255 becomes 2, so the reply never carries
                // the requested station.
                default: station = (req.station % 254) + 1; break;
                }
                break;
            }
            case FaultKind::SilentAfter:
            case FaultKind::Echo:
            case FaultKind::DropWrite:
            case FaultKind::Keypad: break;
        }
    }
    if (station) {
        // The frame is decoded and re-encoded so the LRC covers the new station. Bytes that do not
        // decode are left as they are.
        auto b = FrameBytes(out.bytes);
        if (b) {
            (*b)[0] = static_cast<std::uint8_t>(*station);
            out.bytes = Frame(*b);
        }
    }
    if (wrongLrc) {
        // The character three from the end is the low LRC digit just before CR LF. 'A' becomes
        // 'B', and 'F' wraps to '0'.
        std::size_t at = out.bytes.size() - 3;  // low LRC digit
        int d = HexDigitValue(out.bytes[at]);
        out.bytes[at] = "0123456789ABCDEF"[(d + 1) & 0xF];
    }
    if (lowerCase)
        for (char& c : out.bytes)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A cut only ever shortens the reply; a cut at or beyond its length leaves it whole.
    if (cut > 0 && static_cast<std::size_t>(cut) < out.bytes.size()) out.bytes.resize(static_cast<std::size_t>(cut));
    // Noise is added after the cut, so Cut counts from the frame's ':' and not from the junk.
    // Noise 8 sends the six bytes of kNoiseBytes and then their first two again.
    if (noise > 0) {
        std::string junk;
        for (std::size_t i = 0; i < static_cast<std::size_t>(noise); ++i)
            junk += kNoiseBytes[i % sizeof kNoiseBytes];
        out.bytes = junk + out.bytes;
    }
    return out;
}

void DriveBus::Advance(std::chrono::steady_clock::time_point now) {
    using namespace std::chrono;
    // The first call only fixes the schedule, so the drives see no elapsed time before a second
    // call.
    if (!clockStarted_) {
        clockStarted_ = true;
        lastAdvance_ = now;
        nextScan_ = now + milliseconds(400);
        nextSecond_ = now + seconds(1);
        nextMinute_ = now + minutes(1);
        return;
    }
    // The elapsed time is passed on as fractional seconds, and the model moves before the periodic
    // ticks fire.
    double dt = duration<double>(now - lastAdvance_).count();
    lastAdvance_ = now;
    for (auto& [n, drive] : stations_) drive->Advance(dt);
    // The loops catch up on missed ticks. A call 1.0 s after the start fires the scans due at 0.4
    // s and 0.8 s and the 1 s tick, leaving the next scan at 1.2 s.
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
