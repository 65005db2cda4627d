// Private to the window layer: the scale arithmetic both charts share.
#pragma once

#include <cmath>

namespace gui {

// 1, 2 or 5 times a power of ten, at least v: axis ends a reader takes in at a glance.
inline double NiceAbove(double v) {
    if (v <= 0) return 0;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= v * (1 - 1e-12)) return m * p;
    return 10 * p;
}

} // namespace gui
