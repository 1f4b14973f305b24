/*
 * Opens the app in a headless window, plays text scripts against it and reads back the files that
 * it saves to the photo library. A fixture's constructor sets the screen size, stores and screens
 * before the window opens, and its destructor takes them down after the window has closed. Scripts
 * tap by coordinates, so several helpers look a view up in the live tree and turn its place into
 * script text. Pictures and clips that a test puts into the library are noted in a shared set,
 * which keeps them out of the count of saved files. The manual clock moves animations on, while
 * answers and saving are waited for in real time.
 */
#include "tests/shell/screens/AppUiScriptTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <span>

#include "catalogues/screens/CatalogueScreens.h"
#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "controls/LMMainColorPicker.h"
#include "controls/UIViewExtensions.h"
#include "cutout/screens/CutoutScreens.h"
#include "editor/LMEditorView.h"
#include "editor/screens/EditorScreens.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/host/HeadlessOtherWork.h"
#include "platform/net/DataTask.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"
#include "shell/screens/SavePopups.h"
#include "shell/screens/ShellScenes.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/RemoteConfigDefaults.h"
#include "tests/support/ViewById.h"
#include "text/TextModule.h"

namespace shell_ui_script_test {

// Copies the whole image on each call, then picks four bytes: in an image 4 pixels wide, x 2 and y
// 1 start at byte (1 * 4 + 2) * 4 = 24. Places outside are clamped to the nearest edge, so the
// image needs at least one pixel. The channels are premultiplied, so a half transparent white
// reads as about 128 in all four.
gfx::Pixel pixelOf(const gfx::Image& image, int x, int y)
{
    auto size = image.pixelSize();
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
    image.copyRGBA(rgba.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
    x = std::clamp(x, 0, size.width - 1);
    y = std::clamp(y, 0, size.height - 1);
    auto* p = &rgba[(size_t(y) * size_t(size.width) + size_t(x)) * 4];
    return gfx::Pixel { p[0], p[1], p[2], p[3] };
}

// The order matters: the host takes the window, and the runner takes the host and a folder that
// must exist by then. Settling first lets the start page finish its opening work before a script
// looks for views.
void ScriptedApp::openApp(const std::string& folder)
{
    window = ui::Window::create();
    window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
    window->makeKeyAndVisible();
    host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    host->settle();
    const char* screenshots = std::getenv("VANTOR_SCREENSHOTS");
    shots = std::filesystem::path(screenshots ? screenshots : (home.path() / "screens").string()) / folder;
    std::filesystem::create_directories(shots);
    runner = std::make_unique<host::UiScriptRunner>(*host, shots);
    // Listing a missing folder throws, so the library's folder is made here even for a test that
    // saves nothing.
    std::filesystem::create_directories(base::Paths::photos());
}

// Goes in the reverse order of opening, since the runner refers to the host and the host to the
// window. The last advance runs what is still due within a second on the loop, while the fixture's
// members are alive.
void ScriptedApp::closeApp()
{
    runner.reset();
    host.reset();
    window->setRootViewController(nullptr);
    window = nullptr;
    ui::Application::shared().reset();
    loop.advance(1.0);
}

// A failed script ends this function but not its caller, which goes on with whatever the screen
// then shows.
void ScriptedApp::run(const std::string& script, const char* name)
{
    auto result = runner->run(script, name);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
}

Ref<LMEditorView> ScriptedApp::canvasAfter(const std::string& script, const char* name)
{
    run(script, name);
    return LMEditorView::current();
}

// The cell's centre is known only once the grid is on screen, so a first script opens the tab and
// a second starts with the tap built from that place.
Ref<LMEditorView> ScriptedApp::reopenFirstProject(const std::string& then, const char* name)
{
    run("tap #viewTabProjects\nwait 0.8\nexpect #projectsCollectionView", "projects");
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
    auto* cell = grid ? dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 })) : nullptr;
    EXPECT_TRUE(cell) << "a project in the Projects tab";
    if (!cell)
        return nullptr;
    return canvasAfter("tap " + at(host->centerOf(*cell)) + "\n" + then, name);
}

// Fractions are cut off, not rounded: (12.9, 40.2) becomes "12 40", the form that a script's tap
// takes.
std::string ScriptedApp::at(gfx::Point point)
{
    return std::to_string(int(point.x)) + " " + std::to_string(int(point.y));
}

void ScriptedApp::pause(double seconds)
{
    host->advance(seconds);
    host->settle();
}

// Running out of time is recorded as a failure, but the screen is settled all the same and the
// test goes on.
void ScriptedApp::waitFor(const std::function<bool()>& done, double seconds)
{
    EXPECT_TRUE(loop.runUntil(done, seconds));
    // The host's step waits for the requests still on their way (the thumbnails) before the clock moves.
    pause(0.5);
}

// Extensions carry their dot and match by exact case. Inputs are recognised by their full path, so
// a test must record them as the photos folder joined with the name. Sorting gives a stable order,
// which directory iteration does not promise.
std::vector<std::filesystem::path> ScriptedApp::savedFiles(const std::set<std::string>& extensions) const
{
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(base::Paths::photos())) {
        if (extensions.count(entry.path().extension().string()) && !inputs.count(entry.path()))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Counts the three kinds together, so one PNG and one GIF satisfy a count of 2. Files left by an
// earlier save in the same test count too, and the wait gives up after 60 seconds.
void ScriptedApp::waitForSaved(size_t count)
{
    ASSERT_TRUE(loop.runUntil([&] { return savedFiles({ ".png", ".gif", ".mp4" }).size() >= count; }, 60));
    pause(0.5);
}

ui::NavigationController* ScriptedApp::homeNavigation() const
{
    auto* table = host->findView("#tblHome");
    auto* screen = table ? controls::UIViewExtensions::parentViewController(*table) : nullptr;
    return screen ? screen->navigationController() : nullptr;
}

// The environment points to the fixture's own reachability and to the caller's configuration, so
// neither may go while it is in use. As the reachability is shared, a later call with another
// status also changes it for environments made before.
services::WebServiceEnvironment ScriptedApp::environmentWith(bool online, cloud::RemoteConfig* config)
{
    services::WebServiceEnvironment environment;
    reachability.setForcedStatus(online);
    environment.reachability = &reachability;
    environment.remoteConfig = config;
    return environment;
}

KeptCategoryLists::KeptCategoryLists()
    : m_backgrounds(shell::AppData::shared().backgroundCategoryList())
    , m_graphics(shell::AppData::shared().graphicCategoryList())
{
}

// Both lists are put back, whether or not the test loaded others in their place.
KeptCategoryLists::~KeptCategoryLists()
{
    auto& app = shell::AppData::shared();
    app.setCategoryList(shell::AppData::CategoryListField::Background, m_backgrounds);
    app.setCategoryList(shell::AppData::CategoryListField::Graphic, m_graphics);
}

AppUiScriptTest::AppUiScriptTest()
    : AppUiScriptTest([] {
        controls::registerControlsScenes();
        auto hooks = registerEditorScreens();
        registerProjectsScenes();
        registerTextModule();
        // The photo chooser and the online screens are left out here: the older roads pick straight from the
        // library picker (their tests add them where they go through the chooser).
        hooks.add(registerCatalogueScreens());
        hooks.add(registerCutoutScreens());
        shell::screens::registerShellScenes();
        return hooks;
    })
{
}

// All of this runs before the members of a derived fixture exist, so the app opens before a fake
// service or a configuration declared there is made. The screen size, the flags, the stores and
// the scenes come before the window, because the first screen is built from the storyboard as it
// opens.
AppUiScriptTest::AppUiScriptTest(const std::function<base::HookRegistrations()>& registerScreens)
{
    bool pad = std::string(GetParam()) == "ipad";
    ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
    auto& app = shell::AppData::shared();
    app.appTarget = shell::LM_APP_TARGET::_VANTOR;
    app.iphoneFlag = !pad;
    app.enableExportProject = true;
    projectStores = testing_support::installFreshProjectStoresInTestGroup();
    // As the program registers them.
    ui::Storyboard::removeAll();
    editorHooks = registerScreens();

    // The fake service answers in real time: a script's waits take its answers in, however slow the machine.
    requestsInFlight
        = host::installHeadlessOtherUnfinishedWorkForTesting([] { return net::DataTask::unfinishedCount(); });
    openApp(GetParam());
    for (auto* key : { shell::screens::SavePopups::kFeedbackShown, shell::screens::SavePopups::kShareShown,
             shell::screens::SavePopups::kRateShown })
        base::UserDefaults::standard()->set(key, false);
}

// The environment goes first, so nothing reaches it while the screens close. Hooks, scenes and
// stores stay until the app is closed, since its screens may still use them. The screen and the
// phone flag are shared by the whole process and go back to the phone for the next test.
AppUiScriptTest::~AppUiScriptTest()
{
    installedEnvironment.reset();
    closeApp();
    editorHooks.clear();
    ui::Storyboard::removeAll();
    projectStores.clear();
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    shell::AppData::shared().iphoneFlag = true;
}

LMGraphicCategoryListVC* AppUiScriptTest::shownStickerCatalogue() const
{
    auto* browser = shownScreen<LMGraphicNavigationVC>();
    return browser ? dynamic_cast<LMGraphicCategoryListVC*>(browser->topViewController()) : nullptr;
}

// Searches section 2 row by row, scrolling and laying out before each lookup so that the row's
// cell is there to be asked for. The search stops at the match, which leaves that row in view for
// a tap.
LMGraphicCategoryCell* AppUiScriptTest::stickerCategoryRow(LMGraphicCategoryListVC& catalogue, const std::string& name)
{
    auto& table = testing_support::viewById<ui::TableView>(catalogue, "tblCategories");
    for (size_t i = 0; i < table.numberOfRows(2); ++i) {
        table.scrollToRow({ 2, i }, ui::TableViewScrollPosition::Top, false);
        table.layoutIfNeeded();
        auto* row = dynamic_cast<LMGraphicCategoryCell*>(table.cellForRow({ 2, i }));
        if (row && row->assetCategory && (name.empty() || row->assetCategory->name == name))
            return row;
    }
    return nullptr;
}

void AppUiScriptTest::installReachability(bool online)
{
    installedEnvironment = services::WebServiceEnvironment::install(environmentWith(online));
}

// Presented screens are dismissed before the stack is popped, both without animation. The
// navigation may be the window's root itself or one of its children, so both are tried.
void AppUiScriptTest::backToStartPage()
{
    auto* root = window->rootViewController();
    root->dismiss(false);
    auto* navigation = dynamic_cast<ui::NavigationController*>(root);
    for (size_t i = 0; !navigation && i < root->children().size(); ++i)
        navigation = dynamic_cast<ui::NavigationController*>(root->children()[i].get());
    ASSERT_TRUE(navigation) << "the start page's navigation";
    navigation->popToRootViewController(false);
    run("wait 1.5", "start page");
    // The start page tells once that designs are saved on their own.
    if (host->findView("Got it"))
        run("tap \"Got it\"\nwait 0.5", "start page");
}

// Walks the window's view tree depth first and gives the first match, or null. The lambda has a
// named function type because it calls itself.
LMTemplateCategoryCell* AppUiScriptTest::templateRow(const std::string& category) const
{
    std::function<LMTemplateCategoryCell*(ui::View&)> find = [&](ui::View& view) -> LMTemplateCategoryCell* {
        if (auto* row = dynamic_cast<LMTemplateCategoryCell*>(&view); row && row->lblCategory().text() == category)
            return row;
        for (const auto& child : view.subviews()) {
            if (auto* row = find(*child))
                return row;
        }
        return nullptr;
    };
    return find(*window);
}

// The offset is from the grid's corner in window coordinates: a grid at (10, 500) gives "150 520".
// Without a grid the result is still two numbers, so the script stays well formed after the
// failure.
std::string AppUiScriptTest::colourSwatch() const
{
    auto* grid = host->findView("#colorsCollectionView");
    EXPECT_TRUE(grid) << "the colour panel is open";
    if (!grid)
        return "0 0";
    auto origin = grid->convertPointToView({ 0, 0 }, nullptr);
    return at({ origin.x + 140, origin.y + 20 });
}

gfx::Point AppUiScriptTest::itemCentre(ui::CollectionView& strip, size_t item)
{
    auto* cell = strip.cellForItem({ 0, item });
    EXPECT_TRUE(cell);
    if (!cell)
        return {};
    return cell->convertPointToView({ cell->bounds().midX(), cell->bounds().midY() }, nullptr);
}

// Two files are as much a failure as none, so a test that saves twice with one extension cannot
// use this.
std::filesystem::path AppUiScriptTest::onlySaved(const std::string& extension) const
{
    auto files = savedFiles({ extension });
    EXPECT_EQ(files.size(), 1u) << extension;
    return files.size() == 1 ? files[0] : std::filesystem::path();
}

std::optional<std::string> AppUiScriptTest::onlySavedBytes(const std::string& extension) const
{
    auto file = onlySaved(extension);
    if (file.empty())
        return std::nullopt;
    auto bytes = base::readFile(file);
    EXPECT_TRUE(bytes.hasValue()) << file;
    return bytes.hasValue() ? std::optional(bytes.value()) : std::nullopt;
}

size_t AppUiScriptTest::onlySavedGifFrames() const
{
    auto bytes = onlySavedBytes(".gif");
    if (!bytes)
        return 0;
    auto reader
        = gfx::GifReader::create(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    // The error is read only when the check fails, as the test macro evaluates its message only
    // then.
    EXPECT_TRUE(reader.hasValue()) << reader.error().toString();
    return reader.hasValue() ? reader.value()->frameCount() : 0;
}

Ref<gfx::Image> AppUiScriptTest::onlySavedPicture() const
{
    auto file = onlySaved(".png");
    if (file.empty())
        return nullptr;
    auto picture = gfx::decodeImageFile(file);
    EXPECT_TRUE(picture.hasValue()) << picture.error().toString();
    return picture.hasValue() ? picture.value() : nullptr;
}

// Expects no earlier save in the test: an older file would end the wait at once, and a second PNG
// would make the result null.
Ref<gfx::Image> AppUiScriptTest::shareAndSavePicture(const char* name, const std::string& screenshot)
{
    run(testing_support::roads::shareThenSave("#btnSaveImage", screenshot), name);
    waitForSaved(1);
    return onlySavedPicture();
}

// The ground is red and the blue band covers the middle fifth: at a height of 100 it runs from 40
// to 60. An upright picture has a level band, and a quarter turn makes it stand.
std::filesystem::path AppUiScriptTest::addPhoto(const std::string& name, int width, int height)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
    bitmap->context().setFillColor(gfx::Color { 0.95, 0.15, 0.1, 1 });
    bitmap->context().fillRect({ 0, 0, double(width), double(height) });
    bitmap->context().setFillColor(gfx::Color { 0.1, 0.3, 0.95, 1 });
    bitmap->context().fillRect({ 0, height * 0.4, double(width), height * 0.2 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    auto file = base::Paths::photos() / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    inputs.insert(file);
    return file;
}

// The length follows from the frame count: 20 frames last two seconds.
std::filesystem::path AppUiScriptTest::addClip(const std::string& name, int frameCount)
{
    auto file = base::Paths::photos() / name;
    av::testing::ClipSpec spec;
    spec.size = { 320, 240 };
    spec.frameCount = frameCount;
    spec.framesPerSecond = 10;
    EXPECT_TRUE(av::testing::writeClip(file, spec).hasValue());
    inputs.insert(file);
    return file;
}

std::string AppUiScriptTest::pickerCell(const std::filesystem::path& file)
{
    // Straight over the root, or over the photo chooser.
    auto* picker = shownScreen<photos::PhotoPicker>();
    EXPECT_TRUE(picker) << "the library picker is presented";
    if (!picker)
        return "0 0";
    auto& items = picker->items();
    auto found = std::find_if(items.begin(), items.end(), [&](auto& item) { return item.file() == file; });
    EXPECT_NE(found, items.end());
    auto* cell = picker->collectionView().cellForItem({ 0, size_t(found - items.begin()) });
    EXPECT_TRUE(cell);
    return cell ? at(host->centerOf(*cell)) : "0 0";
}

// The canvas holds its screen weakly, and the strong reference taken here ends on return. The
// pointer is therefore good only while the editing screen stays open, and is null when no canvas
// is.
LMEditMainVC* AppUiScriptTest::editor() const
{
    auto canvas = LMEditorView::current();
    auto host = canvas ? canvas->inputs().mEditMainVC.lock() : nullptr;
    return dynamic_cast<LMEditMainVC*>(host.get());
}

// The app is already on its start page here, which is early enough because the chooser is needed
// only once a script opens it.
ChooserAppUiScriptTest::ChooserAppUiScriptTest()
{
    registerMediaScreens();
}

// Runs before the base closes the app. Held requests are let go first, and the environment is
// taken out while the service and the configuration it points to still exist, as both members go
// right after this body.
OnlineAppUiScriptTest::~OnlineAppUiScriptTest()
{
    service.releaseHeldRequests();
    installedEnvironment.reset();
}

// The former configuration is destroyed here, so an environment made from it must not be used
// afterwards; take a new one.
void OnlineAppUiScriptTest::configure(const base::Json& values)
{
    remoteConfig = testing_support::remoteConfigWithDefaults(home.path(), values);
}

services::WebServiceEnvironment OnlineAppUiScriptTest::onlineEnvironment(const base::Json& values)
{
    configure(values);
    return environmentWith(true, remoteConfig.get());
}

} // namespace shell_ui_script_test
