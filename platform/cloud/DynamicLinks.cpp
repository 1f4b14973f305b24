/*
 * Accepts a web link if it passes validation and hands it back unchanged through the main queue;
 * custom-scheme URLs are never resolved.
 */
#include "platform/cloud/DynamicLinks.h"

#include "platform/base/DispatchQueue.h"
#include "platform/net/WebUrl.h"

namespace cloud {

DynamicLinks& DynamicLinks::shared()
{
    static DynamicLinks links;
    return links;
}

std::optional<DynamicLink> DynamicLinks::dynamicLinkFromCustomSchemeUrl(std::string_view) const
{
    return std::nullopt;
}

bool DynamicLinks::handleUniversalLink(std::string_view url, Completion completion)
{
    // An owned copy, because the queued block outlives the call and the caller's view may not.
    std::string text(url);
    if (!net::validateWebUrl(text).hasValue())
        return false;
    base::DispatchQueue::main().async([link = DynamicLink { std::move(text) }, completion = std::move(completion)] {
        completion(link, std::nullopt);
    });
    return true;
}

} // namespace cloud
