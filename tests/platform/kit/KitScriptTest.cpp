// The kit widgets driven by UI scripts through a host screen, as a user would. Screenshots go to
// $VANTOR_KIT_SCREENSHOTS when it is set (to look at them), else into a temporary folder.
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/kit/ColorDialog.h"
#include "platform/kit/DrawingToolPanel.h"
#include "platform/kit/DrawingView.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/ViewController.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using host::testing::HostTest;

enum class Scene {
    Drawing,
    HudOverGrid,
    ColorDialog,
};

// A photo-like picture for the board: a diagonal gradient with a pale disc.
Ref<gfx::Image> picture(gfx::Size size)
{
    auto bitmap = gfx::BitmapContext::create(size, 1).value();
    auto& context = bitmap->context();
    context.drawLinearGradient(gfx::Gradient({ gfx::Color(0.95, 0.6, 0.3), gfx::Color(0.3, 0.5, 0.85) }), { 0, 0 },
        { size.width, size.height });
    context.setFillColor(gfx::Color(1, 1, 1, 0.6));
    // Both sides of the disc come from the width, so it stays a circle in a picture of any shape:
    // at width 195 it is 97.5 across and starts 48.75 from the left.
    context.fillEllipseIn({ size.width * 0.25, size.height * 0.3, size.width * 0.5, size.width * 0.5 });
    return bitmap->makeImage();
}

// The screen the scripts drive: one scene of kit widgets, laid out for the window it is shown in.
class KitHostScreen final : public ui::ViewController,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate,
                            public kit::WaterfallLayoutDelegate {
public:
    explicit KitHostScreen(Scene scene)
        : m_scene(scene)
    {
    }

    // The grid is given this screen as a bare pointer for both roles and could be held by another
    // owner for longer, so the pointers are cleared before the screen goes. In the other scenes
    // the grid is null.
    ~KitHostScreen() override
    {
        if (grid) {
            grid->setDataSource(nullptr);
            grid->setDelegate(nullptr);
        }
    }

    // The builders read the view's bounds and add subviews to it, so they run here, once the view
    // exists, and not in the constructor.
    void viewDidLoad() override
    {
        view().setBackgroundColor(gfx::Color::fromWhite(0.93));
        switch (m_scene) {
        case Scene::Drawing:
            buildDrawing();
            break;
        case Scene::HudOverGrid:
            buildGrid();
            break;
        case Scene::ColorDialog:
            buildColorButton();
            break;
        }
    }

    // Widgets of a scene that was not built stay null, so a test may only touch those of the scene
    // it opened.
    Ref<kit::DrawingView> board;
    Ref<kit::DrawingToolPanel> panel;
    Ref<ui::CollectionView> grid;
    Ref<kit::InfiniteScrollFooter> footer;
    // Goes up by one each time the footer asks for more content.
    int pagesAsked { 0 };
    // Null until the button of the ColorDialog scene is tapped. Each tap makes a new dialog.
    Ref<kit::ColorDialog> dialog;
    // Colours the dialog reported, in the order they came.
    std::vector<gfx::Color> heard;

private:
    Ref<ui::Button> addButton(const char* title, const char* identifier, gfx::Rect frame)
    {
        auto button = ui::Button::create(ui::ButtonType::System, frame);
        button->setTitle(std::string(title));
        button->setAccessibilityIdentifier(identifier);
        view().addSubview(button);
        return button;
    }

    void buildDrawing()
    {
        gfx::Rect b = view().bounds();
        auto undo = addButton("Undo", "undo", { 16, 44, 80, 40 });
        // The action looks up the board when the button is tapped, not now, so it can be attached
        // before the board is created further down.
        undo->addAction([this](ui::Control&) { board->undo(); }, ui::ControlEvent::TouchUpInside);
        auto redo = addButton("Redo", "redo", { 104, 44, 80, 40 });
        redo->addAction([this](ui::Control&) { board->redo(); }, ui::ControlEvent::TouchUpInside);
        // The buttons end at 44 + 40 = 84, so the board starts 12 points below them and leaves
        // exactly the panel's height free at the bottom.
        gfx::Rect area { 0, 96, b.width(), b.height() - 96 - kit::DrawingToolPanel::kHeight };
        board = kit::DrawingView::create(area);
        board->setAccessibilityIdentifier("board");
        board->setDrawMode(kit::DrawingMode::Scaled);
        board->startFromPicture(picture({ 195, area.height() / 2 }));
        view().addSubview(board);
        panel = kit::DrawingToolPanel::create();
        // The panel works on a board that must already exist, so it is created second, and it gets
        // the board before a colour and a width are chosen.
        panel->setDrawingView(board);
        panel->selectColor(2);
        panel->selectWidth(14);
        panel->showIn(view());
    }

    void buildGrid()
    {
        auto layout = kit::WaterfallLayout::create();
        layout->setMinimumColumnSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        layout->setSectionInset({ 10, 5, 10, 5 });
        grid = ui::CollectionView::create(view().bounds(), layout);
        grid->setBackgroundColor(gfx::Color::fromWhite(0.12));
        grid->setAccessibilityIdentifier("grid");
        // cellForItem dequeues under this same name, so the class is registered before the grid
        // gets its data source.
        grid->registerClass<ui::CollectionViewCell>("cell");
        grid->setDataSource(this);
        grid->setDelegate(this);
        view().addSubview(grid);
        // This needs a screen that is already owned by a Ref. It is, since open() makes it with
        // makeRef before showing it.
        Ref<KitHostScreen> self = std::static_pointer_cast<KitHostScreen>(shared_from_this());
        footer = kit::InfiniteScrollFooter::add<KitHostScreen>(*grid, self, [](KitHostScreen& screen) {
            // The block gets the screen as an argument instead of capturing it. Nothing here ends
            // the load or dismisses the HUD, so both are still running when the test looks at
            // them.
            ++screen.pagesAsked;
            kit::ProgressHud::showWithStatus("Loading...");
        });
        footer->setIndicatorStyle(kit::InfiniteScrollIndicatorStyle::White);
    }

    void buildColorButton()
    {
        auto button = addButton("More colours", "moreColors", { 40, 560, 160, 44 });
        button->addAction(
            [this](ui::Control& sender) {
                dialog = kit::ColorDialog::create(gfx::Color(0.9, 0.3, 0.2, 0.8));
                dialog->anchorTo(sender.shared_from_this());
                // The subscription lives in a shared slot outside the screen, while its callback
                // writes to this screen's list. That is why the fixture's destructor cancels it.
                kit::systemColorPickerSubscription()
                    = dialog->observeSelectedColor([this](gfx::Color color) { heard.push_back(color); });
                present(dialog, true);
            },
            ui::ControlEvent::TouchUpInside);
    }

    size_t numberOfItems(ui::CollectionView&, size_t) override { return 24; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath indexPath) override
    {
        auto cell = view.dequeueReusableCell("cell", indexPath);
        // The hue repeats every 12 items: item 15 gets 3 / 12 = 0.25, the same as item 3. Without
        // the cast the division would be between integers and give 0 for each item.
        cell->setBackgroundColor(gfx::Color::fromHSB(double(indexPath.item % 12) / 12, 0.55, 0.9));
        cell->layer().setCornerRadius(8);
        return cell;
    }
    gfx::Size collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath indexPath) override
    {
        // Width over height, repeating every six items. The width is fixed at 100, so 0.6 gives a
        // tall item of about 167 and 1.5 a flat one of about 67, which makes the columns uneven.
        static const double aspects[] = { 1, 0.6, 1.5, 0.8, 1.2, 0.7 };
        return { 100, 100 / aspects[indexPath.item % 6] };
    }

    Scene m_scene;
};

class KitScriptTest : public HostTest {
protected:
    // The HUD and the colour subscription are shared by the whole process, so they are ended here
    // or they would reach into the next test. The clock moves on a second to let the HUD's fade
    // finish.
    ~KitScriptTest() override
    {
        kit::ProgressHud::dismiss();
        m_loop.advance(1);
        kit::systemColorPickerSubscription().cancel();
    }

    Ref<KitHostScreen> open(Scene scene)
    {
        auto screen = base::makeRef<KitHostScreen>(scene);
        show(screen);
        return screen;
    }

    // Uses the host, so open() has to come first.
    void runScript(const std::string& name)
    {
        host::testing::runFixtureScript(*host, shots.path(), "VANTOR_KIT_SCREENSHOTS", "kit/" + name);
    }

    testing_support::TempHome shots;
};

TEST_F(KitScriptTest, DrawEraseUndo)
{
    kit::ProgressHud::setDefaultMaskType(kit::ProgressHudMaskType::Black);
    auto screen = open(Scene::Drawing);
    runScript("draw-erase-undo.vui");
    auto& board = *screen->board;
    // A failed assert stops the test here, before the strokes are read by index.
    ASSERT_EQ(board.strokes().size(), 3u);
    EXPECT_EQ(board.strokes()[0].tool, kit::DrawingTool::Pen);
    EXPECT_EQ(board.strokes()[1].tool, kit::DrawingTool::Marker);
    // The scene started with colour 2 of the panel, so finding colour 6 on the marker's stroke
    // shows that the script's choice reached the board.
    EXPECT_EQ(board.strokes()[1].color, kit::DrawingToolPanel::colors()[6]);
    EXPECT_TRUE(board.canRedo());
    EXPECT_EQ(board.tool(), kit::DrawingTool::Eraser);
}

TEST_F(KitScriptTest, HudOverGridWithFooter)
{
    kit::ProgressHud::setDefaultMaskType(kit::ProgressHudMaskType::Black);
    kit::ProgressHud::setDefaultAnimationType(kit::ProgressHudAnimationType::Flat);
    kit::ProgressHud::setDefaultStyle(kit::ProgressHudStyle::Dark);
    auto screen = open(Scene::HudOverGrid);
    runScript("hud-over-grid.vui");
    EXPECT_EQ(screen->pagesAsked, 1);
    EXPECT_TRUE(screen->footer->isLoading());
    EXPECT_TRUE(kit::ProgressHud::isVisible());
}

TEST_F(KitScriptTest, ColorDialogOnPhoneAndPad)
{
    for (auto configuration : { ui::Screen::Configuration::phone(), ui::Screen::Configuration::pad() }) {
        bool pad = configuration.idiom == ui::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        // Set before the screen opens, because the scene is laid out from the bounds it finds when
        // its view loads.
        ui::Screen::main().configure(configuration);
        auto screen = open(Scene::ColorDialog);
        runScript(pad ? "color-dialog-pad.vui" : "color-dialog.vui");
        // Still null if the script never got to tap the button, and the checks below go through
        // it.
        ASSERT_TRUE(screen->dialog);
        EXPECT_EQ(screen->presentedViewController(), screen->dialog.get());
        // The alpha 204 is 204 / 255 = 0.8, the opacity the dialog was opened with: picking
        // another colour leaves it as it was.
        EXPECT_EQ(screen->dialog->selectedColor(), gfx::Color::fromRGBA8(0x33, 0x66, 0xCC, 204));
        // The starting colour is reported first, so at least one more entry is needed to show that
        // a choice was heard.
        ASSERT_GE(screen->heard.size(), 2u);
        EXPECT_EQ(screen->heard.front(), gfx::Color(0.9, 0.3, 0.2, 0.8));
        // Everything built for this device is dropped before the next round configures the screen
        // anew. open() then sets up a new host.
        host = nullptr;
        window = nullptr;
        ui::Application::shared().reset();
    }
    // The main screen is shared, so later tests should find the phone again.
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
}

} // namespace
