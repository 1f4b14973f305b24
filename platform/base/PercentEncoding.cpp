/*
 * Escapes and unescapes URL components byte by byte, and checks and cuts UTF-8 text. The rules in
 * isAllowedInUrl decide which bytes percentEncode leaves as they are; percentDecode takes no set
 * and undoes each escape it meets. Decoding ends with isValidUtf8, so it refuses bytes that form
 * no text.
 */
#include "platform/base/PercentEncoding.h"

#include "platform/base/Hex.h"
#include "platform/base/Utf16.h"

#include <cstdint>

namespace base {

namespace {

    bool isUnreserved(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~';
    }

    bool isSubDelimiter(char c)
    {
        switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
        }
    }

} // namespace

bool isAllowedInUrl(char c, UrlAllowed set)
{
    if (isUnreserved(c))
        return true;
    switch (set) {
    case UrlAllowed::Query:
    case UrlAllowed::Fragment:
        return isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
    case UrlAllowed::Path:
        return isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
    case UrlAllowed::Host:
        return isSubDelimiter(c) || c == ':' || c == '[' || c == ']';
    case UrlAllowed::User:
    case UrlAllowed::Password:
        return isSubDelimiter(c);
    case UrlAllowed::QueryItem:
        // "&" and "=" would split the item, and form decoders commonly read "+" as a space, so all
        // three are escaped inside a name or value.
        return (isSubDelimiter(c) && c != '&' && c != '=' && c != '+') || c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

std::string percentEncode(std::string_view text, UrlAllowed set)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (isAllowedInUrl(c, set)) {
            result += c;
            continue;
        }
        // Unsigned, so that a byte above 127 gives an index from 0 to 15: 0xC3 has the halves 12
        // and 3 and becomes "%C3".
        auto byte = static_cast<unsigned char>(c);
        result += '%';
        result += kHex[byte >> 4];
        result += kHex[byte & 15];
    }
    return result;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Both digits must be there: "%4" fails here, while "%41" passes and gives "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        auto byte = hexByteValue(text[i + 1], text[i + 2]);
        if (!byte)
            return std::nullopt;
        result += static_cast<char>(*byte);
        i += 2;
    }
    // Checked on the whole result because one character may span several escapes, as "%C3%A9"
    // does.
    if (!isValidUtf8(result))
        return std::nullopt;
    return result;
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // The loop counts on decodeUtf8At to move i past the character it read. Empty text is
        // valid.
        if (!decodeUtf8At(text, i))
            return false;
    }
    return true;
}

std::string_view utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut is
    // inside a character. For 61 C3 A9 and maxBytes 2, A9 moves end to 1, where C3 starts a
    // character, so only 61 is kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) >> 6) == 2)
        --end;
    return text.substr(0, end);
}

} // namespace base
