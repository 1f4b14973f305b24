#pragma once

#include <string>
#include <string_view>

#include "platform/base/Error.h"

namespace store {

// Makes the Error for a failed database operation and prints it to the console. The SQL text goes into the
// context; bound values never do, so nothing a user typed reaches the log.
base::Error databaseError(std::string message, std::string_view sql);

} // namespace store
