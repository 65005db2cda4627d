#include "link/line_messages.h"

#include "model/res_text.h"
#include "res/string_ids.h"

#include <cstdio>

namespace {
std::string Format(int id, int station, int attempts) {
    char text[200];
    std::snprintf(text, sizeof text, ResText(id).c_str(), station, attempts);
    return text;
}
}  // namespace

std::string PortFailureDetail(const CommPg& comm) {
    char text[300];
    std::snprintf(text, sizeof text, ResText(res::kStrDeviceReason).c_str(),
                  comm.OpenedPath().empty() ? "?" : comm.OpenedPath().c_str(), comm.OpenError().c_str());
    return text;
}

std::string ExchangeFailureDetail(const CommPg& comm, int station) {
    const int attempts = comm.LastExchange().attempts;
    if (comm.Dropped() && comm.Problem() == LineProblem::TimedOut) {
        char text[300];
        std::snprintf(text, sizeof text, ResText(res::kStrConnectionDropped).c_str(), comm.OpenedPath().c_str());
        return text;
    }
    switch (comm.Problem()) {
    case LineProblem::TimedOut: return Format(res::kStrStationNoAnswer, station, attempts);
    case LineProblem::Corrupt: return Format(res::kStrStationBadChecksum, station, attempts);
    case LineProblem::Doubled: return Format(res::kStrStationDoubled, station, attempts);
    case LineProblem::None:
    case LineProblem::Exception: break;
    }
    return {};
}
