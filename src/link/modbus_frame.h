// Modbus ASCII frames as the drives speak them: ':' station function data LRC CR LF, every byte as
// two upper-case hex digits. Building requests, the reply check, and reading words out of a reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Function codes.
constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kWriteSingle = 0x06;
constexpr std::uint8_t kDiagnostics = 0x08;
constexpr std::uint8_t kWriteMultiple = 0x10;
constexpr std::uint8_t kExceptionFlag = 0x80;

constexpr int kRequestCapacity = 64;  // the longest request, ten registers of function 10, is 59
constexpr int kReplyCapacity = 256;   // bytes taken of one reply
constexpr int kMinReplyLength = 9;    // ':' + station + function + LRC + CR LF
constexpr int kMaxWriteRegisters = 10;

// One request exactly as it goes on the wire, ':' to LF.
struct RequestFrame {
    char text[kRequestCapacity] = {};
    int length = 0;

    std::string_view View() const { return {text, static_cast<std::size_t>(length)}; }
    std::uint8_t Station() const;  // as encoded at positions 1-2
};

// The two's complement of the low byte of the sum.
std::uint8_t ComputeLrc(const std::uint8_t* bytes, int count);

// A frame from its binary bytes (station, function, data): ':' + hex + LRC + CR LF.
std::string EncodeFrame(const std::uint8_t* bytes, int count);

// Requests. Values above 16 bits are cut to 16 bits; the station to 8.
RequestFrame BuildReadRequest(int station, int startRegister, int count);
RequestFrame BuildWriteSingleRequest(int station, int reg, int value);
RequestFrame BuildDiagnosticsRequest(int station, int subFunction, int data);
// count is clamped into 1..10: the request buffer holds no more.
RequestFrame BuildWriteMultipleRequest(int station, int startRegister, const std::uint16_t* values, int count);

// One hex digit as the drive's replies are read: '0'-'9', 'A'-'F'; -1 for anything else
// (lower case included).
int HexDigitValue(char c);

// The outcome of the reply check.
struct ReplyCheck {
    bool badFrame = false;
    bool exception = false;
};

// Length, upper-case hex digits and LRC; then the exception mark (function code 0x80 and above)
// when the frame is good. Station and function are not compared with the request.
ReplyCheck CheckReply(const char* reply, int length);

// How a received frame stands to the request that waits for it.
enum class ReplyFit {
    Answer,     // the request's station and function (or its exception reply) with the fields a
                // reply of that function must carry: byte count of a read, echoed register of a write
    Identical,  // byte for byte the request: a line's local echo, or the normal reply of 06 and 08
    Foreign,    // a good frame that answers something else: another station, function or register
    Corrupt,    // fails the length, hex or LRC test: nothing in it can be trusted
};
ReplyFit FitReply(const RequestFrame& request, const char* reply, int length);

// Word k of a function 03 reply (positions 7+4k .. 10+4k); a digit that is no upper-case hex digit
// counts as 0, and positions beyond the reply as well.
std::uint16_t DecodeWord(const char* reply, int length, int k);
// The byte at positions 5-6: the byte count of a read, the code of an exception reply.
std::uint8_t DecodeByteAt(const char* reply, int length, int position);
inline std::uint8_t ExceptionCode(const char* reply, int length) { return DecodeByteAt(reply, length, 5); }
