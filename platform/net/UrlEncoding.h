#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=x%20y": the body of an application/x-www-form-urlencoded request, or a query string. Names and
// values are escaped so that "&", "=", "+" and "#" inside them read back unchanged.
std::string formEncode(const QueryItems&);
// The items of a query string or form body, in order, with "+" read as a space as forms send it. Items
// whose escapes are malformed or do not decode to UTF-8 are skipped.
QueryItems parseQuery(std::string_view);
std::optional<std::string> queryValue(const QueryItems&, std::string_view name);

} // namespace net
