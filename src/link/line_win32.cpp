// The line's devices on Windows: a serial port ("\\.\COMn") with overlapped I/O, and a device
// server through Winsock. The reader waits on the device's event and a wake-up event at once.
#ifdef _WIN32

#include "link/line_backend.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <timeapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call only measures, the second fills a string
// of that size. Empty input skips both calls, and a failed measure (n <= 0) also yields an empty
// string.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The system's text for an error code, without its trailing line break.
std::string ErrorText(DWORD code) {
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer
    // through the argument, hence the cast of &text; that buffer must go back through LocalFree.
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code the system has no text for gives "error N". The trim below removes line breaks,
    // spaces and a final period, so the text can be set inside a sentence.
    std::string s = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) ::LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

// A negative time-out waits without end; 0 checks once and returns at once.
DWORD WaitTime(int timeoutMs) { return timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs); }

// The line's waits are milliseconds (the gap, a probe's silence, the end of a reply); the system's
// own tick is 15.6 ms unless a program asks for finer while it needs it.
struct FineTimer {
    // timeBeginPeriod and timeEndPeriod must pair. Each open line holds one FineTimer as a member,
    // so the finer tick lasts exactly as long as some line is open. Copying is deleted so that one
    // request is never ended twice.
    FineTimer() { ::timeBeginPeriod(1); }
    ~FineTimer() { ::timeEndPeriod(1); }
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;
};

// ---- serial port -------------------------------------------------------------------------------

class SerialLine final : public LineBackend {
public:
    // Takes ownership of the port and the three events; the destructor closes all four.
    SerialLine(HANDLE port, HANDLE readDone, HANDLE writeDone, HANDLE wake)
        : port_(port), readDone_(readDone), writeDone_(writeDone), wake_(wake) {}
    // Cancels every I/O on the port, then waits (TRUE) for a posted read to end. Without that
    // wait, the driver could still write into readOv_ and in_ after this object is freed.
    ~SerialLine() override {
        ::CancelIoEx(port_, nullptr);
        if (pending_) {
            DWORD n = 0;
            ::GetOverlappedResult(port_, &readOv_, &n, TRUE);
        }
        ::CloseHandle(port_);
        for (HANDLE h : {readDone_, writeDone_, wake_}) ::CloseHandle(h);
    }

    // One overlapped read stays posted across calls: a wake-up or a time-out leaves it waiting,
    // and the next call collects what it got.
    int Read(char* buffer, int capacity, int timeoutMs) override {
        if (!pending_) {
            // A fresh OVERLAPPED for each posted read; its event is the manual-reset readDone_,
            // which the wait below watches.
            readOv_ = {};
            readOv_.hEvent = readDone_;
            DWORD n = 0;
            if (::ReadFile(port_, in_, sizeof in_, &n, &readOv_)) return Hand(buffer, capacity, n);
            // Any failure other than "pending" means the port is unusable, reported as -1 like a
            // vanished device.
            if (::GetLastError() != ERROR_IO_PENDING) return -1;
            pending_ = true;
        }
        const HANDLE events[2] = {readDone_, wake_};
        // Only readDone_ (WAIT_OBJECT_0) collects data. A wake-up, a time-out or a failed wait
        // returns 0 and leaves the read posted, so no byte that arrives later is lost.
        const DWORD r = ::WaitForMultipleObjects(2, events, FALSE, WaitTime(timeoutMs));
        if (r != WAIT_OBJECT_0) return 0;
        pending_ = false;
        DWORD n = 0;
        // FALSE: the event already says the read ended, so this only fetches the count. A read
        // cancelled by CancelIoEx or a purge ends with ERROR_OPERATION_ABORTED and counts as
        // nothing read, not as a lost line.
        if (!::GetOverlappedResult(port_, &readOv_, &n, FALSE))
            return ::GetLastError() == ERROR_OPERATION_ABORTED ? 0 : -1;
        return Hand(buffer, capacity, n);
    }

    void Wake() override { ::SetEvent(wake_); }

    // One overlapped write with writeDone_. A write that finishes at once is checked for its full
    // length right away.
    bool Write(const char* bytes, int length, int timeoutMs) override {
        OVERLAPPED ov{};
        ov.hEvent = writeDone_;
        DWORD n = 0;
        if (::WriteFile(port_, bytes, static_cast<DWORD>(length), &n, &ov)) return n == static_cast<DWORD>(length);
        if (::GetLastError() != ERROR_IO_PENDING) return false;
        // On a time-out the write is cancelled, then GetOverlappedResult with TRUE waits until it
        // has really ended, because ov lives on this stack frame. The call succeeds only if every
        // byte went out.
        if (::WaitForSingleObject(writeDone_, WaitTime(timeoutMs)) != WAIT_OBJECT_0) ::CancelIoEx(port_, &ov);
        return ::GetOverlappedResult(port_, &ov, &n, TRUE) && n == static_cast<DWORD>(length);
    }

    bool IsSocket() const override { return false; }

private:
    // A read completed with nothing is the driver's time-out: nothing came.
    int Hand(char* buffer, int capacity, DWORD n) {
        // Copies at most capacity bytes from in_; n = 0 gives 0, "nothing came".
        const int count = std::min(static_cast<int>(n), capacity);
        std::memcpy(buffer, in_, static_cast<std::size_t>(count));
        return count;
    }

    HANDLE port_;
    HANDLE readDone_;
    HANDLE writeDone_;
    HANDLE wake_;
    // Keeps the 1 ms system tick for as long as this line exists.
    FineTimer timer_;
    OVERLAPPED readOv_{};
    // True from posting a read until Read or the destructor collects it; while true, readOv_ and
    // in_ belong to the driver.
    bool pending_ = false;
    // The posted read's target; one read brings at most 512 bytes.
    char in_[512];
};

// Starts from the port's current DCB, so fields not set here keep the driver's values. Returns
// false with no system error when the settings fail LineSettingsValid.
bool ConfigurePort(HANDLE port, const LinkSettings& s) {
    if (!LineSettingsValid(s)) return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb)) return false;
    // Raw 8-bit-clean line with the chosen framing; no flow control, no replaced characters.
    dcb.BaudRate = static_cast<DWORD>(s.baudRate);
    dcb.ByteSize = static_cast<BYTE>(s.dataBits);
    dcb.Parity = s.parity == kParityOdd ? ODDPARITY : s.parity == kParityEven ? EVENPARITY : NOPARITY;
    dcb.StopBits = s.stopBits == kTwoStopBits ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = s.parity != kParityNone;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    // DTR and RTS are held on as steady levels; they are not used for flow control.
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(port, &dcb)) return false;
    // A read waits for its first byte as long as it takes (the caller's own waits are on the
    // read's event, with the wake-up beside it) and returns once the line has been quiet for a
    // millisecond after the last one: a frame, or the part of it that has come.
    COMMTIMEOUTS t{};
    // With both totals at 0, only the 1 ms gap between bytes ends a read once its first byte has
    // come. Write totals at 0 set no driver limit; Write's own wait bounds a write.
    t.ReadIntervalTimeout = 1;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 0;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = 0;
    if (!::SetCommTimeouts(port, &t)) return false;
    ::PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    // The purge above drops stale bytes and aborts any I/O left from an earlier user; its result
    // does not affect success.
    return true;
}

// ---- TCP device server -------------------------------------------------------------------------

struct Winsock {
    bool ok = false;
    // WSAStartup asks for version 2.2. ok records whether it succeeded, so that cleanup is only
    // paired with a successful start.
    Winsock() {
        WSADATA data;
        ok = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (ok) ::WSACleanup();
    }
};

bool WinsockReady() {
    // A function-local static: the first caller starts Winsock once, initialisation is
    // thread-safe, and cleanup runs at program exit.
    static Winsock winsock;
    return winsock.ok;
}

class SocketLine final : public LineBackend {
public:
    // Owns the socket, its network event and the wake-up event; the destructor closes all three.
    SocketLine(SOCKET s, WSAEVENT readable, HANDLE wake) : socket_(s), readable_(readable), wake_(wake) {}
    ~SocketLine() override {
        ::closesocket(socket_);
        ::WSACloseEvent(readable_);
        ::CloseHandle(wake_);
    }

    // Tries recv first. When there is nothing yet, it waits once on readable_ or the wake-up and
    // then tries again. A second WSAEWOULDBLOCK after that one wait returns 0.
    int Read(char* buffer, int capacity, int timeoutMs) override {
        for (bool waited = false;; waited = true) {
            const int n = ::recv(socket_, buffer, capacity, 0);
            if (n > 0) return n;
            // recv returns 0 only after the server's orderly close, which is reported like a lost
            // device.
            if (n == 0) return -1;  // the server closed the connection
            if (::WSAGetLastError() != WSAEWOULDBLOCK) return -1;
            if (waited) return 0;
            const HANDLE events[2] = {readable_, wake_};
            // A wake-up (WAIT_OBJECT_0 + 1), a time-out or a failure returns 0 without a second
            // recv.
            if (::WaitForMultipleObjects(2, events, FALSE, WaitTime(timeoutMs)) != WAIT_OBJECT_0) return 0;
            // WSAEnumNetworkEvents resets readable_. Without it, the event would stay signalled
            // and later waits would return at once.
            WSANETWORKEVENTS happened{};
            ::WSAEnumNetworkEvents(socket_, readable_, &happened);
        }
    }

    void Wake() override { ::SetEvent(wake_); }

    bool Write(const char* p, int left, int timeoutMs) override {
        while (left > 0) {
            const int n = ::send(socket_, p, left, 0);
            // The socket is non-blocking, so a full send buffer gives WSAEWOULDBLOCK. WSAPoll then
            // waits up to timeoutMs for room, and if no room comes, n is SOCKET_ERROR and the
            // write fails.
            if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
                WSAPOLLFD w{socket_, POLLWRNORM, 0};
                if (::WSAPoll(&w, 1, timeoutMs) > 0) continue;
            }
            if (n <= 0) return false;
            // send may take only part of the data; the loop carries on with the rest.
            p += n;
            left -= n;
        }
        return true;
    }

    bool IsSocket() const override { return true; }

private:
    SOCKET socket_;
    WSAEVENT readable_;
    HANDLE wake_;
    FineTimer timer_;
};

} // namespace

LineOpening OpenSerialLine(const std::string& path, const LinkSettings& settings) {
    LineOpening o;
    // "COM12" is reachable only through the device namespace.
    std::string device = path;
    // Adds the device-namespace prefix to names starting with "COM" in any case that are longer
    // than three characters and not already starting with "\\". "com12" becomes "\\.\com12"; "COM"
    // alone stays as it is.
    if (device.rfind("\\\\", 0) != 0 && device.size() > 3 && _strnicmp(device.c_str(), "COM", 3) == 0)
        device = "\\\\.\\" + device;
    // Not shared: a second opener is refused.
    const HANDLE port = ::CreateFileW(Wide(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Sharing mode 0 means another opener gets access denied or a sharing violation; both are
        // reported as the line being in use.
        o.error = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? kLineInUse : ErrorText(code);
        return o;
    }
    if (!ConfigurePort(port, settings)) {
        const DWORD code = ::GetLastError();
        // When ConfigurePort failed its own settings check, no system code may be set, and the
        // error falls back to ERROR_INVALID_PARAMETER.
        o.error = ErrorText(code ? code : ERROR_INVALID_PARAMETER);
        o.result = OpenPortResult::SetupFailed;
        ::CloseHandle(port);
        return o;
    }
    // The completion events are manual-reset, as overlapped I/O uses them. wake is auto-reset, so
    // one wait consumes one wake-up.
    const HANDLE readDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE writeDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!readDone || !writeDone || !wake) {
        o.error = ErrorText(::GetLastError());
        for (HANDLE h : {readDone, writeDone, wake, port})
            if (h) ::CloseHandle(h);
        return o;
    }
    // From here on, the SerialLine owns the port and all three events.
    o.line = std::make_unique<SerialLine>(port, readDone, writeDone, wake);
    o.result = OpenPortResult::Opened;
    return o;
}

LineOpening OpenTcpLine(const std::string& hostPort) {
    LineOpening o;
    std::string host, port;
    if (!SplitHostPort(hostPort, host, port, o.error)) return o;
    // Winsock must be started before getaddrinfo or any socket call.
    if (!WinsockReady()) {
        o.error = "Winsock is not available";
        return o;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        o.error = ErrorText(static_cast<DWORD>(rc));
        return o;
    }
    SOCKET s = INVALID_SOCKET;
    // The error kept when the address list yields no usable socket; each failed connect below
    // replaces it with its own.
    o.error = ErrorText(WSAECONNREFUSED);
    for (addrinfo* a = found; a; a = a->ai_next) {
        s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        int rc = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        int error = rc == 0 ? 0 : ::WSAGetLastError();
        if (rc != 0 && error == WSAEWOULDBLOCK) {
            // A device server that does not answer at all is given three seconds.
            WSAPOLLFD w{s, POLLWRNORM, 0};
            error = WSAETIMEDOUT;
            // If the poll does not report the socket writable, error stays WSAETIMEDOUT. Otherwise
            // SO_ERROR gives the connect's outcome, with 0 meaning connected.
            if (::WSAPoll(&w, 1, 3000) == 1) {
                int len = sizeof error;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
            }
        }
        if (error == 0) {
            // TCP_NODELAY sends each short frame at once instead of holding it to join with later
            // data.
            const BOOL one = TRUE;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
            break;
        }
        o.error = ErrorText(static_cast<DWORD>(error));
        ::closesocket(s);
        s = INVALID_SOCKET;
    }
    ::freeaddrinfo(found);
    if (s == INVALID_SOCKET) return o;
    // A device server that serves another client takes the connection and closes it at once.
    WSAPOLLFD r{s, POLLRDNORM, 0};
    char peek = 0;
    // Only a readable socket whose peek finds end of stream or an error counts as busy. Silence
    // for kBusyWaitMs passes. MSG_PEEK leaves any real byte for Read.
    if (::WSAPoll(&r, 1, kBusyWaitMs) == 1 && ::recv(s, &peek, 1, MSG_PEEK) <= 0) {
        o.error = kServerBusy;
        ::closesocket(s);
        return o;
    }
    const WSAEVENT readable = ::WSACreateEvent();
    const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // WSAEventSelect signals readable_ for incoming data and for closure, so Read also wakes when
    // the server hangs up. It also keeps the socket non-blocking.
    if (readable == WSA_INVALID_EVENT || !wake || ::WSAEventSelect(s, readable, FD_READ | FD_CLOSE) != 0) {
        o.error = ErrorText(::GetLastError());
        if (readable != WSA_INVALID_EVENT) ::WSACloseEvent(readable);
        if (wake) ::CloseHandle(wake);
        ::closesocket(s);
        return o;
    }
    // Clears the last connect error left from trying earlier addresses.
    o.error.clear();
    o.line = std::make_unique<SocketLine>(s, readable, wake);
    o.result = OpenPortResult::Opened;
    return o;
}

// Turns a line name into keys, so that two names for the same line compare equal. For TCP, each
// resolved address gives "tcp <numeric address> <port>". The port passes through stol, so "007"
// becomes "7". If nothing resolves, one key is built from the host text.
std::vector<std::string> LineIdentities(const std::string& path) {
    if (path.rfind(kTcpPortPrefix, 0) == 0) {
        std::string host, port, error;
        if (!SplitHostPort(path.substr(std::string(kTcpPortPrefix).size()), host, port, error)) return {path};
        const std::string number = std::to_string(std::stol(port));
        std::vector<std::string> keys;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (WinsockReady() && ::getaddrinfo(host.c_str(), number.c_str(), &hints, &found) == 0) {
            for (addrinfo* a = found; a; a = a->ai_next) {
                char text[NI_MAXHOST];
                if (::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, sizeof text, nullptr, 0,
                                  NI_NUMERICHOST) == 0)
                    keys.push_back(std::string("tcp ") + text + " " + number);
            }
            ::freeaddrinfo(found);
        }
        if (keys.empty()) keys.push_back("tcp " + host + " " + number);
        return keys;
    }
    // "COM3", "\\.\COM3" and "com3" are one port: names of the device namespace, in any case.
    std::string name = path;
    // "\\.\COM3" becomes "COM3". A name with no '\', '/' or ':' left is taken as a device name.
    if (name.rfind("\\\\.\\", 0) == 0) name = name.substr(4);
    const bool device = name.find_first_of("\\/:") == std::string::npos;
    if (!device) {
        std::wstring full(MAX_PATH, L'\0');
        // GetFullPathNameW returns the length without the terminator when the path fits. A result
        // of 0 or MAX_PATH and above leaves name as given.
        const DWORD n = ::GetFullPathNameW(Wide(path).c_str(), MAX_PATH, full.data(), nullptr);
        if (n > 0 && n < MAX_PATH) {
            full.resize(n);
            name.clear();
            // Characters outside ASCII become '?', so two paths that differ only there give the
            // same key.
            for (wchar_t c : full) name += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    // Upper case throughout, so "com3" and "COM3" give one key.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {(device ? "device " : "path ") + name};
}

#endif
