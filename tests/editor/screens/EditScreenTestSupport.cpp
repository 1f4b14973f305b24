/*
 * Builds a headless app around the editing screen and opens it in the ways the tests need. The
 * constructor registers the scenes and hooks and shows a start screen; the openers fill in a
 * screen's inputs, push it and let the host settle. Collages go by way of the list, which reads
 * its catalogue from the bundle. The script fixture drives the same host, so its runner has to be
 * made after the last change of screen. The destructor closes the window before it takes the
 * registrations away.
 */
#include "tests/editor/screens/EditScreenTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "controls/LMMainColorPicker.h"
#include "editor/screens/EditorScreens.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/support/KeyWindow.h"
#include "text/LMFontPickerVC.h"
#include "text/TextModule.h"

namespace editor_screens_test {

EditScreenTest::EditScreenTest()
{
    // The scene registry is shared by the whole process, so what an earlier test left is removed
    // before registering again.
    ui::Storyboard::removeAll();
    controls::registerControlsScenes();
    m_editorHooks = registerEditorScreens();
    // The app data is shared as well: these settings are put to known values so that one test's
    // changes don't reach the next.
    auto& appData = shell::AppData::shared();
    appData.setEnableAlignmentHints(true);
    appData.setEnableRotationHints(true);
    appData.setInterfaceStyle(shell::LM_INTERFACE_STYLE::_AUTO);
    useScreen(ui::Screen::Configuration::phone());
}

void EditScreenTest::useScreen(ui::Screen::Configuration configuration)
{
    // The old host goes before the screen is configured anew, and showInKeyWindow then makes
    // another. References to the old host, such as a script runner's, end here.
    host = nullptr;
    ui::Screen::main().configure(configuration);
    start = base::makeRef<ui::ViewController>();
    testing_support::showInKeyWindow(start, navigation, m_window, host, m_loop, m_clock);
}

EditScreenTest::~EditScreenTest()
{
    // The window and its screens are closed first, while the hooks and scenes they may use are
    // still registered.
    testing_support::closeKeyWindow(host, navigation, start, m_window);
    m_editorHooks.clear();
    ui::Storyboard::removeAll();
}

Ref<LMEditMainVC> EditScreenTest::push(Ref<LMEditMainVC> screen)
{
    navigation->pushViewController(screen, false);
    settle();
    return screen;
}

namespace {

    // The bundle's catalogue with its content folder standing where the web host would be.
    const base::Json& bundleAssets()
    {
        // Read once and kept for the whole process. If the file can't be read or parsed, the
        // result is an object with nothing but CDNPath, and a category looked up in it comes out
        // empty.
        static const base::Json assets = [] {
            auto text = base::readFile(testing_support::bundlePath() / "mobileassets.json");
            auto parsed = text.hasValue() ? base::parseJson(text.value()) : std::nullopt;
            auto json = parsed.value_or(base::Json::object());
            json["CDNPath"] = base::Url::fileUrl(testing_support::bundlePath() / "content", true).absoluteString();
            return json;
        }();
        return assets;
    }

} // namespace

// Categories count from 0, and one past the end gives an empty object. Both results are static, so
// the address that callers pass to openCollage stays good while the opening goes on.
const base::Json& EditScreenTest::bundleCollageCategory(int category)
{
    const auto& assets = bundleAssets();
    static const base::Json none = base::Json::object();
    const auto* items = base::member(assets, "Collages");
    if (!items || !items->contains("items") || category >= int(items->at("items").size()))
        return none;
    return items->at("items").at(size_t(category));
}

Ref<LMCollageListBaseVC> EditScreenTest::pushCollageList(int, bool fromChangeLayout)
{
    auto list = base::makeRef<LMCollageListBaseVC>();
    // The address and the flag are set before the push, so that the list has them when it appears.
    list->collageBaseURL = LMCollageListBaseVC::catalogueBaseURLForTesting(bundleAssets(), "Collages");
    list->fromChangeLayoutFlag = fromChangeLayout;
    navigation->pushViewController(list, false);
    settle();
    return list;
}

Ref<LMEditMainVC> EditScreenTest::openCollage(int item, int category)
{
    auto list = pushCollageList(category);
    list->openCollage(item, &bundleCollageCategory(category));
    // The outcome of the wait is not checked here: if it runs out, the list is still on top, the
    // cast below fails and the caller gets null.
    m_loop.runUntil([&] { return dynamic_cast<LMEditMainVC*>(navigation->topViewController()) != nullptr; }, 60);
    settle();
    // The stack gives a plain pointer; shared_from_this turns it into an owning reference for the
    // test.
    return std::dynamic_pointer_cast<LMEditMainVC>(navigation->topViewController()->shared_from_this());
}

Ref<LMEditMainVC> EditScreenTest::openBlankCanvas(double width, double height)
{
    auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
    screen->canvasInputs.mEditMode = shell::LM_MODE::_DESIGN;
    screen->canvasInputs.designItem = shell::AppData::customCanvasSize(true, width, height);
    screen->canvasInputs.canvasSize = { width, height };
    return push(screen);
}

void EditScreenTest::closeStartPanel(LMEditMainVC& screen)
{
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(screen.navBottomTool()->viewControllers().size(), 2u) << "the canvas panel is open";
    host->tap(host->centerOf(*screen.btnEditBack()));
    settle();
    ASSERT_EQ(screen.navBottomTool()->viewControllers().size(), 1u);
}

Ref<LMEditMainVC> EditScreenTest::openToolGrid(double width, double height)
{
    auto screen = openBlankCanvas(width, height);
    closeStartPanel(*screen);
    return screen;
}

Ref<LMEditMainVC> EditScreenTest::openPhoto(Ref<gfx::Image> image)
{
    auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
    screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
    screen->canvasInputs.image = std::move(image);
    return push(screen);
}

// Time moves first and the host settles after it, so that what the passing time sets off is dealt
// with too.
void EditScreenTest::settle(double seconds)
{
    host->advance(seconds);
    host->settle();
}

std::filesystem::path EditScreenTest::writePickedPhoto()
{
    std::filesystem::create_directories(base::Paths::photos());
    auto png = base::Paths::photos() / "picked.png";
    auto bytes = gfx::encodePng(*makeImage(120, 80, { 0.9, 0.2, 0.1, 1 }));
    EXPECT_TRUE(bytes.hasValue());
    EXPECT_TRUE(base::writeFile(
        png, std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()))
                    .hasValue());
    return png;
}

// The folder has to exist, as the iterator throws on a missing one. The order of a directory
// listing is not specified, hence the sort.
std::vector<std::filesystem::path> EditScreenTest::photoFiles() const
{
    std::vector<std::filesystem::path> files;
    // A file still being written carries ".part" until it is complete.
    for (auto& entry : std::filesystem::directory_iterator(base::Paths::photos())) {
        if (entry.path().extension() != ".part")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

ui::ViewController* EditScreenTest::presented() const
{
    return navigation->presentedViewController();
}

void EditScreenScriptTest::startScripts(const std::string& folder)
{
    const char* root = std::getenv("VANTOR_EDITOR_SCREENSHOTS");
    // With the variable set to /tmp/shots and the folder "ipad", pictures go to /tmp/shots/ipad.
    shots = std::filesystem::path(root ? root : (m_home.path() / "screens").string()) / folder;
    std::filesystem::create_directories(shots);
    runner = std::make_unique<host::UiScriptRunner>(*host, shots);
}

void EditScreenScriptTest::run(const std::string& script, const char* name)
{
    auto result = runner->run(script, name);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
}

// Writes a point as a script's tap command takes it, with fractions cut off: (12.9, 40.2) becomes
// "12 40".
std::string EditScreenScriptTest::at(gfx::Point point)
{
    return std::to_string(int(point.x)) + " " + std::to_string(int(point.y));
}

LMSaveVC* EditScreenScriptTest::waitForSaveScreen()
{
    auto ready = [&] {
        auto* save = dynamic_cast<LMSaveVC*>(presented());
        return save && save->editorResult();
    };
    // The export runs on the worker queues, each step waits for them; the save's delay and the presentation
    // take the app's clock.
    for (int round = 0; round < 600 && !ready(); ++round) {
        EXPECT_TRUE(host->finishBackgroundWork().hasValue());
        settle(0.1);
    }
    settle(0.5);
    // Null if no save screen came up, so callers check before use.
    return dynamic_cast<LMSaveVC*>(presented());
}

WithTextModule::WithTextModule()
{
    registerTextModule();
    text::FontRegistry::the().registerBundleFonts(base::Bundle::main().resourcePath());
}

WithTextModule::~WithTextModule()
{
    LMFontPickerVC::releaseShared();
}

LMEditSubMenuMainVC& toolGrid(LMEditMainVC& screen)
{
    // The grid is at the front of the stack, so it is found even with a tool's panel open over it.
    return dynamic_cast<LMEditSubMenuMainVC&>(*screen.navBottomTool()->viewControllers().front());
}

std::vector<std::string> shownToolTitles(LMEditSubMenuMainVC& tools)
{
    auto& row = viewById<ui::CollectionView>(tools, "toolCollectionView");
    std::vector<std::string> shown;
    // Asks the data source for each cell of section 0 instead of reading the cells on display, so
    // titles scrolled out of sight are included.
    for (size_t i = 0; i < tools.numberOfItems(row, 0); ++i) {
        auto cell = tools.cellForItem(row, { 0, i });
        // A cell without a label gives an empty title and keeps its place in the order; with
        // several labels the last one counts.
        std::string title;
        for (auto& subview : cell->contentView().subviews()) {
            if (auto* label = dynamic_cast<ui::Label*>(subview.get()))
                title = label->text();
        }
        shown.push_back(title);
    }
    return shown;
}

} // namespace editor_screens_test
