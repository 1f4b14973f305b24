#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Which characters a URL component may carry unescaped. Every set holds the unreserved characters
// (letters, digits, "-._~"); the others add what that component allows.
enum class UrlAllowed {
    Query, // + sub-delims ":@/?"
    Fragment, // same as Query
    Path, // + sub-delims ":@/"
    Host, // + sub-delims ":[]"
    User, // + sub-delims
    Password, // + sub-delims
    QueryItem, // Query without "&=+#", for one name or value of a query item
};

bool isAllowedInUrl(char, UrlAllowed);
// Escapes every byte outside the set as %XX (upper-case hex), including "%" itself and all non-ASCII bytes.
std::string percentEncode(std::string_view text, UrlAllowed);
// Undoes %XX escapes. Fails on a malformed escape or when the result is not valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text);
bool isValidUtf8(std::string_view text);
// The longest start of `text` at most maxBytes long that does not end inside a UTF-8 character: a cut that
// would go through one moves back to its first byte. A view into `text`.
std::string_view utf8Prefix(std::string_view text, size_t maxBytes);

} // namespace base
