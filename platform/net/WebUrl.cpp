#include "platform/net/WebUrl.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>

#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/LocalService.h"
#include "platform/net/Request.h"

namespace net {

namespace {

    base::Error invalidUrl(std::string reason)
    {
        return base::makeError(base::ErrorCode::InvalidArgument, std::move(reason));
    }

    struct UrlHandle {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    using ParsedUrl = std::unique_ptr<CURLU, UrlHandle>;

    std::string part(CURLU* url, CURLUPart which, unsigned flags = 0)
    {
        char* text = nullptr;
        if (curl_url_get(url, which, &text, flags) != CURLUE_OK)
            return {};
        std::string value = text ? text : "";
        curl_free(text);
        return value;
    }

    struct Origin {
        std::string scheme;
        std::string host;
        std::string port;
        bool operator==(const Origin&) const = default;
    };

    std::optional<Origin> originOf(const std::string& url)
    {
        if (!loadCurl().hasValue())
            return std::nullopt;
        ParsedUrl parsed(curl_url());
        if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
            return std::nullopt;
        Origin origin { part(parsed.get(), CURLUPART_SCHEME), part(parsed.get(), CURLUPART_HOST),
            part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) };
        for (auto* text : { &origin.scheme, &origin.host })
            std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::tolower(c); });
        if ((origin.scheme != "http" && origin.scheme != "https") || origin.host.empty())
            return std::nullopt;
        return origin;
    }

    // For an address answered inside the process: it never reaches libcurl, so the parse that found it local is
    // the one that counts, and the library is not opened for it. Nothing for any other address.
    std::optional<base::Expected<void>> validateLocalUrl(const std::string& url)
    {
        Request request;
        request.url = url;
        if (!LocalService::servesRequest(request))
            return std::nullopt;
        auto parsed = base::Url::parse(url);
        std::string scheme = parsed && parsed->scheme() ? base::lowercased(*parsed->scheme()) : "";
        if (scheme != "http" && scheme != "https")
            return invalidUrl("unsupported URL scheme \"" + scheme + "\"");
        // Served here means it has a host.
        return base::Expected<void> {};
    }

} // namespace

base::Expected<void> validateWebUrl(const std::string& url)
{
    if (auto local = validateLocalUrl(url))
        return *local;
    RETURN_IF_ERROR(loadCurl());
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
    std::string hostText = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);

    if (code != CURLUE_OK)
        return invalidUrl(std::string("malformed URL: ") + curl_url_strerror(code));
    if (schemeText != "http" && schemeText != "https")
        return invalidUrl("unsupported URL scheme \"" + schemeText + "\"");
    if (hostText.empty())
        return invalidUrl("URL without a host");
    // The host as the library would look it up: one answered inside the app that reached here was read
    // differently by the app, and would go out to the resolver.
    if (LocalService::servesHost(hostText))
        return invalidUrl("an address inside the app that it does not answer");
    return {};
}

std::optional<std::string> resolveRedirect(const std::string& current, const std::string& location)
{
    if (!loadCurl().hasValue())
        return std::nullopt;
    ParsedUrl parsed(curl_url());
    // Set on top of the current address, a relative location is read against it.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, current.c_str(), 0) != CURLUE_OK
        || curl_url_set(parsed.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto resolved = part(parsed.get(), CURLUPART_URL);
    if (resolved.empty())
        return std::nullopt;
    return resolved;
}

bool carriesOwnData(const Request& request)
{
    return !request.headers.isEmpty() || !request.body.empty() || request.form
        || (request.method != "GET" && request.method != "HEAD");
}

bool mayFollowRedirect(bool carriesOwnData, const std::string& current, const std::string& target)
{
    auto from = originOf(current);
    auto to = originOf(target);
    // Addresses answered inside the app are never looked up on the network.
    if (!from || !to || LocalService::servesHost(to->host))
        return false;
    if (*from == *to)
        return true;
    return !carriesOwnData && to->scheme == "https";
}

} // namespace net
