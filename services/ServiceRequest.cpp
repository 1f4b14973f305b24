#include "services/ServiceRequest.h"

#include "platform/base/DispatchQueue.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppUtils.h"

namespace services {

namespace {

    // Enough of a failed answer to recognise it in a log; an error page can be megabytes long.
    constexpr std::size_t kExcerptBytes = 256;

    std::size_t utf8Length(unsigned char lead)
    {
        return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    }

    bool isValidUtf8(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t length = utf8Length(static_cast<unsigned char>(text[i]));
            if (length == 0 || i + length > text.size())
                return false;
            for (std::size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                    return false;
            }
            i += length;
        }
        return true;
    }

} // namespace

void sendServiceRequest(const std::string& url, const QueryParameters& parameters, const HeaderFields& headers,
    std::function<void(base::Expected<base::Json>)> completion)
{
    auto& environment = WebServiceEnvironment::current();
    std::string address = url;
    char separator = address.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : parameters) {
        address += separator + encodeUrlPart(name) + "=" + encodeUrlPart(value);
        separator = '&';
    }
    net::Request request = net::Request::get(address);
    for (const auto& [name, value] : headers)
        request.headers.set(name, value);
    request.timeoutSeconds = environment.timeoutSeconds;
    request.resourceTimeoutSeconds = environment.timeoutSeconds;
    request.maximumResponseBytes = environment.maximumAnswerBytes;
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    environment.httpSession().send(
        std::move(request),
        [completion](base::Expected<net::Response> answer) {
            if (!completion)
                return;
            auto value = answer.hasValue() ? base::parseJsonWithError(answer.value().body)
                                           : base::Expected<base::Json>(answer.error());
            base::DispatchQueue::main().async(
                [completion, value = std::move(value)]() mutable { completion(std::move(value)); });
        },
        &answerQueue());
}

base::DispatchQueue& answerQueue()
{
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("services.answers");
    return *queue;
}

std::string bodyExcerpt(std::string_view body)
{
    std::string_view start = body.substr(0, kExcerptBytes);
    if (start.size() < body.size()) {
        // Back to the first byte of the character the cut went through.
        std::size_t lead = start.size();
        while (lead > 0 && (static_cast<unsigned char>(body[lead]) >> 6) == 2)
            --lead;
        start = start.substr(0, lead);
    }
    if (!isValidUtf8(start))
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
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<base::Url> urlOf(const std::string* text)
{
    if (!text || text->empty())
        return std::nullopt;
    return base::Url::parse(*text);
}

} // namespace services
