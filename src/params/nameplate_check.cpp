#include "params/nameplate_check.h"

#include "model/res_text.h"
#include "params/drive_models.h"
#include "params/parameter_set.h"
#include "res/string_ids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A rating as the model table writes it ("17.5"), scaled by ten.
int32_t Tenths(const char* rating) { return static_cast<int32_t>(std::lround(std::strtod(rating, nullptr) * 10)); }

// How far beyond the drive's own rating a motor's value may go: a drive runs a smaller motor
// well, and a somewhat larger one at reduced load, never one of three times its current or power.
constexpr int32_t kMargin = 3;
constexpr int32_t kRegisterTop = 0xFFFF;
constexpr int32_t kHighestFrequency = 6500; // 650.0 Hz, the drive's top output frequency

} // namespace

std::optional<NameplateRange> NameplateRangeOf(ParameterCode code, int32_t modelCode) {
    const DriveModel* model = FindModel(modelCode);
    switch (code.Key()) {
    case 1: {
        // Twice the class's rated voltage: 440.0 V on the 200 V class, 880.0 V on the 400 V class.
        const int32_t classVolts = (model && model->voltageClass == VoltageClass::V200) ? 2200 : 4400;
        return NameplateRange{1, 2 * classVolts};
    }
    case 2: return NameplateRange{1, model ? kMargin * Tenths(model->outputAmps) : kRegisterTop};
    case 3: return NameplateRange{1, model ? kMargin * Tenths(model->motorKw) : kRegisterTop};
    case 5: return NameplateRange{1, kHighestFrequency};
    default: return std::nullopt;
    }
}

std::string NameplateProblem(ParameterCode code, int32_t value, int32_t modelCode) {
    const std::optional<NameplateRange> range = NameplateRangeOf(code, modelCode);
    if (!range || (value >= range->low && value <= range->high)) return {};
    const ValueFormat format = FormatOf(code);
    char text[320];
    std::snprintf(text, sizeof text, ResText(res::kStrNameplateRefused).c_str(), CodeName(code).c_str(),
                  ParameterName(code).c_str(), FormatValue(value, format).c_str(),
                  FormatValue(range->low, format).c_str(), FormatValue(range->high, format).c_str());
    return text;
}

std::vector<std::string> NameplateProblems(const ParameterSet& set) {
    std::vector<std::string> out;
    for (int index : {1, 2, 3, 5}) {
        const ParameterCode code{0, index};
        std::string why = NameplateProblem(code, set.Row(code).setting, set.modelCode);
        if (!why.empty()) out.push_back(std::move(why));
    }
    return out;
}
