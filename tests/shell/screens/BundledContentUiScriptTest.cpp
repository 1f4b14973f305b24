// The app with no web service configured, driven by UI scripts from its home: the photo chooser's rows, a search
// that finds bundled backgrounds and stock pictures, a background put on a blank canvas and the design saved as
// PNG; nothing is sent to the network (the content service inside the app answers every request).
#include <gtest/gtest.h>

#include "app/screens/AppScreens.h"
#include "editor/LMEditorView.h"
#include "platform/base/FileSystem.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "services/screens/LMImageListVC.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class BundledContentUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // Every screen and seam as the program registers them: the chooser's rows come through the web client.
    BundledContentUiScriptTest()
    {
        ui::Storyboard::removeAll();
        appScreens = registerAppScreens();
    }
    ~BundledContentUiScriptTest() override { appScreens.clear(); }

    base::HookRegistrations appScreens;

    // The search screen whose view holds the source picker.
    LMImageListVC* searchScreen() const
    {
        for (auto* view = host->findView("#toolPickerView"); view; view = view->superview()) {
            if (auto* screen = dynamic_cast<LMImageListVC*>(view->viewController()))
                return screen;
        }
        return nullptr;
    }

    bool waitFor(const std::function<bool()>& done) { return loop.runUntil(done, 60); }
};

TEST_P(BundledContentUiScriptTest, BackgroundAndStockFoundBySearchAndADesignSavedAsPng)
{
    run(R"vui(
wait 1.5
expect "Create"
tap #homeTool.home_tool_blank_canvas
wait 1.0
tap #designCell_Square
wait 1.0
tap #btnOK
wait 0.5
tap #tool_Background
wait 1.0
tap "Add Image"
wait 2.0
expect "Birthday & Party"
expect "Love"
screenshot bundled-01-chooser
appearance dark
screenshot bundled-01-chooser-dark
appearance light
tap "Search images"
type "cat"
key return
wait 2.0
expect #toolPickerView
screenshot bundled-02-search-cat
)vui",
        "search");
    auto* search = searchScreen();
    ASSERT_TRUE(search);
    ASSERT_TRUE(waitFor([&] { return search->lumettoImageCollectionView.lock()->numberOfItems(0) > 0; }));
    run("tap \"Pixabay\"\nwait 1.5", "stock");
    ASSERT_TRUE(waitFor([&] { return !search->mPixabayImages.empty(); }));
    run("screenshot bundled-03-stock-cat\nappearance dark\nscreenshot bundled-03-stock-cat-dark\nappearance "
        "light\ntap \"Backgrounds\"\nwait 1.0",
        "stock-shown");
    auto* cell = search->lumettoImageCollectionView.lock()->cellForItem({ 0, 0 });
    ASSERT_TRUE(cell);
    run("tap " + at(host->centerOf(*cell)) + "\nwait 2.0\nscreenshot bundled-04-background", "pick");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    run(R"vui(
tap "Done"
wait 1.0
tap #btnOK
wait 1.0
tap #btnShare
wait 3
expect #btnSaveImage
tap #btnSaveImage
)vui",
        "save");
    waitForSaved(1);
    run("screenshot bundled-05-saved", "saved");
    auto saved = savedFiles({ ".png" });
    ASSERT_EQ(saved.size(), 1u);
    auto bytes = base::readFile(saved[0]);
    ASSERT_TRUE(bytes.hasValue());
    EXPECT_EQ(bytes.value().substr(1, 3), "PNG");
}

INSTANTIATE_TEST_SUITE_P(Devices, BundledContentUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
