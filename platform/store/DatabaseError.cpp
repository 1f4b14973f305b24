/*
 * Builds the error for a failed database operation, logs it, then hands the same error back.
 */
#include "platform/store/DatabaseError.h"

#include "platform/base/Log.h"

namespace store {

base::Error databaseError(std::string message, std::string_view sql)
{
    auto error = base::makeError(base::ErrorCode::Database, std::move(message), std::string(sql));
    base::log("SQLite error: ", error.toString());
    return error;
}

} // namespace store
