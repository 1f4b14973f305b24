/*
 * Sends the GET requests of the service clients and holds the small helpers that read their JSON
 * answers. sendServiceRequest builds the address, lets prepareServiceRequest set the cache policy,
 * size cap and time-outs, and passes the request to the environment's session. The answer is
 * parsed on the serial answerQueue, then the completion is moved to the main queue and called
 * there. The member readers accept null and return null, so lookups can be chained without checks
 * in between.
 */
#include "services/ServiceRequest.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/PercentEncoding.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppUtils.h"

namespace services {

namespace {

    // Enough of a failed answer to recognise it in a log; an error page can be megabytes long.
    constexpr std::size_t kExcerptBytes = 256;

} // namespace

void sendServiceRequest(const std::string& url, const QueryParameters& parameters, const HeaderFields& headers,
    std::function<void(base::Expected<base::Json>)> completion)
{
    auto& environment = WebServiceEnvironment::current();
    std::string address = url;
    // An address that already has a query is continued: q=cat and limit=24 follow as
    // "?q=cat&limit=24" on a bare address and as "&q=cat&limit=24" otherwise.
    char separator = address.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : parameters) {
        address += separator + encodeUrlPart(name) + "=" + encodeUrlPart(value);
        separator = '&';
    }
    net::Request request = net::Request::get(address);
    for (const auto& [name, value] : headers)
        request.headers.set(name, value);
    prepareServiceRequest(request, environment);
    environment.httpSession().send(
        std::move(request),
        [completion = std::move(completion)](base::Expected<net::Response> answer) mutable {
            // Callers that want no answer pass null; parsing is skipped for them.
            if (!completion)
                return;
            // A failed transfer keeps its own error, and a body that is not JSON becomes a parse
            // error, so the completion has a single result to check.
            auto value = answer.hasValue() ? base::parseJsonWithError(answer.value().body)
                                           : base::Expected<base::Json>(answer.error());
            // The completion goes along, so that what it holds is released on the main thread.
            base::DispatchQueue::main().async([completion = std::move(completion), value = std::move(value)]() mutable {
                completion(std::move(value));
            });
        },
        &answerQueue());
}

void prepareServiceRequest(net::Request& request, const WebServiceEnvironment& environment, ServiceTimeouts timeouts)
{
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    request.maximumResponseBytes = environment.maximumAnswerBytes;
    // With None the request keeps the time-outs it came with; the cache policy and the size cap
    // are set either way.
    if (timeouts == ServiceTimeouts::Apply) {
        request.timeoutSeconds = environment.timeoutSeconds;
        request.resourceTimeoutSeconds = environment.timeoutSeconds;
    }
}

base::DispatchQueue& answerQueue()
{
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("services.answers");
    return *queue;
}

std::string bodyExcerpt(std::string_view body)
{
    // The cut falls between characters, so the excerpt can be slightly shorter than the limit. A
    // 1000-byte ASCII body gives its first 256 bytes and "... (1000 bytes)".
    std::string_view start = base::utf8Prefix(body, kExcerptBytes);
    if (!base::isValidUtf8(start))
        return {};
    if (start.size() == body.size())
        return std::string(start);
    return std::string(start) + "... (" + std::to_string(body.size()) + " bytes)";
}

double cgFloatValue(const base::Json* value)
{
    return shell::AppUtils::cgFloatValue(value);
}

const base::Json* objectMember(const base::Json* object, std::string_view key)
{
    auto* value = object ? base::member(*object, key) : nullptr;
    return value && value->is_object() ? value : nullptr;
}

const std::string* textMember(const base::Json* object, std::string_view key)
{
    auto* value = object ? base::member(*object, key) : nullptr;
    // The pointer refers into the JSON value passed in, so it must not be used after that value is
    // changed or destroyed.
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<base::Url> urlOf(const std::string* text)
{
    if (!text || text->empty())
        return std::nullopt;
    return base::Url::parse(*text);
}

} // namespace services
