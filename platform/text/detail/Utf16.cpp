#include "platform/text/detail/Utf16.h"

namespace text::detail {

namespace {

    // Length of the valid sequence starting at `s[i]`, or 0 when it is invalid (overlong forms, surrogates and
    // values past U+10FFFF included).
    size_t validSequenceLength(std::string_view s, size_t i)
    {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        unsigned char lead = byte(i);
        if (lead < 0x80)
            return 1;
        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return 0;
        }
        if (i + length > s.size())
            return 0;
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return 0;
            codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
        }
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;
        return length;
    }

} // namespace

std::string sanitizeUtf8(std::string_view input)
{
    std::string output;
    output.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        size_t length = validSequenceLength(input, i);
        if (length == 0) {
            output += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        output.append(input.substr(i, length));
        i += length;
    }
    return output;
}

Utf16Map::Utf16Map(std::string_view utf8)
{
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
