#include "platform/net/UrlEncoding.h"

namespace net {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::string percentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}

std::optional<std::string> percentDecode(std::string_view text, PlusIsSpace plusIsSpace)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusIsSpace == PlusIsSpace::Yes) {
            decoded += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    if (!isValidUtf8(decoded))
        return std::nullopt;
    return decoded;
}

std::string formEncode(const QueryItems& items)
{
    std::string body;
    for (const auto& [name, value] : items) {
        if (!body.empty())
            body += '&';
        body += percentEncode(name) + "=" + percentEncode(value);
    }
    return body;
}

QueryItems parseQuery(std::string_view query)
{
    QueryItems items;
    while (!query.empty()) {
        auto end = query.find('&');
        std::string_view item = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (item.empty())
            continue;
        auto equals = item.find('=');
        auto name = percentDecode(item.substr(0, equals), PlusIsSpace::Yes);
        auto value = percentDecode(equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1),
            PlusIsSpace::Yes);
        if (name && value)
            items.emplace_back(std::move(*name), std::move(*value));
    }
    return items;
}

std::optional<std::string> queryValue(const QueryItems& items, std::string_view name)
{
    for (const auto& [key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace net
