#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"

namespace cloud {

// A link the dynamic-link client resolved.
struct DynamicLink {
    std::string url;
};

// Stands in for the dynamic-link client. No link-shortening service exists here, so every web link
// resolves to itself, and the app's own rules (hosts, path, query) decide what it means. Main thread.
class DynamicLinks {
public:
    using Completion = std::function<void(std::optional<DynamicLink>, std::optional<base::Error>)>;

    static DynamicLinks& shared();

    // Links of the service would arrive under the app's scheme only after a redirect through the service,
    // which does not exist here: the answer is always none, so the app's own URL handling runs.
    std::optional<DynamicLink> dynamicLinkFromCustomSchemeUrl(std::string_view url) const;

    // Takes well-formed http and https links (answers true) and completes with the same link on the main
    // queue; anything else is not taken (false) and the completion never runs.
    bool handleUniversalLink(std::string_view url, Completion);
};

} // namespace cloud
