#include "shell/AppDelegate.h"

#include "shell/AppData.h"
#include "shell/EditionConstants.h"

namespace shell {

bool AppDelegate::didFinishLaunching(const base::Json& launchOptions)
{
    appData().appTarget = LM_APP_TARGET::_VANTOR;
    setupApplication(launchOptions);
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
