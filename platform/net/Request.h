#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/MultipartForm.h"

namespace net {

enum class CachePolicy {
    // Serve a fresh stored answer from the session's cache when there is one.
    UseProtocolCachePolicy,
    // Always ask the server; the answer may still be stored for later requests.
    ReloadIgnoringLocalCacheData,
};

// One HTTP request, a value type. Only http and https URLs are sent.
struct Request {
    std::string url;
    std::string method { "GET" };
    HttpHeaders headers;
    // Sent as is; set a Content-Type header to say what it is. Ignored when a form is set.
    std::string body;
    std::optional<MultipartForm> form;
    // Longest wait with no bytes moving, connecting included: a slow but steady download is not cut off.
    // Nullopt: the session's default.
    std::optional<double> timeoutSeconds;
    // Limit on the whole exchange. Nullopt: the session's default (none unless configured).
    std::optional<double> resourceTimeoutSeconds;
    CachePolicy cachePolicy { CachePolicy::UseProtocolCachePolicy };
    // Answers whose body would be larger fail with ErrorCode::TooLarge. Nullopt: the session's default.
    std::optional<std::size_t> maximumResponseBytes;

    static Request get(std::string url)
    {
        Request request;
        request.url = std::move(url);
        return request;
    }
    static Request post(std::string url, std::string body, std::string contentType)
    {
        Request request;
        request.url = std::move(url);
        request.method = "POST";
        request.body = std::move(body);
        request.headers.set("Content-Type", contentType);
        return request;
    }
};

} // namespace net
