/*
 * Drives a serial or TCP line to a device. A reader thread reads the line, cuts the bytes into
 * frames with timestamps and queues them in handed_ under handMutex_. On the caller's side,
 * Receive, NextFrame and Sync take the frames from that queue. A Sync request makes the reader
 * drain the line and then queue a marker entry with noise -1, so the caller knows every earlier
 * byte was delivered. Frames that arrive during a Sync are held in synced_ and returned first by
 * NextFrame. The call order is OpenPort or OpenDevice, then StartReader, then Send. OpenSimulated
 * instead attaches the protocol core to a driver.
 */
#include "link/comm_pg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

std::string PortDevicePath(int port) {
    // Only ports 1 to 8 are valid; any other number returns an empty path, which OpenPort reports
    // as no device.
    if (port < 1 || port > 8) return {};
    std::string var = "KELMORA_COM" + std::to_string(port);
    // A non-empty environment variable named after the port replaces the default path. Without
    // one, port 3 becomes \\.\COM3 on Windows and /dev/ttyS2 elsewhere.
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
#ifdef _WIN32
    return "\\\\.\\COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

namespace {
using Clock = LineClock;

// Frames the caller has not collected; beyond this the reader drops new ones rather than grow
// without bound when nobody reads the line.
constexpr std::size_t kHandedCapacity = 1024;

}  // namespace

CommPg::CommPg() {
    // A slow device server can be given more than the derived probe time without a rebuild.
    if (const int ms = ProbeTimeoutFromEnvironment()) core_.SetProbeSilence(std::chrono::milliseconds(ms));
    // The core is attached to this line before any port is open, using the current character time.
    core_.Attach(this, charTimeUs_, false);
}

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
    // A port that is open is closed first, which stops its reader.
    if (line_) ClosePort();
    path_ = path;
    openError_.clear();
    socket_ = path.rfind(kTcpPortPrefix, 0) == 0;
    dropped_.store(false);
    LineOpening opening = OpenLineBackend(path, settings);
    if (!opening.line) {
        openError_ = opening.error;
        return opening.result;
    }
    // A character takes a start bit, the data bits, a parity bit if any, and one or two stop bits.
    // For example, 8 data bits, no parity and 1 stop bit at 9600 baud give 10 bits and 10 *
    // 1000000 / 9600 = 1041 µs. The max with 1 keeps a baud rate of 0 from dividing by zero.
    const int bits = 1 + settings.dataBits + (settings.parity != kParityNone ? 1 : 0) +
                     (settings.stopBits == kTwoStopBits ? 2 : 1);
    charTimeUs_ = bits * 1000000 / std::max(settings.baudRate, 1);
    line_ = std::move(opening.line);
    {
        std::lock_guard lock(handMutex_);
        // Frames left over from an earlier line are dropped before the core is attached again.
        handed_.clear();
    }
    woken_ = false;
    vanished_.store(false);
    core_.Attach(this, charTimeUs_, socket_);
    return OpenPortResult::Opened;
}

void CommPg::OpenSimulated(LineDriver& driver, int charTimeUs) {
    ClosePort();
    path_ = "simulated";
    openError_.clear();
    socket_ = false;
    charTimeUs_ = charTimeUs;
    // No reader runs here; the core talks to the driver directly until ClosePort attaches it to
    // this line again.
    simulated_ = true;
    core_.Attach(&driver, charTimeUs, false);
}

bool CommPg::StartReader() {
    if (!line_) return false;
    // Calling this a second time does not start a second reader.
    if (reader_.joinable()) return true;
    readerRunning_.store(true);
    try {
        reader_ = std::thread([this] { ReaderLoop(); });
    } catch (const std::system_error&) {
        readerRunning_.store(false);
        // If the thread cannot be created, the port closes, so no open line is left without a
        // reader.
        ClosePort();
        return false;
    }
    return true;
}

void CommPg::ClosePort() {
    // A simulated link only gives the core back to the line; it has no reader or line to close.
    if (simulated_) {
        simulated_ = false;
        core_.Detach();
        core_.Attach(this, charTimeUs_, socket_);
        return;
    }
    readerRunning_.store(false);
    if (reader_.joinable()) {
        // The reader is woken so that a blocking read returns, and it is joined before line_ is
        // reset, because it reads through line_ until it stops.
        Wake();
        reader_.join();
    }
    line_.reset();
    {
        std::lock_guard lock(handMutex_);
        handed_.clear();
    }
    synced_.clear();
    core_.Detach();
}

void CommPg::Wake() {
    if (!line_) return;
    // The line's own wake interrupts a read in progress. The flag ends the 50 ms wait the reader
    // uses once the line is gone.
    line_->Wake();
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wakeReady_.notify_one();
}

// ---- the reader thread -------------------------------------------------------------------------

void CommPg::ReaderLoop() {
    FrameCutter cutter;
    std::uint32_t syncDone = 0;
    char chunk[512];
    const auto send = [&](Handed&& h) {
        {
            std::lock_guard lock(handMutex_);
            // A frame the caller never collects is dropped rather than stalling the line.
            if (h.noise >= 0 && handed_.size() >= kHandedCapacity) return;
            handed_.push_back(std::move(h));
        }
        handReady_.notify_one();
    };
    const auto take = [&](const char* bytes, int n) {
        const auto readAt = Clock::now();
        bytesIn_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        cutter.Take(bytes, n, readAt, [&](LineFrame&& f) {
            send(Handed{Clock::now().time_since_epoch().count(), f.start.time_since_epoch().count(), f.noiseBefore, 0,
                        std::move(f.bytes)});
        });
        // The start and length of a frame still being cut are published for other threads.
        partialStart_.store(cutter.PartialStart().time_since_epoch().count(), std::memory_order_relaxed);
        partialLength_.store(cutter.PartialLength(), std::memory_order_release);
    };
    // Takes what the line gives within the wait, then whatever else it holds now; false when the
    // other end is gone.
    const auto readAvailable = [&](int timeoutMs) {
        // The first read waits timeoutMs, and later ones wait 0, until a read returns nothing. A
        // negative result marks a socket as dropped and a serial line as vanished.
        for (int wait = timeoutMs;; wait = 0) {
            const int n = line_->Read(chunk, sizeof chunk, wait);
            if (n > 0) {
                take(chunk, n);
                continue;
            }
            if (n == 0) return true;
            (socket_ ? dropped_ : vanished_).store(true);
            return false;
        }
    };
    while (readerRunning_.load(std::memory_order_acquire)) {
        if (dropped_.load() || vanished_.load()) {
            // A line that is gone is not watched any more, only the caller.
            std::unique_lock lock(wakeMutex_);
            wakeReady_.wait_for(lock, std::chrono::milliseconds(50), [&] { return woken_; });
            woken_ = false;
        } else {
            // -1 blocks until bytes arrive or Wake interrupts the read.
            readAvailable(-1);
        }
        const std::uint32_t sync = syncRequest_.load(std::memory_order_acquire);
        // A new sync request is acknowledged once, with its own id; requests made between two
        // passes are covered by the newest id.
        if (sync != syncDone) {
            // Everything that came before the request is handed over ahead of the acknowledgement.
            if (!dropped_.load() && !vanished_.load()) readAvailable(0);
            syncDone = sync;
            const std::int64_t now = Clock::now().time_since_epoch().count();
            send(Handed{now, now, -1, sync, {}});
        }
    }
}

// ---- what the core asks of the line --------------------------------------------------------------

CommPg::Packet CommPg::Receive(Clock::time_point deadline, LineFrame& frame, std::uint32_t& ack) {
    Handed h;
    {
        std::unique_lock lock(handMutex_);
        while (handed_.empty()) {
            const auto now = Clock::now();
            // Only when the queue is empty at the deadline is the result None.
            if (now >= deadline) return Packet::None;
            // Waits are whole milliseconds, rounded up, as the line's timings have always had them.
            handReady_.wait_for(lock, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        h = std::move(handed_.front());
        handed_.pop_front();
    }
    // A negative noise count marks a sync acknowledgement rather than a frame.
    if (h.noise < 0) {
        ack = h.sync;
        return Packet::Ack;
    }
    // The stored tick counts are rebuilt into time points of the same clock.
    frame.at = Clock::time_point(Clock::duration(h.at));
    frame.start = Clock::time_point(Clock::duration(h.start));
    frame.noiseBefore = h.noise;
    frame.bytes = std::move(h.bytes);
    return Packet::Frame;
}

bool CommPg::NextFrame(Clock::time_point deadline, LineFrame& frame) {
    // Frames held back during a Sync come first, in the order they arrived.
    if (!synced_.empty()) {
        frame = std::move(synced_.front());
        synced_.pop_front();
        return true;
    }
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, frame, ack)) {
        case Packet::Frame: return true;
        case Packet::None: return false;
        case Packet::Ack: break;  // an acknowledgement nobody waits for any more
        }
    }
}

bool CommPg::Sync() {
    // Each sync gets the next id, and the reader is woken so that a blocking read does not delay
    // the acknowledgement.
    const std::uint32_t id = syncRequest_.load(std::memory_order_relaxed) + 1;
    syncRequest_.store(id, std::memory_order_release);
    Wake();
    const auto deadline = Clock::now() + kReplyTimeout;
    LineFrame f;
    std::uint32_t ack = 0;
    for (;;) {
        switch (Receive(deadline, f, ack)) {
        case Packet::None: return false;
        case Packet::Ack:
            // Acknowledgements of earlier syncs are skipped; only this id ends the wait.
            if (ack == id) return true;
            break;
        // Frames that arrive before the acknowledgement are kept for NextFrame rather than lost.
        case Packet::Frame: synced_.push_back(std::move(f)); break;
        }
    }
}

void CommPg::Write(const char* bytes, int length) {
    // The write may take up to the reply timeout.
    line_->Write(bytes, length, static_cast<int>(kReplyTimeout.count()));
}

void CommPg::TransactRetried(int attempts) {
    core_.TransactRetried(attempts);
    // The observer sees the request and the link after the core has finished all its attempts.
    if (observer_) observer_(core_.Request(), *this);
}

const ReplyStatus& CommPg::Send(const RequestFrame& frame, int attempts) {
    // The request is stored in the core before the transaction, and the returned status belongs to
    // the core, so the next send changes it.
    core_.SetRequest(frame);
    TransactRetried(attempts);
    return core_.Status();
}

const ReplyStatus& CommPg::SendProbe(const RequestFrame& frame, int attempts) {
    core_.SendProbe(frame, attempts);
    if (observer_) observer_(core_.Request(), *this);
    return core_.Status();
}
