/*
 * Converts text between UTF-8 and UTF-16, maps offsets between the two, and counts or cuts
 * user-perceived characters with ICU. decodeUtf8At does the strict decoding, and decodeAt wraps it
 * to put a replacement character in place of each bad byte. Length, conversion and offset
 * functions all step through decodeAt, so they agree with each other on malformed text. No state
 * is shared between calls.
 */
#include "platform/base/Utf16.h"

#include <memory>
#include <ostream>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <utility>

namespace base {

namespace {

    constexpr char32_t kReplacement = 0xFFFD;

    // Bad bytes yield U+FFFD and advance by one.
    char32_t decodeAt(std::string_view utf8, size_t& i)
    {
        if (auto codePoint = decodeUtf8At(utf8, i))
            return *codePoint;
        // decodeUtf8At leaves i in place on failure, so without this step the callers' loops would
        // never end.
        ++i;
        return kReplacement;
    }

    size_t unitsFor(char32_t codePoint)
    {
        // Code points from U+10000 up need a surrogate pair: U+1F600 counts as 2, U+00E9 as 1.
        return codePoint >= 0x10000 ? 2 : 1;
    }

    // Steps through whole characters from the start until `done(bytes, units)` holds or the text ends; the
    // place reached, in UTF-8 bytes and UTF-16 units.
    template<typename Done> std::pair<size_t, size_t> walkUntil(std::string_view utf8, Done done)
    {
        size_t units = 0;
        size_t i = 0;
        // The condition is tested before each character, so a target of 0 stops at once. The walk
        // can step past a target inside a character; callers notice by comparing the place reached
        // with the one they asked for.
        while (!done(i, units) && i < utf8.size())
            units += unitsFor(decodeAt(utf8, i));
        return { i, units };
    }

    void appendUtf8(std::string& out, char32_t c)
    {
        // The first byte carries the length and the top bits, each later byte six more: U+20AC
        // becomes E2 82 AC. The caller must pass no surrogate and nothing above U+10FFFF, as
        // toUtf8 ensures.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

} // namespace

std::optional<char32_t> decodeUtf8At(std::string_view utf8, size_t& i)
{
    // Read without a bounds check: i must be below utf8.size().
    auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    size_t length;
    char32_t codePoint;
    // The high bits of the first byte give the length. A stray continuation byte (10xxxxxx) or one
    // from F8 up matches no case.
    if ((byte & 0xE0) == 0xC0) {
        length = 2;
        codePoint = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        codePoint = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        codePoint = byte & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is rejected before the loop could read past it.
    if (i + length > utf8.size())
        return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // For C3 A9 the first byte leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // kSmallest is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, so it is refused.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    i += length;
    return codePoint;
}

std::ostream& operator<<(std::ostream& out, const Utf16Range& range)
{
    return out << range.toString();
}

// Equals toUtf16(utf8).size(), without building the string.
size_t utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();)
        units += unitsFor(decodeAt(utf8, i));
    return units;
}

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string result;
    // Enough for any input: four bytes make at most two units, and a bad byte makes one.
    result.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = decodeAt(utf8, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits (0x3D) give D83D and lower ten (0x200)
            // give DE00.
            c -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (c >> 10));
            result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            result += static_cast<char16_t>(c);
        }
    }
    return result;
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string result;
    // Only a starting size: one unit can take three bytes.
    result.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Reverses the split in toUtf16, so D83D DE00 gives U+1F600 again. The extra step
            // skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(result, c);
    }
    return result;
}

std::optional<size_t> utf16OffsetFromUtf8(std::string_view utf8, size_t byteOffset)
{
    // For U+00E9, two bytes long, offset 1 stops the walk at byte 2, and the mismatch gives
    // nullopt. Past the end, the walk stops short and mismatches too.
    auto [bytes, units] = walkUntil(utf8, [&](size_t bytes, size_t) { return bytes >= byteOffset; });
    return bytes == byteOffset ? std::optional(units) : std::nullopt;
}

std::optional<size_t> utf8OffsetFromUtf16(std::string_view utf8, size_t utf16Offset)
{
    // For U+1F600, offset 1 stops at unit 2, so the middle of the pair gives nullopt.
    auto [bytes, units] = walkUntil(utf8, [&](size_t, size_t units) { return units >= utf16Offset; });
    return units == utf16Offset ? std::optional(bytes) : std::nullopt;
}

std::optional<std::string> utf8Substring(std::string_view utf8, Utf16Range range)
{
    // Each end is found by its own walk from the start. An empty range at a valid offset gives an
    // empty string, not nullopt.
    auto begin = utf8OffsetFromUtf16(utf8, range.location);
    auto end = utf8OffsetFromUtf16(utf8, range.end());
    if (!begin || !end)
        return std::nullopt;
    return std::string(utf8.substr(*begin, *end - *begin));
}

size_t graphemeClusterCount(std::string_view utf8)
{
    if (utf8.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::u16string units = toUtf16(utf8);
    if (U_FAILURE(status) || !iterator) {
        // Without break rules, fall back to code points: still a count, just not merging clusters.
        size_t count = 0;
        for (size_t i = 0; i < utf8.size(); decodeAt(utf8, i))
            ++count;
        return count;
    }
    // A read-only alias, not a copy: units must stay alive and unchanged while text and the
    // iterator use it.
    icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    iterator->setText(text);
    size_t count = 0;
    iterator->first();
    // The iterator starts on boundary 0, so each further boundary closes one cluster.
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::string_view leadingGraphemes(std::string_view utf8, size_t count)
{
    // Every character takes at least one byte.
    if (utf8.size() <= count)
        return utf8;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Over the UTF-8 itself, so boundaries come as byte offsets and nothing past the cut is converted.
    UText* text = utext_openUTF8(nullptr, utf8.data(), int64_t(utf8.size()), &status);
    size_t end = utf8.size();
    if (U_SUCCESS(status) && iterator) {
        iterator->setText(text, status);
        iterator->first();
        end = 0;
        for (size_t i = 0; U_SUCCESS(status) && i < count; ++i) {
            int32_t next = iterator->next();
            // DONE means the text has fewer clusters than asked for, so all of it is kept: "e"
            // with a combining accent is three bytes but one cluster, and a count of 2 ends here.
            end = next == icu::BreakIterator::DONE ? utf8.size() : size_t(next);
            if (next == icu::BreakIterator::DONE)
                break;
        }
    } else {
        // Without break rules, code points stand in for clusters.
        size_t at = 0;
        for (size_t i = 0; i < count && at < utf8.size(); ++i)
            decodeAt(utf8, at);
        end = at;
    }
    utext_close(text);
    return utf8.substr(0, end);
}

} // namespace base
