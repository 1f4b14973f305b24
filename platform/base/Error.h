#pragma once

#include <string>

namespace base {

// Why an operation failed. The function that detects the failure writes the message; callers pass it on
// unchanged or add context, never a second message.
enum class ErrorCode {
    Unknown,
    InvalidArgument,
    NotFound,
    Io,
    Parse,
    Decode,
    Encode,
    Unsupported,
    TooLarge,
    Network,
    Database,
    Cancelled,
    PermissionDenied,
    Timeout,
};

struct Error {
    ErrorCode code { ErrorCode::Unknown };
    std::string message;
    std::string context;

    // "context: message" when a caller added context.
    std::string toString() const { return context.empty() ? message : context + ": " + message; }
};

// The one place errors are made: a breakpoint here catches every failure.
Error makeError(ErrorCode code, std::string message, std::string context = {});

} // namespace base
