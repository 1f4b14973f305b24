#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Clock.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HeadlessOtherWork.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/net/Reachability.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/LMAssetCategory.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiScriptRoads.h"

class LMEditorView;
class LMGraphicCategoryCell;
class LMGraphicCategoryListVC;
class LMTemplateCategoryCell;

namespace shell_ui_script_test {

gfx::Pixel pixelOf(const gfx::Image&, int x, int y);

// The app's main window as the storyboard opens it, on a headless host under the manual main loop, driven by
// UI scripts whose screenshots go to $VANTOR_SCREENSHOTS/<folder> when set (to look at them), else into the
// test home. A fixture registers its screens, opens the app and closes it in its own destructor, before the
// members it added go.
class ScriptedApp : protected testing_support::ManualMainLoop {
protected:
    void openApp(const std::string& folder);
    void closeApp();

    void run(const std::string& script, const char* name);
    // Runs a script that leaves an editing screen open: the canvas it shows (null when there is none).
    Ref<LMEditorView> canvasAfter(const std::string& script, const char* name);
    // The first project of the Projects tab opened again, then `then` run: the canvas it shows (null, and a failure,
    // when the tab has no project).
    Ref<LMEditorView> reopenFirstProject(const std::string& then, const char* name);
    static std::string at(gfx::Point);
    // Moves the clock and settles the screen.
    void pause(double seconds);
    // Lets the fake service's answers and the thumbnails arrive (real time), then settles the screen.
    void waitFor(const std::function<bool()>& done, double seconds = 10);
    // The files of those extensions in the photo library, but for the inputs a test put there.
    std::vector<std::filesystem::path> savedFiles(const std::set<std::string>& extensions) const;
    // Waits (real time) for the photo library's queue.
    void waitForSaved(size_t count);
    // The navigation stack the start page lies on.
    ui::NavigationController* homeNavigation() const;
    // The web clients' environment with the reachability, online or not, and the remote configuration when
    // there is one; a test adds what else it needs before it installs it.
    services::WebServiceEnvironment environmentWith(bool online, cloud::RemoteConfig* config = nullptr);

    testing_support::TempHome home;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::unique_ptr<host::UiScriptRunner> runner;
    std::filesystem::path shots;
    std::set<std::filesystem::path> inputs;
    net::Reachability reachability { [] { return true; } };
    services::WebServiceEnvironment::Registration installedEnvironment;
};

// The fake service's categories would stand in for the bundle's in the tests after one that loads them: the
// lists as they were when this was made come back when it goes.
class KeptCategoryLists {
public:
    KeptCategoryLists();
    ~KeptCategoryLists();

private:
    std::vector<shell::LMAssetCategory> m_backgrounds;
    std::vector<shell::LMAssetCategory> m_graphics;
};

// The whole app on a phone or a pad (the parameter, "iphone" or "ipad") as the program registers it, driven by
// UI scripts from its start page, with screenshots in the folder of the parameter's name.
class AppUiScriptTest : public testing::TestWithParam<const char*>, protected ScriptedApp {
protected:
    // With the screens most roads need (no photo chooser, no online screens).
    AppUiScriptTest();
    // With the screens that function registers (the hooks it gives back stay until the app closes).
    explicit AppUiScriptTest(const std::function<base::HookRegistrations()>& registerScreens);
    ~AppUiScriptTest() override;

    // The script lines that open the start page's blank canvas in the square design and confirm its settings,
    // which leaves the editing screen open; a script goes on from there.
    static std::string blankSquareCanvas() { return testing_support::roads::blankSquareCanvas(); }
    // A swatch of the colour panel on screen (the tenth of its first row), for a tap.
    std::string colourSwatch() const;
    // The centre of a strip's cell, in window coordinates.
    static gfx::Point itemCentre(ui::CollectionView& strip, size_t item);
    // The one file with that extension saved to the photo library; a failure and an empty path when there is
    // not exactly one.
    std::filesystem::path onlySaved(const std::string& extension) const;
    // The bytes of that file, or a failure.
    std::optional<std::string> onlySavedBytes(const std::string& extension) const;
    // The frame count of the one GIF saved, read back (0 and a failure when it cannot be read).
    size_t onlySavedGifFrames() const;
    // The one picture saved as a PNG, decoded, or a failure.
    Ref<gfx::Image> onlySavedPicture() const;
    // Shares the open canvas and saves it as a PNG (with a screenshot of the save screen when named): the one
    // picture saved, or a failure.
    Ref<gfx::Image> shareAndSavePicture(const char* name, const std::string& screenshot = {});
    // A picture with a stripe, so a turn shows.
    std::filesystem::path addPhoto(const std::string& name, int width, int height);
    // A clip of 320 by 240 at ten frames a second in the photo library.
    std::filesystem::path addClip(const std::string& name, int frameCount);
    // The grid cell of the presented library picker (over the root or the chooser) that shows the file.
    std::string pickerCell(const std::filesystem::path& file);
    LMEditMainVC* editor() const;
    // A screen of that class among those presented over the root.
    template<typename Screen> Screen* shownScreen() const
    {
        for (auto* shown = window->rootViewController()->presentedViewController(); shown;
             shown = shown->presentedViewController()) {
            if (auto* screen = dynamic_cast<Screen*>(shown))
                return screen;
        }
        return nullptr;
    }
    LMSaveVC* saveScreen() const { return shownScreen<LMSaveVC>(); }
    // The catalogue at the top of the sticker browser the editing screen's Stickers tool presented.
    LMGraphicCategoryListVC* shownStickerCatalogue() const;
    // The catalogue's row of the bundle category of that name (without one, the first), scrolled to the top.
    static LMGraphicCategoryCell* stickerCategoryRow(LMGraphicCategoryListVC&, const std::string& name = {});
    // The web clients' environment with a reachability alone, online or not: no service is configured.
    void installReachability(bool online);
    // Back on the start page at once from whatever is open over it, nothing saved.
    void backToStartPage();
    // The home's row of the templates of that category.
    LMTemplateCategoryCell* templateRow(const std::string& category) const;

    base::HookRegistrations projectStores;
    base::HookRegistrations editorHooks;
    host::HeadlessOtherWorkRegistration requestsInFlight;
};

// The app with the photo chooser between the start page's photo tools and the library picker.
class ChooserAppUiScriptTest : public AppUiScriptTest {
protected:
    ChooserAppUiScriptTest();
};

// The app against the fake web service, configured by the values of a remote configuration.
class OnlineAppUiScriptTest : public AppUiScriptTest {
protected:
    OnlineAppUiScriptTest() = default;
    explicit OnlineAppUiScriptTest(const std::function<base::HookRegistrations()>& registerScreens)
        : AppUiScriptTest(registerScreens)
    {
    }
    ~OnlineAppUiScriptTest() override;

    // Writes the remote configuration of these values; the environment a test installs reads it.
    void configure(const base::Json& values);
    // The configuration of these values written, and the environment that reads it, online; a test adds what
    // else it needs before it installs it.
    services::WebServiceEnvironment onlineEnvironment(const base::Json& values);

    testing_support::FakeWebService service;
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
};

} // namespace shell_ui_script_test
