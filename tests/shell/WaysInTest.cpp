/*
 * Feeds links and handed-over files to the app's delegate and app data and checks what comes out:
 * a stored search word, a pending edit file, a screen pushed on a navigation controller, or a
 * refusal with an alert. An edit link passes through two stages. handleOpenURL judges the address
 * and stores it with its type as pending, then openPendingEditFile reads the file on the thread
 * pool and opens or refuses it while the test turns the main loop by hand. The fixture gives each
 * test fresh app data and a delegate, but the default notification centre, the storyboard scenes
 * and the thread pool are shared by the whole process, so what a test leaves there has to be
 * undone.
 */
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

#include "ShellTestSupport.h"
#include "extensions/action/ActionViewController.h"
#include "media/GifMP4Writer.h"
#include "platform/av/Asset.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/ThreadPool.h"
#include "platform/base/Url.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"
#include "shell/AppDelegate.h"
#include "shell/EditorInputs.h"
#include "shell/LaunchServices.h"
#include "shell/NotificationNames.h"
#include "tests/support/BytesRead.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

namespace {

using namespace shell;

// Answers each launch service with nothing, so setupAppConstants and the URL calls can run in a
// test without analytics, remote settings or sign-in. The account provider gets a
// default-constructed registration.
class QuietLaunchServices final : public LaunchServices {
public:
    void configureAnalytics() override { }
    void setInAppMessagingDisplayDelegate(WeakRef<cloud::InAppMessagingDisplayDelegate>) override { }
    void fetchRemoteConfig() override { }
    void setPushPayloadHandler(std::function<void(const base::Json&)>) override { }
    void enableSvgDecoding() override { }
    void setupProjectStore(const std::string&, Ref<base::UserDefaults>) override { }
    LMAccountProvider::Registration installAccountProvider(const AppData&) override { return {}; }
    void resetBadgeNumber() override { }
    void restorePreviousSignIn() override { }
};

// Keeps every worker of the shared pool busy until release(), so that work sent to it meanwhile waits in its
// queue: the test can change the world between a task being sent and it running.
class HeldPool {
public:
    // Submits one blocking task per worker. A worker waiting inside its task cannot take a second
    // one, so once all have started, each worker holds exactly one and later work stays queued.
    // With fewer tasks than workers, a free worker would run the test's work at once.
    HeldPool()
    {
        auto& pool = base::ThreadPool::shared();
        for (size_t i = 0; i < pool.threadCount(); ++i) {
            // The task keeps its own shared pointer to the state, because a worker may still be
            // waking up on the mutex after the HeldPool itself has been destroyed.
            pool.submit([state = m_state] {
                std::unique_lock lock(state->mutex);
                ++state->held;
                state->changed.notify_all();
                // Waiting gives up the mutex, which lets the other workers count themselves in and
                // release() set its flag.
                state->changed.wait(lock, [&] { return state->released; });
            });
        }
    }
    // Releasing here frees the workers even when a failed ASSERT leaves the test early. Otherwise
    // they would stay blocked for the tests that follow.
    ~HeldPool() { release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    // Has to return true before the test sends the work it wants delayed: submitting the blocking
    // tasks does not mean that they have started. With 4 workers it waits until held reaches 4,
    // and gives up with false after 10 seconds, for instance when a worker is still busy with an
    // earlier long task.
    bool allHeld()
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(
            lock, std::chrono::seconds(10), [&] { return m_state->held == base::ThreadPool::shared().threadCount(); });
    }
    // Can be called more than once, as the destructor calls it again: the flag is simply set to
    // true a second time.
    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    // Both fields are guarded by the mutex. One condition variable serves two kinds of waiter, the
    // test waiting for held and the workers waiting for released, so notify_all is needed to be
    // certain of reaching the right one. Neither value ever goes back, which makes a HeldPool good
    // for one use.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        size_t held { 0 };
        bool released { false };
    };
    std::shared_ptr<State> m_state { std::make_shared<State>() };
};

using testing_support::bytesReadByThisProcess;

// Takes the place of the image wizard's screen. It keeps nothing of its inputs; its presence on
// the navigation stack is what tells a test that a picture was opened.
class RecordingWizard final : public ui::ViewController, public LMImageWizardInputReceiver {
public:
    void applyImageWizardInputs(const LMImageWizardInputs&) override { }
};

// The base classes are built before the members and destroyed after them, so the files and the
// main loop they provide are there for the whole life of the app data and the delegate.
class WaysInTest : public testing::Test, protected testing_support::ManualMainLoop, protected shell_testing::AppFiles {
protected:
    WaysInTest()
    {
        // Alerts raised through the app data are kept in order for the tests to read. Those raised
        // through the delegate's own presentAlert, set below, are answered with true and dropped,
        // so they never show up in alerts.
        appData = shell_testing::makeAppData(
            bundle, credentials, remoteConfig, [this](ui::ViewController*, AlertRequest alert) {
                alerts.push_back(std::move(alert));
                return true;
            });
        MiniAppDelegate::Environment delegateEnvironment;
        // The environment takes plain pointers to appData, services and notifications. All three
        // are declared before delegate, so they are destroyed after the fixture's reference to it
        // is gone; keep that order when adding members.
        delegateEnvironment.appData = appData.get();
        delegateEnvironment.launchServices = &services;
        delegateEnvironment.notificationCenter = &notifications;
        delegateEnvironment.bundlePath = bundle.string();
        delegateEnvironment.presentAlert = [](ui::ViewController*, AlertRequest) { return true; };
        delegate = std::make_shared<AppDelegate>(std::move(delegateEnvironment));
        delegate->setupAppConstants();
        // The callback holds this and sits in a process-wide centre, so the destructor has to
        // remove it. Left in place, a later post would write to a destroyed fixture.
        m_observer = base::NotificationCenter::defaultCenter().addObserver(
            didUpdateDeepLinkSearchNotification, [this](const base::Notification&) { ++searchPosts; });
    }
    ~WaysInTest() override
    {
        base::NotificationCenter::defaultCenter().removeObserver(m_observer);
        ui::Storyboard::removeAll();
    }

    // The one place from which the app takes a handed-over file, built from the group container's
    // path on each call.
    std::filesystem::path handOffFile() const { return base::Paths::groupContainer() / "temp" / "action-temp-file"; }
    // Creates the folder first, since a fresh home may not have it yet.
    void writeHandOff(const std::string& bytes) const
    {
        std::filesystem::create_directories(handOffFile().parent_path());
        shell_testing::writeText(handOffFile(), bytes);
    }
    std::string handOffUrl() const { return base::Url::fileUrl(handOffFile()).absoluteString(); }

    cloud::UserNotificationCenter notifications;
    QuietLaunchServices services;
    std::unique_ptr<AppData> appData;
    Ref<AppDelegate> delegate;
    int searchPosts { 0 };
    std::vector<AlertRequest> alerts;

private:
    base::ObserverId m_observer;
};

TEST_F(WaysInTest, SearchWordsFromUrls)
{
    struct Case {
        const char* url;
        // No value means that no word may be stored and no notification posted.
        std::optional<std::string> word;
        // What the platform is told: web links are taken as dynamic links, the app's own schemes are not.
        bool taken;
        // Whether the app does anything with it, as a running instance is asked before it takes a URL.
        bool opens;
    };
    // The two flags vary independently. A web link with another host or path is still taken but
    // opens nothing, while a search in the app's own scheme opens yet is reported as not taken. Of
    // two q items the first counts, so "q=cat&q=dog" gives "cat", and "%20" is decoded to a space.
    // The command's case matters: "Search" is not "search".
    const Case cases[] = {
        { "vantorphotoeditor://search?q=birthday%20cake", "birthday cake", false, true },
        { "com.orvane.vantor://search?q=cat&q=dog", "cat", false, true },
        { "vantorphotoeditor://search/more?q=cat", std::nullopt, false, false },
        { "vantorphotoeditor://search?x=cat", std::nullopt, false, false },
        { "vantorphotoeditor://search", std::nullopt, false, false },
        { "vantorphotoeditor://Search?q=cat", std::nullopt, false, false },
        { "otherapp://search?q=cat", std::nullopt, false, false },
        { "https://orvane.com/?search=party", "party", true, true },
        { "https://www.orvane.com/?search=party", "party", true, true },
        { "http://orvane.com/?search=party", "party", true, true },
        { "https://orvane.com/apps?search=party", std::nullopt, true, false },
        { "https://evil.example/?search=party", std::nullopt, true, false },
        { "https://orvane.com/?q=party", std::nullopt, true, false },
        { "not a url", std::nullopt, false, false },
        { "\xff\xfe", std::nullopt, false, false },
        { "javascript:alert(1)", std::nullopt, false, false },
        { "file:///etc/passwd", std::nullopt, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Clears what the previous case left, so that a link that does nothing cannot pass on an
        // old word or count.
        appData->deepLinkSearchWord.reset();
        searchPosts = 0;
        EXPECT_EQ(c.opens, delegate->canOpenUrl(ui::Application::shared(), c.url));
        EXPECT_EQ(c.taken, delegate->handleOpenURL(c.url));
        EXPECT_EQ(c.word, appData->deepLinkSearchWord);
        // Counted over both calls above. One post in total for an accepted word also shows that
        // asking canOpenUrl does not post in addition to handling the link.
        EXPECT_EQ(c.word ? 1 : 0, searchPosts);
        EXPECT_FALSE(delegate->handleCustomSchemeURL(c.url));
    }
}

TEST_F(WaysInTest, EditUrlsAcceptOnlyTheHandOffFile)
{
    writeHandOff("\x89PNG\r\n\x1a\n");
    // This file really exists, so its refusal must come from where it lies and not from its being
    // missing.
    auto elsewhere = home.path() / "elsewhere.png";
    shell_testing::writeText(elsewhere, "x");
    struct Case {
        const char* name;
        std::string url;
        bool accepted;
    };
    // The climbing path, temp/../temp/action-temp-file, is spelled differently but names the same
    // file, so it has to be accepted. What counts is the file reached, not the text of the path.
    const Case cases[] = {
        { "the hand-off file", handOffUrl(), true },
        { "another file", base::Url::fileUrl(elsewhere).absoluteString(), false },
        { "a path that climbs back in",
            base::Url::fileUrl(handOffFile().parent_path() / ".." / "temp" / "action-temp-file").absoluteString(),
            true },
        { "https", "https://orvane.com/action-temp-file", false },
        { "missing file", base::Url::fileUrl(handOffFile().parent_path() / "gone").absoluteString(), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, AppData::acceptedHandOffFile(c.url).has_value());
        // Removes a file accepted by the case before, which would otherwise make a refused URL
        // look accepted.
        appData->setPendingEditFileForTesting(std::nullopt, appData->pendingEditFileType());
        // The result is false for accepted files as well, so it says nothing about acceptance. The
        // pending file, checked next, does.
        EXPECT_FALSE(delegate->handleOpenURL("vantorphotoeditor://edit?url=" + c.url + "&type=public.png"));
        EXPECT_EQ(c.accepted, appData->pendingEditFileUrl().has_value());
    }

    // A link in the file's place, to a file elsewhere, is refused; so is a folder.
    std::filesystem::remove(handOffFile());
    // The URL stays exactly the same here and in the steps below; what changes is the thing found
    // at that path.
    std::filesystem::create_symlink(elsewhere, handOffFile());
    EXPECT_FALSE(AppData::acceptedHandOffFile(handOffUrl()));
    std::filesystem::remove(handOffFile());
    std::filesystem::create_directory(handOffFile());
    EXPECT_FALSE(AppData::acceptedHandOffFile(handOffUrl()));

    // A second name of another file is refused, and so is a "temp" folder that is a link to elsewhere,
    // by either of the file's names.
    std::filesystem::remove(handOffFile());
    // Unlike a symbolic link, a hard link is an ordinary file under its name, and resolving the
    // path does not reveal the other name. Refusing it takes a look at the file itself, such as
    // its link count, which is 2 here.
    std::filesystem::create_hard_link(elsewhere, handOffFile());
    EXPECT_FALSE(AppData::acceptedHandOffFile(handOffUrl()));
    auto outside = home.path() / "outside";
    std::filesystem::create_directories(outside);
    // An ordinary file with a PNG signature, so neither its kind nor its content can be the reason
    // for the refusal. The folder leading to it is.
    shell_testing::writeText(outside / "action-temp-file", "\x89PNG\r\n\x1a\n");
    std::filesystem::remove_all(handOffFile().parent_path());
    std::filesystem::create_directory_symlink(outside, handOffFile().parent_path());
    EXPECT_FALSE(AppData::acceptedHandOffFile(handOffUrl()));
    EXPECT_FALSE(AppData::acceptedHandOffFile(base::Url::fileUrl(outside / "action-temp-file").absoluteString()));
    // The same refusal seen from the outside: opening the whole edit URL must leave nothing
    // pending.
    appData->setPendingEditFileForTesting(std::nullopt, appData->pendingEditFileType());
    delegate->handleOpenURL("vantorphotoeditor://edit?url=" + handOffUrl() + "&type=public.movie");
    EXPECT_FALSE(appData->pendingEditFileUrl());
}

TEST_F(WaysInTest, EditUrlNeedsBothItems)
{
    writeHandOff("GIF89a");
    auto& application = ui::Application::shared();
    EXPECT_FALSE(delegate->canOpenUrl(application, "vantorphotoeditor://edit?url=" + handOffUrl()));
    EXPECT_FALSE(delegate->canOpenUrl(application, "vantorphotoeditor://edit?type=public.movie"));
    EXPECT_TRUE(
        delegate->canOpenUrl(application, "vantorphotoeditor://edit?url=" + handOffUrl() + "&type=public.movie"));
    // The incomplete links come before the complete one, while nothing is pending yet, so a
    // half-stored file or type would be seen.
    delegate->handleOpenURL("vantorphotoeditor://edit?url=" + handOffUrl());
    EXPECT_FALSE(appData->pendingEditFileUrl());
    delegate->handleOpenURL("vantorphotoeditor://edit?type=public.movie");
    EXPECT_FALSE(appData->pendingEditFileType());
    delegate->handleOpenURL("vantorphotoeditor://edit?url=" + handOffUrl() + "&type=public.movie");
    EXPECT_EQ(handOffUrl(), appData->pendingEditFileUrl().value_or(""));
    // The file begins with a GIF signature, yet the type is kept as the link declares it. Content
    // is looked at later, when the pending file is opened.
    EXPECT_EQ("public.movie", appData->pendingEditFileType().value_or(""));
}

TEST_F(WaysInTest, HandOffKindsComeFromTheContentWhenTheTypeIsNotAConstant)
{
    using Kind = AppData::HandOffKind;
    struct Case {
        const char* name;
        std::string type;
        std::string head;
        Kind kind;
    };
    // The first two cases have no bytes at all, so the type alone must decide them. Strings with
    // zero bytes are given a length, because they would otherwise end at the first zero; the movie
    // heads would be empty. "ftyp" is appended separately since its "f" would be read as another
    // digit of the hex escape before it. The heic case has the same box as the movies, so the
    // brand after "ftyp" decides.
    const Case cases[] = {
        { "movie constant", "public.movie", "", Kind::Video },
        { "gif constant", "com.compuserve.gif", "", Kind::GIF },
        { "mpeg-4 by content", "public.mpeg-4", std::string("\0\0\0\x18", 4) + "ftypmp42", Kind::Video },
        { "quicktime by content", "com.apple.quicktime-movie", std::string("\0\0\0\x14", 4) + "ftypqt  ", Kind::Video },
        { "webm", "org.webmproject.webm", "\x1A\x45\xDF\xA3....", Kind::Video },
        { "avi", "public.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16), Kind::Video },
        { "gif by content", "public.image", "GIF89a....", Kind::GIF },
        { "heic is no video", "public.heic", std::string("\0\0\0\x18", 4) + "ftypheic", Kind::Unknown },
        { "png", "public.png", "\x89PNG\r\n\x1a\n", Kind::Image },
        { "jpeg", "public.jpeg", "\xFF\xD8\xFF\xE0", Kind::Image },
        { "text", "public.text", "hello", Kind::Unknown },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size());
        EXPECT_EQ(c.kind, AppData::classifyHandOff(c.type, head));
    }
}

TEST_F(WaysInTest, PendingFileWaitsForANavigationController)
{
    writeHandOff("\x89PNG\r\n\x1a\n");
    appData->setPendingEditFileForTesting(handOffUrl(), "public.png");
    // Without a controller there is nowhere to show the file, so both its URL and type must be
    // kept for a later call.
    appData->openPendingEditFile(nullptr);
    // Runs whatever the call may have queued, so that a late clearing would be noticed too.
    loop.runUntilIdle();
    EXPECT_TRUE(appData->pendingEditFileUrl());
    EXPECT_TRUE(appData->pendingEditFileType());
}

TEST_F(WaysInTest, AHandOffFileSwappedForALinkBeforeItIsReadIsRefused)
{
    // The scene has to exist, or a wrongly followed link might also leave the stack unchanged and
    // the test would pass for the wrong reason.
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC", [] { return base::makeRef<RecordingWizard>(); });
    auto picture = gfx::encodePng(*gfx::Image::createTransparent({ 4, 4 }).value()).value();
    std::string png(picture.begin(), picture.end());
    writeHandOff(png);
    // A picture outside the container that nothing may open in the hand-off's name.
    auto canary = home.path() / "canary.png";
    // Holds the same valid picture as the hand-off file. If the link were followed, the picture
    // would open and the stack would grow to 2.
    shell_testing::writeText(canary, png);
    auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());

    delegate->handleOpenURL("vantorphotoeditor://edit?url=" + handOffUrl() + "&type=public.png");
    // Makes sure that the first check, done while the file was still genuine, has passed. What
    // follows then tests the second check, at the time of reading.
    ASSERT_EQ(handOffUrl(), appData->pendingEditFileUrl().value_or(""));
    {
        // The read is sent off but waits until the file has been swapped.
        HeldPool pool;
        ASSERT_TRUE(pool.allHeld());
        appData->openPendingEditFile(navigation.get());
        std::filesystem::remove(handOffFile());
        std::filesystem::create_symlink(canary, handOffFile());
    }
    ASSERT_TRUE(loop.runUntil([&] { return !appData->pendingEditFileUrl(); }));
    // One controller is the root that the navigation controller was made with.
    EXPECT_EQ(1u, navigation->viewControllers().size()) << "the linked file was opened";
}

TEST_F(WaysInTest, HandOffsAreJudgedByTheirFirstBytesBeforeTheRestIsRead)
{
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC", [] { return base::makeRef<RecordingWizard>(); });
    auto picture = gfx::encodePng(*gfx::Image::createTransparent({ 4, 4 }).value()).value();
    std::string png(picture.begin(), picture.end());
    // Keeps the first 24 bytes of a real PNG: 8 of signature, 4 of chunk length, 4 of chunk name,
    // then width at 16 and height at 20, both with the highest byte first. For 4000, which is
    // 0x0FA0, the shifts 24, 16, 8 and 0 write 00 00 0F A0.
    auto pngDeclaring = [&](std::uint32_t width, std::uint32_t height) {
        std::string header = png.substr(0, 24);
        for (int i = 0; i < 4; ++i) {
            header[size_t(16 + i)] = char(width >> (24 - 8 * i));
            header[size_t(20 + i)] = char(height >> (24 - 8 * i));
        }
        return header;
    };
    // The wide type is needed because 2 GB, 2147483648, no longer fits a signed 32-bit int.
    constexpr std::uintmax_t kGigabyte = std::uintmax_t(1) << 30;
    struct Case {
        const char* name;
        const char* type;
        // The first bytes; the file is made `size` bytes long with a hole after them.
        std::string head;
        std::uintmax_t size;
        bool opens;
        // What the alert says when it does not.
        const char* alert;
    };
    const char* notAPicture = "This file is not a photo, GIF or video that can be edited.";
    const char* tooLarge = "This file is too large to open.";
    auto webp = gfx::encodeLosslessWebp(*gfx::Image::createTransparent({ 40, 30 }).value()).value();
    // The cases differ in what gives them away: no known signature, too many declared pixels, no
    // frame header, or modest dimensions with far too many bytes. The WebP claim is 8 less than
    // the file's size because a RIFF size does not count its own 8-byte header. The last case
    // keeps its natural size and must open, which shows that the setup itself does not cause the
    // refusals.
    const Case cases[] = {
        { "2 GB of nothing", "public.data", "", 2 * kGigabyte, false, notAPicture },
        { "2 GB behind a PNG signature", "public.png", pngDeclaring(4000, 4000), 2 * kGigabyte, false, tooLarge },
        { "2 GB behind a GIF signature", "com.compuserve.gif", std::string("GIF89a\x10\x00\x10\x00", 10), 2 * kGigabyte,
            false, tooLarge },
        { "600 MB of PNG declaring more pixels than any image", "public.png", pngDeclaring(20000, 20000), 600 << 20,
            false, tooLarge },
        { "600 MB of JPEG without a frame header", "public.jpeg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10),
            600 << 20, false, tooLarge },
        { "a 40 x 30 WebP whose RIFF size says 1000 MB", "public.webp",
            testing_support::webpClaiming({ webp.begin(), webp.end() }, (1000u << 20) - 8), 1000u << 20, false,
            tooLarge },
        { "a 2000 x 2000 JPEG whose scan runs 600 MB", "public.jpeg",
            testing_support::jpegHeadBeforeScanData(2000, 2000, 1), 600 << 20, false, tooLarge },
        { "a sound picture", "public.png", png, png.size(), true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        writeHandOff(c.head);
        // Growing the file fills it with zeros without writing them, so on file systems with
        // sparse files the huge cases cost hardly any disk space or time.
        std::filesystem::resize_file(handOffFile(), c.size);
        auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
        // Sets the pending file directly, so this test covers the opening stage without going
        // through the URL check.
        appData->setPendingEditFileForTesting(handOffUrl(), c.type);
        // The count covers the whole process, so it is taken right before the opening to leave out
        // the setup's own reads.
        std::uint64_t readBefore = bytesReadByThisProcess();
        appData->openPendingEditFile(navigation.get());
        ASSERT_TRUE(loop.runUntil([&] { return !appData->pendingEditFileUrl(); }));
        // The pending file may be cleared before the last queued step has run, so the loop is
        // emptied before screens and alerts are counted.
        loop.runUntilIdle();
        EXPECT_EQ(c.opens ? 2u : 1u, navigation->viewControllers().size());
        // The limit of 64 MB leaves room for unrelated reads but is far below the smallest
        // oversized file, 600 MB, so reading one whole would fail here.
        EXPECT_LT(bytesReadByThisProcess() - readBefore, std::uint64_t(64) << 20) << "read no further than its head";
        if (!c.opens) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].message, c.alert);
        }
    }

    // A video is copied whole, a piece at a time.
    writeHandOff(std::string("\0\0\0\x18", 4) + "ftypmp42");
    std::filesystem::resize_file(handOffFile(), 48 << 20);
    auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    appData->setPendingEditFileForTesting(handOffUrl(), "public.mpeg-4");
    appData->openPendingEditFile(navigation.get());
    ASSERT_TRUE(loop.runUntil([&] { return !appData->pendingEditFileUrl(); }));
    EXPECT_EQ(std::filesystem::file_size(AppData::tempVideoPath()), std::uintmax_t(48) << 20);
    auto copied = base::readFile(AppData::tempVideoPath(), 64 << 20);
    ASSERT_TRUE(copied.hasValue());
    // Skips the four bytes of box length to compare the box name and brand, since a matching size
    // alone would not show that the content came across.
    EXPECT_EQ(copied.value().substr(4, 8), "ftypmp42");
}

// Keeps a copy of the inputs it is given, so the test can read them once the screen is on the
// stack.
class RecordingVideoEditor final : public ui::ViewController, public LMEditorInputReceiver {
public:
    void applyEditorInputs(const LMEditorInputs& given) override { inputs = given; }
    LMEditorInputs inputs;
};

// A handed-over GIF becomes a video through the same writer as every GIF the app turns into video, so its sides
// are what that writer gives (multiples of 16), and the editor opens on it as a GIF.
TEST_F(WaysInTest, AHandedOverGifOpensAsAVideoOfTheGifWritersSize)
{
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingVideoEditor>(); });
    gfx::GifWriter writer;
    for (int i = 0; i < 3; ++i) {
        // Neither side is a multiple of 16: 40 leaves 8 and 24 leaves 8. A video that just kept
        // the GIF's size would fail the checks at the end.
        auto frame = gfx::Image::createTransparent({ 40, 24 }).value();
        ASSERT_TRUE(writer.addFrame(frame, 0.1).hasValue());
    }
    auto gif = writer.encode().value();
    writeHandOff(std::string(gif.begin(), gif.end()));
    // A second writer over the same bytes is asked for its size, so the test follows the writer's
    // own rounding and does not repeat it.
    auto expected = media::GifMP4Writer::create(gif)->videoSize();
    auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    appData->setPendingEditFileForTesting(handOffUrl(), "com.compuserve.gif");
    appData->openPendingEditFile(navigation.get());
    // Waits for the editor to appear and not for the pending file to clear, because the conversion
    // has to finish before there is a video to open.
    ASSERT_TRUE(loop.runUntil([&] { return navigation->viewControllers().size() == 2; }, 60));
    auto* editor = dynamic_cast<RecordingVideoEditor*>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->inputs.editSourceType, LM_EDIT_SOURCE_TYPE::_GIF);
    EXPECT_FALSE(appData->gifConverter()) << "let go once finished";
    auto asset = av::Asset::open(AppData::tempVideoPath());
    ASSERT_TRUE(asset.hasValue());
    auto track = asset.value()->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->naturalSize, (gfx::Size { double(expected.width), double(expected.height) }));
    EXPECT_EQ(expected.width % 16, 0);
}

// What the hand-off tool hands over is what the app accepts: its URL names the hand-off file, and the file
// opens (a picture goes to the image wizard).
TEST_F(WaysInTest, TheHandOffToolsUrlOpensItsFile)
{
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC", [] { return base::makeRef<RecordingWizard>(); });
    auto picture = gfx::encodePng(*gfx::Image::createTransparent({ 4, 4 }).value()).value();
    // The space and the ampersand have meaning in a URL's query. The link must name the fixed
    // hand-off file, so the input's own name may not turn up in it.
    auto input = home.path() / "my photo & more.png";
    shell_testing::writeText(input, std::string(picture.begin(), picture.end()));
    ActionViewController action;
    action.viewDidLoad();
    std::string handed;
    // Takes the place of starting the app: the last argument, the edit URL, is kept and success is
    // reported.
    action.openWithHandler = [&](const std::vector<std::string>& argv) -> base::Expected<void> {
        handed = argv.back();
        return {};
    };
    std::string message;
    ASSERT_EQ(action.handleInputItems(input, message), 0) << message;

    EXPECT_FALSE(delegate->handleOpenURL(handed));
    ASSERT_EQ(appData->pendingEditFileUrl().value_or(""), handOffUrl());
    // The test never states a type, so this one was worked out by the tool.
    EXPECT_EQ(appData->pendingEditFileType().value_or(""), "public.png");
    auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    appData->openPendingEditFile(navigation.get());
    ASSERT_TRUE(loop.runUntil([&] { return navigation->viewControllers().size() == 2; }, 60));
    EXPECT_TRUE(dynamic_cast<RecordingWizard*>(navigation->topViewController()));
}

// A handed-over file opens only as what it is. One handed over as a video must be a movie the editor plays: a
// playlist or a text file naming media, a damaged movie, or one without a picture would open an empty editor
// with no word, so it is refused with the hand-off's alert instead.
TEST_F(WaysInTest, AHandedOverPlaylistIsRefusedWithTheHandOffsAlert)
{
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingVideoEditor>(); });
    // A sound movie: a GIF turned into video by the app's own writer.
    gfx::GifWriter writer;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writer.addFrame(gfx::Image::createTransparent({ 32, 32 }).value(), 0.1).hasValue());
    auto gif = writer.encode().value();
    auto movieFile = home.path() / "movie.mp4";
    // Three states are needed: no value while the conversion runs, then true or false. A plain
    // bool could not tell failure from not yet finished.
    std::optional<bool> converted;
    auto converter = media::GifMP4Writer::create(gif);
    converter->convert(movieFile, [&](bool done) { converted = done; });
    ASSERT_TRUE(loop.runUntil([&] { return converted.has_value(); }, 30));
    ASSERT_TRUE(*converted);
    std::string movie = base::readFile(movieFile).value();

    struct Case {
        const char* name;
        const char* type;
        std::string bytes;
        bool opens;
    };
    // The type public.movie alone is enough to be classed as a video, so the playlist and the text
    // file get past that step and must be stopped by what they contain. The last case has a
    // convincing head, but its box claims 24 bytes and the file has 16. The same real movie under
    // two types shows that neither type is refused in itself.
    const Case cases[] = {
        { "a sound movie", "public.mpeg-4", movie, true },
        { "a sound movie as public.movie", "public.movie", movie, true },
        { "an m3u playlist as public.movie", "public.movie",
            "#EXTM3U\n#EXTINF:10,\nfile:///etc/passwd\nhttp://127.0.0.1:9/clip.mp4\n", false },
        { "a text file naming media as public.movie", "public.movie", "file '/etc/passwd'\nfile 'clip.mp4'\n", false },
        { "a concatenation list by content", "public.data", "ffconcat version 1.0\nfile 'clip.mp4'\n", false },
        { "a movie box and nothing more", "public.mpeg-4", std::string("\0\0\0\x18", 4) + "ftypmp42" + "junk", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        writeHandOff(c.bytes);
        auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
        appData->setPendingEditFileForTesting(handOffUrl(), c.type);
        appData->openPendingEditFile(navigation.get());
        // The pending file is cleared on refusal as well as on opening, so a refused file is not
        // tried again.
        ASSERT_TRUE(loop.runUntil([&] { return !appData->pendingEditFileUrl(); }, 30));
        loop.runUntilIdle();
        EXPECT_EQ(navigation->viewControllers().size(), c.opens ? 2u : 1u);
        if (c.opens) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        // Exactly one alert: none would leave the user without a word, and the ASSERT also guards
        // the indexing below.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Cannot Open File");
        EXPECT_EQ(alerts[0].message, "This file is not a photo, GIF or video that can be edited.");
        ASSERT_EQ(alerts[0].actions.size(), 1u);
        EXPECT_EQ(alerts[0].actions[0].title, "OK");
    }
}

} // namespace
