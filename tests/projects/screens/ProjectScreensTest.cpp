/*
 * Puts project screens into a headless window and drives them with taps, alert choices and
 * screenshots. The constructor sets up process-wide state (screen size, style, storyboards) and
 * the stores, so projects can be added before anything is shown. show() then creates the window,
 * navigation controller and host that the tap, alert and screenshot helpers work on, so it has to
 * run before them. Each tap, chosen action and shown screen ends in settle(), which lets a test
 * read the result on its next line. The destructor puts the process-wide state back for the next
 * test.
 */
#include "tests/projects/screens/ProjectScreensTest.h"

#include "tests/support/KeyWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"

namespace projects_test {

ProjectScreensTest::ProjectScreensTest()
{
    setPad(false);
    ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    ui::Storyboard::removeAll();
    registerProjectsScenes();
    database();
    const char* folder = std::getenv("VANTOR_PROJECT_SCREENSHOTS");
    // Without the environment variable the pictures go into the test's temporary home.
    shots = folder ? std::filesystem::path(folder) : m_home.path() / "screens";
}

ProjectScreensTest::~ProjectScreensTest()
{
    // The host goes first, while the window and controllers it was showing still exist. The window
    // then lets go of its root controller before the remaining references are dropped.
    host = nullptr;
    if (window)
        window->setRootViewController(nullptr);
    window = nullptr;
    navigation = nullptr;
    start = nullptr;
    ui::Application::shared().reset();
    ui::Storyboard::removeAll();
    setPad(false);
}

void ProjectScreensTest::setPad(bool pad)
{
    // The screen configuration and the shell's phone flag change together, because code reading
    // one must not see a different device from code reading the other.
    ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
    shell::AppData::shared().iphoneFlag = !pad;
}

void ProjectScreensTest::show(const Ref<ui::ViewController>& screen, bool embed)
{
    start = base::makeRef<FakeStartScreen>();
    testing_support::showInKeyWindow(start, navigation, window, host, m_loop, m_clock);
    // The parent link is set before the screen's view is first asked for below, so code that runs
    // while the view loads can already reach the start screen.
    if (auto base = std::dynamic_pointer_cast<LMProjectsBaseVC>(screen))
        base->parentVC = start;
    // Embedding by hand follows the containment order: add the child, place its view, then tell it
    // that it has moved. The push in the other branch leaves these steps to the navigation
    // controller.
    if (embed) {
        start->addChild(screen);
        screen->view().setFrame(start->view().bounds());
        start->view().addSubview(screen->viewRef());
        screen->didMoveToParent(start.get());
    } else {
        navigation->pushViewController(screen, false);
    }
    settle();
}

void ProjectScreensTest::settle()
{
    host->advance(1.0);
    host->settle();
}

std::string ProjectScreensTest::addProject(int width, int height, double hue, bool favorite)
{
    auto& store = LMProjectManager::shared();
    // Moves the test clock on, so that projects added in a row do not share a time.
    advanceSeconds(1);
    auto id = store.createNewProjectFolderForTesting();
    if (!id)
        return {};
    auto bitmap = gfx::BitmapContext::create(gfx::Size(width, height), 1).valueOrFixme();
    auto& context = bitmap->context();
    context.setFillColor(hue < 0 ? gfx::Color::white() : gfx::Color::fromHSB(hue, 0.55, 0.95));
    context.fillRect({ 0, 0, double(width), double(height) });
    if (hue >= 0) {
        // The ellipse's hue lies 0.1 further round the colour circle and wraps past 1: 0.75 gives
        // 0.85, while 0.95 gives 0.05.
        context.setFillColor(gfx::Color::fromHSB(hue + 0.1 > 1 ? hue - 0.9 : hue + 0.1, 0.8, 0.7));
        context.fillEllipseIn({ width * 0.2, height * 0.25, width * 0.6, height * 0.5 });
    }
    auto image = bitmap->makeImage();
    // The document and thumbnail are stored before the record is made, so a failed save returns an
    // empty id and leaves no record behind.
    if (!store.saveProject(*id, editorDocument(*id, {}), image))
        return {};
    auto record = LMProjectFolderManager::shared().saveProject(*id, image->size(), false, true);
    if (favorite && record)
        LMProjectFolderManager::shared().setFavorite(record);
    return *id;
}

ui::AlertController* ProjectScreensTest::presentedAlert() const
{
    // Follows the chain of presented screens up from the navigation controller, so an alert shown
    // over a presented picker is found too.
    ui::ViewController* screen = navigation.get();
    while (screen && screen->presentedViewController()) {
        screen = screen->presentedViewController();
        if (auto* alert = dynamic_cast<ui::AlertController*>(screen))
            return alert;
    }
    return nullptr;
}

bool ProjectScreensTest::chooseAlertAction(const std::string& title)
{
    auto* alert = presentedAlert();
    if (!alert)
        return false;
    for (auto& action : alert->actions()) {
        if (action->title() == title) {
            // Returns right after the action, because the alert whose actions are being walked may
            // be gone once it has settled.
            alert->performAction(*action);
            settle();
            return true;
        }
    }
    return false;
}

std::vector<std::string> ProjectScreensTest::alertActionTitles() const
{
    std::vector<std::string> titles;
    if (auto* alert = presentedAlert()) {
        for (auto& action : alert->actions())
            titles.push_back(action->title());
    }
    return titles;
}

void ProjectScreensTest::tapView(ui::View& view)
{
    host->tap(host->centerOf(view));
    settle();
}

void ProjectScreensTest::tapItem(ui::CollectionView& grid, size_t item)
{
    // A collection view keeps cells just for the items in or near view, so the item is scrolled in
    // and laid out before its cell is asked for. A failed assertion leaves this helper but not the
    // calling test.
    grid.scrollToItem({ 0, item }, ui::CollectionViewScrollPosition::CenteredVertically, false);
    host->settle();
    auto* cell = grid.cellForItem({ 0, item });
    ASSERT_NE(cell, nullptr) << "item " << item;
    tapView(*cell);
}

void ProjectScreensTest::screenshot(const std::string& name)
{
    std::filesystem::create_directories(shots);
    settle();
    auto written = host->screenshot(shots / (name + ".png"));
    EXPECT_TRUE(written.hasValue());
}

std::vector<std::string> projectIds(const std::vector<Ref<LMLocalProject>>& projects)
{
    std::vector<std::string> ids;
    for (auto& project : projects)
        ids.push_back(project->projectId);
    return ids;
}

// Samples 25 evenly spaced positions, turning points into pixels by the snapshot's scale: halfway
// from x = 10 to x = 22 at scale 2 is pixel 32. Positions outside the picture are skipped, and if
// all of them are, the result stays 765, the same as pure white.
int darkestOnLine(const gfx::Image& shot, gfx::Point from, gfx::Point to)
{
    auto size = shot.pixelSize();
    std::vector<std::uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
    shot.copyRGBA(rgba.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
    int darkest = 3 * 255;
    for (int step = 0; step <= 24; ++step) {
        double t = step / 24.0;
        int x = int((from.x + (to.x - from.x) * t) * shot.scale());
        int y = int((from.y + (to.y - from.y) * t) * shot.scale());
        if (x < 0 || y < 0 || x >= size.width || y >= size.height)
            continue;
        const std::uint8_t* pixel = &rgba[(size_t(y) * size_t(size.width) + size_t(x)) * 4];
        darkest = std::min(darkest, pixel[0] + pixel[1] + pixel[2]);
    }
    return darkest;
}

} // namespace projects_test
