#include "model/live_status.h"

std::uint8_t* StatusBytesOf(LiveStatus& status, std::uint8_t kind) {
    if (kind >= 'a' && kind <= 'z') kind = static_cast<std::uint8_t>(kind - 'a' + 'A');
    switch (kind) {
    case 'I': return status.inputStatus.data();
    case 'Q': return status.outputStatus.data();
    case 'M': return status.relayStatus.data();
    case 'T': return status.timerStatus.data();
    case 'C': return status.counterStatus.data();
    case 'G': return status.analogCompareStatus.data();
    case 'H': return status.encoderCompareStatus.data();
    default: return nullptr;
    }
}

const std::uint8_t* StatusBytesOf(const LiveStatus& status, std::uint8_t kind) {
    return StatusBytesOf(const_cast<LiveStatus&>(status), kind);
}

int AnalogSources::Value(int source, int unit) const {
    if (source < 1 || source > 7) return 0;
    return const_cast<AnalogSources*>(this)->Ref(source, unit);
}

int& AnalogSources::Ref(int source, int unit) {
    static int dummy;
    const auto view = static_cast<std::size_t>(unit >= 0 && unit < 4 ? unit : 0);
    switch (source) {
    case 1: return v1;
    case 2: return v2;
    case 3: return v3[view];
    case 4: return v4[view];
    case 5: return v5[view];
    case 6: return v6;
    case 7: return v7;
    default: dummy = 0; return dummy;
    }
}

void ClearLiveStates(LiveStatus& status, AnalogSources& analog) {
    // The active block goes with the block-active flags: no block is active after a clear.
    status = LiveStatus{};
    // A falling edge needs power first: starting at 1 keeps d from firing on the first scan.
    status.fallingEdge.fill(1);
    analog = AnalogSources{};
}
