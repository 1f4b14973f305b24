#pragma once

#include <optional>
#include <string>

#include "platform/base/Expected.h"

namespace net {

struct Request;

// Succeeds for well-formed http and https URLs with a host; anything else fails with InvalidArgument. Other
// schemes (file:, ftp:, javascript:) are refused so an address that came from a server or a document can
// neither read local files nor reach other kinds of services. The message never repeats the URL, which may
// carry a key in its query. An address a LocalService answers is read as that service reads it.
base::Expected<void> validateWebUrl(const std::string& url);

// A redirect's target: `location` (absolute or relative) read against the address that answered with it;
// nothing when it makes no URL.
std::optional<std::string> resolveRedirect(const std::string& current, const std::string& location);
// True when the request carries something of its own that a server may not pass on: headers the caller set
// (keys, tokens), a body or a form (a photo), or a method other than GET and HEAD.
bool carriesOwnData(const Request&);
// Whether a request may follow a redirect from `current` to `target`. One carrying own data goes only to its
// own origin (the same scheme, host and port); a plain request may also go to another https origin. Nothing
// goes to plain http from another origin, and nothing to a scheme other than http and https.
bool mayFollowRedirect(bool carriesOwnData, const std::string& current, const std::string& target);

} // namespace net
