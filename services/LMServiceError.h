#pragma once

#include <string>

namespace services {

// Why an outside media service's request gave no page.
struct LMServiceError {
    enum class Kind {
        // The service's own "Error" text.
        responseError,
        nilInputValues,
        // The answer is not a JSON object.
        noResponseValue,
        serverFailure,
        // No transfer: connection, time-out, unreadable body; the message is the transfer's.
        transferFailure,
        // No key or host configured: nothing was sent.
        notConfigured,
    };
    Kind kind;
    std::string message;
};

} // namespace services
