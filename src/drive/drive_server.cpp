#include "drive/drive_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#endif

using Clock = std::chrono::steady_clock;

#ifndef _WIN32
namespace {

// Whether the peer of a connected socket has closed its end (nothing left to read but the end).
bool PeerGone(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void MakeRaw(int fd, int baud) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    speed_t speed = baud == 4800 ? B4800 : baud == 9600 ? B9600 : baud == 19200 ? B19200 : B38400;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(fd, TCSANOW, &t);
}
// A listening socket on host and port; the port it got in port. -1 with errno set on failure.
int Listen(const std::string& host, int& port) {
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
            const int keep = errno;
            ::close(fd);
            fd = -1;
            errno = keep;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}
bool IsPseudoTerminalLink(const std::string& path) {
    char target[256];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind("/dev/pts/", 0) == 0;
}
}  // namespace
#endif

// What a client connects to: a wildcard host stands for this machine, an IPv6 address goes in
// brackets, so that the printed address is one kelmora-cli takes as it is.
std::string DriveServer::ClientAddress(const std::string& host, int port) {
    std::string shown = host;
    if (shown == "0.0.0.0") shown = "127.0.0.1";
    if (shown == "::") shown = "::1";
    if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";
    return "tcp://" + shown + ":" + std::to_string(port);
}


bool ParseTcpAddress(const std::string& text, std::string& host, int& port, std::string* error) {
    const auto fail = [&](const char* why) {
        if (error) *error = "\"" + text + "\" " + why;
        return false;
    };
    std::size_t colon = text.rfind(':');
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 != colon) return fail("is not [IPV6]:PORT");
        host = text.substr(1, close - 1);
        if (host.empty()) return fail("has no address between the brackets");
    } else {
        if (colon == std::string::npos) return fail("is not HOST:PORT");
        host = text.substr(0, colon);
        if (host.find(':') != std::string::npos) return fail("has an IPv6 address without brackets ([ADDRESS]:PORT)");
        if (host.empty()) host = "127.0.0.1";
    }
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(digits) > 65535)
        return fail("needs a port of 0..65535");
    port = std::stoi(digits);
    return true;
}

DriveServer::DriveServer(DriveServerOptions options) : options_(std::move(options)) {
    for (int s : options_.stations) {
        const auto own = options_.identities.find(s);
        bus_.AddStation(s, own == options_.identities.end() ? options_.identity : own->second);
        bus_.Station(s)->SetAnalogInputs(options_.analog[0], options_.analog[1], options_.analog[2]);
    }
    for (const FaultRule& f : options_.faults) bus_.AddFault(f);
}

DriveServer::~DriveServer() { Stop(); }

std::chrono::nanoseconds DriveServer::CharTime(int n) const {
    if (!options_.pacing) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(static_cast<long long>(n) * 10 * 1000000000LL / std::max(options_.baudRate, 1));
}

#ifndef _WIN32
bool DriveServer::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + std::strerror(errno);
        Stop();
        return false;
    };
    if (running_.load()) return true;
    if (!options_.tcp.empty()) {
        std::string host, why;
        int port = 0;
        if (!ParseTcpAddress(options_.tcp, host, port, &why)) {
            if (error) *error = "--tcp: " + why;
            Stop();
            return false;
        }
        listen_ = Listen(host, port);
        if (listen_ < 0) return fail("cannot listen on " + options_.tcp);
        devicePath_ = ClientAddress(host, port);
    } else if (options_.device.empty()) {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return fail("cannot open a pseudo-terminal");
        char name[128];
        if (ptsname_r(fd_, name, sizeof name) != 0) return fail("no pseudo-terminal name");
        devicePath_ = name;
        // Raw before anyone opens it: no echo of our replies, no CR/LF translation.
        slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slaveKeep_ < 0) return fail("cannot open " + devicePath_);
        MakeRaw(slaveKeep_, options_.baudRate);
    } else {
        fd_ = ::open(options_.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return fail("cannot open " + options_.device);
        MakeRaw(fd_, options_.baudRate);
        devicePath_ = options_.device;
    }
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) return fail("no pipe");
    if (!options_.linkPath.empty() && options_.device.empty() && options_.tcp.empty() && !MakeLink(error)) {
        Stop();
        return false;
    }
    running_.store(true);
    thread_ = std::thread([this] { Loop(); });
    return true;
}

bool DriveServer::MakeLink(std::string* error) {
    const std::string& path = options_.linkPath;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !(S_ISLNK(st.st_mode) && IsPseudoTerminalLink(path))) {
        if (error) *error = "--link " + path + ": something else is there (not a link to a pseudo-terminal); it is left as it is";
        return false;
    }
    // Made aside and renamed over the old link, so the path never names anything but a link.
    const std::string temp = path + ".kelmora-drive-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(devicePath_.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot link " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Only ours is removed on Stop.
    linkMade_ = true;
    return true;
}

void DriveServer::Stop() {
    running_.store(false);
    if (thread_.joinable()) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    if (linkMade_) {
        linkMade_ = false;
        char target[256];
        ssize_t n = ::readlink(options_.linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == devicePath_) ::unlink(options_.linkPath.c_str());
    }
    for (int* fd : {&fd_, &slaveKeep_, &listen_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void DriveServer::DropClient() {
    dropClient_.store(true);
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
}

#endif

void DriveServer::AddFault(const FaultRule& rule) {
    std::lock_guard lock(mutex_);
    bus_.AddFault(rule);
}

void DriveServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    bus_.ClearFaults();
}

int DriveServer::RequestsHandled() {
    std::lock_guard lock(mutex_);
    return bus_.RequestsHandled();
}

void DriveServer::WithBus(const std::function<void(DriveBus&)>& f) {
    std::lock_guard lock(mutex_);
    f(bus_);
}

void DriveServer::TakeBytes(const char* data, std::size_t n, Clock::time_point now) {
    for (std::size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (c == ':') {
            // A colon always starts a frame; whatever came before it was noise.
            partial_.clear();
            partialStart_ = now;
        }
        if (partial_.empty() && c != ':') continue;
        partial_ += c;
        if (partial_.size() > 600) partial_.clear();
        if (c != '\n') continue;
        // On a real line the last byte arrives one frame-time after the first.
        Clock::time_point end =
            std::max(partialStart_ + CharTime(static_cast<int>(partial_.size())), now);
        BusAnswer answer;
        {
            std::lock_guard lock(mutex_);
            answer = bus_.Handle(partial_, end);
        }
        // The station asked, for its own turnaround: the two hex digits after the ':'.
        const int station = partial_.size() > 3 ? static_cast<int>(std::strtol(partial_.substr(1, 2).c_str(), nullptr, 16)) : 0;
        partial_.clear();
        if (!answer.echo.empty()) {
            // The adapter echoes each byte as it goes out: the echo ends with the request.
            Pending echo;
            echo.start = end - CharTime(static_cast<int>(answer.echo.size()));
            echo.bytes = std::move(answer.echo);
            Enqueue(std::move(echo));
        }
        if (answer.reply) Schedule(std::move(*answer.reply), station, end);
    }
}

void DriveServer::Schedule(BusReply reply, int station, Clock::time_point requestEnd) {
    Pending p;
    const auto own = options_.stationTurnarounds.find(station);
    const auto turnaround = own != options_.stationTurnarounds.end() ? own->second : options_.turnaround;
    p.start = requestEnd + turnaround + reply.delay;
    p.bytes = std::move(reply.bytes);
    p.repeatAfter = reply.repeatAfter;
    Enqueue(std::move(p));
}

void DriveServer::ForgetConnection() {
    pending_.clear();
    partial_.clear();
    lineFree_ = {};
}

void DriveServer::Enqueue(Pending p) {
    if (pending_.size() >= kMaxPendingReplies) return;
    auto at = std::upper_bound(pending_.begin(), pending_.end(), p.start,
                               [](Clock::time_point t, const Pending& q) { return t < q.start; });
    // Bytes already on the line keep their place at the front.
    if (at == pending_.begin() && !pending_.empty() && pending_.front().sent > 0) ++at;
    pending_.insert(at, std::move(p));
}

Clock::time_point DriveServer::Transmit(Clock::time_point now, bool& blocked) {
    blocked = false;
    while (!pending_.empty()) {
        Pending& p = pending_.front();
        if (p.sent == 0) {
            if (p.start > now) return p.start;
            // The line is one wire: a reply waits until the previous one has left.
            if (lineFree_ > p.start) p.start = lineFree_;
            if (p.start > now) return p.start;
        }
        // Send every byte whose time has come.
        std::size_t due = p.bytes.size();
        if (options_.pacing) {
            auto elapsed = now - p.start;
            // A byte is handed over once its last bit would have left the wire.
            due = std::min(p.bytes.size(), static_cast<std::size_t>(elapsed / CharTime(1)));
        }
        if (due > p.sent) {
            p.sent += WriteOut(p.bytes.data() + p.sent, due - p.sent);
            // A reader that stopped reading: wait for room rather than try again at once.
            if (p.sent < due) {
                blocked = true;
                return now;
            }
        }
        if (p.sent >= p.bytes.size()) {
            lineFree_ = p.start + CharTime(static_cast<int>(p.bytes.size()));
            std::optional<Pending> again;
            if (p.repeatAfter) {
                // From when the last byte really left, which a blocked line may have delayed.
                again.emplace();
                again->start = std::max(lineFree_, now) + *p.repeatAfter;
                again->bytes = std::move(p.bytes);
            }
            pending_.pop_front();
            if (again) Enqueue(std::move(*again));
            continue;
        }
        return p.start + CharTime(static_cast<int>(p.sent) + 1);
    }
    return Clock::time_point::max();
}

void DriveServer::ApplyTrips(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (; tripsDone_ < options_.trips.size(); ++tripsDone_) {
        const DriveTrip& trip = options_.trips[tripsDone_];
        if (now - started_ < trip.after) break;
        if (DriveStation* drive = bus_.Station(trip.station)) drive->SetFault(trip.code);
    }
}

void DriveServer::BeginLoop() {
    {
        std::lock_guard lock(mutex_);
        bus_.Advance(Clock::now());
    }
    started_ = Clock::now();
    std::stable_sort(options_.trips.begin(), options_.trips.end(),
                     [](const DriveTrip& a, const DriveTrip& b) { return a.after < b.after; });
    ApplyTrips(started_);
}

#ifndef _WIN32
std::size_t DriveServer::WriteOut(const char* bytes, std::size_t n) {
    ssize_t sent = listen_ >= 0 ? ::send(fd_, bytes, n, MSG_NOSIGNAL) : ::write(fd_, bytes, n);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return n;  // lost
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

void DriveServer::Loop() {
    // Bytes are paced a quarter of a millisecond apart at 38400 baud: the default 50 us timer slack
    // per wake-up would add up to a visible delay per reply.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    char buf[512];
    BeginLoop();
    auto nextModel = Clock::now() + std::chrono::milliseconds(50);
    while (running_.load()) {
        auto now = Clock::now();
        bool blocked = false;
        auto nextOut = Transmit(now, blocked);
        if (now >= nextModel) {
            {
                std::lock_guard lock(mutex_);
                bus_.Advance(now);
            }
            ApplyTrips(now);
            nextModel = now + std::chrono::milliseconds(50);
        }
        // Blocked output is due already: room on the line, a request, the model or Stop wake us.
        auto wakeAt = blocked ? nextModel : std::min(nextOut, nextModel);
        auto waitUs = std::chrono::duration_cast<std::chrono::microseconds>(wakeAt - Clock::now()).count();
        timespec ts{};
        if (waitUs > 0) {
            ts.tv_sec = waitUs / 1000000;
            ts.tv_nsec = (waitUs % 1000000) * 1000;
        }
        auto lineEvents = static_cast<short>(POLLIN | (blocked ? POLLOUT : 0));
        pollfd fds[3] = {{fd_, lineEvents, 0}, {wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        int r = ppoll(fds, listen_ >= 0 ? 3 : 2, &ts, nullptr);
        if (r <= 0) continue;
        if (fds[1].revents & POLLIN) {
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        if (listen_ >= 0 && dropClient_.exchange(false) && fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            ForgetConnection();
            continue;
        }
        if (listen_ >= 0 && (fds[2].revents & POLLIN)) {
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // One client at a time, as a device server in raw mode takes it. A client that has
            // already hung up but whose end this loop has not read yet makes way for the next one:
            // a command that follows another at once must not be turned away.
            if (client >= 0 && fd_ >= 0 && !PeerGone(fd_)) {
                ::close(client);
            } else if (client >= 0) {
                if (fd_ >= 0) ::close(fd_);
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                fd_ = client;
                ForgetConnection();
            }
        }
        if (fd_ < 0) continue;
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) TakeBytes(buf, static_cast<std::size_t>(n), Clock::now());
            // The client left (or its connection broke): the next one may connect.
            if (listen_ >= 0 && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))) {
                ::close(fd_);
                fd_ = -1;
                ForgetConnection();
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            if (listen_ >= 0) {
                // A client whose connection broke.
                ::close(fd_);
                fd_ = -1;
                ForgetConnection();
                continue;
            }
            // A device that went away: do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}
#endif
