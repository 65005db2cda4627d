/*
 * Sends a port path to the TCP or the serial opener and keeps the checks both openers share:
 * splitting "HOST:PORT" and checking the line settings.
 */
#include "link/line_backend.h"

#include <algorithm>

LineOpening OpenLineBackend(const std::string& path, const LinkSettings& settings) {
    if (path.rfind(kTcpPortPrefix, 0) == 0) return OpenTcpLine(path.substr(std::string(kTcpPortPrefix).size()));
    return OpenSerialLine(path, settings);
}

bool SplitHostPort(const std::string& hostPort, std::string& host, std::string& port, std::string& error) {
    // The last colon splits, so "[::1]:502" gives host "[::1]", and then "::1" once the brackets
    // are taken off.
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size()) {
        error = "expected tcp://HOST:PORT";
        return false;
    }
    host = hostPort.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = hostPort.substr(colon + 1);
    // The resolver would take 99999 as 34463: a port is 1..65535 in decimal digits, nothing else.
    // 04001 is 2049 to some resolvers (octal): no leading zero either.
    const bool digits = port.size() <= 5 && port[0] != '0' &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The digit check runs first, so std::stol always gets at most five digits and cannot throw;
    // the earlier colon check means the port is never empty.
    if (!digits || std::stol(port) < 1 || std::stol(port) > 65535) {
        error = "port " + port + " is not 1..65535";
        return false;
    }
    return true;
}

bool LineSettingsValid(const LinkSettings& s) {
    const bool baud = s.baudRate == 4800 || s.baudRate == 9600 || s.baudRate == 19200 || s.baudRate == 38400;
    return baud && (s.dataBits == 7 || s.dataBits == 8) && s.parity >= kParityNone && s.parity <= kParityEven &&
           (s.stopBits == kOneStopBit || s.stopBits == kTwoStopBits);
}
