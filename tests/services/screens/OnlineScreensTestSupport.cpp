/*
 * Puts up the window, navigation stack and recording screens that the online screen tests run on,
 * and takes them down again. The base fixture resets process-wide state on the way in and out; the
 * derived one registers scenes whose screens append what they are handed to the test's log. Tests
 * then wait with waitFor or drain, which run the loop and the headless host, so a window has to be
 * shown first. The recorders refer to the derived fixture's log, so its destructor closes the
 * window while that log still exists.
 */
#include "OnlineScreensTestSupport.h"

#include "controls/LMListRows.h"
#include "online/OnlineMediaSupport.h"
#include "platform/cloud/Analytics.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/OnlineMediaScreens.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "tests/services/GifServicesReset.h"
#include "tests/support/ProjectStores.h"

namespace services_testing {

namespace {

    // Turns the editor's inputs into one log entry. The checks run in order and later ones
    // overwrite the name, so the app icon mode wins over a cutout, a cutout over a graphic item,
    // and "editor" remains when none of them is given.
    class RecordingEditor final : public Recording<shell::LMEditorInputReceiver> {
    public:
        using Recording::Recording;
        void applyEditorInputs(const shell::LMEditorInputs& inputs) override
        {
            Opened entry("editor");
            if (inputs.editMode)
                entry.mode = int(*inputs.editMode);
            if (inputs.editVideoURL)
                entry.url = inputs.editVideoURL->absoluteString();
            if (inputs.editSourceType)
                entry.sourceType = int(*inputs.editSourceType);
            if (inputs.graphicItem) {
                entry.what = "graphicEditor";
                entry.url = base::stringOr(*inputs.graphicItem, "url");
                // The GIF form carries the file's bytes as text, as the canvas reads them.
                if (auto* data = base::member(*inputs.graphicItem, "gifData"); data && data->is_string())
                    entry.data = data->get<std::string>();
            }
            entry.hasImage = bool(inputs.image);
            // Assigned only when present, so that a video's or graphic item's URL is not wiped by
            // an absent image URL.
            if (inputs.imageUrl)
                entry.url = inputs.imageUrl;
            if (inputs.cutoutImage) {
                entry.what = "cutoutEditor";
                entry.hasImage = true;
            }
            // An unset flag counts as false.
            if (inputs.isAppIconEditMode.value_or(false))
                entry.what = "appIconEditor";
            record(entry);
        }
    };

    // Logs one URL for either kind of source: the video's if there is one, otherwise the image's,
    // which may be absent too.
    class RecordingMemeStyles final : public Recording<shell::LMMemeStyleListInputReceiver> {
    public:
        using Recording::Recording;
        void applyMemeStyleListInputs(const shell::LMMemeStyleListInputs& inputs) override
        {
            Opened entry("memeStyles");
            entry.url = inputs.videoURL ? std::optional(inputs.videoURL->absoluteString()) : inputs.imageUrl;
            if (inputs.editSourceType)
                entry.sourceType = int(*inputs.editSourceType);
            entry.hasImage = bool(inputs.image);
            record(entry);
        }
    };

    // The wizard's mode is not optional, so its entries carry a mode in every case, unlike those
    // of the editor.
    class RecordingWizard final : public Recording<shell::LMImageWizardInputReceiver> {
    public:
        using Recording::Recording;
        void applyImageWizardInputs(const shell::LMImageWizardInputs& inputs) override
        {
            Opened entry("imageWizard");
            entry.url = inputs.imageUrl;
            entry.mode = int(inputs.editMode);
            entry.hasImage = bool(inputs.image);
            record(entry);
        }
    };

} // namespace

// The "chooser." prefix keeps hand-backs apart from opened screens in the same log.
void RecordingChooser::didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    Opened entry("chooser.image", url);
    entry.hasImage = bool(image);
    record(entry);
}

void RecordingChooser::didPickGIF(const std::string& data, const std::optional<base::Url>& url)
{
    record(Opened("chooser.gif", url ? std::optional(url->absoluteString()) : std::nullopt, data));
}

// The flag is left out of the entry, so a test cannot tell from the log whether it was set.
void RecordingChooser::didPickVideo(const base::Url& file, bool)
{
    record(Opened("chooser.video", file.absoluteString()));
}

// Clears what an earlier test may have left in the shared singletons. The screen is configured
// here, before showWindow creates a window on it.
WindowedServicesTest::WindowedServicesTest()
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    FeaturedGifs::reset();
    projectStores = testing_support::installFreshProjectStoresInTestGroup();
    cloud::Analytics::shared().addSinkForTesting(analytics);
    ui::Storyboard::removeAll();
    controls::LMHomeRowRegistry::reset();
}

// The window goes first, so that answers landing while it closes still find the sink and the
// stores in place.
WindowedServicesTest::~WindowedServicesTest()
{
    closeWindow();
    cloud::Analytics::shared().removeSinkForTesting(analytics);
    ui::Storyboard::removeAll();
    controls::LMHomeRowRegistry::reset();
    FeaturedGifs::reset();
    projectStores.clear();
}

void WindowedServicesTest::showWindow(const Ref<ui::ViewController>& root)
{
    window = ui::Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The host is built on the window by reference, so it must not outlive it; closeWindow resets
    // the host first for that reason.
    host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    host->settle();
}

void WindowedServicesTest::closeWindow()
{
    // Nothing was shown or the window is already closed, so a subclass and this class can both
    // call this.
    if (!window)
        return;
    // A request still held back would get no answer during the drain below.
    service.releaseHeldRequests();
    // Answers still on their way land in this test, not in the next one's loop.
    drain();
    kit::ProgressHud::dismiss();
    host.reset();
    window->setRootViewController(nullptr);
    window = nullptr;
    ui::Application::shared().reset();
    loop.advance(1.0);
}

// The result is taken before the extra half second, so it tells whether done() came true in time,
// not whether it still holds after the animations. That time passes after a timeout too.
bool WindowedServicesTest::waitFor(const std::function<bool()>& done, double seconds)
{
    bool finished = loop.runUntil(done, seconds);
    host->advance(0.5);
    host->settle();
    return finished;
}

// It waits for no condition, which suits tests that expect nothing to happen. The host has to
// exist.
void WindowedServicesTest::drain()
{
    settle();
    host->advance(0.5);
    settle();
}

// The names keep the order of logging, and repeated events stay in the list.
std::vector<std::string> WindowedServicesTest::eventNames() const
{
    std::vector<std::string> names;
    for (auto& event : analytics->events())
        names.push_back(event.name);
    return names;
}

// The base constructor has already emptied the storyboard, so the scenes are registered here,
// before the window goes up. The services' caches and the pick gate are shared by the whole
// process and are reset so that no earlier test shows through.
OnlineScreensTest::OnlineScreensTest()
{
    shell::AppData::shared().iphoneFlag = true;
    resetGifServices();
    onlinemedia::PickGate::end();
    registerOnlineMediaScreens();
    // Each time the scene is asked for, a new recorder is made that writes to this fixture's log.
    // The cast gives the lambda the base type as its return type.
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC",
        [this] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingEditor>(opened)); });
    ui::Storyboard::registerScene("MemeLayout", "LMMemeStyleListVC",
        [this] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingMemeStyles>(opened)); });
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC",
        [this] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingWizard>(opened)); });
    home = base::makeRef<ui::ViewController>();
    navigation = base::makeRef<ui::NavigationController>(home);
    showWindow(navigation);
    projectStores.clear();
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
}

// Closes the window here, not in the base destructor, as the log and the navigation stack are gone
// by then. The resets follow, so late answers cannot refill the caches.
OnlineScreensTest::~OnlineScreensTest()
{
    closeWindow();
    resetGifServices();
    onlinemedia::PickGate::end();
}

// Pushed without animation; the half second lets the screen be laid out before the test looks at
// it.
void OnlineScreensTest::push(const Ref<ui::ViewController>& screen)
{
    navigation->pushViewController(screen, false);
    host->advance(0.5);
}

// The view goes on the home screen even when another screen has been pushed over it.
void OnlineScreensTest::showOnHome(const Ref<ui::View>& view, gfx::Rect frame)
{
    view->setFrame(frame);
    home->view().addSubview(view);
    host->advance(0.1);
}

// The pointer is borrowed from the navigation stack, so it is good only while the screen stays
// there; an empty stack gives null.
ui::ViewController* OnlineScreensTest::topScreen()
{
    host->advance(0.6);
    return navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().back().get();
}

} // namespace services_testing
