/*
 * Writes name and value pairs as form text and reads them back. formEncode() escapes both sides of
 * a pair before joining them, so parseQuery() can split on the raw separators first and unescape
 * each piece afterwards; queryValue() searches the parsed list.
 */
#include "platform/net/UrlEncoding.h"

#include "platform/base/PercentEncoding.h"

namespace net {

namespace {

    std::optional<std::string> decodeFormText(std::string_view text)
    {
        // Pluses become spaces before the unescaping: "a%2Bb+c" reads as "a+b c", while the other
        // order would lose the real plus.
        std::string spaced(text);
        for (char& c : spaced) {
            if (c == '+')
                c = ' ';
        }
        return base::percentDecode(spaced);
    }

} // namespace

std::string formEncode(const QueryItems& items)
{
    std::string body;
    for (const auto& [name, value] : items) {
        if (!body.empty())
            body += '&';
        body += base::percentEncode(name, base::UrlAllowed::QueryItem) + "="
            + base::percentEncode(value, base::UrlAllowed::QueryItem);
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
        // Split at the first "=": "k=a=b" has the value "a=b", and an item without one has an
        // empty value.
        auto equals = item.find('=');
        auto name = decodeFormText(item.substr(0, equals));
        auto value = decodeFormText(equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1));
        if (name && value)
            items.emplace_back(std::move(*name), std::move(*value));
    }
    return items;
}

std::optional<std::string> queryValue(const QueryItems& items, std::string_view name)
{
    // A repeated name gives its first value.
    for (const auto& [key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace net
