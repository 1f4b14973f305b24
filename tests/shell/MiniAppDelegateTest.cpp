/*
 * Drives the app delegate from launch to its alerts with the outside services replaced by
 * recorders. The fixture holds the app data, a launch-services double that writes its calls into
 * steps, and a presentAlert hook that stores alerts instead of showing them. A test calls a
 * delegate method, runs the manual loop where work was queued, and compares what was recorded;
 * pressing a button means performing the stored action. Tests about what is on the screen build a
 * window themselves. The kept-canvas tests put canvases aside before the launch, since the launch
 * is what offers them.
 */
#include "shell/MiniAppDelegate.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMKeptCanvases.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/StoreNotices.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/AppDelegate.h"
#include "shell/EditionConstants.h"
#include "shell/LaunchServices.h"
#include "shell/NotificationNames.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"

namespace {

using namespace shell;
using cloud::AuthorizationStatus;

// Writes the launch calls into steps, and for several of them also what was true of the app data
// at that moment. A wrong order thus shows in the text of an entry as well as in its position.
// Both references belong to the fixture and must outlive this object.
class RecordingLaunchServices final : public LaunchServices {
public:
    RecordingLaunchServices(std::vector<std::string>& steps, AppData& appData)
        : m_steps(steps)
        , m_appData(appData)
    {
    }

    // The global name is read at the time of the call, so the edition constants have to be in
    // place by then.
    void configureAnalytics() override { m_steps.push_back("analytics for " + mAppName); }
    void setInAppMessagingDisplayDelegate(WeakRef<cloud::InAppMessagingDisplayDelegate> delegate) override
    {
        // Locked on the spot: a delegate that is already gone when it is handed over gets an entry
        // of its own.
        m_steps.push_back(delegate.lock() ? "in-app messaging" : "in-app messaging without delegate");
    }
    void fetchRemoteConfig() override { m_steps.push_back("remote config"); }
    void setPushPayloadHandler(std::function<void(const base::Json&)> handler) override
    {
        // Kept so that a test can deliver a push the way the push client would.
        pushHandler = std::move(handler);
        m_steps.push_back("push");
    }
    void enableSvgDecoding() override
    {
        // The flag serves as a sign that the launch has already set up the app data before this
        // step.
        m_steps.push_back(m_appData.enableExportProject ? "svg after AppData" : "svg");
    }
    void setupProjectStore(const std::string& appGroupID, Ref<base::UserDefaults> shared) override
    {
        m_steps.push_back("projects in " + appGroupID + (shared ? " with group defaults" : ""));
        // A second entry from the same call: the app data must know its delegate by the time the
        // store is set up.
        m_steps.push_back(m_appData.delegate.lock() ? "AppData has its delegate" : "AppData without delegate");
    }
    LMAccountProvider::Registration installAccountProvider(const AppData& appData) override
    {
        // Compares addresses, so a copy of the app data would be noticed too.
        m_steps.push_back(&appData == &m_appData ? "account provider" : "account provider of another AppData");
        return {};
    }
    void resetBadgeNumber() override { m_steps.push_back("badge"); }
    void restorePreviousSignIn() override { m_steps.push_back("sign-in"); }

    std::function<void(const base::Json&)> pushHandler;

private:
    std::vector<std::string>& m_steps;
    AppData& m_appData;
};

// Loop and files are base classes, so they exist before the members below and are still there
// while those are destroyed. Alerts, steps and app data live for the whole test; tests that loop
// over cases have to clear what they count.
class MiniAppDelegateTest : public testing::Test,
                            protected testing_support::ManualMainLoop,
                            protected shell_testing::AppFiles {
protected:
    MiniAppDelegateTest()
    {
        appData = shell_testing::makeAppData(bundle, credentials, remoteConfig);
        // Takes a reference to the app data, which therefore has to be made first.
        services = std::make_unique<RecordingLaunchServices>(steps, *appData);
        // Writes the search word as the app data holds it when the notification is posted. The
        // word must be stored before the post; otherwise the entry would read "search ?" or show
        // the previous word.
        m_observer = base::NotificationCenter::defaultCenter().addObserver(
            didUpdateDeepLinkSearchNotification, [this](const base::Notification&) {
                steps.push_back("search " + appData->deepLinkSearchWord.value_or("?"));
            });
    }
    // The observer captures this, and the default centre outlives the fixture.
    ~MiniAppDelegateTest() override { base::NotificationCenter::defaultCenter().removeObserver(m_observer); }

    // A delegate of the fixture's app data and services whose alerts are recorded, asking that notification
    // centre (the fixture's without one).
    Ref<AppDelegate> makeDelegate(cloud::UserNotificationCenter* notificationCenter = nullptr)
    {
        MiniAppDelegate::Environment environment;
        environment.appData = appData.get();
        environment.launchServices = services.get();
        environment.notificationCenter = notificationCenter ? notificationCenter : &notifications;
        environment.bundlePath = bundle.string();
        // The request is kept with its handlers, so a test can look at the texts first and perform
        // an action later. Returning true reports the alert as presented.
        environment.presentAlert = [this](ui::ViewController*, AlertRequest alert) {
            alerts.push_back(std::move(alert));
            return true;
        };
        return std::make_shared<AppDelegate>(std::move(environment));
    }

    cloud::UserNotificationCenter notifications;
    std::unique_ptr<AppData> appData;
    std::vector<std::string> steps;
    std::unique_ptr<RecordingLaunchServices> services;
    std::vector<AlertRequest> alerts;

private:
    base::ObserverId m_observer;
};

TEST_F(MiniAppDelegateTest, LaunchStepsRunInOrder)
{
    auto delegate = makeDelegate();
    base::Json options = { { MiniAppDelegate::kLaunchOptionsRemoteNotificationKey, { { "searchTag", "cats" } } } };
    EXPECT_TRUE(delegate->didFinishLaunching(options));
    // "search cats" is written by the fixture's observer and not by the services: the payload in
    // the launch options is applied after the badge is reset and before the sign-in is restored.
    std::vector<std::string> expected = {
        "analytics for Vantor",
        "in-app messaging",
        "remote config",
        "push",
        "svg",
        "projects in group.com.orvane.vantor with group defaults",
        "AppData has its delegate",
        "account provider",
        "badge",
        "search cats",
        "sign-in",
    };
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(LM_APP_TARGET::_VANTOR, appData->appTarget);
    EXPECT_TRUE(appData->enableExportProject);
    // Compares identity: the app data points back at this very delegate, not at some other one.
    EXPECT_EQ(delegate.get(), dynamic_cast<AppDelegate*>(appData->delegate.lock().get()));
}

// A start finds the temporary videos of a process that ended: the picker's copy (no other instance runs) and
// the trimmed clips of ended processes go; a running process's clips and other files stay.
TEST_F(MiniAppDelegateTest, LaunchRemovesTemporaryVideosOfEndedProcesses)
{
    pid_t ended = 0;
    // A fatal failure inside the helper ends only the helper. Without this check the test would go
    // on with the id 0 in a file name.
    ASSERT_NO_FATAL_FAILURE(testing_support::endedProcessId(ended));
    struct Case {
        std::string name;
        bool kept;
    };
    // The number between export_video_ and the hyphen is the id of the process that made the clip.
    // The fourth name has no hyphen and so names no process; it stays, as does base_video.mp4,
    // which follows neither pattern.
    const Case planted[] = {
        { "app_temp_video.mp4", false },
        { "export_video_" + std::to_string(ended) + "-1797398239764_1.mp4", false },
        // The first process lives on: its clip may still be shown.
        { "export_video_1-1797398239764_2.mp4", true },
        { "export_video_1797398239764_1.mp4", true },
        { "base_video.mp4", true },
    };
    auto documents = base::Paths::documents();
    std::filesystem::create_directories(documents);
    for (const auto& item : planted)
        ASSERT_TRUE(base::writeFile(documents / item.name, "clip").hasValue());
    auto delegate = makeDelegate();
    EXPECT_TRUE(delegate->didFinishLaunching(base::Json::object()));
    for (const auto& item : planted) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.kept, std::filesystem::exists(documents / item.name));
    }
}

TEST_F(MiniAppDelegateTest, StandardServicesSetUpTheProjectStore)
{
    auto projectStore = LMProjectManager::installFreshForTesting();
    auto& services = LaunchServices::standard();
    services.setupProjectStore("group.com.orvane.vantor", base::UserDefaults::suite("group.com.orvane.vantor"));
    auto& store = LMProjectManager::shared();
    ASSERT_TRUE(store.baseURL());
    EXPECT_TRUE(std::filesystem::is_directory(*store.baseURL()));
    EXPECT_EQ("projects", store.baseURL()->filename());
    ASSERT_TRUE(store.sharedUserDefaults);
    EXPECT_EQ("group-defaults.json", store.sharedUserDefaults->filePath().filename());
    // Ends the use of the fresh store here; the rest of the test is about the account provider
    // alone.
    projectStore.reset();

    EXPECT_FALSE(LMAccountProvider::currentAccountID());
    auto accountProvider = services.installAccountProvider(*appData);
    EXPECT_FALSE(LMAccountProvider::currentAccountID());
    appData->me = LMUserInfo::init(base::Json { { "AppleUserId", "apple-1" } });
    // The record was set after the provider was installed, so the provider has to look at the app
    // data on each call rather than keep what it saw at installation.
    EXPECT_EQ("apple-1", LMAccountProvider::currentAccountID());
}

// What a store tells is told once, in words that say why and where: a file set aside, something beside it set
// aside, a file that cannot be opened, a delete or another change refused.
TEST_F(MiniAppDelegateTest, AStoreFileSetAsideIsToldOfOnceWithItsReason)
{
    // Takes away notices left from before; they would show up among the alerts of the first case
    // and upset its count of one.
    store_notices::take();
    auto delegate = makeDelegate();
    using Store = StoreNotice::Store;
    using Kind = StoreNotice::Kind;
    using Unfit = store_file::Unfit;
    using Refusal = StoreNotice::Refusal;
    struct Case {
        const char* name;
        StoreNotice notice;
        const char* title;
        const char* why;
        // Where the file is, as the message names it.
        const char* where;
        const char* whatWasRead;
    };
    // Fields left out keep the defaults of StoreNotice: the first case names neither store nor
    // kind and is told as a projects list set aside. A set-aside notice names the new place of the
    // file, while a refusal or a failed opening names the file where it is. rowsSaved 3 becomes "3
    // entries could still be read".
    const Case cases[] = {
        { "damaged", { .unfit = Unfit::Damaged, .setAsideAs = "/d/projects.sqlite.damaged-1", .rowsSaved = 3 },
            "Your projects list was rebuilt", "(it is damaged)", "/d/projects.sqlite.damaged-1",
            "3 entries could still be read" },
        { "a link",
            { .store = Store::RecentItems, .unfit = Unfit::Link, .setAsideAs = "/d/recent_assets.sqlite.link-1" },
            "Your recent items were reset", "(it is a link to another place)", "/d/recent_assets.sqlite.link-1",
            "Nothing could be read" },
        { "not a file", { .unfit = Unfit::NotAFile, .setAsideAs = "/d/projects.sqlite.not-a-file-1" },
            "Your projects list was rebuilt", "(it is not a file)", "/d/projects.sqlite.not-a-file-1",
            "Favourites and folders could not be read" },
        { "a link beside",
            { .kind = Kind::SidecarSetAside, .unfit = Unfit::Link, .setAsideAs = "/d/projects.sqlite-journal.link-1" },
            "A file beside your list of projects was set aside", "(it is a link to another place)",
            "/d/projects.sqlite-journal.link-1", "Your list of projects is kept" },
        { "cannot open", { .kind = Kind::CannotOpen, .storeFile = "/d/projects.sqlite", .failure = "disk I/O error" },
            "Your projects cannot be listed", "(disk I/O error)", "/d/projects.sqlite",
            "tries again every few seconds" },
        { "delete held", { .kind = Kind::DeleteRefused, .storeFile = "/d/projects.sqlite", .refusal = Refusal::Held },
            "Project not deleted", "another program is using", "/d/projects.sqlite", "Nothing was removed" },
        { "delete not written",
            { .kind = Kind::DeleteRefused, .storeFile = "/d/projects.sqlite", .refusal = Refusal::NotOpen },
            "Project not deleted", "the file of the list of projects cannot be written (it is not open)", "",
            "Nothing was removed" },
        { "change held",
            { .kind = Kind::ChangeRefused,
                .storeFile = "/d/projects.sqlite",
                .refusal = Refusal::Held,
                .refused = "Folder not renamed" },
            "Folder not renamed", "another program is using", "/d/projects.sqlite", "Nothing was changed" },
        { "change not written",
            { .kind = Kind::ChangeRefused,
                .storeFile = "/d/projects.sqlite",
                .refusal = Refusal::NotWritten,
                .refused = "Not added to the folder" },
            "Not added to the folder", "cannot be written (it refused the change)", "/d/projects.sqlite",
            "Nothing was changed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // Posting alone shows nothing; the delegate collects the notice on showStoreNotices, so
        // the second call further down finds none left.
        store_notices::post(c.notice);
        delegate->showStoreNotices();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, c.title);
        std::string message = alerts[0].message.value_or("");
        for (const std::string& part : { std::string(c.why), std::string(c.where), std::string(c.whatWasRead) })
            EXPECT_NE(message.find(part), std::string::npos) << message;
        delegate->showStoreNotices();
        EXPECT_EQ(alerts.size(), 1u) << "told once";
    }
}

TEST_F(MiniAppDelegateTest, EditionConstants)
{
    makeDelegate()->setupAppConstants();
    EXPECT_EQ("Vantor", mAppName);
    EXPECT_EQ("group.com.orvane.vantor", mAppGroupID);
    EXPECT_EQ((std::vector<std::string> { "com.orvane.vantor", "vantorphotoeditor" }), mAppURLSchemes);
    // Tested on its own because all_of is also true for a text without characters.
    EXPECT_FALSE(mAppStoreID.empty());
    EXPECT_TRUE(std::all_of(mAppStoreID.begin(), mAppStoreID.end(), ::isdigit));
    EXPECT_EQ((std::vector<std::string> { "orvane.com", "www.orvane.com" }), mDynamicLinkHosts);
    EXPECT_EQ("search", mSearchHost);
    EXPECT_EQ("edit", mEditHost);
    EXPECT_EQ("/", mDynamicLinkPath);
}

TEST_F(MiniAppDelegateTest, LaunchPayloadMustBeADictionary)
{
    auto delegate = makeDelegate();
    // The payload is a text that merely looks like a search; since it is not an object, no word
    // may be taken from it. The next call covers options that are null.
    delegate->didFinishLaunching({ { MiniAppDelegate::kLaunchOptionsRemoteNotificationKey, "searchTag=cats" } });
    delegate->setupApplication(base::Json());
    EXPECT_FALSE(appData->deepLinkSearchWord);
}

TEST_F(MiniAppDelegateTest, PushPayloads)
{
    struct Case {
        const char* name;
        base::Json payload;
        std::optional<std::string> word;
    };
    // searchTag wins only if it is text and not empty. With 5 in it the word comes from
    // search_tag, here b. The chosen text is percent-decoded, so hello%20world becomes "hello
    // world", while %zz cannot be decoded and gives no word at all.
    const Case cases[] = {
        { "empty searchTag falls back and decodes", { { "searchTag", "" }, { "search_tag", "hello%20world" } },
            "hello world" },
        { "searchTag first", { { "searchTag", "a" }, { "search_tag", "b" } }, "a" },
        { "searchTag of another type", { { "searchTag", 5 }, { "search_tag", "b" } }, "b" },
        { "undecodable", { { "search_tag", "%zz" } }, std::nullopt },
        { "nothing", base::Json::object(), std::nullopt },
    };
    auto delegate = makeDelegate();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One delegate and one app data serve all cases, so a word left by the previous case would
        // pass for the result of this one.
        appData->deepLinkSearchWord.reset();
        steps.clear();
        delegate->handleNotificationPayload(c.payload);
        EXPECT_EQ(c.word, appData->deepLinkSearchWord);
        // Only the search observer writes steps here, so the size counts the notifications: one
        // for an accepted word, none when the payload gives nothing.
        EXPECT_EQ(c.word ? 1u : 0u, steps.size());
    }
}

TEST_F(MiniAppDelegateTest, PushesWhileRunning)
{
    auto delegate = makeDelegate();
    delegate->didFinishLaunching(base::Json::object());
    ASSERT_TRUE(services->pushHandler);
    services->pushHandler({ { "searchTag", "dogs" } });
    EXPECT_EQ("dogs", appData->deepLinkSearchWord);

    // Both completions have to be called before their methods return, as the loop is not run
    // before the count is compared.
    int completions = 0;
    delegate->didReceiveRemoteNotification(
        { { "search_tag", "birds" } }, [&](MiniAppDelegate::BackgroundFetchResult result) {
            EXPECT_EQ(MiniAppDelegate::BackgroundFetchResult::NoData, result);
            ++completions;
        });
    delegate->didReceiveNotificationResponse({ { "searchTag", "fish" } }, [&] { ++completions; });
    EXPECT_EQ(2, completions);
    EXPECT_EQ("fish", appData->deepLinkSearchWord);

    // One a later start forwarded; text that is no JSON object changes nothing.
    delegate->didReceivePush(ui::Application::shared(), R"({"searchTag": "owls"})");
    EXPECT_EQ("owls", appData->deepLinkSearchWord);
    // Valid JSON but an array, so the word from the push before has to stay.
    delegate->didReceivePush(ui::Application::shared(), R"(["searchTag", "bats"])");
    EXPECT_EQ("owls", appData->deepLinkSearchWord);

    std::optional<unsigned> options;
    delegate->willPresentNotification([&](unsigned presentation) { options = presentation; });
    EXPECT_EQ(6u, options);
}

// A push that arrives while the app runs (forwarded by a later start, or delivered to the running app) is never
// silent: it is logged, its alert shows as the app asks a foreground push to show, and its payload is handled.
TEST_F(MiniAppDelegateTest, APushWhileRunningShowsItsAlertAndIsLogged)
{
    struct Case {
        const char* name;
        std::string payload;
        std::optional<std::string> title;
        std::optional<std::string> message;
        std::optional<std::string> word;
        std::string logged;
    };
    // An alert that is plain text gets the app's name as its title and becomes the message; the
    // log then quotes that text. In the last case the title is the number 5, which is no text, so
    // the push counts as one without an alert although the alert key is there.
    const Case cases[] = {
        { "an alert with title and body", R"({"aps": {"alert": {"title": "New stickers", "body": "Party hats"}}})",
            "New stickers", "Party hats", std::nullopt, "a push arrived: New stickers" },
        { "an alert text and a search", R"({"aps": {"alert": "Look at cats"}, "searchTag": "cats"})", "Vantor",
            "Look at cats", "cats", "a push arrived: Look at cats" },
        { "a search alone", R"({"searchTag": "dogs"})", std::nullopt, std::nullopt, "dogs",
            "a push arrived without an alert" },
        { "an alert of no text", R"({"aps": {"alert": {"title": 5}}})", std::nullopt, std::nullopt, std::nullopt,
            "a push arrived without an alert" },
    };
    auto delegate = makeDelegate();
    delegate->didFinishLaunching(base::Json::object());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        appData->deepLinkSearchWord.reset();
        std::string log;
        base::ScopedLogCapture capture([&log](std::string_view line) { log += std::string(line) + "\n"; });
        delegate->didReceivePush(ui::Application::shared(), c.payload);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(appData->deepLinkSearchWord, c.word);
        // Has to stop the test on a mismatch, because the first alert is read right after it.
        ASSERT_EQ(alerts.size(), c.title ? 1u : 0u);
        if (c.title) {
            EXPECT_EQ(alerts[0].title, *c.title);
            EXPECT_EQ(alerts[0].message, c.message);
            ASSERT_EQ(alerts[0].actions.size(), 1u);
            EXPECT_EQ(alerts[0].actions[0].title, "OK");
        }
    }
    // One the app's push client delivers goes the same way.
    alerts.clear();
    ASSERT_TRUE(services->pushHandler);
    // The push client hands over parsed JSON, whereas didReceivePush takes raw text; both ways
    // have to end in one alert.
    services->pushHandler(base::parseJson(cases[0].payload).value());
    EXPECT_EQ(alerts.size(), 1u);
}

// Pushes that come while an alert shows on the window wait for it: each shows in turn, in the order they came, as
// the one before is dismissed. A huge alert text is cut with an ellipsis, so the box fits the screen and its
// button can be reached.
TEST_F(MiniAppDelegateTest, PushAlertsShowOneAfterAnotherOnTheWindow)
{
    Ref<ui::ViewController> root = base::makeRef<ui::ViewController>();
    Ref<ui::NavigationController> navigation;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    testing_support::showInKeyWindow(root, navigation, window, host, loop, clock);
    // No presentAlert is set, unlike in makeDelegate: the delegate has to bring its alerts up on
    // the window itself, and the waiting and the layout are the real ones.
    MiniAppDelegate::Environment environment;
    environment.appData = appData.get();
    environment.launchServices = services.get();
    environment.notificationCenter = &notifications;
    environment.bundlePath = bundle.string();
    auto delegate = std::make_shared<AppDelegate>(std::move(environment));
    delegate->setWindow(window);
    delegate->didFinishLaunching(base::Json::object());
    host->advance(1.0);
    // The launch must leave nothing presented, or the first push would wait behind an alert this
    // test does not expect.
    ASSERT_FALSE(root->presentedViewController() || navigation->presentedViewController());

    auto push = [&](const std::string& title, const std::string& body) {
        base::Json payload = { { "aps", { { "alert", { { "title", title }, { "body", body } } } } } };
        delegate->didReceivePush(ui::Application::shared(), payload.dump());
    };
    std::vector<std::string> expected;
    // Five pushes come at once; after the fifth the time moves by only 0.05 seconds, so pushes six
    // to nine meet an alert still on its way up.
    for (int i = 1; i <= 9; ++i) {
        expected.push_back("Push " + std::to_string(i));
        push(expected.back(), "Body " + std::to_string(i));
        // Some come while the first one is still coming up.
        if (i == 5)
            host->advance(0.05);
    }
    expected.push_back("A long one");
    expected.push_back("One long character");
    // A letter under 30,000 combining marks: one character of 60 KB.
    std::string marked = "e";
    // Each mark takes two bytes, so the loop ends at 1 + 2 × 30,720 = 61,441 bytes.
    while (marked.size() < 60 * 1024)
        marked += "\xCC\x81";
    std::vector<std::string> shown;
    std::optional<std::string> longMessage;
    std::optional<std::string> longCharacter;
    // Eleven alerts are expected and 13 turns allowed: the loop normally ends at the break, when
    // no alert is left, and the two spare turns let a surplus alert appear in shown instead of
    // going unnoticed. At turn 3 three alerts have been dismissed and the two long ones join the
    // end of the queue.
    for (size_t turn = 0; turn < expected.size() + 2; ++turn) {
        // The last ones come while the first ones are dismissed.
        if (turn == 3) {
            push("A long one", std::string(60 * 1024, 'w'));
            push("One long character", marked);
        }
        // One second covers both the going of the alert dismissed in the previous turn and the
        // coming of the next.
        host->advance(1.0);
        auto* alert = dynamic_cast<ui::AlertController*>(window->topViewController());
        if (!alert)
            break;
        SCOPED_TRACE(alert->alertTitle().value_or("?"));
        shown.push_back(alert->alertTitle().value_or("?"));
        if (shown.back() == "A long one")
            longMessage = alert->message();
        if (shown.back() == "One long character")
            longCharacter = alert->message();
        // The box with its button is on the screen.
        auto* ok = host->findView("OK");
        ASSERT_TRUE(ok);
        EXPECT_TRUE(host->isVisible(*ok));
        // Converted to the window's coordinates, as the bounds of the button start from its own
        // corner and would lie inside the window wherever the button is.
        auto box = ok->convertRectToView(ok->bounds(), nullptr);
        EXPECT_TRUE(window->bounds().contains(box)) << box.toString();
        ASSERT_EQ(alert->actions().size(), 1u);
        alert->performAction(*alert->actions().front());
    }
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(longMessage);
    // The ellipsis counts as one of the permitted characters, which leaves one less for the text.
    // The size is in bytes, and the ellipsis takes three of them in UTF-8, hence its own size is
    // added.
    EXPECT_EQ(longMessage->size(), AlertRequest::kMostMessageCharacters - 1 + std::string("…").size());
    EXPECT_TRUE(longMessage->ends_with("w…")) << longMessage->substr(longMessage->size() - 10);
    ASSERT_TRUE(longCharacter);
    // This text is a single character, so the limit on characters would let all its 60 KB through;
    // the limit on bytes has to cut it. The cut must not split the two bytes of a mark.
    EXPECT_LE(longCharacter->size(), AlertRequest::kMostMessageBytes);
    EXPECT_TRUE(longCharacter->ends_with("\xCC\x81…")) << "cut between two of its marks";
    testing_support::closeKeyWindow(host, navigation, root, window);
}

TEST_F(MiniAppDelegateTest, DeepLinkSearchWordIsTakenAsItIs)
{
    auto delegate = makeDelegate();
    delegate->applyDeepLinkSearchWord(std::nullopt);
    delegate->applyDeepLinkSearchWord(std::string());
    EXPECT_TRUE(steps.empty());
    // No decoding at this level: that is done for push payloads before the word gets here, and a
    // second round would change a word that really contains %20.
    delegate->applyDeepLinkSearchWord(std::string("a%20b"));
    EXPECT_EQ("a%20b", appData->deepLinkSearchWord);
}

TEST_F(MiniAppDelegateTest, BuildVersionText)
{
    auto delegate = makeDelegate();
    EXPECT_EQ("2.0(15", delegate->currentBuildVersion());
    // Asking has a side effect: the current build is stored, so the same question is answered with
    // false from the second time on. Callers get the true answer once per build.
    EXPECT_TRUE(delegate->isNewBuildLaunch());
    EXPECT_EQ("2.0(15", appData->userDefaults->string("AppLastBuildVersion"));
    EXPECT_FALSE(delegate->isNewBuildLaunch());

    appData->userDefaults->set("AppLastBuildVersion", "1.9(3");
    EXPECT_TRUE(delegate->isNewBuildLaunch());
    // A stored value that is not text reads as no stored version, and the launch counts as one of
    // a new build.
    appData->userDefaults->set("AppLastBuildVersion", 7);
    EXPECT_FALSE(delegate->storedBuildVersion());
    EXPECT_TRUE(delegate->isNewBuildLaunch());

    // The build is now the number 15 and not text, so there is no current version to compare. Such
    // a launch is not a new build, and nothing is stored, as the last check of this test shows.
    shell_testing::writeJson(
        bundle / "Info.json", { { "CFBundleShortVersionString", "2.0" }, { "CFBundleVersion", 15 } });
    appData->userDefaults->removeObject("AppLastBuildVersion");
    EXPECT_FALSE(delegate->currentBuildVersion());
    EXPECT_FALSE(delegate->isNewBuildLaunch());
    EXPECT_FALSE(appData->userDefaults->object("AppLastBuildVersion"));
}

TEST_F(MiniAppDelegateTest, NoPromptBeforeOnboardingWasMarked)
{
    notifications.setAuthorizationStatusForTesting(AuthorizationStatus::Authorized);
    auto delegate = makeDelegate();
    delegate->checkNotificationPermission();
    loop.runUntilIdle();
    // The build must not be recorded while onboarding is unmarked: that would use up the one
    // prompt of this build before the person could see it.
    EXPECT_FALSE(appData->userDefaults->object("AppLastBuildVersion"));
    EXPECT_FALSE(notifications.isRegisteredForRemoteNotifications());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MiniAppDelegateTest, AuthorizedRegistersOnTheMainQueue)
{
    appData->userDefaults->set("AppIsShowedOnboarding", true);
    notifications.setAuthorizationStatusForTesting(AuthorizationStatus::Authorized);
    auto delegate = makeDelegate();
    delegate->checkNotificationPermission();
    // Registration is only queued at this point; it takes place when the main loop runs.
    EXPECT_FALSE(notifications.isRegisteredForRemoteNotifications());
    loop.runUntilIdle();
    EXPECT_TRUE(notifications.isRegisteredForRemoteNotifications());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MiniAppDelegateTest, PermissionAlertOncePerBuild)
{
    struct Case {
        const char* name;
        AuthorizationStatus status;
        bool requestGrants;
        bool registersAfterOk;
    };
    // After OK the answer to the request decides, also for the provisional status. In the denied
    // case the request would be granted if it were made, yet nothing is registered, so the
    // expected false does not come from a refusal.
    const Case cases[] = {
        { "not determined, granted", AuthorizationStatus::NotDetermined, true, true },
        { "not determined, refused", AuthorizationStatus::NotDetermined, false, false },
        { "provisional", AuthorizationStatus::Provisional, true, true },
        { "denied: only the settings could help", AuthorizationStatus::Denied, true, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A home for each case: the build stored by the previous case would otherwise suppress
        // this alert. The app data still holds the defaults of the old home, so they are fetched
        // again right below.
        testing_support::TempHome caseHome;
        appData->userDefaults = base::UserDefaults::standard();
        appData->userDefaults->set("AppIsShowedOnboarding", true);
        cloud::UserNotificationCenter caseNotifications;
        caseNotifications.setAuthorizationStatusForTesting(c.status);
        caseNotifications.setRequestAnswer(c.requestGrants);
        alerts.clear();
        auto delegate = makeDelegate(&caseNotifications);
        // The alert's title contains the app name, which these constants supply.
        delegate->setupAppConstants();

        delegate->checkNotificationPermission();
        loop.runUntilIdle();
        ASSERT_EQ(1u, alerts.size());
        EXPECT_EQ("Get the most out of Vantor, turn on notifications", alerts[0].title);
        EXPECT_FALSE(alerts[0].message);
        ASSERT_EQ(2u, alerts[0].actions.size());
        EXPECT_EQ("No thanks", alerts[0].actions[0].title);
        EXPECT_EQ(AlertRequest::Action::Style::Destructive, alerts[0].actions[0].style);
        // Without a handler the button just closes the alert, so declining requests nothing and
        // registers nothing.
        EXPECT_FALSE(alerts[0].actions[0].hasHandler());
        EXPECT_EQ("OK", alerts[0].actions[1].title);
        EXPECT_EQ(AlertRequest::Action::Style::Default, alerts[0].actions[1].style);

        // Stands for pressing OK. The answer to the request arrives through the loop, so
        // registration can be checked only after it has run.
        alerts[0].actions[1].perform();
        loop.runUntilIdle();
        EXPECT_EQ(c.registersAfterOk, caseNotifications.isRegisteredForRemoteNotifications());

        // Same build, same defaults: the first check stored the build version, so this one adds no
        // alert.
        delegate->checkNotificationPermission();
        loop.runUntilIdle();
        EXPECT_EQ(1u, alerts.size());
    }
}

// A canvas kept aside as the app last ended is offered once the app has started: discarded, the next one is
// offered; opened, it becomes a project of the lists and the kept copy goes. One that cannot be taken in stays kept.
class KeptCanvasOfferTest : public MiniAppDelegateTest {
protected:
    // A canvas kept aside with that title.
    static std::filesystem::path keep(const std::string& title)
    {
        auto& projects = LMProjectManager::shared();
        auto place = LMKeptCanvases::places().front();
        // Expectations rather than assertions, since a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(LMKeptCanvases::prepare(place));
        // The canvas is made like any project, only in the place for kept ones: begun, saved under
        // the id that the beginning gave, then published. The published name inside the place is
        // where the kept copy lies.
        auto begun = projects.beginNewProject(place);
        EXPECT_TRUE(begun.hasValue());
        EXPECT_TRUE(projects.saveProject(begun.value(), { { "id", begun.value() }, { "title", title } }, nullptr));
        return place / projects.publishProject(begun.value()).value();
    }
    // Picks the offers by title, because notification or failure alerts may be recorded among
    // them. These are copies, so performing one of their actions may add to alerts without
    // disturbing the action that is running.
    std::vector<AlertRequest> offers() const
    {
        std::vector<AlertRequest> offered;
        std::copy_if(alerts.begin(), alerts.end(), std::back_inserter(offered),
            [](const AlertRequest& alert) { return alert.title == "A canvas was kept"; });
        return offered;
    }
    // The reference points into the alert passed in. In action(offers()[0], "Open").perform() the
    // temporary list lives until the end of the statement, which is long enough; the reference
    // must not be kept beyond that.
    static const AlertRequest::Action& action(const AlertRequest& alert, const std::string& title)
    {
        for (const auto& action : alert.actions) {
            if (action.title == title)
                return action;
        }
        // Marks the test as failed but still has to return something, so the first action stands
        // in. An alert needs at least one action for that.
        ADD_FAILURE() << "no " << title;
        return alert.actions.front();
    }

    // Made after the base fixture with its home and destroyed before it, so the stores lie within
    // the life of that home.
    base::HookRegistrations stores = testing_support::installFreshProjectStoresInTestGroup();
};

TEST_F(KeptCanvasOfferTest, OfferedAtTheStartOneAtATimeToDiscardOrOpen)
{
    auto older = keep("older");
    auto newer = keep("newer");
    auto delegate = makeDelegate();
    delegate->didFinishLaunching(base::Json::object());
    loop.runUntilIdle();
    ASSERT_EQ(offers().size(), 1u);

    action(offers()[0], "Discard").perform();
    // The canvas kept last is offered first. Discarding deletes its copy before perform returns,
    // and the next offer is recorded within the same call.
    EXPECT_FALSE(std::filesystem::exists(newer));
    ASSERT_EQ(offers().size(), 2u) << "the next one is offered";

    action(offers()[1], "Open").perform();
    // Taking a canvas in goes on after perform has returned, so the loop has to run until the kept
    // copy is gone.
    ASSERT_TRUE(loop.runUntil([&] { return !std::filesystem::exists(older); })) << "the kept copy is taken in";
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_EQ(listed, std::optional(std::vector<std::string> { listed->front() }));
    // The title shows that the older canvas itself was taken in, not an empty project made in its
    // place.
    EXPECT_EQ(LMProjectManager::shared().loadProject(listed->front())->at("title"), "older");
    auto rows = LMProjectFolderManager::shared().getAllProjects();
    ASSERT_EQ(rows.size(), 1u) << "the project lists show it";
    EXPECT_EQ(offers().size(), 2u);
    EXPECT_TRUE(LMKeptCanvases::list().empty());
}

TEST_F(KeptCanvasOfferTest, ACanvasThatCannotBeTakenInStaysKept)
{
    auto kept = keep("kept");
    auto projects = *LMProjectManager::shared().baseURL();
    // Replaces the projects folder with a plain file of the same name, so no project can be stored
    // under it and taking the canvas in must fail.
    std::filesystem::remove_all(projects);
    ASSERT_TRUE(base::writeFile(projects, "not a folder").hasValue());
    auto delegate = makeDelegate();
    delegate->didFinishLaunching(base::Json::object());
    loop.runUntilIdle();
    ASSERT_EQ(offers().size(), 1u);
    action(offers()[0], "Open").perform();
    // The failure is told later, through the loop, as an alert after the offer; its message has to
    // name the place where the canvas still lies.
    ASSERT_TRUE(loop.runUntil([&] { return alerts.back().title == "The canvas could not be opened"; }));
    EXPECT_NE(alerts.back().message.value_or("").find(kept.string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(kept / "project.lumetto"));
    EXPECT_EQ(LMKeptCanvases::list(), std::vector<std::filesystem::path> { kept });
}

// The notification alert of a start waits for the kept canvas's offer: it follows a discard of the last one; after
// an open it waits until the start page shows again, rather than come up over the canvas the person chose.
TEST_F(KeptCanvasOfferTest, TheNotificationAlertWaitsForTheKeptCanvas)
{
    struct Case {
        const char* name;
        const char* answer;
        bool promptedBeforeTheStartPage;
    };
    // Both answers end the offer, but only a discard lets the notification alert follow at once.
    // After Open the count must still be 0 when the canvas has been taken in, and becomes 1 with
    // the start page.
    const Case cases[] = {
        { "discarded", "Discard", true },
        { "opened", "Open", false },
    };
    const char* permission = "Get the most out of Vantor, turn on notifications";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Home, stores and defaults are made anew for each case, so neither the kept canvas nor
        // the stored build of the case before plays a part.
        testing_support::TempHome caseHome;
        auto caseStores = testing_support::installFreshProjectStoresInTestGroup();
        keep("kept");
        appData->userDefaults = base::UserDefaults::standard();
        appData->userDefaults->set("AppIsShowedOnboarding", true);
        cloud::UserNotificationCenter caseNotifications;
        caseNotifications.setAuthorizationStatusForTesting(AuthorizationStatus::NotDetermined);
        alerts.clear();
        auto delegate = makeDelegate(&caseNotifications);
        delegate->setupAppConstants();
        delegate->didFinishLaunching(base::Json::object());
        // Comes after the launch has queued its offer, so the permission check meets a canvas that
        // is still waiting for an answer.
        delegate->checkNotificationPermission();
        loop.runUntilIdle();
        auto prompts = [&] {
            return std::count_if(
                alerts.begin(), alerts.end(), [&](const AlertRequest& alert) { return alert.title == permission; });
        };
        ASSERT_EQ(offers().size(), 1u);
        EXPECT_EQ(prompts(), 0) << "not with the offer";

        action(offers()[0], c.answer).perform();
        // The list empties for both answers, by deletion or by taking in. Running the loop idle
        // afterwards gives a prompt that comes too early the chance to show.
        ASSERT_TRUE(loop.runUntil([&] { return LMKeptCanvases::list().empty(); }));
        loop.runUntilIdle();
        EXPECT_EQ(prompts(), c.promptedBeforeTheStartPage ? 1 : 0);
        // For the discarded canvas the prompt is already there and must not come twice, so the
        // count stays at 1. For the opened one this call is what releases it, from 0 to 1.
        delegate->startPageDidAppear();
        EXPECT_EQ(prompts(), 1);
        delegate->startPageDidAppear();
        EXPECT_EQ(prompts(), 1) << "asked once";
    }
}

// The alerts of a start, as the window shows them, answer the keyboard: Return takes the one thing offered
// ("OK", "Open"), Escape the answer that does nothing ("No thanks"), and never throws a kept canvas away.
TEST_F(KeptCanvasOfferTest, TheStartAlertsAnswerTheKeys)
{
    struct Case {
        const char* name;
        const char* title;
        ui::Key key;
        bool closes;
        // What the answer did: notifications asked for, or the kept canvas opened.
        bool asked;
        bool opened;
    };
    const char* permission = "Get the most out of Vantor, turn on notifications";
    const char* kept = "A canvas was kept";
    // Escape leaves the kept-canvas alert open, because none of its answers does nothing, while
    // the notification alert has "No thanks" for it. Return closes both, each with its own effect:
    // asked for the first, opened for the second.
    const Case cases[] = {
        { "the notification alert, Escape", permission, ui::Key::Escape, true, false, false },
        { "the notification alert, Return", permission, ui::Key::Return, true, true, false },
        { "the kept canvas, Escape keeps it", kept, ui::Key::Escape, false, false, false },
        { "the kept canvas, Return", kept, ui::Key::Return, true, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome caseHome;
        auto caseStores = testing_support::installFreshProjectStoresInTestGroup();
        // The notification alert waits while a kept canvas is offered: its cases start without one.
        bool keptCase = std::string_view(c.title) == kept;
        if (keptCase)
            keep("kept");
        appData->userDefaults = base::UserDefaults::standard();
        appData->userDefaults->set("AppIsShowedOnboarding", true);
        cloud::UserNotificationCenter caseNotifications;
        caseNotifications.setAuthorizationStatusForTesting(AuthorizationStatus::NotDetermined);
        // Granted, so that registration afterwards tells whether the request was made at all.
        caseNotifications.setRequestAnswer(true);
        alerts.clear();
        auto delegate = makeDelegate(&caseNotifications);
        delegate->setupAppConstants();
        delegate->didFinishLaunching(base::Json::object());
        delegate->checkNotificationPermission();
        loop.runUntilIdle();
        auto request = std::find_if(
            alerts.begin(), alerts.end(), [&](const AlertRequest& alert) { return alert.title == c.title; });
        // Stops here if the alert was not recorded, since the iterator is dereferenced below.
        ASSERT_NE(request, alerts.end());

        auto window = ui::Window::create();
        auto root = base::makeRef<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The delegate's request was only recorded; here the same request is put on a real window,
        // so the keys go through the alert controller and reach the handlers the delegate gave.
        ASSERT_TRUE(presentAlertController(root.get(), *request));
        // Lets the alert finish coming up before a key is sent to it.
        loop.advance(1);
        ASSERT_NE(root->presentedViewController(), nullptr);

        // The result says whether the key was taken. Escape on the kept canvas is not, and the
        // alert has to be still there a second later.
        EXPECT_EQ(window->sendKeyEvent(c.key), c.closes);
        loop.advance(1);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.closes);
        EXPECT_EQ(caseNotifications.isRegisteredForRemoteNotifications(), c.asked);
        // The kept copy is taken in off the main thread.
        if (c.opened) {
            EXPECT_TRUE(loop.runUntil([&] { return LMKeptCanvases::list().empty(); })) << "the kept copy is taken in";
        } else if (keptCase) {
            EXPECT_FALSE(LMKeptCanvases::list().empty());
        }
        // Takes the root off the window and resets the shared application, so the next case does
        // not start with this window or its alert.
        window->setRootViewController(nullptr);
        ui::Application::shared().reset();
    }
}

} // namespace
