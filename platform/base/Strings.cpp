/*
 * Text helpers that take views of UTF-8 and return new strings, so no result points into its
 * input. Trimming and the Unicode case mappings go through UTF-16 and ICU, while splitting,
 * replacing and Base64 work on plain bytes. Number reading shares one template that is strict
 * about consuming the whole text. The two display helpers at the end share a strict UTF-8 decoder
 * and treat a byte it refuses as a unit of its own.
 */
#include "platform/base/Strings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <utility>

#include "platform/base/Utf16.h"
#include "platform/base/detail/IcuText.h"

namespace base {

using detail::fromUnicode;
using detail::toUnicode;

namespace {

    // Made once at first use and kept for the process. Passing it explicitly keeps a locale set
    // elsewhere, with a decimal comma for instance, from changing how numbers are read.
    locale_t posixLocale()
    {
        static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }

    // strtod accepts leading white space, which a whole-text read must not.
    bool startsLikeANumber(std::string_view text)
    {
        if (text.empty())
            return false;
        unsigned char first = static_cast<unsigned char>(text.front());
        // Letters are let through for "inf" and "nan"; other words pass here too, but then the
        // parser consumes nothing and parseWhole refuses them.
        return std::isdigit(first) || first == '+' || first == '-' || first == '.' || std::isalpha(first);
    }

    // The whole text as a number in the C locale's notation, or nothing when any of it is not.
    template<typename Number>
    std::optional<Number> parseWhole(std::string_view text, Number (*parse)(const char*, char**, locale_t))
    {
        if (!startsLikeANumber(text))
            return std::nullopt;
        // The C parsers need a terminating null, which a string_view does not promise.
        std::string copy(text);
        char* end = nullptr;
        Number value = parse(copy.c_str(), &end, posixLocale());
        // The parser must stop exactly at the end of the copy: "1.5x" stops at 3 of 4 characters
        // and is refused, as is text with a null byte inside.
        if (end != copy.c_str() + copy.size() || end == copy.c_str())
            return std::nullopt;
        return value;
    }

} // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text)
{
    std::u16string units = toUtf16(text);
    size_t begin = 0;
    size_t end = units.size();
    // The white space characters all lie in the basic plane, so single units can be tested.
    while (begin < end && u_isUWhiteSpace(units[begin]))
        ++begin;
    // Testing end against begin stops text that is all white space at an empty range.
    while (end > begin && u_isUWhiteSpace(units[end - 1]))
        --end;
    return toUtf8(std::u16string_view(units).substr(begin, end - begin));
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString unicode = toUnicode(text);
    // The root locale keeps the result the same for every user; under Turkish rules "I" would
    // become a dotless "ı".
    unicode.toLower(icu::Locale::getRoot());
    return fromUnicode(unicode);
}

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so this range test cannot
        // alter part of one.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string uppercased(std::string_view text)
{
    icu::UnicodeString unicode = toUnicode(text);
    unicode.toUpper(icu::Locale::getRoot());
    return fromUnicode(unicode);
}

std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement)
{
    // An empty target would be found at every position without moving forward, and the loop below
    // would never end.
    if (target.empty())
        return std::string(text);
    std::string result;
    size_t position = 0;
    for (;;) {
        size_t found = text.find(target, position);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(position, found - position));
        result.append(replacement);
        // The search resumes after the match in the original text, so replacements are not
        // searched again: "aa" to "b" turns "aaa" into "ba".
        position = found + target.size();
    }
    result.append(text.substr(position));
    return result;
}

std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t position = 0;
    // A position equal to the size is still allowed and yields an empty, dropped piece; the next
    // step goes one past the size and ends the loop. "a,,b" gives "a" and "b".
    while (position <= text.size()) {
        size_t found = text.find(separator, position);
        if (found == std::string_view::npos)
            found = text.size();
        if (found > position)
            pieces.emplace_back(text.substr(position, found - position));
        position = found + 1;
    }
    return pieces;
}

std::string shortestDescription(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // to_chars writes 3.0 as "3", which gets ".0" added; "2.5" and "1e+16" already read as
    // floating point and stay.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> parseWholeDouble(std::string_view text)
{
    return parseWhole<double>(text, strtod_l);
}

std::optional<float> parseWholeFloat(std::string_view text)
{
    return parseWhole<float>(text, strtof_l);
}

std::string formatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up the list it is given, so it gets a copy and the original stays
    // unread for the writing pass.
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        // One extra byte holds the terminating null that vsnprintf writes; the second resize drops
        // it. A zero or negative length, the latter meaning a formatting error, leaves the result
        // empty.
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format, arguments);
        result.resize(static_cast<size_t>(length));
    }
    va_end(arguments);
    return result;
}

std::string base64Encode(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    result.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep bytes of 0x80 and above from being sign-extended over their neighbours.
        // "Man" packs to 0x4D616E, whose four six-bit groups 19, 22, 5 and 46 give "TWFu".
        unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        result += kAlphabet[(value >> 18) & 63];
        result += kAlphabet[(value >> 12) & 63];
        result += kAlphabet[(value >> 6) & 63];
        result += kAlphabet[value & 63];
    }
    size_t rest = bytes.size() - i;
    // One or two bytes are left, and the missing low bits are zero: "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    if (rest) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        result += kAlphabet[(value >> 18) & 63];
        result += kAlphabet[(value >> 12) & 63];
        result += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
        result += '=';
    }
    return result;
}

namespace {

    // The code point of a well-formed UTF-8 sequence at the start of text and its length in bytes; nullopt
    // for a byte that starts none (a stray continuation, an overlong form, a surrogate, a cut-off sequence).
    std::optional<std::pair<char32_t, size_t>> decodeUtf8(std::string_view text)
    {
        // The text must not be empty, as its first byte is read unchecked; both callers test that
        // first.
        auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
        unsigned char first = byte(0);
        if (first < 0x80)
            return std::pair<char32_t, size_t>(first, 1);
        size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
        if (length == 0 || first > 0xF4 || text.size() < length)
            return std::nullopt;
        // The shift leaves just the payload bits of the lead byte: five, four or three for lengths
        // 2, 3 and 4. For "é" (C3 A9), 3 is kept, then (3 << 6) | 0x29 gives 0xE9.
        char32_t value = first & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return std::nullopt;
            value = (value << 6) | (byte(i) & 0x3F);
        }
        // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        static constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        return std::pair<char32_t, size_t>(value, length);
    }

    // Characters that change how the text around them shows: controls, line and paragraph separators,
    // and the marks that embed, override or isolate a writing direction.
    bool changesTheLine(char32_t c)
    {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
    }

} // namespace

std::string printableText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        auto decoded = decodeUtf8(text);
        if (!decoded) {
            // Just one byte is consumed, so decoding picks up again at the very next byte and a
            // valid character after a bad one survives.
            result += formatted("\\x%02x", static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        auto [c, length] = *decoded;
        if (!changesTheLine(c))
            result += text.substr(0, length);
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\t')
            result += "\\t";
        else if (c < 0x80)
            result += formatted("\\x%02x", static_cast<unsigned>(c));
        else
            result += formatted("\\u{%04X}", static_cast<unsigned>(c));
        text.remove_prefix(length);
    }
    return result;
}

std::string shortenedInTheMiddle(std::string_view text, size_t maxCharacters)
{
    // Where each character starts; a byte that is not UTF-8 counts as a character of its own.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        auto decoded = decodeUtf8(text.substr(at));
        at += decoded ? decoded->second : 1;
    }
    if (starts.size() <= maxCharacters)
        return std::string(text);
    if (maxCharacters == 0)
        return {};
    // One character is set aside for the "…", and an odd remainder favours the head. With a limit
    // of 6, "abcdefgh" keeps 3 and 2 and becomes "abc…gh".
    size_t kept = maxCharacters - 1;
    size_t head = (kept + 1) / 2;
    size_t tail = kept - head;
    // In range, since head is at most kept, which is below the number of characters. Cutting at a
    // recorded start never splits a character.
    std::string result(text.substr(0, starts[head]));
    result += "…";
    // With a limit of 1 or 2 the tail is 0, and the index would be one past the last start, so an
    // empty piece is taken instead.
    result += text.substr(tail ? starts[starts.size() - tail] : text.size());
    return result;
}

} // namespace base
