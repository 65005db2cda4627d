// The drive models, keyed by their horsepower code (the value of parameter 15-00), with their
// ratings and the motor defaults that follow from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum class VoltageClass { V200, V400 };

enum class InputPhases { SingleOrThree, Three };

struct DriveModel {
    int32_t modelCode;
    VoltageClass voltageClass;
    int nameId;        // string with the model name
    int descriptionId; // string with the eight-line description
    // Ratings, written as the description writes them.
    const char* horsepower;
    const char* motorKw;
    const char* outputAmps;
    const char* capacityKva;
    InputPhases inputPhases;
    const char* powerLossSeconds;
};

// The model-dependent parameter defaults, scaled as their parameters store them.
struct ModelDefaultValues {
    int32_t ratedCurrent;       // 0-02, 1 decimal
    int32_t ratedPower;         // 0-03, 1 decimal
    int32_t ratedSpeed60Hz;     // 0-04 at 60 Hz, 2 decimals
    int32_t noLoadCurrent;      // 10-02, 1 decimal
    int32_t statorResistance;   // 14-00
    int32_t rotorResistance;    // 14-01
    int32_t magnetizingCurrent; // 14-03
    std::string ratedSpeedText; // 0-04 default text at 60 Hz, "14/17.10"
};

constexpr int kDriveModelCount = 26;
constexpr int kSelectableModelCount = 11;
// The code of selectable position 0, and of every position outside the list.
constexpr int32_t kFallbackModelCode = 1205;

// All 26 models in the order of their name strings.
const std::array<DriveModel, kDriveModelCount>& DriveModels();

const DriveModel* FindModel(int32_t modelCode);

// The models the model selection offers, as model codes in list order.
const std::array<int32_t, kSelectableModelCount>& SelectableModels();
// List position of a code; 0 when the code is not selectable.
int PositionOfCode(int32_t modelCode);
// Code at a list position; 1205 for position 0 and for anything outside 1..10.
int32_t CodeOfPosition(int position);

// None for a code the model table does not hold.
std::optional<ModelDefaultValues> ModelDefaults(int32_t modelCode);

// The model name from the string table; empty for an unknown code.
std::string ModelName(int32_t modelCode);
// The description from the string table; empty for an unknown code.
std::string ModelDescription(int32_t modelCode);
