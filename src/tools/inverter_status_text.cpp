/*
 * Formats the status view's fixed-point integers as text: a scale of ten to the number of decimals
 * splits the magnitude into an integer part of at least three digits and a zero-padded fraction,
 * with the sign printed on its own.
 */
#include "tools/inverter_status_text.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Fixed point with `decimals` decimals, the integer part at least three digits.
std::string Fixed(long long value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long magnitude = std::llabs(value);
    char text[48];
    // Sign and magnitude are printed apart, so -6000 with two decimals gives "-060.00" and not a
    // negative fraction.
    std::snprintf(text, sizeof text, "%s%03lld.%0*lld", value < 0 ? "-" : "", magnitude / scale, decimals,
                  magnitude % scale);
    return text;
}
} // namespace

std::string StatusFrequencyText(int hundredths) { return Fixed(hundredths, 2); }
std::string StatusTenthsText(int tenths) { return Fixed(tenths, 1); }
std::string StatusPowerText(int voltageTenths, int currentTenths) {
    // Tenths of a volt times tenths of an ampere are hundredths of a watt, hence two decimals:
    // 3800 times 23 is 87400, shown as "874.00".
    return Fixed(static_cast<long long>(voltageTenths) * currentTenths, 2);
}
