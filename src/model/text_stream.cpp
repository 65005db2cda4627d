#include "model/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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
    for (char c : raw) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == kCtrlZ) break;
        if (b == '\r') continue;
        data_.push_back(c);
    }
}

std::uint8_t ByteReader::Get() {
    if (pos_ >= data_.size()) {
        pastEnd_ = true;
        return 0xFF;
    }
    return static_cast<std::uint8_t>(data_[pos_++]);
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
    return static_cast<int>(negative ? -v : v);
}

std::string ByteReader::GetLine(int capacity) {
    std::string line;
    if (pos_ >= data_.size()) {
        pastEnd_ = true;
        return line;
    }
    while (pos_ < data_.size()) {
        const char c = data_[pos_++];
        if (c == '\n') break;
        if (capacity < 0 || static_cast<int>(line.size()) < capacity) line.push_back(c);
    }
    return line;
}

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string data;
    char buffer[65536];
    std::size_t n;
    while (data.size() < maxBytes &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, maxBytes - data.size()), f)) > 0)
        data.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok) out = std::move(data);
    return ok;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    if (target.filename().empty() || fs::is_directory(target, ec)) return false;
    // A linked file is replaced where it lives; the link stays a link.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (ec) return false;
        return WriteFileReplacing(resolved.string(), bytes);
    }

    // Keep the permissions of the file being replaced.
    mode_t mode = 0666;
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed) mode = st.st_mode & 07777;

    std::random_device rd;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(rd() % 1000000);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? mode : 0666);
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
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}
