/*
 * Feeds push payloads given as JSON text into the app. inject posts one to the registered handler
 * while the app runs, and launchPayload picks one out of the command line; both accept only what
 * parsePayload does.
 */
#include "platform/cloud/Push.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"

namespace cloud {

namespace {

    constexpr std::string_view kPayloadOption = "--push-payload";

    base::Expected<base::Json> parsePayload(std::string_view text)
    {
        ASSIGN_OR_RETURN(auto payload, base::parseJsonWithError(text));
        if (!payload.is_object())
            return base::makeError(base::ErrorCode::Parse, "a push payload must be a JSON object");
        return payload;
    }

} // namespace

Push& Push::shared()
{
    static Push push;
    return push;
}

// The text is parsed before the handler is looked at, so malformed text gives its parse error even
// when no handler is set.
base::Expected<void> Push::inject(std::string_view payloadText)
{
    ASSIGN_OR_RETURN(auto payload, parsePayload(payloadText));
    if (!m_handler)
        return base::makeError(base::ErrorCode::Unsupported, "no handler takes push payloads yet");
    // The handler is copied into the block, so replacing it later does not affect payloads already
    // queued.
    base::DispatchQueue::main().async([handler = m_handler, payload = std::move(payload)] { handler(payload); });
    return {};
}

std::optional<base::Json> Push::launchPayload(const std::vector<std::string>& arguments)
{
    // Accepts "--push-payload {}" and "--push-payload={}". The first option with a value decides,
    // even if its payload is refused; a bare option at the end is skipped.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::optional<std::string_view> text;
        if (argument == kPayloadOption && i + 1 < arguments.size())
            text = arguments[i + 1];
        else if (argument.starts_with(std::string(kPayloadOption) + "="))
            text = argument.substr(kPayloadOption.size() + 1);
        if (!text)
            continue;
        auto payload = parsePayload(*text);
        if (!payload.hasValue()) {
            base::log("Push: ignoring --push-payload: ", payload.error().toString());
            return std::nullopt;
        }
        return payload.value();
    }
    return std::nullopt;
}

} // namespace cloud
