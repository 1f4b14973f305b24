/*
 * Splits URL text into optional encoded parts, joins them again and resolves relative references.
 * parse checks the characters of the whole text first, then cuts parts off from the outside in,
 * leaving the authority to parseAuthority and the remainder as the path. A missing part and an
 * empty one stay distinct throughout, because string() writes a delimiter for a part that is
 * present even if it is empty. The parts stay encoded in storage, so the getters decode on each
 * call and splitting never mistakes an escaped character for a delimiter.
 */
#include "platform/base/UrlComponents.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Hex.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"

namespace base {

namespace {

    // Every character is legal somewhere in a URL and every "%" starts an escape.
    bool hasOnlyUrlCharacters(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '%') {
                // Both digits must lie inside the text: "%4" at the end fails, while "%41" passes
                // and the loop moves on by three characters in all.
                if (i + 2 >= text.size() || !hexDigitValue(text[i + 1]) || !hexDigitValue(text[i + 2]))
                    return false;
                i += 2;
                continue;
            }
            // This is only a first sieve over the whole text. "#" and brackets pass here because
            // parse and parseAuthority check where they stand.
            if (!isAllowedInUrl(c, UrlAllowed::Query) && c != '#' && c != '[' && c != ']')
                return false;
        }
        return true;
    }

    bool hasBrackets(std::string_view text)
    {
        return text.find_first_of("[]") != std::string_view::npos;
    }

    bool isSchemeText(std::string_view text)
    {
        // The cast matters: the <cctype> functions are undefined for negative char values.
        if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
            return false;
        return std::all_of(text.begin(), text.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
    }

    std::optional<std::string> decoded(const std::optional<std::string>& text)
    {
        // Callers get nullopt both for a part that is absent and for one that percentDecode
        // refuses.
        if (!text)
            return std::nullopt;
        return percentDecode(*text);
    }

    std::optional<std::string> encoded(const std::optional<std::string>& text, UrlAllowed set)
    {
        if (!text)
            return std::nullopt;
        return percentEncode(*text, set);
    }

} // namespace

std::optional<UrlComponents> UrlComponents::parse(std::string_view text)
{
    if (!hasOnlyUrlCharacters(text))
        return std::nullopt;
    UrlComponents components;
    // The fragment has to go first, since it may hold "?": "a?b#c?d" has the query "b" and the
    // fragment "c?d". For the same reason the query is cut before ":" and "/" are looked for.
    size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = text.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos || hasBrackets(fragment))
            return std::nullopt;
        components.m_fragment = std::string(fragment);
        text = text.substr(0, hash);
    }
    size_t question = text.find('?');
    if (question != std::string_view::npos) {
        std::string_view query = text.substr(question + 1);
        if (hasBrackets(query))
            return std::nullopt;
        components.m_query = std::string(query);
        text = text.substr(0, question);
    }
    size_t colon = text.find(':');
    // A colon after something that is not a scheme belongs to the path, as in "a/b:c". Without
    // "//", "localhost:80" reads as scheme "localhost" and path "80".
    if (colon != std::string_view::npos && isSchemeText(text.substr(0, colon))) {
        components.m_scheme = std::string(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        size_t slash = text.find('/');
        // With no slash, substr takes all the remaining text as the authority and the path is left
        // empty. Otherwise the path keeps its leading slash.
        if (!components.parseAuthority(text.substr(0, slash)))
            return std::nullopt;
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    if (hasBrackets(text))
        return std::nullopt;
    components.m_path = std::string(text);
    return components;
}

bool UrlComponents::parseAuthority(std::string_view authority)
{
    // The last "@" ends the user info and its first ":" ends the user: "u:p@q:r@h" gives user "u",
    // password "p@q:r" and host "h".
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        if (hasBrackets(userInfo))
            return false;
        size_t colon = userInfo.find(':');
        m_user = std::string(userInfo.substr(0, colon));
        if (colon != std::string_view::npos)
            m_password = std::string(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed host holds colons of its own, so the port may only be looked for after the "]".
    // "[::1]:80" gives the host "[::1]", brackets kept, and port 80.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                return false;
            port = rest.substr(1);
        }
        if (hasBrackets(host.substr(1, host.size() - 2)))
            return false;
    } else {
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (hasBrackets(host))
            return false;
    }
    if (!port.empty()) {
        // These checks keep std::stoi from throwing: five digits reach 99999 at most, which fits
        // an int. An empty port, as in "h:", is accepted and leaves m_port unset.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        int value = std::stoi(std::string(port));
        if (value > 65535)
            return false;
        m_port = value;
    }
    m_host = std::string(host);
    return true;
}

std::optional<std::string> UrlComponents::user() const
{
    return decoded(m_user);
}

std::optional<std::string> UrlComponents::password() const
{
    return decoded(m_password);
}

std::optional<std::string> UrlComponents::host() const
{
    return decoded(m_host);
}

std::string UrlComponents::path() const
{
    // A failed decode cannot be told from an empty path here; percentEncodedPath() still shows the
    // difference.
    return percentDecode(m_path).value_or(std::string());
}

std::optional<std::string> UrlComponents::query() const
{
    return decoded(m_query);
}

std::optional<std::string> UrlComponents::fragment() const
{
    return decoded(m_fragment);
}

void UrlComponents::setHost(const std::optional<std::string>& host)
{
    m_host = encoded(host, UrlAllowed::Host);
}

void UrlComponents::setPath(std::string_view path)
{
    m_path = percentEncode(path, UrlAllowed::Path);
}

void UrlComponents::setFragment(const std::optional<std::string>& fragment)
{
    m_fragment = encoded(fragment, UrlAllowed::Fragment);
}

std::optional<std::vector<QueryItem>> UrlComponents::queryItems() const
{
    if (!m_query)
        return std::nullopt;
    std::vector<QueryItem> items;
    // An empty query gives no items; the loop below would make one with an empty name.
    if (m_query->empty())
        return items;
    std::string_view rest = *m_query;
    for (;;) {
        size_t amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        // "a=b=c" gives the value "b=c", "a=" an empty value and "a" none. In "a&&b" the gap
        // becomes an item with an empty name.
        size_t equals = item.find('=');
        std::string_view name = item.substr(0, equals);
        QueryItem queryItem { percentDecode(name).value_or(std::string(name)), std::nullopt };
        if (equals != std::string_view::npos) {
            std::string_view value = item.substr(equals + 1);
            queryItem.value = percentDecode(value).value_or(std::string(value));
        }
        items.push_back(std::move(queryItem));
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::optional<std::string> UrlComponents::firstQueryValue(std::string_view name) const
{
    auto items = queryItems();
    if (!items)
        return std::nullopt;
    for (auto& item : *items) {
        // Items without a value are passed over, so "a&a=2" yields "2" for "a".
        if (item.name == name && item.value)
            return item.value;
    }
    return std::nullopt;
}

void UrlComponents::setQueryItems(const std::optional<std::vector<QueryItem>>& items)
{
    // nullopt removes the query, while an empty list leaves an empty one, which string() writes as
    // a bare "?".
    if (!items) {
        m_query.reset();
        return;
    }
    std::string query;
    for (auto& item : *items) {
        // Comparing addresses covers a first item that encodes to nothing: an unnamed, valueless
        // item followed by "b" must give "&b", or the first would be lost.
        if (!query.empty() || &item != &items->front())
            query += '&';
        query += percentEncode(item.name, UrlAllowed::QueryItem);
        if (item.value) {
            query += '=';
            query += percentEncode(*item.value, UrlAllowed::QueryItem);
        }
    }
    m_query = std::move(query);
}

std::string UrlComponents::string() const
{
    std::string result;
    if (m_scheme)
        result += *m_scheme + ":";
    if (hasAuthority()) {
        result += "//";
        // A password without a user still needs the ":" and "@", giving ":p@h".
        if (m_user || m_password) {
            result += m_user.value_or("");
            if (m_password)
                result += ":" + *m_password;
            result += "@";
        }
        result += m_host.value_or("");
        if (m_port)
            result += ":" + std::to_string(*m_port);
    }
    result += m_path;
    if (m_query)
        result += "?" + *m_query;
    if (m_fragment)
        result += "#" + *m_fragment;
    return result;
}

std::optional<Url> UrlComponents::url() const
{
    // Joined as they are, host "h" and path "a" would read back as host "ha"; without an
    // authority, the path "//x/y" would read back as host "x".
    if (hasAuthority() && !m_path.empty() && m_path[0] != '/')
        return std::nullopt;
    if (!hasAuthority() && m_path.starts_with("//"))
        return std::nullopt;
    // Parsing the joined text again also checks parts stored through the unchecked setters, and
    // refuses an empty result.
    return Url::parse(string());
}

UrlComponents UrlComponents::resolvedAgainst(const UrlComponents& base) const
{
    UrlComponents target;
    // A reference with its own scheme takes nothing from the base.
    if (m_scheme) {
        target = *this;
        target.m_path = removeDotSegments(m_path);
        return target;
    }
    if (hasAuthority()) {
        target = *this;
        target.m_path = removeDotSegments(m_path);
    } else {
        if (m_path.empty()) {
            target.m_path = base.m_path;
            target.m_query = m_query ? m_query : base.m_query;
        } else {
            if (m_path[0] == '/') {
                target.m_path = removeDotSegments(m_path);
            } else {
                std::string merged;
                if (base.hasAuthority() && base.m_path.empty()) {
                    merged = "/" + m_path;
                } else {
                    // The reference replaces what follows the base's last slash: "../c" against
                    // "/a/b" merges to "/a/../c", which reduces to "/c".
                    size_t slash = base.m_path.rfind('/');
                    merged = (slash == std::string::npos ? std::string() : base.m_path.substr(0, slash + 1)) + m_path;
                }
                target.m_path = removeDotSegments(merged);
            }
            target.m_query = m_query;
        }
        target.m_user = base.m_user;
        target.m_password = base.m_password;
        target.m_host = base.m_host;
        target.m_port = base.m_port;
    }
    target.m_scheme = base.m_scheme;
    // The base's fragment is never inherited, even for an empty reference.
    target.m_fragment = m_fragment;
    return target;
}

std::string removeDotSegments(std::string_view input)
{
    std::string output;
    // Each pass shortens the input, either dropping a dot segment or moving one ordinary segment
    // to the output.
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Only two characters go, so the second slash stays to start the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            if (input == "/..")
                input = "/";
            else
                input.remove_prefix(3);
            // Drops the last output segment with its slash. With nothing left to drop, ".." has no
            // effect, so "/../a" becomes "/a".
            size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
            if (input.empty())
                break;
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts past a leading slash, which travels with its segment: "/a/b" moves
            // "/a" and leaves "/b". Starting at 0 would find that same slash, move nothing and
            // loop forever.
            size_t start = input[0] == '/' ? 1 : 0;
            size_t next = input.find('/', start);
            output += input.substr(0, next);
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

} // namespace base
