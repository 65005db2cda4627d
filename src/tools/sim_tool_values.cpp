/*
 * Computes what the analog and encoder tools show and what their "+" and "-" do, working on
 * integers kept in AnalogSources and EncoderPulses. Channels 3..5 each hold an array of four views
 * indexed by AnalogUnit, and the Scale view is the full-scale value the other three are derived
 * from. AnalogStep edits one view, turns it back into Scale, rederives the others and then
 * restores the edited view. Display formats come from AnalogDigitsOf, which AnalogValueText,
 * AnalogCaretText and AnalogStep all share.
 */
#include "tools/sim_tool_values.h"

#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>

namespace {
// The largest value five digits can hold; no step and no shown text goes above it.
constexpr int kFiveDigits = 99999;

bool IsInputChannel(int channel) { return channel >= 3 && channel <= 5; }

std::array<int, 4>* ViewsOf(AnalogSources& analog, int channel) {
    switch (channel) {
    case 3: return &analog.v3;
    case 4: return &analog.v4;
    case 5: return &analog.v5;
    default: return nullptr;
    }
}

// The amount one digit adds at a caret position: caret 4 is the ones digit (1), caret 0 the
// ten-thousands (10000), so caret 2 gives 100.
int Step(int caret) {
    int s = 1;
    for (int i = caret; i < 4; ++i) s *= 10;
    return s;
}

// The cast makes the order of AnalogUnit the order of the four views in the array.
int& ViewRef(std::array<int, 4>& views, AnalogUnit unit) {
    return views[static_cast<std::size_t>(unit)];
}
} // namespace

// For V3..V5 each unit has its own format: Volt {3, 3, 1000} shows four digits with the point
// after three, so 1000 is "010.0"; Scale {3, 0, 10000} has no point, so 10000 is "1000".
AnalogToolDigits AnalogDigitsOf(int channel, AnalogUnit unit) {
    if (IsInputChannel(channel)) {
        switch (unit) {
        case AnalogUnit::Volt: return {3, 3, 1000};
        case AnalogUnit::Amp: return {3, 3, 2000};
        case AnalogUnit::Freq: return {4, 3, 65000};
        case AnalogUnit::Scale: return {3, 0, 10000};
        }
    }
    switch (channel) {
    case 1:
    case 2: return {4, 3, 65000};
    case 6: return {3, 3, kFiveDigits};
    case 7: return {3, 3, 20000};
    default: return {4, 3, 0};
    }
}

int AnalogShownValue(const AnalogSources& analog, int channel, AnalogUnit unit) {
    return analog.Value(channel, static_cast<int>(unit));
}

std::string AnalogValueText(const AnalogSources& analog, int channel, AnalogUnit unit) {
    const AnalogToolDigits d = AnalogDigitsOf(channel, unit);
    char digits[16];
    // Clamping keeps "%05d" at exactly five digits; the loop takes the first lastCaret + 1 of them
    // and puts the point before digit pointAfter. Freq 65999 gives "65999" and then "659.99".
    std::snprintf(digits, sizeof digits, "%05d", std::clamp(AnalogShownValue(analog, channel, unit), 0, kFiveDigits));
    std::string text;
    for (int i = 0; i <= d.lastCaret; ++i) {
        if (d.pointAfter && i == d.pointAfter) text += '.';
        text += digits[i];
    }
    return text;
}

int AnalogUnitTextId(int channel, AnalogUnit unit) {
    if (IsInputChannel(channel)) {
        switch (unit) {
        case AnalogUnit::Volt: return res::kStrUnitVolt;
        case AnalogUnit::Amp: return res::kStrUnitMilliamp;
        case AnalogUnit::Freq: return res::kStrUnitHz;
        case AnalogUnit::Scale: return 0;
        }
    }
    switch (channel) {
    case 1:
    case 2: return res::kStrUnitHz;
    case 6: return res::kStrUnitAmp;
    case 7: return res::kStrUnitPercent;
    default: return 0;
    }
}

std::string AnalogCaretText(int caret, int channel, AnalogUnit unit) {
    // Six columns: five digits and the point; the caret skips the point.
    const AnalogToolDigits d = AnalogDigitsOf(channel, unit);
    std::string text(6, ' ');
    int column = caret;
    // Caret positions count digits only, so with the point after three digits caret 3 lands in
    // column 4, past the point.
    if (d.pointAfter && caret >= d.pointAfter) ++column;
    text[static_cast<std::size_t>(std::clamp(column, 0, 5))] = '^';
    return text;
}

void AnalogRecomputeViews(AnalogSources& analog, int channel) {
    std::array<int, 4>* views = ViewsOf(analog, channel);
    if (!views) return;
    const int v = ViewRef(*views, AnalogUnit::Scale);
    // Scale 1000 gives Volt 100, Amp 200, Freq 6500; Scale 500 gives 50, 100 and 3250. Integer
    // division truncates.
    ViewRef(*views, AnalogUnit::Volt) = v * 100 / 1000;
    ViewRef(*views, AnalogUnit::Amp) = v * 200 / 1000;
    ViewRef(*views, AnalogUnit::Freq) = v * 6500 / 1000;
}

void AnalogStep(AnalogSources& analog, int channel, AnalogUnit unit, int caret, bool up) {
    if (channel < 1 || channel > 7) return;
    const AnalogToolDigits d = AnalogDigitsOf(channel, unit);
    caret = std::clamp(caret, 0, d.lastCaret);
    const int step = Step(caret);
    int& value = analog.Ref(channel, static_cast<int>(unit));
    if (up) {
        // Up only when the result stays within five digits, then capped: Volt 950 with caret 2
        // (step 100) gives 1050, capped to 1000.
        if (value + step <= kFiveDigits) value += step;
        value = std::min(value, d.upperBound);
    } else {
        // Down only when the value covers the step, so it never goes negative: 50 with step 100
        // stays 50. The current view of an input is held at 4 or more.
        if (value >= step) value -= step;
        if (IsInputChannel(channel) && unit == AnalogUnit::Amp && value < 4) value = 4;
    }
    std::array<int, 4>* views = ViewsOf(analog, channel);
    if (!views) return;
    int v = value;
    switch (unit) {
    // Each view's upper bound maps to Scale 10000: Volt 1000, Amp 2000 and Freq 65000 all give
    // 10000.
    case AnalogUnit::Volt: v = value * 1000 / 100; break;
    case AnalogUnit::Amp: v = value * 1000 / 200; break;
    case AnalogUnit::Freq: v = value * 1000 / 6500; break;
    case AnalogUnit::Scale: break;
    }
    // The edited view keeps what the user set; the others follow the full-scale value.
    const int edited = value;
    ViewRef(*views, AnalogUnit::Scale) = v;
    AnalogRecomputeViews(analog, channel);
    // Without this the round trip would truncate: Freq 6499 gives Scale 999, which gives back Freq
    // 6493.
    ViewRef(*views, unit) = edited;
}

int EncoderStep(int e, int caret, bool up) {
    const int step = Step(std::clamp(caret, 0, 4));
    if (up) {
        // Example: 65000 with caret 0 adds 10000 to make 75000, which is within five digits and is
        // then capped to 65535.
        if (e + step <= kFiveDigits) e += step;
        return std::min(e, kEncoderStepMax);
    }
    if (e >= step) e -= step;
    return std::max(e, 0);
}

std::string EncoderValueText(int e) {
    char text[16];
    // The leading space puts the digits in columns 1..5, matching EncoderCaretText, which puts the
    // '^' at 1 + caret.
    std::snprintf(text, sizeof text, " %05d", std::clamp(e, 0, kEncoderStepMax));
    return text;
}

std::string EncoderCaretText(int caret) {
    std::string text(7, ' ');
    text[static_cast<std::size_t>(1 + std::clamp(caret, 0, 4))] = '^';
    return text;
}

void AddEncoderPulses(EncoderPulses& pulses, int e) {
    // Slots 1..4 are H1..H4; slot 0 is left as it is.
    for (int h = 1; h <= 4; ++h) pulses.pulses[static_cast<std::size_t>(h)] += e;
}
