#include "shell/AppDelegate.h"

#include "platform/base/UserDefaults.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"

namespace shell {

bool AppDelegate::didFinishLaunching(const base::Json& launchOptions)
{
    appData().appTarget = LM_APP_TARGET::_VANTOR;
    setupApplication(launchOptions);
    return true;
}

bool AppDelegate::didFinishLaunching(ui::Application&, const ui::LaunchOptions& options)
{
    base::Json launchOptions = base::Json::object();
    if (auto it = options.find(kLaunchOptionsRemoteNotificationKey); it != options.end()) {
        if (auto* payload = std::any_cast<base::Json>(&it->second))
            launchOptions[kLaunchOptionsRemoteNotificationKey] = *payload;
    }
    {
        // The launch sets settings in several places (the rating prompt's counters, the onboarding flag): the
        // file is written once, with all of them.
        base::UserDefaults::WriteHold hold(appData().userDefaults);
        didFinishLaunching(launchOptions);
        showMainWindow();
    }
    return true;
}

void AppDelegate::setupAppConstants()
{
    mAppStoreID = VantorEdition::appStoreID;
    mAppName = VantorEdition::appName;
    mAppGroupID = VantorEdition::appGroupID;
    mAppURLSchemes = { VantorEdition::bundleURLScheme, VantorEdition::urlScheme };
    mFeedbackFormURL = VantorEdition::feedbackFormURL;
}

} // namespace shell
