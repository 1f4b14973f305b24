#include "platform/gfx/gif/GifLzw.h"

#include <algorithm>
#include <array>
#include <memory>

namespace gfx {

namespace {

    constexpr int kMostCodeBits = 12;
    constexpr int kCodeLimit = 1 << kMostCodeBits;
    // Twice the codes a table holds, so probes stay short.
    constexpr int kHashBits = 13;
    constexpr uint32_t kEmpty = 0xffffffffu;
    // Once the table is full, how often the bits a pixel since the last clear code are looked at.
    constexpr size_t kPixelsBetweenLooks = 8192;

    // Codes packed little end first into sub-blocks, each led by its length.
    class CodeWriter {
    public:
        explicit CodeWriter(std::vector<uint8_t>& out)
            : m_out(out)
        {
        }
        void put(int code, int width)
        {
            m_bits |= uint64_t(code) << m_count;
            m_count += width;
            while (m_count >= 8) {
                byte(uint8_t(m_bits));
                m_bits >>= 8;
                m_count -= 8;
            }
        }
        void finish()
        {
            if (m_count > 0)
                byte(uint8_t(m_bits));
            if (m_blockLength)
                m_out[m_blockStart] = uint8_t(m_blockLength);
            m_out.push_back(0);
        }

    private:
        void byte(uint8_t value)
        {
            if (!m_blockLength) {
                m_blockStart = m_out.size();
                m_out.push_back(0);
            }
            m_out.push_back(value);
            if (++m_blockLength == 255) {
                m_out[m_blockStart] = 255;
                m_blockLength = 0;
            }
        }

        std::vector<uint8_t>& m_out;
        uint64_t m_bits { 0 };
        int m_count { 0 };
        size_t m_blockStart { 0 };
        int m_blockLength { 0 };
    };

    // The strings met since the last clear code: (prefix code << 8 | index) to its code.
    struct Dictionary {
        std::array<uint32_t, 1 << kHashBits> keys;
        std::array<uint16_t, 1 << kHashBits> codes;

        void clear() { keys.fill(kEmpty); }
        static size_t slotOf(uint32_t key) { return (key * 2654435761u) >> (32 - kHashBits); }
        int find(uint32_t key, size_t& slot) const
        {
            slot = slotOf(key);
            while (keys[slot] != kEmpty) {
                if (keys[slot] == key)
                    return codes[slot];
                slot = (slot + 1) & ((1 << kHashBits) - 1);
            }
            return -1;
        }
        void insert(size_t slot, uint32_t key, int code)
        {
            keys[slot] = key;
            codes[slot] = uint16_t(code);
        }
    };

} // namespace

int GifLzw::minimumCodeSize(std::span<const uint8_t> indices)
{
    uint8_t highest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    int bits = 2;
    while (bits < 8 && (1 << bits) <= highest)
        ++bits;
    return bits;
}

namespace {

    // Appends the compressed indices; true when the table filled at least once (else both ways write the same).
    bool compressWith(
        std::span<const uint8_t> indices, int rootBits, GifLzw::FullTable whenFull, std::vector<uint8_t>& out)
    {
        const int clearCode = 1 << rootBits;
        const int endCode = clearCode + 1;
        out.push_back(uint8_t(rootBits));
        CodeWriter writer(out);
        thread_local std::unique_ptr<Dictionary> dictionary = std::make_unique<Dictionary>();
        dictionary->clear();
        int width = rootBits + 1;
        int next = endCode + 1;
        bool full = false;
        // Bits written and pixels taken since the last clear code, and the bits a pixel they came to at the last
        // look while the table was full.
        size_t bits = 0;
        size_t clearedAt = 0;
        size_t lookedAt = 0;
        double lastRate = 0;
        auto put = [&](int code) {
            writer.put(code, width);
            bits += size_t(width);
        };
        auto clearTable = [&](size_t position) {
            put(clearCode);
            dictionary->clear();
            width = rootBits + 1;
            next = endCode + 1;
            full = false;
            bits = 0;
            clearedAt = position;
        };
        bool filled = false;
        put(clearCode);
        if (indices.empty()) {
            put(endCode);
            writer.finish();
            return false;
        }
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const int index = indices[i];
            const uint32_t key = (uint32_t(prefix) << 8) | uint32_t(index);
            size_t slot = 0;
            int found = dictionary->find(key, slot);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            put(prefix);
            prefix = index;
            if (!full) {
                dictionary->insert(slot, key, next);
                ++next;
                if (next > (1 << width) && width < kMostCodeBits)
                    ++width;
                if (next == kCodeLimit) {
                    filled = true;
                    if (whenFull == GifLzw::FullTable::Clear) {
                        clearTable(i);
                        continue;
                    }
                    full = true;
                    lookedAt = i;
                    lastRate = double(bits) / double(i - clearedAt);
                }
            } else if (i - lookedAt >= kPixelsBetweenLooks) {
                // A full table is kept while the strings it learnt keep paying: on noise a fresh one spends its
                // first thousands of codes learning pairs, on pictures that change it holds strings no longer met.
                double rate = double(bits) / double(i - clearedAt);
                if (rate > lastRate) {
                    clearTable(i);
                } else {
                    lookedAt = i;
                    lastRate = rate;
                }
            }
        }
        put(prefix);
        // The decoder adds an entry for that last code too, and may widen before it reads the end code.
        if (!full && next == (1 << width) && width < kMostCodeBits)
            ++width;
        put(endCode);
        writer.finish();
        return filled;
    }

} // namespace

void GifLzw::compress(std::span<const uint8_t> indices, int minimumCodeSize, std::vector<uint8_t>& out)
{
    // Neither way wins everywhere: a kept table pays on grain, a fresh one on pictures whose strings change. A
    // frame that fills its table is written both ways and keeps the shorter.
    const int rootBits = std::clamp(minimumCodeSize, 2, 8);
    size_t start = out.size();
    if (!compressWith(indices, rootBits, FullTable::KeepWhilePaying, out))
        return;
    thread_local std::vector<uint8_t> cleared;
    cleared.clear();
    compressWith(indices, rootBits, FullTable::Clear, cleared);
    if (cleared.size() < out.size() - start) {
        out.resize(start);
        out.insert(out.end(), cleared.begin(), cleared.end());
    }
}

void GifLzw::compress(
    std::span<const uint8_t> indices, int minimumCodeSize, FullTable whenFull, std::vector<uint8_t>& out)
{
    compressWith(indices, std::clamp(minimumCodeSize, 2, 8), whenFull, out);
}

} // namespace gfx
