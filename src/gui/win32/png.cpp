/*
 * Writes a 32-bit 0x00RRGGBB picture as an 8-bit RGB PNG file. Each row is prefixed by a filter
 * byte of zero. The rows are wrapped in a zlib stream of stored deflate blocks ending in an
 * Adler-32 sum. The stream then goes into the IHDR, IDAT and IEND chunks, each closed by a CRC-32.
 */
#include "gui/win32/impl.h"

#include <cstdio>
#include <vector>

namespace gui {

namespace {
// CRC-32 with the reflected polynomial, table built on the first call; the caller starts from all
// ones and inverts the result, as Chunk does.
std::uint32_t Crc(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    static std::uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// The length counts only the data; the CRC covers the four type bytes and the data.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Be32(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Be32(out, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}
} // namespace

// Screenshots only: the picture data go into stored (uncompressed) deflate blocks, which every
// PNG reader takes.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    std::vector<std::uint8_t> raw;
    // Each row takes 3 bytes a pixel plus its filter byte, e.g. a width of 100 gives 301.
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            raw.push_back(std::uint8_t(p >> 16));
            raw.push_back(std::uint8_t(p >> 8));
            raw.push_back(std::uint8_t(p));
        }
    }
    // zlib header for deflate with a 32K window; 0x7801 is a multiple of 31, as the format
    // requires.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // Blocks hold at most 65535 bytes, e.g. 70000 bytes give blocks of 65535 and 4465. The loop
    // runs once even for no data, writing a single empty final block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // The first byte sets the final bit on the last block and type 00 (stored); the length
        // follows little-endian, then its one's complement.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        if (raw.empty()) break;
    }
    Be32(z, (b << 16) | a);
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Be32(header, std::uint32_t(width));
    Be32(header, std::uint32_t(height));
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace all zero.
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE* f = _wfopen(Wide(path).c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Success needs every byte written and the close to succeed.
    return std::fclose(f) == 0 && ok;
}

} // namespace gui
