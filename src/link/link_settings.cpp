/*
 * Reads the text of the probe time-out and of the station fields, and builds the version text.
 * ParseStationList keeps only digits, ',' and '-'. It marks the stations named in a bitset indexed
 * by station number, then emits them in ascending order, so duplicates and overlapping ranges
 * collapse. VersionText pads the number to five digits and places as many of them as the chosen
 * pattern has %c slots.
 */
#include "link/link_settings.h"

#include "model/res_text.h"
#include "res/string_ids.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>

// Empty text gives 0. Checking after each digit keeps ms at 5009 or below, so no length of input
// overflows. "0200" gives 200, "500" gives 500 and "501" gives 0.
int ParseProbeTimeout(std::string_view text) {
    int ms = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        ms = ms * 10 + (c - '0');
        if (ms > kMaxProbeTimeoutMs) return 0;
    }
    return ms;
}

int ProbeTimeoutFromEnvironment() {
    const char* env = std::getenv("KELMORA_PROBE_TIMEOUT_MS");
    return env ? ParseProbeTimeout(env) : 0;
}

StationList StationList::All() {
    StationList list;
    list.count = kLastStation;
    // Slot i holds station i + 1, so stations 1..254 fill all 254 slots.
    for (int s = kFirstStation; s <= kLastStation; ++s) list.stations[static_cast<std::size_t>(s - 1)] = static_cast<std::uint8_t>(s);
    return list;
}

StationList StationList::Single(int station) {
    StationList list;
    list.count = 1;
    // The station is stored as given, without a range check.
    list.stations[0] = static_cast<std::uint8_t>(station);
    return list;
}

namespace {
int ClampStation(long n) {
    if (n < kFirstStation) return kFirstStation;
    if (n > kLastStation) return kLastStation;
    return static_cast<int>(n);
}
}  // namespace

// "5-3,9" sets 5, then the open range from 5 to 3 sets 3..5, ',' resets, and 9 is added, giving 3,
// 4, 5, 9. "1-3-5" gives 1, 2, 3, 5. A leading '-' and a trailing "4-" open nothing, and "0"
// clamps to 1.
StationList ParseStationList(std::string_view text, EmptyStationField empty) {
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == ',' || c == '-') kept += c;
    if (kept.empty())
        return empty == EmptyStationField::AllStations ? StationList::All() : StationList::Single(1);

    std::bitset<kLastStation + 1> taken;
    // A number that may still open a range; cleared by ',' and by the end of a range, so that a
    // '-' after a finished range (1-3-5) starts nothing.
    int rangeStart = 0;
    bool rangeOpen = false;
    std::size_t i = 0;
    while (i < kept.size()) {
        char c = kept[i];
        if (c == ',') {
            rangeStart = 0;
            rangeOpen = false;
            ++i;
        } else if (c == '-') {
            if (rangeStart != 0) rangeOpen = true;
            ++i;
        } else {
            long n = 0;
            while (i < kept.size() && kept[i] >= '0' && kept[i] <= '9') {
                // Past 100000 the number stops growing, so a long run of digits cannot overflow
                // and still clamps to 254.
                if (n < 100000) n = n * 10 + (kept[i] - '0');  // anything this long clamps to 254
                ++i;
            }
            int station = ClampStation(n);
            if (rangeOpen) {
                int lo = std::min(rangeStart, station), hi = std::max(rangeStart, station);
                for (int s = lo; s <= hi; ++s) taken.set(static_cast<std::size_t>(s));
                rangeStart = 0;
                rangeOpen = false;
            } else {
                taken.set(static_cast<std::size_t>(station));
                rangeStart = station;
            }
        }
    }

    StationList list;
    for (int s = kFirstStation; s <= kLastStation; ++s)
        if (taken.test(static_cast<std::size_t>(s))) list.stations[static_cast<std::size_t>(list.count++)] = static_cast<std::uint8_t>(s);
    return list;
}

std::string VersionText(std::uint16_t version) {
    char d[8];
    // Zero-padded to five digits: 220 becomes "00220", and the three-digit branch takes '2', '2',
    // '0'.
    std::snprintf(d, sizeof d, "%05d", static_cast<int>(version));
    // The pattern is data from the library: fill its %c in order rather than hand it to printf.
    std::string pattern;
    std::string chars;
    if (version < 1000) {
        pattern = ResText(res::kStrVersion3Digits);
        chars = {d[2], d[3], d[4]};
    } else if (version < 10000) {
        pattern = ResText(res::kStrVersion4Digits);
        chars = {d[1], d[2], d[3], d[4]};
    } else {
        pattern = ResText(res::kStrVersion5Digits);
        chars = {d[0], d[1], d[2], d[3], d[4]};
    }
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'c') {
            // A %c beyond the available digits adds nothing; any other '%' is copied as it stands.
            if (next < chars.size()) text += chars[next++];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
