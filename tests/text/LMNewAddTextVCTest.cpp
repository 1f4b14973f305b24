/*
 * Drives the add-text menu on a real navigation stack, with the canvas replaced by a recorder. The
 * fixture puts three templates into the shared app data, and each test opens a menu above an empty
 * root screen, so a choice that closes the menu shows as the root being on top again. What a
 * choice starts arrives at the installed canvas actions, which must be in place before the choice
 * is made. The last test fetches templates from a local web service and waits on the main loop for
 * either an added template or a logged refusal.
 */
#include "text/LMNewAddTextVC.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

// Canvas actions that record what the menu started.
class RecordingActions final : public LMAddTextCanvasActions {
public:
    void addHeading() override { started.push_back("heading"); }
    void showBubbleChooser() override { started.push_back("bubbles"); }
    void addMemeText() override { started.push_back("meme"); }
    void selectKeepCalm() override { started.push_back("keep calm"); }
    // The template's content is dropped; the tests only ask whether one was added.
    void addTextTemplate(const base::Json&) override { started.push_back("template"); }
    bool isMemeCanvas() const override { return memeCanvas; }

    // Set this before opening a menu: on a meme canvas the menu offers fewer styles.
    bool memeCanvas { false };
    std::vector<std::string> started;
};

class AddTextMenuTest : public ::testing::Test {
protected:
    AddTextMenuTest()
    {
        // The scene has to be registered before openMenu() instantiates it, and the templates have
        // to be in the app data before a menu reads them.
        LMNewAddTextVC::registerScene();
        shell::AppData::shared().setTextTemplateList(templates());
    }
    // The app data is shared by the whole process, so the list is cleared again for the tests that
    // follow.
    ~AddTextMenuTest() override { shell::AppData::shared().setTextTemplateList(std::nullopt); }

    static shell::LMTemplateList templates()
    {
        shell::LMTemplateList list;
        for (int i = 0; i < 3; ++i) {
            shell::LMTemplate item;
            item.thumbnail = "";
            // The last template has a source that is no address, for the test of a choice that
            // can't be fetched.
            item.src = i == 2 ? "not an address" : "http://127.0.0.1:9/t" + std::to_string(i) + ".json";
            list.templates.push_back(item);
        }
        return list;
    }

    // Replaces the root and the navigation controller on each call, so after a second call the
    // fixture's members belong to the newest menu.
    Ref<LMNewAddTextVC> openMenu()
    {
        auto menu = LMPhotoEditBaseVC::instantiate<LMNewAddTextVC>();
        root = base::makeRef<ui::ViewController>();
        navigation = base::makeRef<ui::NavigationController>(root);
        navigation->pushViewController(menu, false);
        menu->loadViewIfNeeded();
        return menu;
    }

    // Members are destroyed from the last to the first: the installed actions go before the
    // screens, and the loop and the temporary home outlive both.
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    Ref<ui::ViewController> root;
    Ref<ui::NavigationController> navigation;
    // The canvas actions a test installs, in force until the test ends.
    base::Installed<std::shared_ptr<LMAddTextCanvasActions>>::Registration installedActions;
};

TEST_F(AddTextMenuTest, StylesThenCachedTemplates)
{
    auto menu = openMenu();
    EXPECT_EQ(menu->mTextStyleList,
        (std::vector<std::string> { "text_menu_meme", "text_menu_bubble", "text_menu_keepcalm" }));
    EXPECT_EQ(menu->numberOfItems(viewById<ui::CollectionView>(*menu, "mCollectionView"), 0), 6u)
        << "three styles and three templates at once";
    EXPECT_EQ(LMNewAddTextVC::itemSide(true, 390), 180);
    EXPECT_EQ(LMNewAddTextVC::itemSide(false, 1024), 243);

    auto meme = std::make_shared<RecordingActions>();
    meme->memeCanvas = true;
    // Installed before the second menu opens, which then offers the bubble style alone.
    installedActions = addTextCanvasActions().install(meme);
    auto memeMenu = openMenu();
    EXPECT_EQ(memeMenu->mTextStyleList, std::vector<std::string> { "text_menu_bubble" });
}

TEST_F(AddTextMenuTest, StyleIconsAreDrawnAtTheCellsPixelSize)
{
    auto menu = openMenu();
    // The cells are taken from the collection view itself below, so they have to be laid out
    // first.
    viewById<ui::CollectionView>(*menu, "mCollectionView").layoutIfNeeded();
    double scale = ui::Screen::main().scale();
    for (size_t item = 0; item < menu->mTextStyleList.size(); ++item) {
        SCOPED_TRACE(menu->mTextStyleList[item]);
        auto* cell = viewById<ui::CollectionView>(*menu, "mCollectionView").cellForItem({ 0, item });
        ASSERT_TRUE(cell);
        auto* icon = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(100));
        ASSERT_TRUE(icon);
        ASSERT_TRUE(icon->image());
        auto side = cell->bounds().size;
        ASSERT_GT(side.width, 100) << "a cell much larger than the artwork's own 48 points";
        // Drawn for the pixels it covers, not a small bitmap scaled up.
        EXPECT_EQ(icon->image()->scale(), scale);
        auto pixels = icon->image()->pixelSize();
        // One pixel either way allows for rounding: a side of 180 points at scale 2 may give 359
        // to 361 pixels.
        EXPECT_NEAR(pixels.width, side.width * scale, 1);
        EXPECT_NEAR(pixels.height, side.height * scale, 1);
    }
}

// The menu fills the window from its top: Back stands where the app's other screens have theirs (8 points down),
// not below a status bar the window does not have, and the choices follow it in order without overlapping.
TEST_F(AddTextMenuTest, BackKeepsToTheTopAndTheChoicesFollowIt)
{
    auto menu = openMenu();
    auto& root = menu->view();
    // A missing view is reported by its identifier and gives an empty rectangle, so the remaining
    // checks still run.
    auto frame = [&](const char* identifier) {
        auto* view = root.viewWithAccessibilityIdentifier(identifier);
        EXPECT_TRUE(view) << identifier;
        return view ? view->frame() : gfx::Rect {};
    };
    EXPECT_EQ(frame("btnBack").minY(), 8);
    const char* order[] = { "btnBack", "btnAddHeading", "btnAddSubheading", "btnAddSmallText", "mCollectionView" };
    for (size_t index = 1; index < std::size(order); ++index) {
        SCOPED_TRACE(order[index]);
        // Each view starts 0 to 14 points below the one before: after a view that ends at 50, the
        // next may start anywhere from 50 to 64.
        EXPECT_GE(frame(order[index]).minY(), frame(order[index - 1]).maxY());
        EXPECT_LE(frame(order[index]).minY() - frame(order[index - 1]).maxY(), 14) << "no gap left for a status bar";
    }
    EXPECT_EQ(frame("mCollectionView").maxY(), root.bounds().maxY());
}

TEST_F(AddTextMenuTest, ChoicesCloseTheMenuAndStartTheirFlow)
{
    auto actions = std::make_shared<RecordingActions>();
    installedActions = addTextCanvasActions().install(actions);
    auto menu = openMenu();
    menu->onAddHeading();
    EXPECT_EQ(navigation->topViewController(), root.get());
    for (size_t item = 0; item < 3; ++item) {
        // The previous choice took the menu off the stack, so the same menu is pushed again for
        // the next one. Items 0 to 2 are the meme, bubble and keep calm styles, in that order.
        navigation->pushViewController(menu, false);
        menu->collectionViewDidSelectItem(viewById<ui::CollectionView>(*menu, "mCollectionView"), { 0, item });
        EXPECT_EQ(navigation->topViewController(), root.get());
    }
    EXPECT_EQ(actions->started, (std::vector<std::string> { "heading", "meme", "bubbles", "keep calm" }));

    // A template without a usable address adds nothing and leaves the menu open.
    actions->started.clear();
    navigation->pushViewController(menu, false);
    // Templates follow the three styles, so item 5 is the template at index 2, the one whose
    // source is no address.
    menu->collectionViewDidSelectItem(viewById<ui::CollectionView>(*menu, "mCollectionView"), { 0, 5 });
    // Gives any work the choice queued a chance to run, so that the empty record means something.
    loop.runUntilIdle();
    EXPECT_TRUE(actions->started.empty());
    EXPECT_EQ(navigation->topViewController(), menu.get());
}

TEST_F(AddTextMenuTest, TemplatesOverTheSizeLimitAreNotAdded)
{
    testing_support::FakeWebService service;
    // The shared session must not keep a connection to a service that goes with the test.
    auto closing = [](testing_support::FakeRoute route) {
        route.headers.emplace_back("Connection", "close");
        return route;
    };
    service.addRoute(closing(testing_support::FakeRoute::json("GET", "/text.json", R"({"objects":[]})")));
    // A small compressed answer that inflates to a document far beyond any text template.
    service.addRoute(closing(testing_support::FakeRoute::gzippedJson(
        "GET", "/huge.json", R"({"objects":[],"padding":")" + std::string(32 << 20, ' ') + "\"}")));
    struct Case {
        const char* path;
        bool adds;
    };
    // The second document unpacks to a little over 32 << 20 = 33,554,432 bytes, nearly all of it
    // padding, though its JSON is well formed and its object list is as empty as the first one's.
    const Case cases[] = { { "/text.json", true }, { "/huge.json", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> lines;
        // Captured afresh for each case, so a refusal logged in one can't end the wait of the
        // other.
        base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
        auto actions = std::make_shared<RecordingActions>();
        installedActions = addTextCanvasActions().install(actions);
        auto added = [&] { return !actions->started.empty(); };
        auto menu = openMenu();
        shell::LMTemplate item;
        item.src = service.url(c.path);
        menu->selectTemplate(item);
        // A refusal changes nothing on the canvas, so its log line is the sign that the fetch has
        // ended. The wait itself is asserted: without that, a request that never finished would
        // pass as a template not added.
        ASSERT_TRUE(loop.loop().runUntil([&] {
            return added() || std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("no text template") != std::string::npos;
            });
        }));
        EXPECT_EQ(c.adds, added());
    }
}

} // namespace
