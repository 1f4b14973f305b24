#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/cloud/Forward.h"

namespace cloud {

// Stands in for the store's review request. There is no system review sheet here, so
// isSystemReviewAvailable() is false and the app shows its own rating prompt; "Rate" opens the store's
// write-review page for the app in the browser. The store's host comes from RemoteConfig
// ("app_store_host"). Main thread.
class ReviewPrompt {
public:
    // Null arguments mean the shared instances.
    explicit ReviewPrompt(RemoteConfig* = nullptr, WebPage* = nullptr);
    static ReviewPrompt& shared();

    bool isSystemReviewAvailable() const { return false; }

    // https://<app_store_host>/app/id<appId>?action=write-review. Nullopt without a host, or for an app id
    // that is not decimal digits.
    std::optional<std::string> writeReviewUrl(std::string_view appId) const;
    base::Expected<void> openWriteReviewPage(std::string_view appId);

private:
    RemoteConfig& m_remoteConfig;
    WebPage& m_webPage;
};

} // namespace cloud
