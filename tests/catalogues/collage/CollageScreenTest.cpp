/*
 * Sets up a phone-sized window with a navigation controller for the collage tests, and takes it
 * down again. Much of what it touches is shared by the whole process, so stores, scenes, rows and
 * progress counts are reset on both sides of a test. The constructor prepares them before it shows
 * the root screen, and the destructor closes the window before it clears them. The helpers open an
 * editor on a bundled grid layout, find its collage view and let pending work finish.
 */
#include "tests/catalogues/collage/CollageScreenTest.h"

#include "catalogues/screens/CatalogueScreens.h"
#include "controls/LMListRows.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/screens/EditorScreens.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"

namespace collage_screens_test {

CollageScreenTest::CollageScreenTest()
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    projectStores = testing_support::installFreshProjectStoresInTestGroup();
    auto& appData = shell::AppData::shared();
    appData.appTarget = shell::LM_APP_TARGET::_VANTOR;
    appData.iphoneFlag = true;
    appData.setMemeCollage(false);
    appData.assetsJsonObj() = bundleAssets();
    LMProgressHUD::resetCountsForTesting();
    // Scenes and rows left by an earlier test are removed before the new ones are registered.
    ui::Storyboard::removeAll();
    controls::LMHomeRowRegistry::reset();
    controls::registerControlsScenes();
    hooks = registerEditorScreens();
    hooks.add(registerCatalogueScreens());

    start = base::makeRef<ui::ViewController>();
    testing_support::showInKeyWindow(start, navigation, window, host, loop, clock);
}

CollageScreenTest::~CollageScreenTest()
{
    testing_support::closeKeyWindow(host, navigation, start, window);
    ui::Application::shared().reset();
    // Delayed work gets a second of loop time while the hooks and scenes it may need are still
    // registered.
    loop.advance(1.0);
    hooks.clear();
    ui::Storyboard::removeAll();
    controls::LMHomeRowRegistry::reset();
    shell::AppData::shared().assetsJsonObj() = assetsBefore;
    shell::AppData::shared().featuredAssetsJSON = featuredBefore;
    // The meme collage list sets the segmented controls' look for the rest of the run.
    ui::SegmentedControl::resetDefaultTitleTextAttributes();
    projectStores.clear();
    LMProgressHUD::resetCountsForTesting();
}

base::Json CollageScreenTest::bundleAssets()
{
    auto text = base::readFile(testing_support::bundlePath() / "mobileassets.json");
    auto parsed = text.hasValue() ? base::parseJson(text.value()) : std::nullopt;
    // A missing or malformed file gives an empty object, so a test then sees an empty catalogue
    // and not a crash.
    auto json = parsed.value_or(base::Json::object());
    json["CDNPath"] = base::Url::fileUrl(testing_support::bundlePath() / "content", true).absoluteString();
    return json;
}

Ref<LMEditMainVC> CollageScreenTest::openGridCollage(int item, bool editable, bool hasBackground)
{
    char name[32];
    // The number is padded to three digits: item 3 gives "collage003.svg".
    std::snprintf(name, sizeof name, "collage%03d.svg", item);
    auto svg = base::readFile(testing_support::bundlePath() / "content" / "collages" / "grid" / name);
    EXPECT_TRUE(svg.hasValue()) << name;
    auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
    screen->canvasInputs.mEditMode = shell::LM_MODE::_COLLAGE;
    // A missing file has been reported above but does not stop the helper; the editor then opens
    // with empty SVG data. The inputs are set before the push, which brings the screen up.
    screen->canvasInputs.dicCollageInfo = base::Json { { "SVG_DATA", svg.hasValue() ? svg.value() : std::string() },
        { "SVG_EDIT_LAYOUT", editable }, { "HasBackground", hasBackground } };
    navigation->pushViewController(screen, false);
    settle();
    return screen;
}

CollageView* CollageScreenTest::collageOf(LMEditMainVC& screen)
{
    // Null when the editor has no canvas, so tests assert the result.
    auto canvas = screen.editorView();
    return canvas ? LMEditorViewCollage::collageViewOf(*canvas) : nullptr;
}

void CollageScreenTest::settle(double seconds)
{
    // The host settles again after the clock has moved, to take in what timers and animations
    // changed.
    host->settle();
    loop.advance(seconds);
    host->settle();
}

ui::ViewController* CollageScreenTest::presented() const
{
    return window->rootViewController()->presentedViewController();
}

} // namespace collage_screens_test
