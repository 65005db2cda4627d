#include "model/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void ByteWriter::Put(std::uint8_t b) {
    if (b == '\n') out_.push_back('\r');
    out_.push_back(static_cast<char>(b));
}

void ByteWriter::PutBytes(const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Put(data[i]);
}

void ByteWriter::PutDigits(int value, int width) {
    long long v = value < 0 ? 0 : value;
    std::string digits(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    for (char c : digits) Put(static_cast<std::uint8_t>(c));
}

void ByteWriter::PutLine(std::string_view text, int capacity) {
    int written = 0;
    for (char c : text) {
        if (capacity >= 0 && written >= capacity) break;
        const auto b = static_cast<std::uint8_t>(c);
        if (b == '\r' || b == '\n' || b == kCtrlZ) continue;
        Put(b);
        ++written;
    }
    Put('\r');
    Put('\n');
}

ByteReader::ByteReader(std::string_view raw) {
    data_.reserve(raw.size());
    crBefore_.reserve(raw.size());
    std::uint32_t crs = 0;
    std::size_t i = 0;
    for (; i < raw.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(raw[i]);
        if (b == kCtrlZ) break;
        if (b == '\r') {
            ++crs;
            continue;
        }
        data_.push_back(static_cast<char>(b));
        crBefore_.push_back(crs);
        crs = 0;
    }
    // CRs after the last byte and whatever follows a Ctrl-Z never reach a reader.
    unreadRaw_ = crs + (raw.size() - i);
}

std::size_t ByteReader::RawBytesLeft() const {
    std::size_t left = unreadRaw_;
    for (std::size_t i = pos_; i < data_.size(); ++i) left += 1 + crBefore_[i];
    return left;
}

std::uint8_t ByteReader::Get() {
    if (pos_ >= data_.size()) {
        pastEnd_ = true;
        return 0xFF;
    }
    const auto b = static_cast<std::uint8_t>(data_[pos_]);
    // The writer puts one CR before a line feed byte and none before any other.
    if (crBefore_[pos_] != (b == '\n' ? 1 : 0)) ++formChanges_;
    ++pos_;
    return b;
}

void ByteReader::GetBytes(std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) data[i] = Get();
}

int ByteReader::GetDigits(int width) {
    std::string field;
    for (int i = 0; i < width; ++i) field.push_back(static_cast<char>(Get()));
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    long long v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) v = v * 10 + (field[i] - '0');
    const int value = static_cast<int>(negative ? -v : v);
    // Canonical: exactly the zero-padded digits the writer gives the value back.
    lastDigitsCanonical_ = value >= 0 && !negative;
    long long rest = value;
    for (int k = width - 1; k >= 0 && lastDigitsCanonical_; --k) {
        lastDigitsCanonical_ = field[static_cast<std::size_t>(k)] == static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (rest != 0) lastDigitsCanonical_ = false;
    return value;
}

std::string ByteReader::GetLine(int capacity) {
    std::string line;
    lastLineCut_ = false;
    if (pos_ >= data_.size()) {
        pastEnd_ = true;
        return line;
    }
    bool ended = false;
    while (pos_ < data_.size()) {
        const std::size_t at = pos_++;
        const char c = data_[at];
        if (c == '\n') {
            // A text line ends in CR CR LF; the characters before carry no CR.
            if (crBefore_[at] != 2) ++formChanges_;
            ended = true;
            break;
        }
        if (crBefore_[at] != 0) ++formChanges_;
        if (capacity < 0 || static_cast<int>(line.size()) < capacity)
            line.push_back(c);
        else
            lastLineCut_ = true;
    }
    if (!ended) ++formChanges_;
    return line;
}

namespace {
// The temporary file of a save, beside its target. Short whatever the target's name: a name near
// the 255-character limit of a folder entry must still get its temporary.
std::string ShortTempName(unsigned random) {
    char name[24];
    std::snprintf(name, sizeof name, "~kel%06u.tmp", random % 1000000u);
    return name;
}
} // namespace

#ifdef _WIN32

// Files are opened by their UTF-16 names: the narrow names of the Windows API are in the code
// page of the moment, not UTF-8.
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return h != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool ok = !Valid() || ::CloseHandle(h) != 0;
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// A file on a disk: no console, pipe, serial port or printer.
bool OnDisk(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes) {
    const std::wstring name = Wide(path);
    if (name.empty()) return false;
    Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || !OnDisk(file.h)) return false;
    std::string data;
    char buffer[65536];
    while (data.size() < maxBytes) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, maxBytes - data.size()));
        if (!::ReadFile(file.h, buffer, want, &n, nullptr)) return false;
        if (n == 0) break;
        data.append(buffer, n);
    }
    out = std::move(data);
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, WriteRefusal* why) {
    namespace fs = std::filesystem;
    if (why) *why = WriteRefusal::Failed;
    if (fs::path(path).filename().empty()) return false;
    std::wstring target = Wide(path);
    if (target.empty()) return false;
    // A linked file is written where it lives and the link stays a link; anything but a file on a
    // disk (a device, a pipe, a folder) is left alone.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return false;
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        Handle current(::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!current.Valid()) {
            // A link whose file does not exist: the file may be created where it points.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
            std::error_code ec;
            const fs::path next = fs::read_symlink(fs::path(target), ec);
            if (ec || next.empty()) return false;
            target = (next.is_absolute() ? next : fs::path(target).parent_path() / next).wstring();
            existed = false;
        } else {
            if (!OnDisk(current.h)) return false;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                wchar_t final[32768];
                const DWORD n = ::GetFinalPathNameByHandleW(current.h, final, 32768, FILE_NAME_NORMALIZED);
                if (n == 0 || n >= 32768) return false;
                target.assign(final, n);
            }
            BY_HANDLE_FILE_INFORMATION info{};
            if (::GetFileInformationByHandle(current.h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
                if (why) *why = WriteRefusal::ReadOnly;
                return false;
            }
        }
    }

    std::random_device rd;
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = (fs::path(target).parent_path() / ShortTempName(rd())).wstring();
        created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    Handle file(created);
    if (!file.Valid()) return false;

    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        ok = ::WriteFile(file.h, bytes.data() + done, chunk, &n, nullptr) && n > 0;
        done += n;
    }
    if (ok) ok = ::FlushFileBuffers(file.h) != 0;
    if (!file.Close()) ok = false;
    // Unlike rename() here, MoveFileExW replaces a file that exists.
    if (ok) ok = ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        // The callers tell a full disk from a file that would not open by errno, as on POSIX.
        const DWORD error = ::GetLastError();
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) errno = ENOSPC;
        ::DeleteFileW(temp.c_str());
    }
    if (ok && why) *why = WriteRefusal::None;
    return ok;
}

#else

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes) {
    // Not blocking: a FIFO would otherwise wait for a writer forever. Only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    char buffer[65536];
    bool ok = true;
    while (data.size() < maxBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ok) out = std::move(data);
    return ok;
}

namespace {

// Links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 40;

enum class Target { Missing, RegularFile, Refused };

// Follows symbolic links from path to the file they name. Missing: nothing is there yet (a new
// file, or a link whose file does not exist): it may be created. Refused: a directory, FIFO,
// device or socket, a link loop, or a path that cannot be examined.
Target ResolveTarget(std::string& path, struct stat& st) {
    namespace fs = std::filesystem;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Target::Missing : Target::Refused;
        if (S_ISREG(st.st_mode)) return Target::RegularFile;
        if (!S_ISLNK(st.st_mode)) return Target::Refused;
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec || next.empty()) return Target::Refused;
        path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
    }
    return Target::Refused;
}

} // namespace

namespace {

// A file marked read-only for us. root may write anything, so for root the mark itself counts:
// no write bit at all.
bool ReadOnlyFile(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

} // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, WriteRefusal* why) {
    namespace fs = std::filesystem;
    if (why) *why = WriteRefusal::Failed;
    if (fs::path(path).filename().empty()) return false;
    // A linked file is written where it lives and the link stays a link; anything but a regular
    // file (a FIFO, a device, a directory) is left alone.
    std::string target = path;
    struct stat st {};
    const Target kind = ResolveTarget(target, st);
    if (kind == Target::Refused) return false;
    const bool existed = kind == Target::RegularFile;
    if (existed && ReadOnlyFile(target, st)) {
        if (why) *why = WriteRefusal::ReadOnly;
        return false;
    }
    // Keep the permissions of the file being replaced.
    const mode_t mode = existed ? (st.st_mode & 07777) : 0666;

    std::random_device rd;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = (fs::path(target).parent_path() / ShortTempName(rd())).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && existed) (void)::fchmod(fd, mode);  // best effort: the umask may have narrowed it
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    if (ok && why) *why = WriteRefusal::None;
    return ok;
}

#endif
