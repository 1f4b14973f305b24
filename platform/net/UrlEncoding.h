#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes everything except the unreserved characters (letters, digits, "-._~"), so the text is
// safe in any URL component and in form bodies.
std::string percentEncode(std::string_view);
// Undoes percent-encoding; with PlusIsSpace::Yes (form bodies and query strings) '+' means a space.
// Malformed escapes and encoded bytes that are not UTF-8 give nullopt.
enum class PlusIsSpace {
    No,
    Yes,
};
std::optional<std::string> percentDecode(std::string_view, PlusIsSpace = PlusIsSpace::No);

// "a=1&b=x%20y": the body of an application/x-www-form-urlencoded request, or a query string.
std::string formEncode(const QueryItems&);
// The items of a query string or form body, in order; undecodable items are skipped.
QueryItems parseQuery(std::string_view);
std::optional<std::string> queryValue(const QueryItems&, std::string_view name);

} // namespace net
