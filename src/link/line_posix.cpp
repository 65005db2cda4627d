// The line's devices on POSIX systems: a serial port through termios, a device server through a
// BSD socket. Both are file descriptors watched with poll(), woken through a pipe.
#ifndef _WIN32

#include "link/line_backend.h"

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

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
    if (!LineSettingsValid(s)) return false;
    const speed_t speed = BaudConstant(s.baudRate);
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

class FdLine final : public LineBackend {
public:
    FdLine(int fd, int wakeRead, int wakeWrite, bool socket) : fd_(fd), wake_{wakeRead, wakeWrite}, socket_(socket) {}
    ~FdLine() override {
        // The exclusive mode stays on the terminal after the last close: the next opener of the
        // port, another program among them, must find it free.
        if (!socket_) ::ioctl(fd_, TIOCNXCL);
        for (int fd : {fd_, wake_[0], wake_[1]}) ::close(fd);
    }

    int Read(char* buffer, int capacity, int timeoutMs) override {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0) return 0;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (!(fds[1].revents & (POLLIN | POLLERR | POLLHUP))) return 0;
        const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(capacity));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        // Nothing at all after poll said there was: a socket closed by the server, or a serial
        // device that went away (a pseudo-terminal without its master, a USB adapter pulled out).
        return -1;
    }

    void Wake() override {
        char c = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }

    bool Write(const char* p, int left, int timeoutMs) override {
        while (left > 0) {
            // A socket whose server went away must not raise SIGPIPE: the request just gets no answer.
            const ssize_t n = socket_ ? ::send(fd_, p, static_cast<std::size_t>(left), MSG_NOSIGNAL)
                                      : ::write(fd_, p, static_cast<std::size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd w{fd_, POLLOUT, 0};
                if (::poll(&w, 1, timeoutMs) > 0) continue;
            }
            if (n <= 0) return false;
            p += n;
            left -= static_cast<int>(n);
        }
        return true;
    }

    bool IsSocket() const override { return socket_; }

private:
    int fd_;
    int wake_[2];  // caller -> reader: stop waiting
    bool socket_;
};

LineOpening WithWakePipe(int fd, bool socket, OpenPortResult failure) {
    LineOpening o;
    int wake[2];
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        o.error = std::strerror(errno);
        o.result = failure;
        ::close(fd);
        return o;
    }
    o.line = std::make_unique<FdLine>(fd, wake[0], wake[1], socket);
    o.result = OpenPortResult::Opened;
    return o;
}

} // namespace

LineOpening OpenSerialLine(const std::string& path, const LinkSettings& settings) {
    LineOpening o;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A terminal in exclusive mode refuses every further opener but root.
        o.error = errno == EBUSY ? kLineInUse : std::strerror(errno);
        return o;
    }
    // One program owns a line: a second one would take the first one's replies as its own. The
    // advisory lock holds against root and every program that asks for it; the exclusive mode of
    // the terminal also against those that do not.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        o.error = errno == EWOULDBLOCK ? kLineInUse : std::strerror(errno);
        ::close(fd);
        return o;
    }
    ::ioctl(fd, TIOCEXCL);
    if (!ConfigureLine(fd, settings)) {
        o.error = std::strerror(errno ? errno : EINVAL);
        o.result = OpenPortResult::SetupFailed;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return o;
    }
    return WithWakePipe(fd, false, OpenPortResult::OpenFailed);
}

LineOpening OpenTcpLine(const std::string& hostPort) {
    LineOpening o;
    std::string host, port;
    if (!SplitHostPort(hostPort, host, port, o.error)) return o;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        o.error = ::gai_strerror(rc);
        return o;
    }
    int fd = -1;
    o.error = std::strerror(ECONNREFUSED);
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
        o.error = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0) return o;
    // A device server that serves another client takes the connection and closes it at once.
    pollfd r{fd, POLLIN, 0};
    char peek = 0;
    if (::poll(&r, 1, kBusyWaitMs) == 1 && ::recv(fd, &peek, 1, MSG_PEEK) <= 0) {
        o.error = kServerBusy;
        ::close(fd);
        return o;
    }
    o.error.clear();
    return WithWakePipe(fd, true, OpenPortResult::OpenFailed);
}

std::vector<std::string> LineIdentities(const std::string& path) {
    if (path.rfind(kTcpPortPrefix, 0) == 0) {
        std::string host, port, error;
        if (!SplitHostPort(path.substr(std::string(kTcpPortPrefix).size()), host, port, error)) return {path};
        const std::string number = std::to_string(std::stol(port));
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        std::vector<std::string> keys;
        if (::getaddrinfo(host.c_str(), number.c_str(), &hints, &found) == 0) {
            for (addrinfo* a = found; a; a = a->ai_next) {
                char text[NI_MAXHOST];
                if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
                    keys.push_back(std::string("tcp ") + text + " " + number);
            }
            ::freeaddrinfo(found);
        }
        if (keys.empty()) keys.push_back("tcp " + host + " " + number);
        return keys;
    }
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0)
        return {S_ISCHR(st.st_mode) ? "char " + std::to_string(st.st_rdev)
                                    : "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino)};
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return {"path " + (ec ? path : real.string())};
}

#endif
