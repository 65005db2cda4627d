// The arithmetic of the simulation tools: which digits of an analog value or the encoder step are
// shown, what "+" and "-" do to them, and the caret under the edited digit. No windows here.
#pragma once

#include "model/ladder_program.h"
#include "model/live_status.h"

#include <string>

// Analog channels 1..7 of the analog tool; units index AnalogUnit and matter for 3..5 only.
struct AnalogToolDigits {
    int lastCaret = 4;      // highest caret position: 4 for five shown digits, 3 for four
    int pointAfter = 3;     // digits before the decimal point; 0: no point
    int upperBound = 0;     // the shown quantity never goes above it
};

AnalogToolDigits AnalogDigitsOf(int channel, AnalogUnit unit);
// The quantity the tool shows and edits: V1, V2, V6, V7, or the chosen view of V3..V5.
int AnalogShownValue(const AnalogSources& analog, int channel, AnalogUnit unit);
// The shown text, e.g. "659.99", "010.0", "1000".
std::string AnalogValueText(const AnalogSources& analog, int channel, AnalogUnit unit);
// Resource string id of the unit text shown beside the value; 0 for none.
int AnalogUnitTextId(int channel, AnalogUnit unit);
// The caret line under the value.
std::string AnalogCaretText(int caret, int channel, AnalogUnit unit);
// "+" (up) or "-" on the digit under the caret; for V3..V5 the other views follow the edited one.
void AnalogStep(AnalogSources& analog, int channel, AnalogUnit unit, int caret, bool up);
// The four views of V3..V5 recomputed from their full-scale value (the Scale view).
void AnalogRecomputeViews(AnalogSources& analog, int channel);

// The encoder step E, 0..65535.
constexpr int kEncoderStepMax = 65535;
int EncoderStep(int e, int caret, bool up);
std::string EncoderValueText(int e);
std::string EncoderCaretText(int caret);
// "Set": E pulses more for each of H1..H4.
void AddEncoderPulses(EncoderPulses& pulses, int e);
