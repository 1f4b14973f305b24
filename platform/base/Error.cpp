/*
 * Builds an Error from its parts, moving both strings in.
 */
#include "platform/base/Error.h"

namespace base {

Error makeError(ErrorCode code, std::string message, std::string context)
{
    return Error { code, std::move(message), std::move(context) };
}

} // namespace base
