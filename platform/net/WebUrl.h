#pragma once

#include <string>

#include "platform/base/Expected.h"

namespace net {

// Succeeds for well-formed http and https URLs with a host; anything else fails with InvalidArgument. Other
// schemes (file:, ftp:, javascript:) are refused so an address that came from a server or a document can
// neither read local files nor reach other kinds of services. The message never repeats the URL, which may
// carry a key in its query.
base::Expected<void> validateWebUrl(const std::string& url);

} // namespace net
