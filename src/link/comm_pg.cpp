#include "link/comm_pg.h"

#include "link/register_map.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

std::string PortDevicePath(int port) {
    if (port < 1 || port > 8) return {};
    std::string var = "KELMORA_COM" + std::to_string(port);
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
    return "/dev/ttyS" + std::to_string(port - 1);
}

namespace {
using Clock = std::chrono::steady_clock;

speed_t BaudConstant(int baud) {
    switch (baud) {
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        default: return B0;
    }
}

// Raw 8-bit-clean line with the chosen framing. Everything the settings do not name is left off:
// no flow control, no translation, no echo.
bool ConfigureLine(int fd, const LinkSettings& s) {
    speed_t speed = BaudConstant(s.baudRate);
    if (speed == B0) return false;
    if (s.dataBits != 7 && s.dataBits != 8) return false;
    if (s.parity < kParityNone || s.parity > kParityEven) return false;
    if (s.stopBits != kOneStopBit && s.stopBits != kTwoStopBits) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | (s.dataBits == 7 ? CS7 : CS8);
    if (s.parity != kParityNone) {
        t.c_cflag |= PARENB;
        if (s.parity == kParityOdd) t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (s.stopBits == kTwoStopBits) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

constexpr const char* kTcpPrefix = "tcp://";

// Drops what waits to be read: the serial driver's queue, or what the socket holds.
void FlushInput(int fd, bool socket) {
    if (!socket) {
        ::tcflush(fd, TCIFLUSH);
        return;
    }
    char buf[512];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// "HOST:PORT" to a connected, non-blocking socket; -1 with the reason ("Connection refused").
int ConnectTcp(const std::string& hostPort, std::string& error) {
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size()) {
        error = "expected tcp://HOST:PORT";
        return -1;
    }
    std::string host = hostPort.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string port = hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        error = ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    error = std::strerror(ECONNREFUSED);
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            // A device server that does not answer at all is given three seconds.
            pollfd w{fd, POLLOUT, 0};
            int soError = ETIMEDOUT;
            if (::poll(&w, 1, 3000) == 1) {
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            }
            rc = soError == 0 ? 0 : -1;
            errno = soError;
        }
        if (rc == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            break;
        }
        error = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

void DrainPipe(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

// A packet from the reader: arrival times of the frame's last and first byte, noise bytes skipped
// before the frame, then the frame. A purge acknowledgement carries noise -1 and the purge number
// instead of a frame.
struct PacketHead {
    std::int64_t at;
    std::int64_t start;
    std::int32_t noise;
    std::uint32_t purge;
};
constexpr int kPacketCapacity = static_cast<int>(sizeof(PacketHead)) + kReplyCapacity;

int FunctionOf(const RequestFrame& r) {
    return r.length >= 5 ? (HexDigitValue(r.text[3]) << 4 | HexDigitValue(r.text[4])) : -1;
}

// A frame equal to a read or multiple write request can only be the line's echo: the replies of
// these functions differ from their requests. Requests to station 0 get no reply at all.
bool OnlyEchoCanEqual(const RequestFrame& r) {
    const int f = FunctionOf(r);
    return r.Station() == kBroadcastStation || f == kReadHolding || f == kWriteMultiple;
}

bool SameRequest(const RequestFrame& a, const RequestFrame& b) { return a.View() == b.View(); }

// Whether one frame could be the reply to both requests: a read of as many registers from the
// same station (a read reply names no register), or a probe of the same station.
bool SharesReplies(const RequestFrame& a, const RequestFrame& b) {
    if (a.Station() != b.Station() || FunctionOf(a) != FunctionOf(b)) return false;
    if (FunctionOf(a) == kReadHolding) return a.View().substr(9, 4) == b.View().substr(9, 4);
    return FunctionOf(a) == kDiagnostics;
}

// A frame that a reply to this request could be.
bool CouldAnswer(const RequestFrame& r, const char* bytes, int length) {
    const ReplyFit fit = FitReply(r, bytes, length);
    return fit == ReplyFit::Answer || (fit == ReplyFit::Identical && !OnlyEchoCanEqual(r));
}
}  // namespace

CommPg::CommPg() = default;

CommPg::~CommPg() { ClosePort(); }

OpenPortResult CommPg::OpenPort(int port, const LinkSettings& settings) {
    std::string path = PortDevicePath(port);
    if (path.empty()) {
        path_.clear();
        openError_ = std::strerror(ENODEV);
        return OpenPortResult::OpenFailed;
    }
    return OpenDevice(path, settings);
}

OpenPortResult CommPg::OpenDevice(const std::string& path, const LinkSettings& settings) {
    if (fd_ >= 0) ClosePort();
    path_ = path;
    openError_.clear();
    socket_ = path.rfind(kTcpPrefix, 0) == 0;
    dropped_.store(false);
    int fd = socket_ ? ConnectTcp(path.substr(std::strlen(kTcpPrefix)), openError_)
                     : ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!socket_) openError_ = std::strerror(errno);
        return OpenPortResult::OpenFailed;
    }
    // Not shared: a second opener gets EBUSY (root excepted, as the kernel has it).
    if (!socket_) ::ioctl(fd, TIOCEXCL);
    if (!socket_ && !ConfigureLine(fd, settings)) {
        openError_ = std::strerror(errno ? errno : EINVAL);
        ::close(fd);
        return OpenPortResult::SetupFailed;
    }
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        openError_ = std::strerror(errno);
        ::close(fd);
        return OpenPortResult::OpenFailed;
    }
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, frames_) != 0) {
        openError_ = std::strerror(errno);
        CloseFd(wakePipe_[0]);
        CloseFd(wakePipe_[1]);
        ::close(fd);
        return OpenPortResult::OpenFailed;
    }
    const int bits = 1 + settings.dataBits + (settings.parity != kParityNone ? 1 : 0) +
                     (settings.stopBits == kTwoStopBits ? 2 : 1);
    charTimeUs_ = bits * 1000000 / std::max(settings.baudRate, 1);
    fd_ = fd;
    quietSince_ = Clock::now();
    echo_ = LineEcho::Unknown;
    credits_.clear();
    doubled_ = false;
    lastRequest_ = {};
    answered_ = {};
    return OpenPortResult::Opened;
}

bool CommPg::StartReader() {
    if (fd_ < 0) return false;
    if (reader_.joinable()) return true;
    readerRunning_.store(true);
    try {
        reader_ = std::thread([this] { ReaderLoop(); });
    } catch (const std::system_error&) {
        readerRunning_.store(false);
        ClosePort();
        return false;
    }
    return true;
}

void CommPg::ClosePort() {
    readerRunning_.store(false);
    if (reader_.joinable()) {
        Wake();
        reader_.join();
    }
    CloseFd(fd_);
    for (int* p : {wakePipe_, frames_}) {
        CloseFd(p[0]);
        CloseFd(p[1]);
    }
    credits_.clear();
    doubled_ = false;
}

void CommPg::Wake() {
    if (wakePipe_[1] < 0) return;
    char c = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
}

// ---- the reader thread -------------------------------------------------------------------------

void CommPg::ReaderLoop() {
    char frame[kReplyCapacity];
    int length = 0;
    bool inFrame = false;
    int noise = 0;
    Clock::time_point frameStart{};
    std::uint32_t purgeDone = 0;
    char chunk[512];
    char packet[kPacketCapacity];
    const auto send = [&](const PacketHead& head, const char* bytes, int n) {
        std::memcpy(packet, &head, sizeof head);
        if (n > 0) std::memcpy(packet + sizeof head, bytes, static_cast<std::size_t>(n));
        // A frame the caller never collects is dropped rather than stalling the line.
        const int flags = MSG_NOSIGNAL | (head.noise < 0 ? 0 : MSG_DONTWAIT);
        [[maybe_unused]] ssize_t sent = ::send(frames_[1], packet, sizeof head + static_cast<std::size_t>(n), flags);
    };
    while (readerRunning_.load(std::memory_order_acquire)) {
        const std::uint32_t purge = purgeRequest_.load(std::memory_order_acquire);
        if (purge != purgeDone) {
            FlushInput(fd_, socket_);
            inFrame = false;
            length = 0;
            noise = 0;
            purgeDone = purge;
            const std::int64_t now = Clock::now().time_since_epoch().count();
            send(PacketHead{now, now, -1, purge}, nullptr, 0);
        }
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) DrainPipe(wakePipe_[0]);
        if (!(fds[1].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n == 0 && socket_) {
            // The server closed the connection: nothing will come any more; requests time out and
            // the message says why.
            dropped_.store(true);
            pollfd wake{wakePipe_[0], POLLIN, 0};
            while (readerRunning_.load() && purgeRequest_.load() == purgeDone) ::poll(&wake, 1, 50), DrainPipe(wakePipe_[0]);
            continue;
        }
        if (n <= 0) {
            // The other end went away (a pseudo-terminal without master): do not spin.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto readAt = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == ':') {
                // A colon always starts a frame; an unfinished one before it was noise.
                if (inFrame) noise += length;
                inFrame = true;
                length = 0;
                frameStart = readAt;
            } else if (!inFrame) {
                ++noise;
                continue;
            }
            // At most 256 bytes are taken; the rest of an overlong frame is read past up to its LF.
            if (length < kReplyCapacity) frame[length++] = c;
            if (c == '\n') {
                send(PacketHead{Clock::now().time_since_epoch().count(), frameStart.time_since_epoch().count(), noise, 0},
                     frame, length);
                inFrame = false;
                length = 0;
                noise = 0;
            }
        }
    }
    if (fd_ >= 0) FlushInput(fd_, socket_);
}

// ---- the caller's side -------------------------------------------------------------------------

CommPg::Packet CommPg::Receive(Clock::time_point deadline, Frame& frame, std::uint32_t& ack) {
    char packet[kPacketCapacity];
    for (;;) {
        const ssize_t n = ::recv(frames_[0], packet, sizeof packet, MSG_DONTWAIT);
        if (n >= static_cast<ssize_t>(sizeof(PacketHead))) {
            PacketHead head;
            std::memcpy(&head, packet, sizeof head);
            if (head.noise < 0) {
                ack = head.purge;
                return Packet::Ack;
            }
            frame.at = Clock::time_point(Clock::duration(head.at));
            frame.start = Clock::time_point(Clock::duration(head.start));
            quietSince_ = std::max(quietSince_, frame.at);
            frame.noiseBefore = head.noise;
            frame.bytes.assign(packet + sizeof head, static_cast<std::size_t>(n) - sizeof head);
            return Packet::Frame;
        }
        const auto now = Clock::now();
        if (now >= deadline) return Packet::None;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        pollfd p{frames_[0], POLLIN, 0};
        ::poll(&p, 1, static_cast<int>((left + 999) / 1000));
    }
}

bool CommPg::NextFrame(Clock::time_point deadline, Frame& frame) {
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, frame, ack)) {
        case Packet::Frame: return true;
        case Packet::None: return false;
        case Packet::Ack: break;  // an acknowledgement nobody waits for any more
        }
    }
}

bool CommPg::Purge() {
    const std::uint32_t id = purgeRequest_.load(std::memory_order_relaxed) + 1;
    purgeRequest_.store(id, std::memory_order_release);
    Wake();
    const auto deadline = Clock::now() + kReplyTimeout;
    Frame f;
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, f, ack)) {
        case Packet::None: return false;
        case Packet::Ack:
            if (ack == id) return true;
            break;
        case Packet::Frame: JudgeSurplus(f); break;
        }
    }
}

bool CommPg::TakeLateCredit(const char* reply, int length, const RequestFrame* except) {
    const auto now = Clock::now();
    std::erase_if(credits_, [&](const LateCredit& c) { return c.until < now; });
    for (auto it = credits_.begin(); it != credits_.end(); ++it) {
        if (except && SameRequest(it->request, *except)) continue;
        if (CouldAnswer(it->request, reply, length)) {
            credits_.erase(it);
            return true;
        }
    }
    return false;
}

// A late reply to another request that this one's reply looks like would be taken for ours if it
// came while we wait: let it come first (or its time pass), where it cannot be mistaken.
void CommPg::AwaitLateReplies() {
    for (;;) {
        const auto now = Clock::now();
        std::erase_if(credits_, [&](const LateCredit& c) { return c.until < now; });
        Clock::time_point until{};
        for (const LateCredit& c : credits_)
            if (!SameRequest(c.request, request_) && SharesReplies(c.request, request_)) until = std::max(until, c.until);
        if (until == Clock::time_point{}) return;
        Frame f;
        if (NextFrame(until, f)) {
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
        }
    }
}

// A frame outside any wait, or after the wait had its answer. One that a late reply explains is
// harmless; one that could have answered the last request means the line delivers a request's
// reply more than once, and the answer taken may have been a stale one.
bool CommPg::JudgeSurplus(const Frame& frame) {
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    if (TakeLateCredit(bytes, length, nullptr)) return true;
    if ((lastRequest_.length > 0 && CouldAnswer(lastRequest_, bytes, length)) || CopyOfAnAnswer(bytes, length))
        doubled_ = true;
    return false;
}

bool CommPg::CopyOfAnAnswer(const char* bytes, int length) const {
    for (const RequestFrame& r : answered_)
        if (r.length > 0 && CouldAnswer(r, bytes, length)) return true;
    return false;
}

CommPg::Verdict CommPg::Judge(const Frame& frame, bool& echoSeen) {
    const char* bytes = frame.bytes.data();
    const int length = static_cast<int>(frame.bytes.size());
    log_.noiseBytes += frame.noiseBefore;
    switch (FitReply(request_, bytes, length)) {
    case ReplyFit::Corrupt: return Verdict::Answer;
    case ReplyFit::Foreign:
        if (TakeLateCredit(bytes, length, nullptr)) {
            ++log_.lateDropped;
        } else {
            ++log_.foreignDropped;
            // A second copy of the previous answer that this request's answer does not look like
            // (a read of another length): the line doubles, which the next request or the
            // command's last check reports.
            if (CopyOfAnAnswer(bytes, length)) doubled_ = true;
        }
        return Verdict::Skip;
    case ReplyFit::Answer:
        // Late replies that could pass for this one were waited out before the request went.
        if (!echoSeen && echo_ == LineEcho::Unknown) echo_ = LineEcho::NoEcho;
        return Verdict::Answer;
    case ReplyFit::Identical:
        break;
    }
    if (OnlyEchoCanEqual(request_)) {
        echo_ = LineEcho::Echoes;
        echoSeen = true;
        ++log_.echoesSkipped;
        return Verdict::Skip;
    }
    // 06 and 08: the drive's reply equals the request, so the echo comes first on a line that
    // echoes and is the only copy on one that does not.
    if (echoSeen) {
        echo_ = LineEcho::Echoes;
        return Verdict::Answer;
    }
    echoSeen = true;
    switch (echo_) {
    case LineEcho::Echoes: ++log_.echoesSkipped; return Verdict::Skip;
    case LineEcho::NoEcho: return Verdict::Answer;
    case LineEcho::Unknown: return Verdict::Tentative;
    }
    return Verdict::Skip;
}

bool CommPg::LearnEcho() {
    const RequestFrame asked = request_;
    request_ = ReadRunState(asked.Station());
    WriteRequest();
    bool answered = true;
    const auto deadline = Clock::now() + kReplyTimeout;
    Frame f;
    while (NextFrame(deadline, f)) {
        const char* bytes = f.bytes.data();
        const int length = static_cast<int>(f.bytes.size());
        if (asked.View() == f.bytes) {
            // The drive's own reply, after our echo and slower than we waited.
            echo_ = LineEcho::Echoes;
            break;
        }
        const ReplyFit fit = FitReply(request_, bytes, length);
        if (fit == ReplyFit::Identical) {
            // The line echoes: the one copy we had was our own request coming back. The drive's
            // reply may still come; it must not answer anything else.
            echo_ = LineEcho::Echoes;
            answered = false;
            credits_.push_back({asked, Clock::now() + kLateReplyHorizon});
            break;
        }
        if (fit != ReplyFit::Foreign) {
            echo_ = LineEcho::NoEcho;
            break;
        }
    }
    // On an echoing line the read's own reply is still to come.
    lastRequest_ = request_;
    if (echo_ == LineEcho::Echoes) credits_.push_back({request_, Clock::now() + kReplyTimeout});
    request_ = asked;
    return answered;
}

void CommPg::WriteRequest() {
    const char* p = request_.text;
    int left = request_.length;
    while (left > 0) {
        // A socket whose server went away must not raise SIGPIPE: the request just gets no answer.
        ssize_t n = socket_ ? ::send(fd_, p, static_cast<std::size_t>(left), MSG_NOSIGNAL)
                            : ::write(fd_, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd w{fd_, POLLOUT, 0};
            if (::poll(&w, 1, static_cast<int>(kReplyTimeout.count())) > 0) continue;
        }
        if (n <= 0) break;  // the reply will time out
        p += n;
        left -= static_cast<int>(n);
    }
    // The line is busy until the last character has left.
    quietSince_ = std::max(quietSince_, Clock::now() + std::chrono::microseconds(charTimeUs_ * request_.length));
}

void CommPg::Transact() {
    // 1. A gap before every request: the line has been quiet that long when it goes. The time since
    // the last byte counts, and so does the purge, which the reader does meanwhile.
    const auto gapEnd = std::min(quietSince_, Clock::now()) + kGap;
    status_ = {};
    problem_ = LineProblem::None;
    replyLength_ = 0;
    const int attempts = log_.attempts;
    log_ = {};
    log_.attempts = attempts;
    if (fd_ < 0 || !readerRunning_.load()) {
        std::this_thread::sleep_until(gapEnd);
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        return;
    }
    // 2. Throw away whatever is queued; frames that came since the last request are judged, those
    // of the rest of the gap too.
    if (!Purge()) {
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        return;
    }
    std::this_thread::sleep_until(gapEnd);
    Frame f;
    while (NextFrame(Clock::now(), f)) JudgeSurplus(f);
    AwaitLateReplies();
    if (doubled_) {
        doubled_ = false;
        status_.badFrame = true;
        problem_ = LineProblem::Doubled;
        return;
    }
    // 3. Send, and wait at most 500 ms for the answer.
    const auto written = Clock::now();
    WriteRequest();
    const auto deadline = written + kReplyTimeout;
    bool echoSeen = false;
    bool tentative = false;
    Clock::time_point graceEnd{};
    Frame answer;
    bool answered = false;
    for (;;) {
        const auto until = tentative ? std::min(deadline, graceEnd) : deadline;
        if (!NextFrame(until, f)) {
            if (tentative && LearnEcho()) answered = true;
            break;
        }
        // Begun before the request went: whatever it is, it answers something else.
        if (f.start < written) {
            log_.noiseBytes += f.noiseBefore;
            if (JudgeSurplus(f)) ++log_.lateDropped;
            continue;
        }
        const Verdict v = Judge(f, echoSeen);
        if (v == Verdict::Skip) continue;
        answer = f;
        if (v == Verdict::Answer) {
            answered = true;
            break;
        }
        // The one copy of a 06 or 08 request: the drive's reply should follow the line's echo
        // within a turnaround and a frame; give it that long before finding out which it was.
        tentative = true;
        graceEnd = f.at + std::chrono::milliseconds(50) +
                   std::chrono::microseconds(2LL * charTimeUs_ * (request_.length + 2));
    }
    if (!answered) {
        status_.timedOut = true;
        problem_ = LineProblem::TimedOut;
        credits_.push_back({request_, deadline + kLateReplyHorizon});
        if (!tentative) lastRequest_ = request_;
        return;
    }
    log_.roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(answer.at - written);
    replyLength_ = static_cast<int>(answer.bytes.size());
    std::memcpy(reply_, answer.bytes.data(), answer.bytes.size());
    lastRequest_ = request_;
    answered_[answeredNext_++ % answered_.size()] = request_;
    const ReplyCheck check = CheckReply(reply_, replyLength_);
    status_.badFrame = check.badFrame;
    status_.exception = check.exception;
    problem_ = check.badFrame ? LineProblem::Corrupt : check.exception ? LineProblem::Exception : LineProblem::None;
}

void CommPg::TransactRetried(int attempts) {
    if (request_.Station() == kBroadcastStation) attempts = 1;
    log_.attempts = 0;
    do {
        ++log_.attempts;
        Transact();
    } while ((status_.timedOut || status_.badFrame) && problem_ != LineProblem::Doubled && log_.attempts < attempts);
    if (observer_) observer_(request_, *this);
}

const ReplyStatus& CommPg::Send(const RequestFrame& frame, int attempts) {
    request_ = frame;
    TransactRetried(attempts);
    return status_;
}

std::chrono::milliseconds CommPg::SettleTime() const {
    // A doubled reply follows the first within a few frames' time; 40 characters cover the
    // longest reply the program reads in one go twice over, and 60 ms a USB adapter's latency
    // timer a few times over.
    return std::chrono::milliseconds(60) + std::chrono::milliseconds(2 * 40 * charTimeUs_ / 1000);
}

bool CommPg::ConfirmQuiet(std::chrono::milliseconds wait) {
    if (fd_ < 0 || !readerRunning_.load()) return true;
    const auto deadline = Clock::now() + wait;
    Frame f;
    while (NextFrame(deadline, f)) JudgeSurplus(f);
    if (!doubled_) return true;
    doubled_ = false;
    status_ = {};
    status_.badFrame = true;
    problem_ = LineProblem::Doubled;
    replyLength_ = 0;
    return false;
}
