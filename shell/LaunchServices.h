#pragma once

#include <functional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "projects/store/LMAccountProvider.h"

namespace base {
class UserDefaults;
}

namespace cloud {
class InAppMessagingDisplayDelegate;
}

namespace shell {

class AppData;

// The service clients the launch routine starts, one call per step. The defaults talk to the platform's
// shared clients; tests pass a recording double. Main thread.
class LaunchServices {
public:
    virtual ~LaunchServices() = default;
    static LaunchServices& standard();

    // The analytics and messaging clients.
    virtual void configureAnalytics();
    virtual void setInAppMessagingDisplayDelegate(WeakRef<cloud::InAppMessagingDisplayDelegate>);
    virtual void fetchRemoteConfig();
    // Pushes that arrive while the app runs.
    virtual void setPushPayloadHandler(std::function<void(const base::Json& payload)>);
    // Downloads of SVG files through the shared image cache then decode into images.
    virtual void enableSvgDecoding();
    // The project store in the app-group container, and who is signed in as far as it needs to know (while the
    // registration lives).
    virtual void setupProjectStore(const std::string& appGroupID, Ref<base::UserDefaults> sharedUserDefaults);
    [[nodiscard]] virtual LMAccountProvider::Registration installAccountProvider(const AppData&);
    // The app icon's badge shows no number.
    virtual void resetBadgeNumber();
    virtual void restorePreviousSignIn();
};

} // namespace shell
