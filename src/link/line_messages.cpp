/*
 * Turns the last failure of a CommPg into one line of text for the user, filling resource format
 * strings with snprintf. A port that would not open is described by its path and the open error. A
 * failed exchange is described by its LineProblem, and a timeout further by the connection
 * dropping, the device vanishing, or the log's note of what came instead of an answer.
 */
#include "link/line_messages.h"

#include "model/res_text.h"
#include "res/string_ids.h"

#include <cstdio>

namespace {
// The resource string must take the station and then the attempt count, both as ints; longer text
// is cut at 199 characters.
std::string Format(int id, int station, int attempts) {
    char text[200];
    std::snprintf(text, sizeof text, ResText(id).c_str(), station, attempts);
    return text;
}
}  // namespace

std::string PortFailureDetail(const CommPg& comm) {
    char text[300];
    // With no path recorded, "?" stands in its place.
    std::snprintf(text, sizeof text, ResText(res::kStrDeviceReason).c_str(),
                  comm.OpenedPath().empty() ? "?" : comm.OpenedPath().c_str(), comm.OpenError().c_str());
    return text;
}

std::string ExchangeFailureDetail(const CommPg& comm, int station) {
    const ExchangeLog& log = comm.LastExchange();
    const int attempts = log.attempts;
    char text[300];
    // A dropped connection or a vanished device is reported before any note, since no station
    // could have answered.
    if (comm.Problem() == LineProblem::TimedOut && (comm.Dropped() || comm.Vanished())) {
        std::snprintf(text, sizeof text, ResText(comm.Dropped() ? res::kStrConnectionDropped : res::kStrDeviceVanished).c_str(),
                      comm.OpenedPath().c_str());
        return text;
    }
    switch (comm.Problem()) {
    case LineProblem::TimedOut:
        // Something came that was no answer: say what, it points at the wiring or the address.
        switch (log.note) {
        case LineNote::OtherStation:
            std::snprintf(text, sizeof text, ResText(res::kStrReplyFromOtherStation).c_str(), log.otherStation,
                          station, attempts);
            return text;
        case LineNote::OtherFunction: return Format(res::kStrReplyOtherFunction, station, attempts);
        case LineNote::WrongLength: return Format(res::kStrReplyWrongLength, station, attempts);
        case LineNote::NoLineEnd: return Format(res::kStrReplyNoLineEnd, station, attempts);
        case LineNote::Vanished:
        // These notes get the plain no-answer message.
        case LineNote::None: break;
        }
        return Format(res::kStrStationNoAnswer, station, attempts);
    case LineProblem::Corrupt: return Format(res::kStrStationBadChecksum, station, attempts);
    case LineProblem::Doubled: return Format(res::kStrStationDoubled, station, attempts);
    case LineProblem::None:
    // No problem and a refused request both give an empty detail.
    case LineProblem::Exception: break;
    }
    return {};
}
