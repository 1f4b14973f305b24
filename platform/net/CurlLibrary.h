#pragma once

#include "platform/base/Expected.h"

namespace net {

// libcurl is opened on first use, not when the program starts: with its TLS, name-resolution and directory
// libraries it is a quarter of the launch's dynamic loading, and the home needs no network at once. Opens the
// library and runs its global initialisation once for the whole process (thread-safe); every later call
// returns the first outcome. Whatever makes a transfer or parses an address calls it first and reports its
// Error; the libcurl functions the module calls are forwarders into the loaded library.
base::Expected<void> loadCurl();

} // namespace net
