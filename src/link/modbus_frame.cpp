/*
 * Builds Modbus ASCII requests: ':' followed by hex pairs for station, function and data, then the
 * LRC and CR LF. It also reads replies back. CheckReply confirms that every pair is hex and that
 * the LRC matches, and it flags exception replies. DecodeByteAt and DecodeWord read fields from a
 * reply, reading unreadable positions as 0. FitReply compares a checked reply with the request
 * that was sent, to tell an answer from an echo or from traffic meant for another request.
 */
#include "link/modbus_frame.h"

#include <algorithm>

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

void PutByte(char* out, int& pos, std::uint8_t b) {
    // High nibble first, in upper-case hex, which is the only case HexDigitValue accepts.
    out[pos++] = kHex[b >> 4];
    out[pos++] = kHex[b & 0x0F];
}

// ':' + bytes + LRC + CR LF into a request buffer.
RequestFrame Frame(const std::uint8_t* bytes, int count) {
    RequestFrame f;
    int pos = 0;
    f.text[pos++] = ':';
    for (int i = 0; i < count; ++i) PutByte(f.text, pos, bytes[i]);
    PutByte(f.text, pos, ComputeLrc(bytes, count));
    f.text[pos++] = '\r';
    f.text[pos++] = '\n';
    f.length = pos;
    return f;
}

void PutWord(std::uint8_t* bytes, int& n, int value) {
    bytes[n++] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    bytes[n++] = static_cast<std::uint8_t>(value & 0xFF);
}

// Station, function and two big-endian words: 6 bytes, giving a 17-character frame (1 + 12 + 2 LRC
// + 2).
RequestFrame TwoWordRequest(int station, std::uint8_t function, int first, int second) {
    std::uint8_t bytes[6];
    int n = 0;
    bytes[n++] = static_cast<std::uint8_t>(station);
    bytes[n++] = function;
    PutWord(bytes, n, first);
    PutWord(bytes, n, second);
    return Frame(bytes, n);
}
}  // namespace

std::uint8_t RequestFrame::Station() const {
    if (length < 3) return 0;
    // Characters 1-2 are the station pair; a character that is not hex counts as 0.
    int hi = HexDigitValue(text[1]), lo = HexDigitValue(text[2]);
    return static_cast<std::uint8_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
}

std::uint8_t ComputeLrc(const std::uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) sum += bytes[i];
    // The two's complement of the byte sum, modulo 256. Bytes 01 03 00 00 00 01 sum to 5, so the
    // LRC is 0xFB.
    return static_cast<std::uint8_t>((0x10000u - sum) & 0xFF);
}

std::string EncodeFrame(const std::uint8_t* bytes, int count) {
    std::string s;
    // ':' plus two characters per byte, two for the LRC and CR LF: count * 2 + 5.
    s.reserve(static_cast<std::size_t>(count) * 2 + 5);
    s += ':';
    auto put = [&s](std::uint8_t b) {
        s += kHex[b >> 4];
        s += kHex[b & 0x0F];
    };
    for (int i = 0; i < count; ++i) put(bytes[i]);
    put(ComputeLrc(bytes, count));
    s += "\r\n";
    return s;
}

RequestFrame BuildReadRequest(int station, int startRegister, int count) {
    return TwoWordRequest(station, kReadHolding, startRegister, count);
}

RequestFrame BuildWriteSingleRequest(int station, int reg, int value) {
    return TwoWordRequest(station, kWriteSingle, reg, value);
}

RequestFrame BuildDiagnosticsRequest(int station, int subFunction, int data) {
    return TwoWordRequest(station, kDiagnostics, subFunction, data);
}

RequestFrame BuildWriteMultipleRequest(int station, int startRegister, const std::uint16_t* values, int count) {
    // The count is forced into 1..kMaxWriteRegisters. With values null, every register is written
    // as 0.
    count = std::clamp(count, 1, kMaxWriteRegisters);
    // Seven header bytes (station, function, start, count, byte count) plus two per register.
    std::uint8_t bytes[7 + 2 * kMaxWriteRegisters];
    int n = 0;
    bytes[n++] = static_cast<std::uint8_t>(station);
    bytes[n++] = kWriteMultiple;
    PutWord(bytes, n, startRegister);
    PutWord(bytes, n, count);
    bytes[n++] = static_cast<std::uint8_t>(2 * count);
    for (int i = 0; i < count; ++i) PutWord(bytes, n, values ? values[i] : 0);
    return Frame(bytes, n);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Lower-case hex gives -1, so a reply written in lower case fails CheckReply.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ReplyCheck CheckReply(const char* reply, int length) {
    ReplyCheck check;
    if (!reply || length < kMinReplyLength) {
        check.badFrame = true;
        return check;
    }
    // Pairs from position 1 up to and including the LRC; the LRC makes the sum zero. Comparing the
    // computed LRC with the received one, as below, is the same test spelled out.
    unsigned sum = 0;
    // The length minus ':', the two LRC characters and CR LF, halved, gives the number of data
    // pairs. The CR LF characters themselves are not checked.
    int pairs = (length - 5) / 2;
    for (int i = 1; i <= pairs; ++i) {
        int hi = HexDigitValue(reply[2 * i - 1]);
        int lo = HexDigitValue(reply[2 * i]);
        if (hi < 0 || lo < 0) check.badFrame = true;
        sum += static_cast<unsigned>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
    unsigned lrc = (0x10000u - sum) & 0xFF;
    if (reply[length - 4] != kHex[lrc >> 4] || reply[length - 3] != kHex[lrc & 0x0F]) check.badFrame = true;
    // Only checked for a valid frame: a high function digit of '8' or more means the exception bit
    // of the function is set.
    if (!check.badFrame && reply[3] >= '8') check.exception = true;
    return check;
}

std::uint8_t DecodeByteAt(const char* reply, int length, int position) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        int p = position + i;
        // A position outside the reply, or a character that is not hex, reads as 0.
        int d = (reply && p >= 0 && p < length) ? HexDigitValue(reply[p]) : 0;
        v = (v << 4) | (d < 0 ? 0 : d);
    }
    return static_cast<std::uint8_t>(v);
}

std::uint16_t DecodeWord(const char* reply, int length, int k) {
    int v = 0;
    // Registers start at character 7, after ':', the station, the function and the byte count, and
    // take four characters each. k = 0 reads 7..10 and k = 1 reads 11..14.
    int start = 7 + 4 * k;
    for (int i = 0; i < 4; ++i) {
        int p = start + i;
        int d = (reply && k >= 0 && p < length) ? HexDigitValue(reply[p]) : 0;
        v = (v << 4) | (d < 0 ? 0 : d);
    }
    return static_cast<std::uint16_t>(v);
}

namespace {
int ByteAt(const char* text, int position) {
    return (HexDigitValue(text[position]) << 4) | HexDigitValue(text[position + 1]);
}
}  // namespace

// The order of the tests matters. Corrupt frames go first, then an exact echo of the request, then
// station, function and length.
ReplyFit FitReply(const RequestFrame& request, const char* reply, int length) {
    if (CheckReply(reply, length).badFrame) return ReplyFit::Corrupt;
    if (length == request.length && std::equal(reply, reply + length, request.text)) return ReplyFit::Identical;
    // No drive answers station 0, so nothing on the line can be its reply.
    const int station = request.Station();
    if (station == 0 || request.length < 17 || ByteAt(reply, 1) != station) return ReplyFit::Foreign;
    const int function = ByteAt(request.text, 3);
    const int replyFunction = ByteAt(reply, 3);
    // An exception reply is ':' plus station, function, exception code and LRC, then CR LF: 11
    // characters.
    if (replyFunction == (function | kExceptionFlag)) return length == 11 ? ReplyFit::Answer : ReplyFit::Foreign;
    if (replyFunction != function) return ReplyFit::Foreign;
    // Positions 5-12 of a request: register (or sub-function) and count (or value, or data).
    const auto sameFields = [&](int from, int to) { return std::equal(reply + from, reply + to, request.text + from); };
    switch (function) {
    case kReadHolding: {
        // A read of 2 registers must come back with byte count 4 and 11 + 8 = 19 characters.
        const int count = (ByteAt(request.text, 9) << 8) | ByteAt(request.text, 11);
        return count > 0 && count <= 125 && ByteAt(reply, 5) == 2 * count && length == 11 + 4 * count
                   ? ReplyFit::Answer
                   : ReplyFit::Foreign;
    }
    case kWriteSingle:
        // The normal reply repeats the request whole, so it is Identical above; anything else differs.
        return ReplyFit::Foreign;
    // The reply to a multiple write repeats the start and count (positions 5-12) in a 17-character
    // frame. A diagnostics reply must match only the sub-function (5-8).
    case kWriteMultiple: return length == 17 && sameFields(5, 13) ? ReplyFit::Answer : ReplyFit::Foreign;
    case kDiagnostics: return length == 17 && sameFields(5, 9) ? ReplyFit::Answer : ReplyFit::Foreign;
    default: return ReplyFit::Foreign;
    }
}
