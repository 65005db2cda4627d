/*
 * Holds the one online state shared by the cycle and the tools, and packs forced element states
 * into the words written to the drive.
 */
#include "ops/online_state.h"

#include <algorithm>

// Index 0 is skipped because elements are numbered from 1.
bool OnlineState::AnyInputChanged() const {
    return std::any_of(inputChanged.begin() + 1, inputChanged.end(), [](bool b) { return b; });
}

bool OnlineState::AnyRelayChanged() const {
    return std::any_of(relayChanged.begin() + 1, relayChanged.end(), [](bool b) { return b; });
}

// A function-local static gives a single instance, built on the first call.
OnlineState& TheOnlineState() {
    static OnlineState state;
    return state;
}

void ClearLiveData(LiveStatus& live, AnalogSources& analog) {
    ClearLiveStates(live, analog);
    TheOnlineState().inverter = {};
}

std::uint16_t ForcedInputWord(const std::array<std::uint8_t, 20>& inputStatus) {
    // Input n goes to bit 7+n, so I1 is bit 8 and I7 bit 14. Inputs that are off leave their bits
    // 0.
    std::uint16_t word = 0;
    for (int i = 1; i <= kToolInputs; ++i)
        if (inputStatus[static_cast<std::size_t>(i)]) word |= static_cast<std::uint16_t>(1u << (7 + i));
    return word;
}

std::uint16_t ForcedRelayWord(const std::array<std::uint8_t, 20>& relayStatus) {
    std::uint16_t word = 0;
    for (int m = 1; m <= kToolRelays; ++m) {
        if (!relayStatus[static_cast<std::size_t>(m)]) continue;
        // Example: M3 goes to bit 10, M9 to bit 0 and MF to bit 6.
        const int bit = m <= 8 ? 7 + m : m - 9;
        word |= static_cast<std::uint16_t>(1u << bit);
    }
    return word;
}
