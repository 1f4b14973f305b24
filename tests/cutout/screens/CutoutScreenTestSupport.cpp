/*
 * Builds the phone-sized, headless surroundings for the cut-out screen tests and takes them down
 * again. The constructor clears shared state before it registers the screens and shows the root;
 * the destructor closes the window first and drops the cut-out store last. Between steps, settle
 * lets background work and timed steps run, so that results can be read.
 */
#include "tests/cutout/screens/CutoutScreenTestSupport.h"

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/CutoutScreens.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "tests/support/KeyWindow.h"

namespace cutout_screens_test {

Ref<gfx::Image> solidImage(gfx::IntSize size, gfx::Pixel pixel)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < size.width * size.height; ++i)
        rgba.insert(rgba.end(), { pixel.r, pixel.g, pixel.b, pixel.a });
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
}

CutoutScreenTest::CutoutScreenTest()
    : ManualMainLoop(100)
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    ui::Storyboard::removeAll();
    cutoutStore = LMCutoutManager::installFreshForTesting();
    registerCutoutEditorScreens();
    root = base::makeRef<ui::ViewController>();
    testing_support::showInKeyWindow(root, navigation, window, host, loop, clock);
}

CutoutScreenTest::~CutoutScreenTest()
{
    testing_support::closeKeyWindow(host, navigation, root, window);
    ui::Application::shared().reset();
    // Lets work left over from closing run while the store is still registered.
    loop.advance(1.0);
    ui::Storyboard::removeAll();
    cutoutStore.reset();
}

void CutoutScreenTest::settle(double seconds)
{
    EXPECT_TRUE(host->finishBackgroundWork().hasValue());
    host->advance(seconds);
    // The advance can itself start background work, so it is finished once more.
    EXPECT_TRUE(host->finishBackgroundWork().hasValue());
}

std::vector<std::string> CutoutScreenTest::savedCutouts() const
{
    // A listing that fails reads as an empty folder.
    return LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
}

} // namespace cutout_screens_test
