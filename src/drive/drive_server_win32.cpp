// The emulator's line on Windows: a TCP listener with one client at a time, or a COM port. There is
// no pseudo-terminal here. The loop waits at most until the next byte or model step is due, in
// whole milliseconds, which is as fine as the waits of the system go.
#ifdef _WIN32

#include "drive/drive_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <timeapi.h>

#include <algorithm>

using Clock = std::chrono::steady_clock;

namespace {
constexpr std::uintptr_t kNone = ~std::uintptr_t{0};

SOCKET Sock(std::uintptr_t s) { return static_cast<SOCKET>(s); }

std::string SocketError() { return "Winsock error " + std::to_string(::WSAGetLastError()); }

// Whether the peer of a connected socket has closed its end (nothing left to read but the end).
bool PeerGone(SOCKET s) {
    char c;
    const int n = ::recv(s, &c, 1, MSG_PEEK);
    return n == 0 || (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK);
}
}  // namespace

bool DriveServer::Start(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Stop();
        return false;
    };
    if (running_.load()) return true;
    if (!options_.tcp.empty()) {
        std::string host, why;
        int port = 0;
        if (!ParseTcpAddress(options_.tcp, host, port, &why)) return fail("--tcp: " + why);
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return fail("Winsock is not available");
        winsock_ = true;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
            return fail("cannot listen on " + options_.tcp + ": no such address");
        SOCKET s = INVALID_SOCKET;
        for (addrinfo* a = found; a && s == INVALID_SOCKET; a = a->ai_next) {
            s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (s == INVALID_SOCKET) continue;
            if (::bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 || ::listen(s, 1) != 0) {
                ::closesocket(s);
                s = INVALID_SOCKET;
            }
        }
        ::freeaddrinfo(found);
        if (s == INVALID_SOCKET) return fail("cannot listen on " + options_.tcp + ": " + SocketError());
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        listener_ = static_cast<std::uintptr_t>(s);
        sockaddr_storage bound{};
        int len = sizeof bound;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
        port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        devicePath_ = ClientAddress(host, port);
    } else if (!options_.device.empty()) {
        LinkSettings line;
        line.baudRate = options_.baudRate;
        LineOpening opening = OpenSerialLine(options_.device, line);
        if (!opening.line) return fail("cannot open " + options_.device + ": " + opening.error);
        com_ = std::move(opening.line);
        devicePath_ = options_.device;
    } else {
        return fail("no pseudo-terminals on Windows: serve a COM port (--device COMn) or TCP (--tcp HOST:PORT)");
    }
    running_.store(true);
    thread_ = std::thread([this] { Loop(); });
    return true;
}

bool DriveServer::MakeLink(std::string* error) {
    if (error) *error = "--link needs a pseudo-terminal, which Windows does not have";
    return false;
}

void DriveServer::Stop() {
    running_.store(false);
    if (com_) com_->Wake();
    if (thread_.joinable()) thread_.join();
    for (std::uintptr_t* s : {&client_, &listener_}) {
        if (*s != kNone) ::closesocket(Sock(*s));
        *s = kNone;
    }
    com_.reset();
    if (winsock_) ::WSACleanup();
    winsock_ = false;
}

void DriveServer::DropClient() {
    // Seen by the loop within its next wait.
    dropClient_.store(true);
}

std::size_t DriveServer::WriteOut(const char* bytes, std::size_t n) {
    if (com_) {
        com_->Write(bytes, static_cast<int>(n), 500);
        return n;  // taken, or lost
    }
    if (client_ == kNone) return n;
    const int sent = ::send(Sock(client_), bytes, static_cast<int>(n), 0);
    if (sent == SOCKET_ERROR) return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : n;
    return static_cast<std::size_t>(sent);
}

void DriveServer::Loop() {
    // Waits of a millisecond mean a millisecond, not the default tick of 15.6 ms.
    ::timeBeginPeriod(1);
    char buf[512];
    BeginLoop();
    auto nextModel = Clock::now() + std::chrono::milliseconds(50);
    const auto closeClient = [&] {
        ::closesocket(Sock(client_));
        client_ = kNone;
        ForgetConnection();
    };
    while (running_.load()) {
        auto now = Clock::now();
        bool blocked = false;
        const auto nextOut = Transmit(now, blocked);
        if (now >= nextModel) {
            {
                std::lock_guard lock(mutex_);
                bus_.Advance(now);
            }
            ApplyTrips(now);
            nextModel = now + std::chrono::milliseconds(50);
        }
        const auto wakeAt = blocked ? std::min(nextModel, Clock::now() + std::chrono::milliseconds(1))
                                    : std::min(nextOut, nextModel);
        const auto waitUs = std::chrono::duration_cast<std::chrono::microseconds>(wakeAt - Clock::now()).count();
        const int waitMs = static_cast<int>(std::clamp<long long>((waitUs + 999) / 1000, 0, 50));
        if (com_) {
            const int n = com_->Read(buf, sizeof buf, waitMs);
            if (n > 0) TakeBytes(buf, static_cast<std::size_t>(n), Clock::now());
            // A device that went away: do not spin on it.
            if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (dropClient_.exchange(false) && client_ != kNone) {
            closeClient();
            continue;
        }
        WSAPOLLFD fds[2] = {{Sock(listener_), POLLRDNORM, 0}, {Sock(client_), POLLRDNORM, 0}};
        const ULONG count = client_ != kNone ? 2 : 1;
        if (::WSAPoll(fds, count, waitMs) <= 0) continue;
        if (fds[0].revents & POLLRDNORM) {
            const SOCKET client = ::accept(Sock(listener_), nullptr, nullptr);
            // One client at a time, as a device server in raw mode takes it. A client that has
            // already hung up but whose end this loop has not read yet makes way for the next one.
            if (client != INVALID_SOCKET && client_ != kNone && !PeerGone(Sock(client_))) {
                ::closesocket(client);
            } else if (client != INVALID_SOCKET) {
                if (client_ != kNone) ::closesocket(Sock(client_));
                u_long nonBlocking = 1;
                ::ioctlsocket(client, FIONBIO, &nonBlocking);
                const BOOL one = TRUE;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
                client_ = static_cast<std::uintptr_t>(client);
                ForgetConnection();
                continue;
            }
        }
        if (count < 2) continue;
        if (fds[1].revents & (POLLRDNORM | POLLHUP | POLLERR)) {
            const int n = ::recv(Sock(client_), buf, sizeof buf, 0);
            if (n > 0) TakeBytes(buf, static_cast<std::size_t>(n), Clock::now());
            // The client left (or its connection broke): the next one may connect.
            if (n == 0 || (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)) closeClient();
        }
    }
    ::timeEndPeriod(1);
}

#endif
