// The texts of the inverter status view, from the values the online cycle keeps.
#pragma once

#include <string>

// 0.01 Hz as "060.00": three integer digits with leading zeros and two decimals.
std::string StatusFrequencyText(int hundredths);
// Tenths as "380.0": three integer digits with leading zeros and one decimal.
std::string StatusTenthsText(int tenths);
// Output voltage (0.1 V) times output current (0.1 A) in watts, two decimals: "874.00".
std::string StatusPowerText(int voltageTenths, int currentTenths);
