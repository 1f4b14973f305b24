#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace editor_export_test {

// A hand-made 2 x 2 GIF with a four-colour table (red, green, blue, white): one frame per entry, each
// filled with one colour index. A frame's delay in centiseconds, or none for a frame without a graphic
// control extension; a damaged frame carries a code its table cannot hold.
struct GifFrameSpec {
    int colourIndex { 0 };
    std::optional<int> delayCentiseconds;
    bool damaged { false };
};

inline std::vector<uint8_t> makeGifBytes(const std::vector<GifFrameSpec>& frames)
{
    std::vector<uint8_t> out { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0xF1, 0, 0 };
    const uint8_t table[] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };
    out.insert(out.end(), std::begin(table), std::end(table));
    // Loop for ever.
    const uint8_t loop[] = { 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0 };
    out.insert(out.end(), std::begin(loop), std::end(loop));
    for (const auto& frame : frames) {
        if (frame.delayCentiseconds) {
            int delay = *frame.delayCentiseconds;
            const uint8_t control[] = { 0x21, 0xF9, 4, 0, uint8_t(delay & 0xFF), uint8_t(delay >> 8), 0, 0 };
            out.insert(out.end(), std::begin(control), std::end(control));
        }
        const uint8_t descriptor[] = { 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0 };
        out.insert(out.end(), std::begin(descriptor), std::end(descriptor));
        // Minimum code size 2: clear (4) before every pixel keeps every code 3 bits wide; end (5).
        std::vector<int> codes;
        for (int pixel = 0; pixel < 4; ++pixel) {
            codes.push_back(4);
            codes.push_back(frame.damaged ? 7 : frame.colourIndex);
        }
        codes.push_back(5);
        std::vector<uint8_t> packed;
        uint32_t buffer = 0;
        int bits = 0;
        for (int code : codes) {
            buffer |= uint32_t(code) << bits;
            bits += 3;
            while (bits >= 8) {
                packed.push_back(uint8_t(buffer & 0xFF));
                buffer >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0)
            packed.push_back(uint8_t(buffer & 0xFF));
        out.push_back(2);
        out.push_back(uint8_t(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace editor_export_test
