/*
 * Keeps header fields in one list where a name may occur several times, as Set-Cookie does;
 * lookup, replacement and removal all scan it with namesMatch().
 */
#include "platform/net/HttpHeaders.h"

#include "platform/base/Strings.h"

namespace net {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : m_fields(fields)
{
}

bool HttpHeaders::namesMatch(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && base::asciiLowercased(a) == base::asciiLowercased(b);
}

void HttpHeaders::set(std::string_view name, std::string_view value)
{
    // A replaced field moves to the end: setting A in the list A, B gives B, A.
    remove(name);
    add(name, value);
}

void HttpHeaders::add(std::string_view name, std::string_view value)
{
    m_fields.emplace_back(std::string(name), std::string(value));
}

void HttpHeaders::remove(std::string_view name)
{
    std::erase_if(m_fields, [&](const Field& field) { return namesMatch(field.first, name); });
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const
{
    for (const auto& field : m_fields) {
        if (namesMatch(field.first, name))
            return field.second;
    }
    return std::nullopt;
}

} // namespace net
