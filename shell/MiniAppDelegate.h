#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/cloud/InAppMessaging.h"
#include "platform/cloud/UserNotificationCenter.h"
#include "platform/ui/window/ApplicationDelegate.h"
#include "projects/store/LMAccountProvider.h"
#include "shell/AlertRequest.h"
#include "shell/AppDataDelegate.h"
#include "shell/LMRater.h"

namespace base {
class Url;
class UserDefaults;
}

namespace ui {
class Window;
}

struct StoreNotice;

namespace shell {

class AppData;
class LaunchServices;

// The application delegate shared by every edition: the launch routine, the answers to the platform's
// life-cycle and push callbacks, and the notification-permission prompt. An edition's delegate only names
// its edition and fills the edition constants. Made by the program entry and kept for the run (hold it in a
// Ref: services keep weak references to it). Main thread, except the two permission answers noted below.
class MiniAppDelegate : public ui::ApplicationDelegate,
                        public AppDataDelegate,
                        public cloud::InAppMessagingDisplayDelegate,
                        public std::enable_shared_from_this<MiniAppDelegate> {
public:
    // What the program hands over. Null members mean the shared instances.
    struct Environment {
        AppData* appData { nullptr };
        LaunchServices* launchServices { nullptr };
        cloud::UserNotificationCenter* notificationCenter { nullptr };
        // Empty: base::Bundle::main().
        std::optional<std::string> bundlePath;
        // Shows alerts; null: the toolkit's alert on the top screen of the delegate's window.
        AlertPresenter presentAlert;
    };

    // Launch options: the payload of a push the app was launched by sits under this key.
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";

    MiniAppDelegate();
    explicit MiniAppDelegate(Environment);
    ~MiniAppDelegate() override;

    AppData& appData() const;

    // The app window, made by the program entry.
    const Ref<ui::Window>& window() const { return m_window; }
    void setWindow(Ref<ui::Window> window) { m_window = std::move(window); }
    // The screen on top: what a screen presents (followed to the end), else a navigation controller's
    // visible screen, else the screen itself.
    static ui::ViewController* topViewController(ui::ViewController*);

    virtual void setupApplication(const base::Json& launchOptions);
    // The app window with the main storyboard's initial screen (the side-panel container) as its root; a
    // plain screen when no such storyboard is registered.
    void showMainWindow();
    // The onboarding screen ("Onboarding" LMOnboardingVC) over the whole screen, cross-dissolving in.
    bool showOnboardingScreenIn(ui::ViewController* screen) override;
    // The sign-in screen ("UserAuth" LMUserAuthVC), presented the platform's default way.
    bool showUserAuthScreenIn(ui::ViewController* screen) override;
    // Empty here; an edition stores its constants.
    virtual void setupAppConstants() { }

    // Life cycle.
    void applicationDidBecomeActive();
    void applicationDidReceiveMemoryWarning();
    void didBecomeActive(ui::Application&) override { applicationDidBecomeActive(); }
    void didReceiveMemoryWarning(ui::Application&) override { applicationDidReceiveMemoryWarning(); }
    // The app ends with its window (closed, or the session ends): an open canvas is stored as its Back button
    // stores it, the way a hand-off closes it. The host finishes the save before the process goes.
    void applicationWillTerminate();
    void willTerminate(ui::Application&) override { applicationWillTerminate(); }
    enum class BackgroundFetchResult {
        NewData,
        NoData,
        Failed,
    };
    void didReceiveRemoteNotification(const base::Json& payload, const std::function<void(BackgroundFetchResult)>&);
    // Foreground pushes show as an alert with sound (option bits 2 and 4), without a badge change.
    void willPresentNotification(const std::function<void(unsigned options)>&);
    void didReceiveNotificationResponse(const base::Json& userInfo, const std::function<void()>&);

    // Push payloads from launch options, taps and deliveries: a "searchTag" (else "search_tag") text,
    // percent-decoded, becomes the pending search word.
    void handleNotificationPayload(const base::Json& payload);
    // A push forwarded by a later start is delivered as one that arrives while the app runs.
    void didReceivePush(ui::Application&, const std::string& payload) override;
    // A push that arrives while the app runs: it is logged, its alert ("aps" "alert": a text, or a "title" and a
    // "body") shown as willPresentNotification asks, and its payload handled. A long title or body is cut with an
    // ellipsis (AlertRequest::cutToFit); an alert that comes while another shows waits for it.
    void receivePushWhileRunning(const base::Json& payload);
    // URLs handed to the app: its schemes ("search", "edit") and the maker's https links. Dynamic links
    // resolve to themselves here. True for web links, which are taken as dynamic links; false for the app's
    // own schemes (what handleCustomSchemeURL answers) and for what cannot be parsed.
    bool handleOpenURL(const std::string& url);
    // A web link (http or https); handleOpenURL sends every other scheme to handleCustomSchemeURL.
    void handleDynamicLink(const base::Url&);
    // Always false (the platform is told the URL was not taken).
    bool handleCustomSchemeURL(const std::string& url);
    bool openUrl(ui::Application&, const std::string& url) override { return handleOpenURL(url); }
    // Whether handleOpenURL does anything with the URL: a search or edit URL of the app's schemes, or a search
    // link of the maker's. Reads only what launching set; any thread once launched.
    bool canOpenUrl(ui::Application&, const std::string& url) const override;
    // Opens as a hand-off does, or goes onto the open canvas (AppData::openDroppedFile).
    void didDropFile(ui::Application&, const std::filesystem::path& file) override;
    void applyDeepLinkSearchWord(const std::optional<std::string>& word);

    // A canvas kept aside because it could not be saved as the app last ended (LMKeptCanvases) is offered back
    // once the window shows: an alert to open it (it becomes a project, opened in the editor) or discard it. One
    // at a time, newest first; after a discard the next is offered.
    void offerKeptCanvases();
    void openKeptCanvas(const std::filesystem::path& folder);
    void openAdoptedCanvas(const std::filesystem::path& folder, const base::Expected<std::string>& adopted);
    // What a store tells (StoreNotices.h: a file set aside and made anew, one that cannot be opened, a delete it
    // refused) is told of once, in an alert, as soon as there is a window to show it on: at the start, or when the
    // store tells it later.
    void showStoreNotices();
    AlertRequest storeNoticeAlert(const StoreNotice&) const;

    // The start page shows (again): a prompt that waited for a kept canvas opened at this start shows now.
    void startPageDidAppear();

    // Notification permission, asked at most once per new build and never on the first launch.
    void checkNotificationPermission();
    bool isNewBuildLaunch();
    // "<short version>(<build>" exactly: the stored texts compare against this form.
    std::optional<std::string> currentBuildVersion() const;
    std::optional<std::string> storedBuildVersion() const;
    // The settings answer; arrives on a queue of the platform's choosing.
    void handleNotificationSettings(cloud::AuthorizationStatus);
    void showNotificationPermissionAlert(cloud::AuthorizationStatus);
    // The "OK" of the permission alert.
    void requestNotificationPermission(cloud::AuthorizationStatus);
    void registerForRemoteNotifications();

private:
    bool handleCustomScheme(const base::Url&);
    // Through the environment's presenter, else on the top screen of the window; false without either.
    bool presentAlert(AlertRequest);
    cloud::UserNotificationCenter& notificationCenter() const;
    Ref<base::UserDefaults> standardDefaults() const;
    // The notification prompt that waited for the kept canvases, once none is offered or open any more.
    void showHeldPermissionPrompt();

    // The prompts of a start wait for each other: while a kept canvas is offered or being taken in, and after one
    // was opened until the start page shows again, the notification prompt is held back rather than shown over
    // the canvas the person chose.
    enum class KeptCanvasStep {
        None,
        Offered,
        Opened,
    };
    KeptCanvasStep m_keptCanvasStep { KeptCanvasStep::None };
    std::optional<cloud::AuthorizationStatus> m_heldPermissionPrompt;

    AppData* m_appData;
    LaunchServices* m_launchServices;
    LMAccountProvider::Registration m_accountProvider;
    cloud::UserNotificationCenter* m_notificationCenter;
    std::optional<std::string> m_bundlePath;
    base::Installed<LMRaterSettings>::Registration m_raterSettings;
    AlertPresenter m_presentAlert;
    Ref<ui::Window> m_window;
    std::optional<base::ObserverId> m_storeNoticeObserver;
};

} // namespace shell
