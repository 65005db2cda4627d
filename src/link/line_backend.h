// What the line needs of a device, and nothing more: bytes out, bytes in with a wait that another
// thread can cut short. Every rule of the line (reply matching, late and doubled replies, echo,
// time-outs) sits above this in CommPg, once for all devices. The device is chosen by the port
// name: "tcp://HOST:PORT" is a serial device server in raw TCP mode, anything else a serial port
// (termios on POSIX systems, "\\.\COMn" on Windows).
#pragma once

#include "link/link_settings.h"

#include <memory>
#include <string>
#include <vector>

enum class OpenPortResult {
    Opened,
    OpenFailed,   // "COM%d Port is open fail"
    SetupFailed,  // "Link Protocol fail": the port is closed again
};

class LineBackend {
public:
    virtual ~LineBackend() = default;
    // Waits up to timeoutMs (negative: no limit) for bytes, then reads what has come, at most
    // capacity. The count read; 0 when nothing came in time or Wake() cut the wait short; -1 when
    // the other end is gone (a server that closed the connection, a device that went away).
    virtual int Read(char* buffer, int capacity, int timeoutMs) = 0;
    // Ends the wait of a Read on another thread; given while no Read waits, it ends the next one.
    virtual void Wake() = 0;
    // Sends every byte, waiting at most timeoutMs for room; false when not all of them went.
    virtual bool Write(const char* bytes, int length, int timeoutMs) = 0;
    virtual bool IsSocket() const = 0;
};

struct LineOpening {
    std::unique_ptr<LineBackend> line;  // null when the open failed
    OpenPortResult result = OpenPortResult::OpenFailed;
    std::string error;                  // the system's reason, for the message's detail line
};

constexpr const char* kTcpPortPrefix = "tcp://";

// Why an open was refused because someone else has the line; the messages of both fronts show it.
constexpr const char* kLineInUse = "in use by another program";
constexpr const char* kServerBusy = "busy: the device server is serving another client";
// How long a new connection is watched for the device server closing it again.
constexpr int kBusyWaitMs = 100;

// Opens the device the path names and sets the line up from the settings.
LineOpening OpenLineBackend(const std::string& path, const LinkSettings& settings);

// What a device path or "tcp://HOST:PORT" leads to, as keys that are equal for two spellings of
// one line: the device (after every link) or, for a device server, each address and port the
// host resolves to. Two ports are the same line when they share a key.
std::vector<std::string> LineIdentities(const std::string& path);

// ---- what the backends share -----------------------------------------------------------------
// "HOST:PORT" or "[IPV6]:PORT" into its parts; false with the reason when it is not one.
bool SplitHostPort(const std::string& hostPort, std::string& host, std::string& port, std::string& error);
// 7 or 8 data bits, none/odd/even parity, one or two stop bits, one of the drives' baud rates.
bool LineSettingsValid(const LinkSettings& settings);
// The platform's part of OpenLineBackend.
LineOpening OpenSerialLine(const std::string& path, const LinkSettings& settings);
LineOpening OpenTcpLine(const std::string& hostPort);
