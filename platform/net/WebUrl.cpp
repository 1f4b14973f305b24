#include "platform/net/WebUrl.h"

#include <curl/curl.h>

#include "platform/net/CurlTransfer.h"

namespace net {

namespace {

    base::Error invalidUrl(std::string reason)
    {
        return base::makeError(base::ErrorCode::InvalidArgument, std::move(reason));
    }

} // namespace

base::Expected<void> validateWebUrl(const std::string& url)
{
    CurlTransfer::initializeLibrary();
    CURLU* parsed = curl_url();
    if (!parsed)
        return base::makeError(base::ErrorCode::Unknown, "out of memory");
    CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    char* scheme = nullptr;
    char* host = nullptr;
    if (code == CURLUE_OK)
        code = curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
    if (code == CURLUE_OK)
        code = curl_url_get(parsed, CURLUPART_HOST, &host, 0);
    std::string schemeText = scheme ? scheme : "";
    bool hasHost = host && *host;
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);

    if (code != CURLUE_OK)
        return invalidUrl(std::string("malformed URL: ") + curl_url_strerror(code));
    if (schemeText != "http" && schemeText != "https")
        return invalidUrl("unsupported URL scheme \"" + schemeText + "\"");
    if (!hasHost)
        return invalidUrl("URL without a host");
    return {};
}

} // namespace net
