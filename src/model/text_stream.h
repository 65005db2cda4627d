// Byte streams that reproduce the text-stream translation of the drives' Windows tools, so that
// files move both ways unchanged: a line feed written becomes CR LF; on reading every CR is dropped
// and a Ctrl-Z ends the file. Text lines go to disk as their characters, CR, line feed (CR CR LF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint8_t kCtrlZ = 0x1A;

class ByteWriter {
public:
    // One byte as the program holds it; a line feed goes out as CR LF.
    void Put(std::uint8_t b);
    void PutBytes(const std::uint8_t* data, std::size_t n);
    // Zero-padded decimal of a fixed width ("%04d"); values that do not fit keep their low digits.
    void PutDigits(int value, int width);
    // A text line cut to capacity characters (< 0: no limit). CR, LF and Ctrl-Z inside the text
    // would break the line structure on reading back, so they are left out.
    void PutLine(std::string_view text, int capacity = -1);

    // The bytes as they go to disk.
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
};

class ByteReader {
public:
    // Raw bytes of a file; the reading translation is applied here once.
    explicit ByteReader(std::string_view raw);

    // Next byte; 0xFF once the file has ended.
    std::uint8_t Get();
    void GetBytes(std::uint8_t* data, std::size_t n);
    // width characters read as a decimal number the way atoi does (leading blanks, sign, digits);
    // 0 when there are no digits.
    int GetDigits(int width);
    // Characters up to the next line feed, the line feed consumed, cut to capacity (< 0: no
    // limit). Empty once the file has ended.
    std::string GetLine(int capacity = -1);

    bool AtEnd() const { return pos_ >= data_.size(); }
    // A read wanted more than the file held.
    bool RanPastEnd() const { return pastEnd_; }
    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return data_.size(); }

    // What a rewrite would change beyond the values, for reports of a conversion: places where the
    // bytes read so far are not in the writer's form (a CR out of place, a line feed without its
    // CR, a line not ending in CR CR LF), the last text line cut to its capacity, the last digits
    // field not written as the writer writes its value, and the raw bytes the reading never
    // reaches (CR after the last byte, anything after a Ctrl-Z).
    int FormChanges() const { return formChanges_; }
    bool LastLineCut() const { return lastLineCut_; }
    bool LastDigitsCanonical() const { return lastDigitsCanonical_; }
    std::size_t UnreadRawBytes() const { return unreadRaw_; }
    // The bytes of the file, as on disk, from the reading position to its end.
    std::size_t RawBytesLeft() const;

private:
    std::string data_;
    // CR bytes that stood directly before each byte of data_ in the raw file.
    std::vector<std::uint32_t> crBefore_;
    std::size_t pos_ = 0;
    bool pastEnd_ = false;
    int formChanges_ = 0;
    bool lastLineCut_ = false;
    bool lastDigitsCanonical_ = true;
    std::size_t unreadRaw_ = 0;
};

// Whole-file helpers. Reading gives false when the file cannot be opened or read; at most maxBytes
// are read.
bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes = SIZE_MAX);
// Why a write did not happen.
enum class WriteRefusal {
    None,
    ReadOnly,  // the file is there and marked read-only: it is left as it is
    Failed,    // not a regular file, no room, no permission to the folder, ...
};
// Writes beside the target and renames over it, so a failure leaves the old file as it was. A
// read-only target is never replaced (a rename would otherwise do it behind the mark's back).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, WriteRefusal* why = nullptr);
