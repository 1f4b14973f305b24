#pragma once

#include <string>

#include "platform/net/HttpHeaders.h"

namespace net {

// What the server answered. Every status reaches the caller: a 404 or 500 is a Response, not an error;
// errors are reserved for exchanges that produced no complete answer. A value type.
struct Response {
    int statusCode { 0 };
    HttpHeaders headers;
    // Raw bytes.
    std::string body;
    // The URL that answered, after redirects.
    std::string url;

    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

} // namespace net
