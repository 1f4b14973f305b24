#include "platform/cloud/ReviewPrompt.h"

#include <algorithm>

#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/net/WebUrl.h"

namespace cloud {

ReviewPrompt::ReviewPrompt(RemoteConfig* remoteConfig, WebPage* webPage)
    : m_remoteConfig(remoteConfig ? *remoteConfig : RemoteConfig::shared())
    , m_webPage(webPage ? *webPage : WebPage::shared())
{
}

ReviewPrompt& ReviewPrompt::shared()
{
    static ReviewPrompt prompt;
    return prompt;
}

std::optional<std::string> ReviewPrompt::writeReviewUrl(std::string_view appId) const
{
    // Store identifiers are decimal digits; anything else must not be spliced into the address.
    if (appId.empty() || !std::all_of(appId.begin(), appId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::string host = m_remoteConfig.stringValue("app_store_host");
    if (host.empty())
        return std::nullopt;
    std::string url = "https://" + host + "/app/id" + std::string(appId) + "?action=write-review";
    // A host setting with a path or user part would change where the page goes.
    if (host.find_first_of("/?#@") != std::string::npos || !net::validateWebUrl(url).hasValue())
        return std::nullopt;
    return url;
}

base::Expected<void> ReviewPrompt::openWriteReviewPage(std::string_view appId)
{
    auto url = writeReviewUrl(appId);
    if (!url)
        return base::makeError(base::ErrorCode::Unsupported, "no review page is configured for this app");
    return m_webPage.open(*url);
}

} // namespace cloud
