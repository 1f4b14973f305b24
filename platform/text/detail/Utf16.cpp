/*
 * Cleans UTF-8 text and builds two lookup tables over it, so that converting an offset in either
 * direction is a single array read. Utf16Map takes sequence lengths from lead bytes alone and
 * never checks continuation bytes, so its input must already be valid, as the output of
 * sanitizeUtf8 is meant to be.
 */
#include "platform/text/detail/Utf16.h"

#include "platform/base/Utf16.h"

namespace text::detail {

std::string sanitizeUtf8(std::string_view input)
{
    std::string output;
    output.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        size_t start = i;
        if (!base::decodeUtf8At(input, i)) {
            output += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        output.append(input.substr(start, i - start));
    }
    return output;
}

Utf16Map::Utf16Map(std::string_view utf8)
{
    // The extra entry maps the end of the text. For characters of 1, 2 and 4 bytes the byte table
    // becomes 0,1,1,2,2,2,2,4 and the unit table 0,1,3,3,7.
    m_utf16OffsetOfByte.resize(utf8.size() + 1);
    m_utf8OffsetOfUnit.reserve(utf8.size() + 1);
    uint32_t unit = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > utf8.size())
            length = utf8.size() - i;
        for (size_t k = 0; k < length; ++k)
            m_utf16OffsetOfByte[i + k] = unit;
        // Four-byte sequences need a surrogate pair, and both halves record the same starting
        // byte.
        size_t units = length == 4 ? 2 : 1;
        for (size_t k = 0; k < units; ++k)
            m_utf8OffsetOfUnit.push_back(static_cast<uint32_t>(i));
        unit += static_cast<uint32_t>(units);
        i += length;
    }
    m_utf16OffsetOfByte[utf8.size()] = unit;
    m_utf8OffsetOfUnit.push_back(static_cast<uint32_t>(utf8.size()));
}

size_t Utf16Map::utf8Offset(size_t utf16Index) const
{
    if (utf16Index >= m_utf8OffsetOfUnit.size())
        return m_utf8OffsetOfUnit.back();
    return m_utf8OffsetOfUnit[utf16Index];
}

size_t Utf16Map::utf16Offset(size_t utf8Offset) const
{
    if (utf8Offset >= m_utf16OffsetOfByte.size())
        return m_utf16OffsetOfByte.back();
    return m_utf16OffsetOfByte[utf8Offset];
}

} // namespace text::detail
