/*
 * Turns a fault code into display text, using the drive's own name when one exists and otherwise a
 * formatted unknown-fault message.
 */
#include "params/fault_text.h"

#include "model/res_text.h"
#include "params/parameter_catalogue.h"
#include "res/string_ids.h"

#include <cstdio>

std::string FaultDisplayText(int faultCode) {
    if (faultCode == 0) return {};
    std::string text = FaultText(faultCode);
    if (!text.empty()) return text;
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, LoadString(res::kStrUnknownFault).c_str(), faultCode);
    return unknown;
}
