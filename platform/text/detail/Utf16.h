#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text::detail {

// The text with every invalid UTF-8 sequence replaced by U+FFFD, so Pango and index maps can trust it.
std::string sanitizeUtf8(std::string_view);

// Maps between UTF-16 code unit indices (what callers speak) and UTF-8 byte offsets (what is stored and
// what Pango speaks) for one valid UTF-8 string.
class Utf16Map {
public:
    explicit Utf16Map(std::string_view utf8);

    size_t utf16Length() const { return m_utf8OffsetOfUnit.size() - 1; }
    // An index inside a surrogate pair snaps to the pair's start; indices past the end clamp to the end.
    size_t utf8Offset(size_t utf16Index) const;
    // An offset inside a multi-byte sequence snaps to the sequence's start.
    size_t utf16Offset(size_t utf8Offset) const;

private:
    std::vector<uint32_t> m_utf8OffsetOfUnit;
    std::vector<uint32_t> m_utf16OffsetOfByte;
};

} // namespace text::detail
