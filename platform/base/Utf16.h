#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Text is stored as UTF-8; the app counts lengths, offsets and ranges in UTF-16 code units (an emoji
// outside the basic plane is two units). These functions translate between the two. Malformed UTF-8 bytes
// count as one U+FFFD each, so every byte sequence has a defined mapping. Any thread.

struct Utf16Range {
    size_t location { 0 };
    size_t length { 0 };
    size_t end() const { return location + length; }
    bool operator==(const Utf16Range&) const = default;
    std::string toString() const { return "{" + std::to_string(location) + ", " + std::to_string(length) + "}"; }
};

std::ostream& operator<<(std::ostream&, const Utf16Range&);

// Decodes the character at utf8[i] and moves i past it. Malformed, overlong, surrogate or out-of-range
// sequences give nullopt and leave i where it was.
std::optional<char32_t> decodeUtf8At(std::string_view utf8, size_t& i);

size_t utf16Length(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);

// The UTF-16 offset of a UTF-8 byte offset; nullopt inside a character or past the end.
std::optional<size_t> utf16OffsetFromUtf8(std::string_view utf8, size_t byteOffset);
// The UTF-8 byte offset of a UTF-16 offset; nullopt between the two halves of a surrogate pair or past the
// end.
std::optional<size_t> utf8OffsetFromUtf16(std::string_view utf8, size_t utf16Offset);
// The UTF-8 text of a UTF-16 range, or nullopt when either end is invalid.
std::optional<std::string> utf8Substring(std::string_view utf8, Utf16Range);

// User-perceived characters: a flag, a family emoji or "e" + combining accent each count as one.
size_t graphemeClusterCount(std::string_view utf8);
// The start of the text up to the end of its `count`th user-perceived character (all of it when it has no more).
// Reads only as far as that end.
std::string_view leadingGraphemes(std::string_view utf8, size_t count);

} // namespace base
