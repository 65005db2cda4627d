// The reply check and the word decoding on arbitrary bytes: no read outside the reply, and the
// verdict agrees with a plain restatement of the frame rules. The station field parser rides along.
#include "link/link_settings.h"
#include "link/modbus_frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {
bool UpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int Val(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

bool ExpectBad(const char* r, int n) {
    if (n < kMinReplyLength) return true;
    int pairs = (n - 5) / 2;
    unsigned sum = 0;
    for (int i = 1; i <= 2 * pairs; ++i)
        if (!UpperHex(r[i])) return true;
    for (int i = 1; i <= pairs; ++i) sum += static_cast<unsigned>(Val(r[2 * i - 1]) * 16 + Val(r[2 * i]));
    if (!UpperHex(r[n - 4]) || !UpperHex(r[n - 3])) return true;
    unsigned lrc = static_cast<unsigned>(Val(r[n - 4]) * 16 + Val(r[n - 3]));
    return ((sum + lrc) & 0xFF) != 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the bytes, in a buffer of their own size, so that any overread is caught.
    int n = static_cast<int>(size > kReplyCapacity ? kReplyCapacity : size);
    std::vector<char> reply(data, data + n);
    const char* r = reply.empty() ? nullptr : reply.data();

    ReplyCheck check = CheckReply(r, n);
    if (check.badFrame != ExpectBad(r, n)) std::abort();
    if (check.exception && (check.badFrame || r[3] < '8')) std::abort();
    for (int k = -1; k < 70; ++k) {
        std::uint16_t w = DecodeWord(r, n, k);
        if (!check.badFrame && k >= 0 && 10 + 4 * k < n - 4) {
            // In a good frame every data digit is a real one.
            std::uint16_t expect = 0;
            for (int i = 0; i < 4; ++i) expect = static_cast<std::uint16_t>(expect * 16 + Val(r[7 + 4 * k + i]));
            if (w != expect) std::abort();
        }
    }
    (void)DecodeByteAt(r, n, 5);
    (void)ExceptionCode(r, n);

    StationList list = ParseStationList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (list.count < 0 || list.count > kLastStation) std::abort();
    for (int i = 0; i < list.count; ++i) {
        if (list[i] < kFirstStation || list[i] > kLastStation) std::abort();
        if (i > 0 && list[i] <= list[i - 1]) std::abort();
    }
    return 0;
}
