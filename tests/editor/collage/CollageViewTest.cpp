#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "editor/ViewGeometry.h"
#include "editor/collage/CollageView.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "shell/AppData.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

std::string fixtureSvg(const std::string& name)
{
    auto text = base::readFile(testing_support::fixturePath("editor/collage/" + name));
    EXPECT_TRUE(text.hasValue()) << name;
    return text.hasValue() ? text.value() : std::string();
}

Ref<gfx::Image> picture(int width, int height, gfx::Color color)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
    bitmap->context().setFillColor(color);
    bitmap->context().fillRect({ 0, 0, double(width), double(height) });
    return bitmap->makeImage();
}

struct CollageScene {
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 600, 700 });
    ui::testing::TouchDriver driver { loop, *window };
    editor_testing::VibrationCounter vibrations;
    Ref<CollageView> collage;

    explicit CollageScene(const std::string& svgName, gfx::Rect frame = { 0, 0, 600, 600 })
    {
        collage = CollageView::create(frame);
        window->addSubview(collage);
        EXPECT_TRUE(collage->setLayoutData(fixtureSvg(svgName)));
        collage->layoutIfNeeded();
    }

    std::vector<gfx::Rect> cellFrames() const
    {
        std::vector<gfx::Rect> frames;
        for (auto& cell : collage->arrayMaskViews())
            frames.push_back(cell->frame());
        return frames;
    }
};

void expectRectNear(gfx::Rect actual, gfx::Rect expected)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << actual.toString() << " vs " << expected.toString();
}

}

TEST(CollageViewTest, CellFramesFollowTheLayoutFittedByItsLongerSide)
{
    struct Case {
        const char* name;
        const char* svg;
        gfx::Rect viewFrame;
        std::vector<gfx::Rect> frames;
    };
    const Case cases[] = {
        // 300 x 200 fitted by width into 600: factor 2.
        { "wide in square", "three-cells.svg", { 0, 0, 600, 600 },
            { { 0, 0, 300, 400 }, { 300, 0, 300, 200 }, { 300, 200, 300, 200 } } },
        // The fit follows the document's longer side, not the view's aspect.
        { "wide in wide", "three-cells.svg", { 0, 0, 600, 300 },
            { { 0, 0, 300, 400 }, { 300, 0, 300, 200 }, { 300, 200, 300, 200 } } },
        { "wide in small", "three-cells.svg", { 0, 0, 150, 150 },
            { { 0, 0, 75, 100 }, { 75, 0, 75, 50 }, { 75, 50, 75, 50 } } },
        // 200 x 300 by height (factor 2): shapes through nested groups; the group is a candidate but no
        // shape, the 10-wide rectangle (20 after fitting) stays, numbering counts shapes only.
        { "groups and paths", "mixed.svg", { 0, 0, 600, 600 },
            { { 0, 0, 400, 200 }, { 200, 200, 200, 200 }, { 0, 400, 20, 200 }, { 100, 400, 200, 200 } } },
        // One chain of single sublayers ends in the only cell.
        { "single", "single.svg", { 0, 0, 300, 300 }, { { 30, 30, 240, 240 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollageScene scene(c.svg, c.viewFrame);
        auto frames = scene.cellFrames();
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            expectRectNear(frames[i], c.frames[i]);
            EXPECT_EQ(scene.collage->arrayMaskViews()[i]->tag(), int(i));
            EXPECT_EQ(scene.collage->arrayMaskViews()[i]->layer().name(), std::to_string(i));
        }
        // Above the background and the cells, one touch layer per cell.
        EXPECT_EQ(scene.collage->layer().sublayers().size(), 1 + 2 * frames.size());
    }
}

TEST(CollageViewTest, SmallShapesAndShapesPastTheMostCellsTakeNoneAndZeroSidedLayoutsAreNoLayout)
{
    // 10 x 100 in a 100-high document fitted to 149 high: 14.9 wide, no cell; fitted to 150: 15, a cell.
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><g>"
                            "<rect x='0' y='0' width='10' height='100'/><rect x='10' y='0' width='90' height='100'/>"
                            "</g></svg>";
    for (auto [side, cells] : { std::pair { 149.0, size_t(1) }, std::pair { 150.0, size_t(2) } }) {
        SCOPED_TRACE(side);
        ui::testing::ManualMainLoop loop;
        auto collage = CollageView::create({ 0, 0, side, side });
        ASSERT_TRUE(collage->setLayoutData(svg));
        collage->layoutIfNeeded();
        EXPECT_EQ(collage->arrayMaskViews().size(), cells);
    }
    {
        // Overlapping shapes each take a cell of the whole view; a stored layout of thousands took minutes to open.
        std::string many = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><g>";
        for (size_t i = 0; i < CollageView::kMaximumCells + 50; ++i)
            many += "<rect x='0' y='0' width='100' height='100'/>";
        many += "</g></svg>";
        ui::testing::ManualMainLoop loop;
        auto collage = CollageView::create({ 0, 0, 300, 300 });
        ASSERT_TRUE(collage->setLayoutData(many));
        collage->layoutIfNeeded();
        EXPECT_EQ(collage->arrayMaskViews().size(), CollageView::kMaximumCells);
    }
    ui::testing::ManualMainLoop loop;
    auto collage = CollageView::create({ 0, 0, 300, 300 });
    EXPECT_FALSE(collage->setLayoutData(fixtureSvg("zero-side.svg")));
    EXPECT_FALSE(collage->setLayoutData("<html><body>Not found</body></html>"));
    collage->layoutIfNeeded();
    EXPECT_TRUE(collage->arrayMaskViews().empty());
    EXPECT_EQ(collage->svgImage(), nullptr);
}

TEST(CollageViewTest, SpacingShrinksShapesInsideFixedFramesAndCornerRoundsThem)
{
    CollageScene scene("three-cells.svg");
    auto& cell = *scene.collage->arrayMaskViews()[1];
    struct Case {
        double spacing, corner;
        gfx::Size shapeSize;
        bool rounded;
    };
    const Case cases[] = {
        { 0, 0, { 300, 200 }, false },
        { 0.2, 0, { 270, 180 }, false },
        { 1, 0, { 150, 100 }, false },
        // Out of range values are clamped.
        { 3, 0, { 150, 100 }, false },
        { -1, 0, { 300, 200 }, false },
        { 0, 0.5, { 300, 200 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spacing << " " << c.corner);
        scene.collage->setSpacingValue(c.spacing);
        scene.collage->setCornerValue(c.corner);
        scene.collage->layoutIfNeeded();
        ASSERT_EQ(scene.collage->arrayMaskViews().size(), 3u);
        expectRectNear(cell.frame(), { 300, 0, 300, 200 });
        auto mask = cell.contentView()->layer().mask();
        ASSERT_NE(mask, nullptr);
        auto maskFrame = mask->frame();
        EXPECT_NEAR(maskFrame.width(), c.shapeSize.width, 1e-6);
        EXPECT_NEAR(maskFrame.height(), c.shapeSize.height, 1e-6);
        // Centred in the cell.
        EXPECT_NEAR(maskFrame.midX(), 150, 1e-6);
        EXPECT_NEAR(maskFrame.midY(), 100, 1e-6);
        auto* shape = dynamic_cast<ui::ShapeLayer*>(mask.get());
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(shape->path());
        // A rounded outline leaves the corner out, a plain rectangle does not.
        EXPECT_EQ(!shape->path()->contains({ 1, 1 }), c.rounded);
        EXPECT_TRUE(shape->path()->contains({ c.shapeSize.width / 2, c.shapeSize.height / 2 }));
    }
    EXPECT_GE(scene.collage->spacingValue(), 0);
}

TEST(CollageViewTest, RelayoutKeepsCellsAndTheirPhotos)
{
    CollageScene scene("three-cells.svg");
    auto first = scene.collage->arrayMaskViews();
    first[0]->setImage(picture(40, 30, gfx::Color(1, 0, 0, 1)), std::string("https://a.example/1.png"), true);
    scene.collage->setSpacingValue(0.4);
    scene.collage->layoutIfNeeded();
    ASSERT_EQ(scene.collage->arrayMaskViews().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(scene.collage->arrayMaskViews()[i], first[i]);
    EXPECT_NE(first[0]->image(), nullptr);
    EXPECT_EQ(scene.collage->layer().sublayers().size(), 1 /* background */ + 3 /* cells */ + 3 /* touch layers */);
}

TEST(CollageViewTest, TouchesSelectCellsByHitTestingTheLayerTree)
{
    CollageScene scene("three-cells.svg");
    std::vector<std::any> posted;
    auto observer = base::NotificationCenter::defaultCenter().addObserver("LM_changeSelectedMaskInCollageNotification",
        [&](const base::Notification& notification) { posted.push_back(notification.object); });
    auto& collage = *scene.collage;
    collage.arrayMaskViews()[2]->setImage(picture(40, 30, gfx::Color(1, 0, 0, 1)), std::nullopt, true);

    // A touch on an unselected cell with a photo selects it and goes to the collage view (its drag may start).
    EXPECT_EQ(collage.hitTest({ 450, 300 }, nullptr), &collage);
    ASSERT_EQ(collage.selectedMaskView(), collage.arrayMaskViews()[2]);
    EXPECT_TRUE(collage.arrayMaskViews()[2]->isActiveState());
    EXPECT_TRUE(collage.arrayMaskViews()[2]->isUserInteractionEnabled());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(std::any_cast<Ref<MaskView>>(posted[0]), collage.arrayMaskViews()[2]);
    EXPECT_EQ(scene.vibrations.count, 1);

    // A touch on the selected cell goes into the cell; nothing is posted.
    auto* hit = collage.hitTest({ 450, 300 }, nullptr);
    ASSERT_NE(hit, &collage);
    EXPECT_TRUE(hit == collage.arrayMaskViews()[2].get() || hit->isDescendantOf(*collage.arrayMaskViews()[2]));
    EXPECT_EQ(posted.size(), 1u);

    // Another cell, an empty one: the first is deactivated (posted without object), the new one selected, and the
    // touch goes on to its "Tap to add photo".
    EXPECT_EQ(collage.hitTest({ 100, 100 }, nullptr), collage.arrayMaskViews()[0]->btnAddPhoto().get());
    EXPECT_EQ(collage.selectedMaskView(), collage.arrayMaskViews()[0]);
    EXPECT_FALSE(collage.arrayMaskViews()[2]->isActiveState());
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_FALSE(posted[1].has_value());

    // Outside every cell (the layout is 400 high in a 600 view): the selection is cleared.
    collage.hitTest({ 300, 500 }, nullptr);
    EXPECT_EQ(collage.selectedMaskView(), nullptr);
    EXPECT_EQ(posted.size(), 4u);
    EXPECT_EQ(collage.cellIndexAtPoint({ 300, 500 }), -1);
    base::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST(CollageViewTest, DragsMoveOrSwapPhotosAndDropsLandOnTheCellUnderTheFinger)
{
    // The collage sits away from the window's origin, so a lookup in the wrong space would miss.
    CollageScene scene("three-cells.svg", { 0, 100, 600, 600 });
    auto& collage = *scene.collage;
    auto red = picture(40, 30, gfx::Color(1, 0, 0, 1));
    auto blue = picture(30, 40, gfx::Color(0, 0, 1, 1));
    collage.arrayMaskViews()[0]->setImage(red, std::string("https://a.example/red.png"), true);

    // Into an empty cell: a move, through the collage view's own pan (window points).
    scene.driver.drag({ 100, 200 }, { 450, 150 });
    scene.loop.advance(0.1);
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), nullptr);
    EXPECT_EQ(collage.arrayMaskViews()[1]->image(), red);
    EXPECT_EQ(collage.arrayMaskViews()[1]->imageWebUrl(), "https://a.example/red.png");
    // From where no cell is onto a cell: nothing moves, the last drag's cells are not used again.
    std::optional<gfx::Point> bare;
    for (double y = 1; y < 600 && !bare; y += 7)
        for (double x = 1; x < 600 && !bare; x += 7)
            if (collage.cellIndexAtPoint({ x, y }) < 0)
                bare = gfx::Point { x, y };
    ASSERT_TRUE(bare);
    scene.driver.drag({ bare->x, bare->y + 100 }, { 450, 150 });
    scene.loop.advance(0.1);
    EXPECT_EQ(collage.arrayMaskViews()[1]->image(), red);
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), nullptr);

    // Onto a filled cell: a swap with the web addresses.
    collage.arrayMaskViews()[2]->setImage(blue, std::string("https://a.example/blue.png"), true);
    EXPECT_TRUE(collage.dropPhoto(1, 2));
    EXPECT_EQ(collage.arrayMaskViews()[1]->image(), blue);
    EXPECT_EQ(collage.arrayMaskViews()[2]->image(), red);
    EXPECT_EQ(collage.arrayMaskViews()[1]->imageWebUrl(), "https://a.example/blue.png");

    // From an empty cell, onto itself, or to an index without a cell: nothing.
    EXPECT_FALSE(collage.dropPhoto(0, 1));
    EXPECT_FALSE(collage.dropPhoto(1, 1));
    EXPECT_FALSE(collage.dropPhoto(1, 7));
    EXPECT_FALSE(collage.dropPhoto(-1, 2));

    // A drag that began in the selected cell and ended over another: the selection follows the photo.
    collage.selectCell(collage.arrayMaskViews()[2]);
    collage.maskViewOutsidePanGestureWithPoint(*collage.arrayMaskViews()[2], { 100, 100 });
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), red);
    EXPECT_EQ(collage.selectedMaskView(), collage.arrayMaskViews()[0]);
}

TEST(CollageViewTest, PhotosCarriedOverFillTheNewCellsInOrder)
{
    // From four filled cells to a layout of three: the first photos, with their addresses, in order.
    CollageScene scene("mixed.svg");
    auto& collage = *scene.collage;
    ASSERT_EQ(collage.arrayMaskViews().size(), 4u);
    std::vector<Ref<gfx::Image>> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(picture(20 + i, 20, gfx::Color(0, 1, 0, 1)));
        collage.arrayMaskViews()[i]->setImage(photos.back(), "u" + std::to_string(i), true);
    }
    collage.keepCurrentImages();
    collage.clearCells();
    EXPECT_TRUE(collage.arrayMaskViews().empty());
    ASSERT_TRUE(collage.setLayoutData(fixtureSvg("three-cells.svg")));
    collage.layoutIfNeeded();
    collage.assignImages();
    ASSERT_EQ(collage.arrayMaskViews().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(collage.arrayMaskViews()[i]->image(), photos[i]);
        EXPECT_EQ(collage.arrayMaskViews()[i]->imageWebUrl(), "u" + std::to_string(i));
    }
    // The kept photos are placed once.
    auto other = picture(30, 30, gfx::Color(1, 0, 1, 1));
    collage.arrayMaskViews()[0]->setImage(other, std::nullopt, true);
    collage.assignImages();
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), other);

    // Empty cells keep nothing: two photos out of three cells fill the first two of four.
    collage.arrayMaskViews()[0]->setImage(photos[0], std::nullopt, true);
    collage.arrayMaskViews()[1]->deleteImage();
    collage.arrayMaskViews()[2]->setImage(photos[1], std::nullopt, true);
    collage.keepCurrentImages();
    collage.clearCells();
    ASSERT_TRUE(collage.setLayoutData(fixtureSvg("mixed.svg")));
    collage.layoutIfNeeded();
    collage.assignImages();
    ASSERT_EQ(collage.arrayMaskViews().size(), 4u);
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), photos[0]);
    EXPECT_EQ(collage.arrayMaskViews()[1]->image(), photos[1]);
    EXPECT_EQ(collage.arrayMaskViews()[2]->image(), nullptr);
}

TEST(CollageViewTest, ChosenPhotosFillTheTappedCellThenTheEmptyOnes)
{
    CollageScene scene("three-cells.svg");
    auto& collage = *scene.collage;
    auto& appData = shell::AppData::shared();
    auto savedLimit = appData.collageImageSelectionLimit();
    appData.setCollageImageSelectionLimit(8);
    EXPECT_EQ(collage.multiSelectionCount(), 3);
    appData.setCollageImageSelectionLimit(2);
    EXPECT_EQ(collage.multiSelectionCount(), 2);
    appData.setCollageImageSelectionLimit(savedLimit);
    auto existing = picture(10, 10, gfx::Color::black());
    collage.arrayMaskViews()[0]->setImage(existing, std::nullopt, true);
    collage.maskViewDidSelectAddPhoto(*collage.arrayMaskViews()[2]);
    std::vector<Ref<gfx::Image>> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(picture(10 + i, 10, gfx::Color::white()));
    collage.didChooseMultiImages(photos);
    EXPECT_EQ(collage.arrayMaskViews()[2]->image(), photos[0]);
    EXPECT_EQ(collage.arrayMaskViews()[1]->image(), photos[1]);
    EXPECT_EQ(collage.arrayMaskViews()[0]->image(), existing);
    EXPECT_EQ(collage.selectedMaskView(), collage.arrayMaskViews()[2]);
}

TEST(CollageViewTest, CellRecordsRestoreByTheirHotspotNumber)
{
    testing_support::TempHome home;
    CollageScene scene("three-cells.svg");
    auto& collage = *scene.collage;
    base::Json items = base::Json::array({
        { { "hotspot", 1 }, { "width", 100 }, { "height", 50 }, { "x", 20 }, { "y", 30 }, { "alpha", 1 } },
        { { "hotspot", 3 }, { "width", 60 }, { "height", 40 }, { "x", 5 }, { "y", 6 }, { "alpha", 0.5 } },
        { { "hotspot", 0 }, { "width", 1 } },
        { { "hotspot", 9 }, { "width", 1 } },
        { { "hotspot", "2" }, { "width", 1 } },
        "not a record",
    });
    collage.restoreCells(items, "p", 0.5, true);
    auto bounds0 = collage.arrayMaskViews()[0]->imageView()->bounds();
    EXPECT_DOUBLE_EQ(bounds0.width(), 50);
    EXPECT_DOUBLE_EQ(collage.arrayMaskViews()[0]->imageView()->center().x, 10);
    EXPECT_DOUBLE_EQ(collage.arrayMaskViews()[2]->imageView()->alpha(), 0.5);
    // The untouched cell keeps its own photo view size.
    EXPECT_NE(collage.arrayMaskViews()[1]->imageView()->bounds().width(), 1);
}

// A filled collage as it draws: photos inside the shrunk shapes, the collage colour in the gaps, empty cells
// dark. VANTOR_SCREENSHOT_DIR keeps the picture for a look.
TEST(CollageViewTest, AFilledCollageDrawsPhotosInsideItsCells)
{
    CollageScene scene("three-cells.svg", { 0, 0, 300, 200 });
    auto& collage = *scene.collage;
    collage.setBackgroundColor(gfx::Color(1, 0.5, 0, 1));
    collage.setSpacingValue(0.2);
    collage.setCornerValue(0.2);
    collage.layoutIfNeeded();
    collage.arrayMaskViews()[0]->setImage(picture(60, 80, gfx::Color(1, 0, 0, 1)), std::nullopt, true);
    collage.arrayMaskViews()[2]->setImage(picture(80, 40, gfx::Color(0, 0, 1, 1)), std::nullopt, true);
    scene.loop.advance(0.1);
    auto image = snapshotImage(collage);
    ASSERT_TRUE(image);
    editor_testing::keepForALook(*image, "collage-filled.png");
    double scale = image->scale();
    auto at = [&](double x, double y) { return image->pixelAt(int(x * scale), int(y * scale)); };
    // Cell 0 is (0, 0, 150, 200); spacing 0.2 leaves a margin of 7.5 x 10 points.
    EXPECT_EQ(at(75, 100).r, 255);
    EXPECT_EQ(at(75, 100).b, 0);
    EXPECT_NEAR(at(3, 100).g, 128, 1) << "the collage colour shows in the gap";
    EXPECT_EQ(at(225, 50).r, 37) << "an empty cell is dark";
    EXPECT_EQ(at(225, 150).b, 255);
}
