/*
 * Runs the launch sequence, then answers what follows it: pushes, activation, memory warnings,
 * termination and the alerts these lead to. setupApplication() calls shared_from_this(), so a
 * shared pointer must already own the object. A push ends in handleNotificationPayload(), which
 * stores a search word and announces it. m_keptCanvasStep ties the kept canvas offer to the
 * notification prompt: while a canvas is offered or open, the prompt waits in
 * m_heldPermissionPrompt. Deferred callbacks reach the object through a weak pointer and leave it
 * alone once it is gone.
 */
#include "shell/MiniAppDelegate.h"

#include <utility>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/UserDefaults.h"
#include "platform/kit/ProgressHud.h"
#include "platform/net/Session.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMKeptCanvases.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/StoreNotices.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/LMRater.h"
#include "shell/LaunchServices.h"
#include "shell/NotificationNames.h"

namespace shell {

namespace {

    constexpr std::string_view kShowedOnboardingKey = "AppIsShowedOnboarding";
    constexpr std::string_view kLastBuildVersionKey = "AppLastBuildVersion";

} // namespace

MiniAppDelegate::MiniAppDelegate()
    : MiniAppDelegate(Environment {})
{
}

// The launch services are settled here, with the standard ones in place of null. AppData and the
// notification center may stay null and are looked up at each use, so building the delegate does
// not touch their shared instances.
MiniAppDelegate::MiniAppDelegate(Environment environment)
    : m_appData(environment.appData)
    , m_launchServices(environment.launchServices ? environment.launchServices : &LaunchServices::standard())
    , m_notificationCenter(environment.notificationCenter)
    , m_bundlePath(std::move(environment.bundlePath))
    , m_presentAlert(std::move(environment.presentAlert))
{
}

AppData& MiniAppDelegate::appData() const
{
    return m_appData ? *m_appData : AppData::shared();
}

cloud::UserNotificationCenter& MiniAppDelegate::notificationCenter() const
{
    return m_notificationCenter ? *m_notificationCenter : cloud::UserNotificationCenter::current();
}

Ref<base::UserDefaults> MiniAppDelegate::standardDefaults() const
{
    return appData().userDefaults;
}

void MiniAppDelegate::setupApplication(const base::Json& launchOptions)
{
    // 1. The edition's constants come first: everything below may read them.
    setupAppConstants();

    // 2-3. This platform has no audio session to categorise and styles search fields in the toolkit.

    // 4. Service clients.
    auto self = weak_from_this();
    m_launchServices->configureAnalytics();
    // The parameter is a weak reference, so the messaging client does not keep this delegate
    // alive.
    m_launchServices->setInAppMessagingDisplayDelegate(
        std::static_pointer_cast<cloud::InAppMessagingDisplayDelegate>(shared_from_this()));
    m_launchServices->fetchRemoteConfig();
    // The push client holds this handler beyond the call. A strong pointer in it would keep the
    // delegate alive as long as the handler.
    m_launchServices->setPushPayloadHandler([self](const base::Json& payload) {
        if (auto delegate = self.lock())
            delegate->receivePushWhileRunning(payload);
    });

    // 5. The rating prompt: due after more than three launches or two exports of this version.
    LMRaterSettings rater;
    rater.appID = mAppStoreID;
    rater.appName = mAppName;
    rater.usesUntilPrompt = 3;
    rater.significantUsesUntilPrompt = 2;
    rater.daysBeforeReminding = 1;
    // The settings go in before appLaunched(), so they are in place when the rater is told of this
    // launch. The member keeps their registration.
    m_raterSettings = LMRater::settingsSlot().install(std::move(rater));
    LMRater::appLaunched(
        base::Bundle(m_bundlePath.value_or(base::Bundle::main().resourcePath().string())).shortVersion());
    // 6. The progress HUD: a dark box on a black mask, with the flat spinner.
    kit::ProgressHud::setDefaultMaskType(kit::ProgressHudMaskType::Black);
    kit::ProgressHud::setDefaultAnimationType(kit::ProgressHudAnimationType::Flat);
    kit::ProgressHud::setDefaultStyle(kit::ProgressHudStyle::Dark);

    // 7. SVG downloads through the image cache.
    m_launchServices->enableSvgDecoding();

    // 8. AppData.
    appData().enableExportProject = true;
    appData().delegate = std::static_pointer_cast<AppDataDelegate>(shared_from_this());
    AppData::removeEndedProcessesTemporaryVideos();

    // 9. The project store in the app-group container, with the group's own settings.
    m_launchServices->setupProjectStore(mAppGroupID, base::UserDefaults::suite(mAppGroupID));
    // The member holds the registration, so the account provider stays installed while this
    // delegate keeps it.
    m_accountProvider = m_launchServices->installAccountProvider(appData());

    // 10.
    m_launchServices->resetBadgeNumber();

    // 11. A launch by a push: its payload is handled now.
    if (launchOptions.is_object()) {
        // The payload is used only when it is an object; a launch without one goes on to the next
        // step.
        if (auto* payload = base::member(launchOptions, kLaunchOptionsRemoteNotificationKey);
            payload && payload->is_object())
            handleNotificationPayload(*payload);
    }

    // 12.
    m_launchServices->restorePreviousSignIn();

    // A second call must not add a second observer: its token would replace the first, which the
    // destructor could then no longer remove.
    if (!m_storeNoticeObserver) {
        m_storeNoticeObserver = base::NotificationCenter::defaultCenter().addObserver(
            storeFileSetAsideNotification, [self](const base::Notification&) {
                if (auto delegate = self.lock())
                    delegate->showStoreNotices();
            });
    }
    // Once the window shows.
    base::DispatchQueue::main().async([self] {
        // The notices are presented before the canvas offer. Both run from the queue, after the
        // caller of setupApplication() has had its chance to put up the window.
        if (auto delegate = self.lock()) {
            delegate->showStoreNotices();
            delegate->offerKeptCanvases();
        }
    });
}

MiniAppDelegate::~MiniAppDelegate()
{
    // The observer holds only a weak pointer and would do nothing by now, but its entry would stay
    // in the shared center.
    if (m_storeNoticeObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_storeNoticeObserver);
}

void MiniAppDelegate::showStoreNotices()
{
    // Checked before take(), so that notices are not taken out of the queue while there is nothing
    // to show them on.
    if (!m_presentAlert && (!m_window || !m_window->rootViewController()))
        return;
    for (const auto& notice : store_notices::take())
        presentAlert(storeNoticeAlert(notice));
}

namespace {

    // The words a person reads in the stores' notices.
    std::string storeName(StoreNotice::Store store)
    {
        return store == StoreNotice::Store::Projects ? "list of projects" : "recent items";
    }

    std::string unfitWords(store_file::Unfit unfit)
    {
        // NotAFile leaves the switch for the last return, which also gives a text for a value
        // outside the enumeration.
        switch (unfit) {
        case store_file::Unfit::Damaged:
            return "it is damaged";
        case store_file::Unfit::Link:
            return "it is a link to another place";
        case store_file::Unfit::NotAFile:
            break;
        }
        return "it is not a file";
    }

    // Why a delete or a change was refused; the file is named where `naming` or another program holds it.
    std::string refusalWords(const StoreNotice& notice, bool naming)
    {
        std::string store = storeName(notice.store);
        std::string file = " (" + notice.storeFile.string() + ")";
        // A file held by another program is named whatever `naming` says.
        if (notice.refusal == StoreNotice::Refusal::Held)
            return "another program is using the file of the " + store + file;
        // With `naming` false and a projects file that is not open, the result is "the file of the
        // list of projects cannot be written (it is not open)". A refusal other than Held and
        // NotOpen reads "it refused the change".
        std::string why = notice.refusal == StoreNotice::Refusal::NotOpen ? "it is not open" : "it refused the change";
        return "the file of the " + store + (naming ? file : std::string()) + " cannot be written (" + why + ")";
    }

} // namespace

// Only builds the alert; showing it is the caller's part. Each kind reads its own fields of the
// notice, so whoever raises one must fill those: for SetAside the reason, the new path and the
// number of rows saved, for CannotOpen the file and the failure text.
AlertRequest MiniAppDelegate::storeNoticeAlert(const StoreNotice& notice) const
{
    bool projects = notice.store == StoreNotice::Store::Projects;
    std::string store = storeName(notice.store);
    AlertRequest alert;
    std::string message;
    // Added before the switch, so an alert of each kind has a button to close it.
    alert.actions.push_back({ "OK", AlertRequest::Action::Style::Cancel, nullptr });
    switch (notice.kind) {
    case StoreNotice::Kind::SetAside:
        alert.title = projects ? "Your projects list was rebuilt" : "Your recent items were reset";
        message = mAppName + " could not use the file of its " + store + " (" + unfitWords(notice.unfit)
            + "). It set the file aside, unchanged, as " + notice.setAsideAs.string() + ", and started a new one"
            + (projects ? " from the projects saved on this device" : "") + ". ";
        // With 12 rows saved the message ends "12 entries could still be read from the old file
        // and were kept." With none it names what was lost. For projects that is favourites and
        // folders alone, since the list itself is rebuilt from the saved projects.
        if (notice.rowsSaved > 0) {
            message
                += std::to_string(notice.rowsSaved) + " entries could still be read from the old file and were kept.";
        } else {
            message += projects ? "Favourites and folders could not be read from the old file."
                                : "Nothing could be read from the old file.";
        }
        break;
    case StoreNotice::Kind::SidecarSetAside:
        alert.title = "A file beside your " + store + " was set aside";
        message = mAppName + " found something it could not use beside the file of its " + store + " ("
            + unfitWords(notice.unfit) + "). It set it aside, unchanged, as " + notice.setAsideAs.string() + ". Your "
            + store + " is kept.";
        break;
    case StoreNotice::Kind::CannotOpen:
        alert.title = projects ? "Your projects cannot be listed" : "Recent items cannot be kept";
        message = mAppName + " cannot open the file of its " + store + ", " + notice.storeFile.string() + " ("
            + notice.failure + "). If the device is full, free some space: " + mAppName
            + " tries again every few seconds" + (projects ? " and lists your projects once it can" : "")
            + ". Nothing saved on this device is removed.";
        break;
    case StoreNotice::Kind::DeleteRefused:
        alert.title = "Project not deleted";
        message = "The project could not be deleted: " + refusalWords(notice, false)
            + ". Nothing was removed; try again in a moment.";
        break;
    case StoreNotice::Kind::ChangeRefused:
        // The notice's own text becomes the title unchanged, so it has to read as a full heading.
        alert.title = notice.refused;
        message = "The change could not be saved: " + refusalWords(notice, true)
            + ". Nothing was changed; try again in a moment.";
        break;
    }
    alert.message = std::move(message);
    return alert;
}

// Offers one kept canvas at a time, the first in the list. Discarding it calls this method again
// for the next, until the list is empty and a held permission prompt may come up. Opening one ends
// the round, and any others stay kept.
void MiniAppDelegate::offerKeptCanvases()
{
    auto kept = LMKeptCanvases::list();
    if (kept.empty()) {
        // Only an offer is ended here. Opened must last until startPageDidAppear(), or the
        // permission prompt would come up over the open canvas.
        if (m_keptCanvasStep == KeptCanvasStep::Offered)
            m_keptCanvasStep = KeptCanvasStep::None;
        showHeldPermissionPrompt();
        return;
    }
    auto folder = kept.front();
    auto self = weak_from_this();
    AlertRequest alert;
    alert.title = "A canvas was kept";
    alert.message = mAppName + " could not save a canvas when it last closed and kept a copy of it. Open it now?";
    alert.actions.push_back({ "Discard", AlertRequest::Action::Style::Destructive, [self, folder] {
                                 // The copy is discarded before the list is read again, otherwise
                                 // the same canvas would be offered twice. This part needs no
                                 // delegate, so the person's choice is carried out even if the
                                 // delegate is gone.
                                 if (auto discarded = LMKeptCanvases::discard(folder); !discarded.hasValue())
                                     base::log("MiniAppDelegate: ", discarded.error().toString());
                                 if (auto delegate = self.lock())
                                     delegate->offerKeptCanvases();
                             } });
    alert.actions.push_back({ "Open", AlertRequest::Action::Style::Default, [self, folder] {
                                 if (auto delegate = self.lock())
                                     delegate->openKeptCanvas(folder);
                             } });
    // presentAlert() returns false when there is nothing to show the alert on. The step is then
    // None, so that an offer nobody saw does not hold back the permission prompt.
    m_keptCanvasStep = presentAlert(std::move(alert)) ? KeptCanvasStep::Offered : KeptCanvasStep::None;
}

void MiniAppDelegate::openKeptCanvas(const std::filesystem::path& folder)
{
    // Being constexpr, the text can be used in the progress callback without a capture.
    constexpr const char* kStatus = "Opening the kept canvas...";
    kit::ProgressHud::showProgress(0, kStatus);
    auto self = weak_from_this();
    // Adoption reports back later through the two callbacks. The step stays Offered meanwhile, so
    // a permission prompt that arrives now is held.
    LMProjectManager::shared().adoptProjectFolder(
        folder, [](double done) { kit::ProgressHud::showProgress(done, kStatus); },
        [self, folder](base::Expected<std::string> adopted) {
            // Dismissed before the delegate is looked up, so the HUD goes away even when the
            // delegate no longer exists.
            kit::ProgressHud::dismiss();
            if (auto delegate = self.lock())
                delegate->openAdoptedCanvas(folder, adopted);
        });
}

void MiniAppDelegate::openAdoptedCanvas(const std::filesystem::path& folder, const base::Expected<std::string>& adopted)
{
    if (!adopted.hasValue()) {
        presentAlert({ "The canvas could not be opened",
            adopted.error().toString() + ". It stays kept in " + folder.string() + ".",
            { { "OK", AlertRequest::Action::Style::Cancel, nullptr } } });
        // Nothing opened: a waiting prompt follows that alert.
        m_keptCanvasStep = KeptCanvasStep::None;
        // This shows nothing unless the step is None, so the step must be reset first.
        showHeldPermissionPrompt();
        return;
    }
    // Until the person is back on the start page, nothing comes up over the canvas they chose.
    m_keptCanvasStep = KeptCanvasStep::Opened;
    const std::string& projectId = adopted.value();
    // The kept copy is discarded only now that the project store has returned an ID for it. On the
    // failure path above it stays, and can be offered again.
    if (auto discarded = LMKeptCanvases::discard(folder); !discarded.hasValue())
        base::log("MiniAppDelegate: ", discarded.error().toString());
    // A project without a known thumbnail size is saved with a 1 by 1 square.
    auto size = LMProjectManager::shared().thumbnailSize(projectId).value_or(gfx::Size { 1, 1 });
    LMProjectFolderManager::shared().saveProject(projectId, size, false, true);
    // On the start page's navigation, as the project lists open a project.
    auto* root = m_window ? m_window->rootViewController() : nullptr;
    // The root may be the navigation controller itself or have one among its direct children. The
    // first match is used, and deeper levels are not searched.
    ui::NavigationController* navigation = root ? dynamic_cast<ui::NavigationController*>(root) : nullptr;
    for (size_t i = 0; root && !navigation && i < root->children().size(); ++i)
        navigation = dynamic_cast<ui::NavigationController*>(root->children()[i].get());
    // The canvas has been adopted and saved by this point, so without a navigation controller it
    // is merely not opened on the screen.
    if (!navigation)
        return;
    LMRecentProject project;
    project.projectId = projectId;
    project.isLocal = true;
    appData().openRecentProject(project, navigation);
}

// Tells whether the alert could be put up, which offerKeptCanvases() uses to choose its step. An
// injected presenter comes first and is given a null screen, so it has to work without a window.
bool MiniAppDelegate::presentAlert(AlertRequest alert)
{
    if (m_presentAlert)
        return m_presentAlert(nullptr, std::move(alert));
    if (!m_window || !m_window->rootViewController())
        return false;
    auto* top = topViewController(m_window->rootViewController());
    return top && presentAlertController(top, std::move(alert));
}

void MiniAppDelegate::applicationDidBecomeActive()
{
    appData().applyInterfaceStyle(false);
    // Damage, or a link put in a file's place, while the app was in the back is told now rather than at the
    // next start.
    LMProjectFolderManager::checkFileIfOpen();
    LMRecentManager::checkFileIfOpen();
}

void MiniAppDelegate::applicationDidReceiveMemoryWarning()
{
    // Cached responses can be requested again, so dropping them frees memory at the cost of new
    // downloads.
    net::Session::shared().removeAllCachedResponses();
}

void MiniAppDelegate::applicationWillTerminate()
{
    // An empty slot means there is no editor to close, and the app may end without a hold.
    auto& close = AppData::closeOpenEditor();
    if (!close)
        return;
    // The editing screen stores its canvas as Back does, a moment after it is asked: the app's end is held until
    // it tells how that went, and refused when the canvas could not be stored.
    auto hold = std::make_shared<ui::Application::TerminationHold>(ui::Application::shared().holdTermination());
    // The callback and the check after it must release the same hold, so both share it through one
    // pointer.
    bool closing = close([hold](base::Expected<void> closed) {
        // The refusal comes before the release. In the other order the app could end before it
        // learned that the canvas was not stored.
        if (!closed.hasValue())
            ui::Application::shared().refuseTermination(closed.error());
        hold->reset();
    });
    // False means that no closing was started, so the hold is released here instead of waiting for
    // a callback.
    if (!closing)
        hold->reset();
}

void MiniAppDelegate::didReceiveRemoteNotification(
    const base::Json& payload, const std::function<void(BackgroundFetchResult)>& completion)
{
    handleNotificationPayload(payload);
    // The payload has been handled by now and nothing is downloaded for it, so the answer is
    // NoData. receivePushWhileRunning() passes no completion.
    if (completion)
        completion(BackgroundFetchResult::NoData);
}

// Calls the completion before it returns. receivePushWhileRunning() depends on that: its callback
// refers to local variables, so a deferred call would find them gone.
void MiniAppDelegate::willPresentNotification(const std::function<void(unsigned options)>& completion)
{
    if (completion)
        completion(cloud::AuthorizationOptionSound | cloud::AuthorizationOptionAlert);
}

void MiniAppDelegate::didReceiveNotificationResponse(
    const base::Json& userInfo, const std::function<void()>& completion)
{
    handleNotificationPayload(userInfo);
    if (completion)
        completion();
}

void MiniAppDelegate::didReceivePush(ui::Application&, const std::string& payload)
{
    // Text that is not JSON, or is JSON but not an object, is dropped without an alert or a log
    // entry.
    if (auto parsed = base::parseJson(payload); parsed && parsed->is_object())
        receivePushWhileRunning(*parsed);
}

namespace {

    // The title and text a push shows: its "aps" alert, a text or a dictionary with "title" and "body".
    std::optional<std::pair<std::string, std::string>> pushAlertOf(const base::Json& payload)
    {
        auto* aps = base::member(payload, "aps");
        auto* alert = aps ? base::member(*aps, "alert") : nullptr;
        if (!alert)
            return std::nullopt;
        auto textOf = [](const base::Json* value) {
            return value && value->is_string() ? value->get<std::string>() : std::string();
        };
        std::string title, body;
        // An alert of "Hello" gives an empty title and the body "Hello". A dictionary gives both
        // fields, and one that is absent or not a string counts as empty.
        if (alert->is_string())
            body = alert->get<std::string>();
        else if (alert->is_object()) {
            title = textOf(base::member(*alert, "title"));
            body = textOf(base::member(*alert, "body"));
        }
        // With neither title nor body the push counts as having no alert, which prevents an empty
        // box.
        if (title.empty() && body.empty())
            return std::nullopt;
        return std::make_pair(title, body);
    }

} // namespace

void MiniAppDelegate::receivePushWhileRunning(const base::Json& payload)
{
    auto alert = pushAlertOf(payload);
    // The log shows the title, or the body when there is no title.
    base::log("MiniAppDelegate: a push arrived",
        alert ? ": " + (alert->first.empty() ? alert->second : alert->first) : std::string(" without an alert"));
    // Shown the way the app asks for a push that arrives while it is in front.
    if (alert) {
        willPresentNotification([&](unsigned options) {
            if (!(options & cloud::AuthorizationOptionAlert))
                return;
            AlertRequest request;
            // A push without a title appears under the app's name. An empty body becomes no
            // message at all, not a blank one.
            request.title = alert->first.empty() ? mAppName : alert->first;
            request.message = alert->second.empty() ? std::nullopt : std::optional<std::string>(alert->second);
            request.actions.push_back({ "OK", AlertRequest::Action::Style::Cancel, nullptr });
            // The sender may write any length; the box must still fit the screen with its button.
            request.cutToFit();
            presentAlert(std::move(request));
        });
    }
    // The payload may carry a search word as well as an alert, so it is handled whether or not a
    // box was shown.
    didReceiveRemoteNotification(payload, nullptr);
}

// Looks for a search word under "searchTag", then under "search_tag" when the first is absent,
// empty or not a string. Other payloads change nothing.
void MiniAppDelegate::handleNotificationPayload(const base::Json& payload)
{
    auto textFor = [&](std::string_view key) -> std::string {
        auto* value = base::member(payload, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    auto text = textFor("searchTag");
    if (text.empty())
        text = textFor("search_tag");
    // The word travels percent-encoded: "red%20hat" is stored as "red hat". Text that cannot be
    // decoded becomes empty and is ignored, so an earlier word stays in place.
    auto decoded = base::percentDecode(text).value_or("");
    if (decoded.empty())
        return;
    // Stored before the post, so an observer that reads the word on this notification finds the
    // new one. At launch, a screen that starts observing later can still read it from AppData.
    appData().deepLinkSearchWord = decoded;
    base::NotificationCenter::defaultCenter().post(didUpdateDeepLinkSearchNotification);
}

// Does the same as handleNotificationPayload() for a word that is already plain text: it is not
// percent-decoded, so "50%25" stays as it is.
void MiniAppDelegate::applyDeepLinkSearchWord(const std::optional<std::string>& word)
{
    if (!word || word->empty())
        return;
    appData().deepLinkSearchWord = *word;
    base::NotificationCenter::defaultCenter().post(didUpdateDeepLinkSearchNotification);
}

// Leads to the notification prompt at most once per build, and only after onboarding. The
// onboarding test must stay first: isNewBuildLaunch() records the build, so asking it earlier
// would use up this build's only chance.
void MiniAppDelegate::checkNotificationPermission()
{
    if (!standardDefaults()->boolValue(kShowedOnboardingKey))
        return;
    if (!isNewBuildLaunch())
        return;
    auto self = weak_from_this();
    notificationCenter().getNotificationSettings([self](cloud::AuthorizationStatus status) {
        if (auto delegate = self.lock())
            delegate->handleNotificationSettings(status);
    });
}

// Answers true once for each change of build, because it stores the new version as it answers.
// With "2.1(40" stored and "2.1(41" running it returns true, and the next call returns false. Any
// difference counts, a step back to an older build too.
bool MiniAppDelegate::isNewBuildLaunch()
{
    auto current = currentBuildVersion();
    // Without a full version there is nothing to compare, so nothing is stored and no prompt
    // follows.
    if (!current)
        return false;
    auto stored = storedBuildVersion();
    if (stored && *stored == *current)
        return false;
    auto defaults = standardDefaults();
    defaults->set(kLastBuildVersionKey, *current);
    (void)defaults->synchronize();
    return true;
}

std::optional<std::string> MiniAppDelegate::currentBuildVersion() const
{
    auto bundle = m_bundlePath ? base::Bundle(*m_bundlePath) : base::Bundle::main();
    auto shortVersion = bundle.shortVersion();
    auto build = bundle.buildVersion();
    // Both parts are needed, since a value made of one alone could not be compared with the stored
    // form.
    if (!shortVersion || !build)
        return std::nullopt;
    // No closing parenthesis: stored values of earlier builds have this exact form.
    return *shortVersion + "(" + *build;
}

std::optional<std::string> MiniAppDelegate::storedBuildVersion() const
{
    return standardDefaults()->string(kLastBuildVersionKey);
}

// With permission already given the app registers straight away. Any other status, a refusal
// included, leads to the alert, which is moved to the main queue whatever queue brought the
// status.
void MiniAppDelegate::handleNotificationSettings(cloud::AuthorizationStatus status)
{
    if (status == cloud::AuthorizationStatus::Authorized) {
        registerForRemoteNotifications();
        return;
    }
    auto self = weak_from_this();
    base::DispatchQueue::main().async([self, status] {
        if (auto delegate = self.lock())
            delegate->showNotificationPermissionAlert(status);
    });
}

// Returning to the start page ends the Opened step alone. An offer that is still up sits over this
// page, so the page's appearance must not release the prompt beneath it.
void MiniAppDelegate::startPageDidAppear()
{
    if (m_keptCanvasStep != KeptCanvasStep::Opened)
        return;
    m_keptCanvasStep = KeptCanvasStep::None;
    showHeldPermissionPrompt();
}

void MiniAppDelegate::showHeldPermissionPrompt()
{
    if (m_keptCanvasStep != KeptCanvasStep::None)
        return;
    // The exchange empties the slot before the alert is built, so a held prompt is shown once. The
    // step is None here, so the call below does not hold it again.
    if (auto status = std::exchange(m_heldPermissionPrompt, std::nullopt))
        showNotificationPermissionAlert(*status);
}

void MiniAppDelegate::showNotificationPermissionAlert(cloud::AuthorizationStatus status)
{
    // The prompt waits while a canvas is offered or open. There is one slot, so a later status
    // replaces the one held, and a single prompt follows.
    if (m_keptCanvasStep != KeptCanvasStep::None) {
        m_heldPermissionPrompt = status;
        return;
    }
    AlertRequest alert;
    alert.title = "Get the most out of " + mAppName + ", turn on notifications";
    auto self = weak_from_this();
    alert.actions.push_back({ "No thanks", AlertRequest::Action::Style::Destructive, nullptr });
    // The status goes along with the button, so that requestNotificationPermission() can tell an
    // earlier refusal from a question not yet asked.
    alert.actions.push_back({ "OK", AlertRequest::Action::Style::Default, [self, status] {
                                 if (auto delegate = self.lock())
                                     delegate->requestNotificationPermission(status);
                             } });
    // Without a window to show it on, the prompt is skipped for this build.
    presentAlert(std::move(alert));
}

// Follows presented screens to the last one before it looks inside a navigation controller. If a
// navigation controller presents a sheet, the result is the sheet and not the page under it, so an
// alert lands in front.
ui::ViewController* MiniAppDelegate::topViewController(ui::ViewController* screen)
{
    if (!screen)
        return nullptr;
    if (auto* presented = screen->presentedViewController())
        return topViewController(presented);
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(screen))
        return navigation->visibleViewController();
    return screen;
}

void MiniAppDelegate::requestNotificationPermission(cloud::AuthorizationStatus status)
{
    if (status == cloud::AuthorizationStatus::Denied) {
        // Only the user can lift a refusal, in the system's notification settings, which a desktop offers
        // no link to; nothing is opened.
        return;
    }
    auto self = weak_from_this();
    notificationCenter().requestAuthorization(
        cloud::AuthorizationOptionBadge | cloud::AuthorizationOptionSound | cloud::AuthorizationOptionAlert,
        [self](bool granted, std::optional<base::Error>) {
            // A refusal ends the matter here. The build is already recorded, so
            // checkNotificationPermission() does not ask again until the next one.
            if (!granted)
                return;
            if (auto delegate = self.lock())
                delegate->registerForRemoteNotifications();
        });
}

// Reached from the settings callback and from the answer to the permission request. Neither has to
// arrive on the main queue, so the registration is moved there, and the delegate is looked up
// again when it runs.
void MiniAppDelegate::registerForRemoteNotifications()
{
    auto self = weak_from_this();
    base::DispatchQueue::main().async([self] {
        if (auto delegate = self.lock())
            delegate->notificationCenter().registerForRemoteNotifications();
    });
}

bool MiniAppDelegate::showOnboardingScreenIn(ui::ViewController* screen)
{
    auto storyboard = ui::Storyboard::named("Onboarding");
    auto onboarding = storyboard ? storyboard->instantiateViewController("LMOnboardingVC") : nullptr;
    // A null screen or a page that could not be built gives false with nothing presented, so the
    // caller can tell that onboarding did not start.
    if (!screen || !onboarding)
        return false;
    onboarding->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    // Left through its own pages only.
    onboarding->setModalInPresentation(true);
    onboarding->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    screen->present(onboarding, true);
    return true;
}

bool MiniAppDelegate::showUserAuthScreenIn(ui::ViewController* screen)
{
    auto storyboard = ui::Storyboard::named("UserAuth");
    auto auth = storyboard ? storyboard->instantiateViewController("LMUserAuthVC") : nullptr;
    if (!screen || !auth)
        return false;
    // Presented with the default modal settings, unlike onboarding, which is set to resist being
    // dismissed.
    screen->present(auth, true);
    return true;
}

void MiniAppDelegate::showMainWindow()
{
    auto window = ui::Window::create();
    auto storyboard = ui::Storyboard::named("Main");
    auto root = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    // Without the storyboard or its first screen, a blank one takes its place. The window still
    // appears, and alerts have a root to be presented from.
    if (!root)
        root = base::makeRef<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The pointer is moved away here, so this has to be the last use of `window`.
    setWindow(std::move(window));
}

} // namespace shell
