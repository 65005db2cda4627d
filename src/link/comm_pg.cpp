#include "link/comm_pg.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

std::string PortDevicePath(int port) {
    if (port < 1 || port > 8) return {};
    std::string var = "KELMORA_COM" + std::to_string(port);
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
    return "/dev/ttyS" + std::to_string(port - 1);
}

namespace {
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

void DrainPipe(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}
}  // namespace

CommPg::CommPg() = default;

CommPg::~CommPg() { ClosePort(); }

OpenPortResult CommPg::OpenPort(int port, const LinkSettings& settings) {
    std::string path = PortDevicePath(port);
    if (path.empty()) return OpenPortResult::OpenFailed;
    return OpenDevice(path, settings);
}

OpenPortResult CommPg::OpenDevice(const std::string& path, const LinkSettings& settings) {
    if (fd_ >= 0) ClosePort();
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenPortResult::OpenFailed;
    // Not shared: a second opener gets EBUSY (root excepted, as the kernel has it).
    ::ioctl(fd, TIOCEXCL);
    if (!ConfigureLine(fd, settings)) {
        ::close(fd);
        return OpenPortResult::SetupFailed;
    }
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(fd);
        return OpenPortResult::OpenFailed;
    }
    if (::pipe2(signalPipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        CloseFd(wakePipe_[0]);
        CloseFd(wakePipe_[1]);
        ::close(fd);
        return OpenPortResult::OpenFailed;
    }
    fd_ = fd;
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
    replyGate_.store(0);
    if (reader_.joinable()) {
        Wake(wakePipe_[1]);
        reader_.join();
    }
    CloseFd(fd_);
    for (int* p : {wakePipe_, signalPipe_}) {
        CloseFd(p[0]);
        CloseFd(p[1]);
    }
    awaitingReply_.store(0);
}

void CommPg::Wake(int fd) {
    if (fd < 0) return;
    char c = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] ssize_t n = ::write(fd, &c, 1);
}

void CommPg::DrainSignals() {
    if (signalPipe_[0] >= 0) DrainPipe(signalPipe_[0]);
}

template <class Pred>
bool CommPg::WaitUntil(std::chrono::steady_clock::time_point deadline, Pred pred) {
    using namespace std::chrono;
    for (;;) {
        if (pred()) return true;
        auto now = steady_clock::now();
        if (now >= deadline) return pred();
        auto left = duration_cast<microseconds>(deadline - now).count();
        int ms = static_cast<int>((left + 999) / 1000);
        pollfd p{signalPipe_[0], POLLIN, 0};
        ::poll(&p, 1, ms);
        DrainSignals();
    }
}

void CommPg::Transact() {
    using namespace std::chrono;
    // 1. A gap before every request.
    std::this_thread::sleep_for(kGap);
    // 2.
    status_ = {};
    if (fd_ < 0 || !readerRunning_.load()) {
        status_.timedOut = true;
        return;
    }
    // 3. Throw away whatever is queued, a late reply to an earlier request above all. The reader
    // makes the purge so that nothing it is reading can slip past it.
    DrainSignals();
    std::uint32_t purge = purgeRequest_.load(std::memory_order_relaxed) + 1;
    purgeRequest_.store(purge, std::memory_order_release);
    Wake(wakePipe_[1]);
    if (!WaitUntil(steady_clock::now() + kReplyTimeout,
                   [&] { return purgeDone_.load(std::memory_order_acquire) == purge; })) {
        status_.timedOut = true;
        return;
    }
    // 4. Open the gate for this request, then write.
    std::uint32_t id = ++lastRequestId_;
    if (id == 0) id = ++lastRequestId_;
    replyLength_.store(0, std::memory_order_release);
    awaitingReply_.store(id, std::memory_order_release);
    replyGate_.store(id, std::memory_order_release);
    Wake(wakePipe_[1]);
    const char* p = request_.text;
    int left = request_.length;
    while (left > 0) {
        ssize_t n = ::write(fd_, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the reply will time out
        p += n;
        left -= static_cast<int>(n);
    }
    // 5. Wait for the reader, at most 500 ms on the monotonic clock.
    auto deadline = steady_clock::now() + kReplyTimeout;
    WaitUntil(deadline, [&] { return awaitingReply_.load(std::memory_order_acquire) != id; });
    // 6. Close the gate. Whoever clears awaitingReply first decides: the reader with a reply, or
    // this thread with a time-out.
    replyGate_.store(0, std::memory_order_release);
    std::uint32_t expected = id;
    if (awaitingReply_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
        status_.timedOut = true;
        Wake(wakePipe_[1]);  // stop watching the port; late bytes stay queued for the next purge
        return;
    }
    // 7, 8.
    ReplyCheck check = CheckReply(reply_, replyLength_.load(std::memory_order_acquire));
    status_.badFrame = check.badFrame;
    status_.exception = check.exception;
}

void CommPg::TransactRetried(int attempts) {
    if (request_.Station() == kBroadcastStation) attempts = 1;
    int made = 0;
    do {
        Transact();
        ++made;
    } while ((status_.timedOut || status_.badFrame) && made < attempts);
}

const ReplyStatus& CommPg::Send(const RequestFrame& frame, int attempts) {
    request_ = frame;
    TransactRetried(attempts);
    return status_;
}

void CommPg::ReaderLoop() {
    char frame[kReplyCapacity];
    int frameLength = 0;
    std::uint32_t frameId = 0;
    char chunk[512];
    while (readerRunning_.load(std::memory_order_acquire)) {
        std::uint32_t purge = purgeRequest_.load(std::memory_order_acquire);
        if (purge != purgeDone_.load(std::memory_order_relaxed)) {
            ::tcflush(fd_, TCIFLUSH);
            frameLength = 0;
            purgeDone_.store(purge, std::memory_order_release);
            Wake(signalPipe_[1]);
        }
        std::uint32_t gate = replyGate_.load(std::memory_order_acquire);
        bool open = gate != 0 && awaitingReply_.load(std::memory_order_acquire) == gate;
        if (gate != frameId) {
            frameId = gate;
            frameLength = 0;
        }
        // With the gate closed the port is not watched: bytes stay queued until the next purge.
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {open ? fd_ : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) DrainPipe(wakePipe_[0]);
        if (!open || !(fds[1].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) {
            // The other end went away (a pseudo-terminal without master): do not spin.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        bool complete = false;
        for (ssize_t i = 0; i < n && !complete; ++i) {
            // At most 256 bytes are taken; the rest of an overlong reply is read past up to its LF.
            if (frameLength < kReplyCapacity) frame[frameLength++] = chunk[i];
            complete = chunk[i] == '\n';
        }
        if (!complete) continue;
        // Only the request whose open gate this copy began under may be completed by it.
        if (replyGate_.load(std::memory_order_acquire) == frameId &&
            awaitingReply_.load(std::memory_order_acquire) == frameId) {
            std::memcpy(reply_, frame, static_cast<std::size_t>(frameLength));
            replyLength_.store(frameLength, std::memory_order_release);
            std::uint32_t expected = frameId;
            if (awaitingReply_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) Wake(signalPipe_[1]);
        }
        frameLength = 0;
    }
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}
