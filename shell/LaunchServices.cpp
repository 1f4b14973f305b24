/*
 * Forwards each launch step to the shared client that carries it out, and keeps no state of its
 * own. Callers reach the methods through a LaunchServices reference or pointer, so a subclass can
 * stand in for the object standard() returns.
 */
#include "shell/LaunchServices.h"

#include "platform/base/UserDefaults.h"
#include "platform/cloud/Analytics.h"
#include "platform/cloud/GoogleSignIn.h"
#include "platform/cloud/InAppMessaging.h"
#include "platform/cloud/Push.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppDataAccountProvider.h"
#include "shell/LMAppConfig.h"

namespace shell {

LaunchServices& LaunchServices::standard()
{
    static LaunchServices services;
    return services;
}

void LaunchServices::configureAnalytics()
{
    cloud::Analytics::shared().configure();
}

void LaunchServices::setInAppMessagingDisplayDelegate(WeakRef<cloud::InAppMessagingDisplayDelegate> delegate)
{
    cloud::InAppMessaging::shared().setDisplayDelegate(std::move(delegate));
}

void LaunchServices::fetchRemoteConfig()
{
    LMAppConfig::shared().fetchRemoteConfig();
}

void LaunchServices::setPushPayloadHandler(std::function<void(const base::Json&)> handler)
{
    cloud::Push::shared().setPayloadHandler(std::move(handler));
}

void LaunchServices::enableSvgDecoding()
{
    kit::ImageDownloader::shared().setSvgDecodingEnabled(true);
}

void LaunchServices::setupProjectStore(const std::string& appGroupID, Ref<base::UserDefaults> sharedUserDefaults)
{
    auto& store = LMProjectManager::shared();
    // setup() takes no arguments, so the group ID and the shared defaults must be in the store's
    // fields before it is called.
    store.appGroupID = appGroupID;
    store.sharedUserDefaults = std::move(sharedUserDefaults);
    store.setup();
}

LMAccountProvider::Registration LaunchServices::installAccountProvider(const AppData& appData)
{
    // The caller must hold on to the result: letting the registration go ends the installation.
    return LMAccountProvider::install(std::make_shared<AppDataAccountProvider>(appData));
}

void LaunchServices::resetBadgeNumber()
{
    ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void LaunchServices::restorePreviousSignIn()
{
    // The callback ignores its result, so launch goes on the same way whether or not an earlier
    // sign-in could be restored.
    cloud::GoogleSignIn::shared().restorePreviousSignIn([](auto) {});
}

} // namespace shell
