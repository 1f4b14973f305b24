/*
 * Makes random identifiers from one locked engine and converts them to and from hyphenated text.
 * Both directions take the bytes in the same order, so parsing the result of toString() gives an
 * equal Uuid.
 */
#include "platform/base/Uuid.h"

#include <mutex>
#include <random>

#include "platform/base/Hex.h"

namespace base {

Uuid Uuid::generate()
{
    // Seeded once from the OS; the engine is shared, so it is locked.
    static std::mutex mutex;
    static std::mt19937_64 engine { [] {
        std::random_device device;
        std::seed_seq seed { device(), device(), device(), device(), device(), device(), device(), device() };
        return std::mt19937_64(seed);
    }() };
    std::array<std::uint8_t, 16> bytes;
    {
        std::lock_guard lock(mutex);
        std::uint64_t high = engine();
        std::uint64_t low = engine();
        // Highest byte first: high fills bytes 0 to 7 and low fills 8 to 15.
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
            bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
        }
    }
    // Fixes the version to 4 and the top two bits of byte 8 to binary 10. A random 0x7F there
    // becomes 0xBF, so that group of the text starts with 8, 9, A or B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes {};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        // The length check and the even-sized groups keep i + 1 inside the text and off the
        // hyphens.
        auto value = hexByteValue(text[i], text[i + 1]);
        if (!value)
            return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(*value);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[m_bytes[i] >> 4];
        text += kHex[m_bytes[i] & 15];
    }
    return text;
}

} // namespace base
