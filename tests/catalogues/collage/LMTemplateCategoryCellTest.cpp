// The home's template category row: how many thumbnails it shows, how high its strip is, and what it tells the
// home.
#include "catalogues/screens/LMTemplateCategoryCell.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "controls/LMListRows.h"
#include "platform/cloud/Analytics.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ImageCache.h"
#include "platform/net/LocalService.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Screen.h"
#include "services/BundledContentService.h"
#include "shell/AppData.h"
#include "tests/catalogues/collage/CollageScreenTest.h"

namespace {

using collage_screens_test::CollageScreenTest;

// Builds count templates with ids "t0", "t1" and so on, all of one thumbnail size. Tests that need
// an odd one change it in the returned copy.
shell::LMTemplateCategory categoryOf(size_t count, double width, double height, const std::string& name = "Cats")
{
    shell::LMTemplateCategory category;
    category.name = name;
    for (size_t i = 0; i < count; ++i) {
        shell::LMTemplate item;
        item.templateID = "t" + std::to_string(i);
        item.src = "https://example.invalid/t" + std::to_string(i) + ".json";
        item.caption = "Template " + std::to_string(i);
        item.thumbnailWidth = width;
        item.thumbnailHeight = height;
        category.templateList.templates.push_back(item);
    }
    return category;
}

// Keeps the names and ids in the order they arrive, so a test can check both what was reported and
// that nothing else was.
class RecordingDelegate final : public LMTemplateCategoryCellDelegate {
public:
    void didTapSeeAll(const shell::LMTemplateCategory& category) override { seeAll.push_back(category.name); }
    void didSelectTemplate(const shell::LMTemplate& item) override { selected.push_back(item.templateID); }
    std::vector<std::string> seeAll;
    std::vector<std::string> selected;
};

class LMTemplateCategoryCellTest : public CollageScreenTest { };

TEST_F(LMTemplateCategoryCellTest, ShowsAtMostFifteenThumbnailsInAStripShapedByTheFirst)
{
    struct Case {
        const char* name;
        size_t templates;
        double width;
        double height;
        ui::Screen::Configuration screen;
        size_t shown;
        double stripHeight;
    };
    // Portrait thumbnails are 130 wide, so 1080 by 1920 gives a strip about 231.1 high. Landscape
    // starts from a height of 150, which makes 1920 by 1080 about 266.7 wide. That passes two
    // thirds of a 390 point phone, 260, so the height drops to 260 * 1080 / 1920 = 146.25, while
    // the pad keeps 150. An empty category or a first thumbnail without any size falls back to
    // 130.
    const Case cases[] = {
        { "forty portrait templates", 40, 1080, 1920, ui::Screen::Configuration::phone(), 15, 130.0 * 1920 / 1080 },
        { "three templates", 3, 1080, 1920, ui::Screen::Configuration::phone(), 3, 130.0 * 1920 / 1080 },
        { "no template", 0, 0, 0, ui::Screen::Configuration::phone(), 0, 130 },
        { "landscape wider than two thirds of a phone", 2, 1920, 1080, ui::Screen::Configuration::phone(), 2, 146.25 },
        { "landscape on a pad", 2, 1920, 1080, ui::Screen::Configuration::pad(), 2, 150 },
        { "a first thumbnail without size", 2, 0, 0, ui::Screen::Configuration::phone(), 2, 130 },
        { "landscape without height", 2, 300, 0, ui::Screen::Configuration::phone(), 2, 150 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the row is made and configured, since the two landscape cases differ in
        // nothing but the screen.
        ui::Screen::main().configure(c.screen);
        auto row = LMTemplateCategoryCell::create();
        row->configure(categoryOf(c.templates, c.width, c.height));
        EXPECT_EQ(row->itemCount, c.shown);
        // The collection view asks its data source, not itemCount, so the cap of fifteen has to
        // hold in both places.
        EXPECT_EQ(row->itemCollectionView->dataSource()->numberOfItems(*row->itemCollectionView, 0), c.shown);
        EXPECT_NEAR(row->layoutHeightCollection, c.stripHeight, 0.01);
        EXPECT_EQ(row->lblCategory().text(), "Cats");
    }
    // The main screen is shared by the whole process, so the phone is put back for whatever runs
    // next.
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
}

TEST_F(LMTemplateCategoryCellTest, ItemsTakeTheStripHeightAndTheirOwnShape)
{
    auto category = categoryOf(2, 1080, 1920);
    // A width of zero leaves the second template without a shape to scale.
    category.templateList.templates[1].thumbnailWidth = 0;
    auto row = LMTemplateCategoryCell::create();
    row->setFrame({ 0, 0, 390, 400 });
    row->configure(category);
    // The strip has its height only after this layout, and the item sizes below are worked out
    // from that height.
    row->layoutIfNeeded();
    auto& strip = *row->itemCollectionView;
    double height = strip.bounds().height();
    // With a strip of no height, the proportional width expected below would be zero and prove
    // nothing.
    ASSERT_GT(height, 0);
    auto first = row->collectionViewSizeForItem(strip, strip.collectionViewLayout(), { 0, 0 });
    auto second = row->collectionViewSizeForItem(strip, strip.collectionViewLayout(), { 0, 1 });
    auto beyond = row->collectionViewSizeForItem(strip, strip.collectionViewLayout(), { 0, 5 });
    // The width follows the thumbnail's proportions at the strip's height: a strip 192 high would
    // give an item 108 wide.
    EXPECT_NEAR(first->width, height * 1080 / 1920, 1e-9);
    // An item without a usable shape, and one beyond the end of the list, is 1 point wide instead
    // of zero, at full strip height.
    EXPECT_EQ(*second, (gfx::Size { 1, height }));
    EXPECT_EQ(*beyond, (gfx::Size { 1, height }));
}

TEST_F(LMTemplateCategoryCellTest, SizeConstantsFollowTheEdition)
{
    struct Case {
        shell::LM_APP_TARGET edition;
        double minWidth;
        double minHeight;
    };
    for (const auto& c : { Case { shell::LM_APP_TARGET::_VANTOR, 130, 150 },
             Case { shell::LM_APP_TARGET::_Facette, 75, 75 }, Case { shell::LM_APP_TARGET::_Glyphor, 90, 90 } }) {
        SCOPED_TRACE(std::string(shell::rawValue(c.edition)));
        // The edition is set before the row is created, so the row under test is made entirely
        // under it.
        shell::AppData::shared().appTarget = c.edition;
        auto row = LMTemplateCategoryCell::create();
        EXPECT_EQ(row->kMinWidth, c.minWidth);
        EXPECT_EQ(row->kMinHeight, c.minHeight);
        // With no template to take a shape from, the strip height equals the minimum width, not
        // the minimum height: 130 and not 150 for the first edition.
        row->configure(categoryOf(0, 0, 0));
        EXPECT_EQ(row->layoutHeightCollection, c.minWidth);
    }
    // The edition is shared state. The strip heights expected elsewhere in these tests, 130 and
    // 150, are the ones of this edition.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
}

TEST_F(LMTemplateCategoryCellTest, TellsTheDelegateAndRecordsTheChosenTemplate)
{
    auto sink = std::make_shared<cloud::RecordingAnalyticsSink>();
    cloud::Analytics::shared().addSinkForTesting(sink);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto row = LMTemplateCategoryCell::create();
    // The row does not own its delegate: the member is a weak pointer, so the local shared pointer
    // has to live as long as the row reports to it.
    row->delegate = delegate;
    row->onSeeAll();
    EXPECT_TRUE(delegate->seeAll.empty()) << "a row never configured has no category";

    row->configure(categoryOf(3, 100, 100, "Memes"));
    row->onSeeAll();
    EXPECT_EQ(delegate->seeAll, (std::vector<std::string> { "Memes" }));
    row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 2 });
    // There are only three templates, so item 7 must reach neither the delegate nor the analytics.
    // That is why one id and one event are expected after two selections.
    row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 7 });
    EXPECT_EQ(delegate->selected, (std::vector<std::string> { "t2" }));
    auto events = sink->events();
    // Done before the ASSERT below, because a failing ASSERT returns at once and would leave the
    // sink attached to the shared analytics. The events were copied out beforehand.
    cloud::Analytics::shared().removeSinkForTesting(sink);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "content_template");
    EXPECT_EQ(events[0].parameters.value("content_id", ""), "t2");
    EXPECT_EQ(events[0].parameters.value("content_category", ""), "Memes");
}

TEST_F(LMTemplateCategoryCellTest, TheHomeGetsOneRowPerTemplateCategory)
{
    using controls::LMHomeRowRegistry;
    EXPECT_TRUE(LMHomeRowRegistry::hasTemplateCategoryRow()) << "registered with the collage screens";
    auto table = ui::TableView::create({ 0, 0, 390, 600 });
    // The row is made through the registry, as the home would do it, with the start screen playing
    // the home.
    auto cell = LMHomeRowRegistry::makeCategoryRow(
        *table, LMHomeRowRegistry::RemoteCategory(categoryOf(4, 1080, 1080, "Party")), *start);
    auto* row = dynamic_cast<LMTemplateCategoryCell*>(cell.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->itemCount, 4u);
    EXPECT_TRUE(row->delegate.lock()) << "the home is the row's delegate";
    // Without the template chooser the home's see-all opens nothing.
    row->onSeeAll();
    EXPECT_FALSE(presented());
    bool opened = false;
    // The home is compared by address and the category by name, so opened becomes true only if the
    // row hands on exactly the ones it was made with.
    auto opener = LMTemplateCategoryCell::templateListOpener().install(
        [&](ui::ViewController& home, const shell::LMTemplateCategory& category, bool) {
            opened = &home == start.get() && category.name == "Party";
        });
    row->onSeeAll();
    EXPECT_TRUE(opened);
}

// A bundled template's row item shows the small thumbnail, or the thumbnail when the small one does not load;
// any other thumbnail is asked for as it is.
TEST_F(LMTemplateCategoryCellTest, BundledTemplatesShowTheirSmallThumbnails)
{
    // Makes a 4 by 4 picture of a single colour. Every byte starts at 255 and each fourth one, the
    // red, is replaced; a row is 4 pixels of 4 bytes, hence the 16. The red value later tells
    // which file a picture came from.
    auto imageOf = [](uint8_t red) {
        std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = red;
        return gfx::Image::fromRGBA(pixels.data(), { 4, 4 }, 16, gfx::AlphaFormat::Straight).value();
    };
    auto pngOf = [&](uint8_t red) {
        auto png = gfx::encodePng(*imageOf(red));
        return std::string(png.value().begin(), png.value().end());
    };
    // Lossless, so that the red value survives encoding and can be compared exactly at the end.
    auto webpOf = [&](uint8_t red) {
        auto webp = gfx::encodeLosslessWebp(*imageOf(red));
        return std::string(webp.value().begin(), webp.value().end());
    };
    // Template a has both pictures, with different reds (200 and 10), b has only the full
    // thumbnail, and c is a sticker with no small version. A request for any other path is
    // answered with 404.
    const std::string templates = "/files/content/catalogue/templates/";
    const std::map<std::string, std::string> files { { templates + "a.png", pngOf(200) },
        { templates + "a.small.webp", webpOf(10) }, { templates + "b.png", pngOf(100) },
        { "/files/content/catalogue/stickers/c.png", pngOf(50) } };
    // Pictures an earlier test in this process loaded would be served from memory, unasked.
    kit::ImageCache::shared().clearMemory();
    // Asked on the network's threads, several at once.
    std::mutex askedLock;
    std::vector<std::string> asked;
    // Returns a copy made under the lock, so the test can read it while the service's threads go
    // on adding paths.
    auto askedSoFar = [&] {
        std::lock_guard lock(askedLock);
        return asked;
    };
    auto served
        = net::LocalService::install(std::string(services::kBundledServiceHost), [&](const net::Request& request) {
              // Cuts off the service address, leaving a path that starts with "/files" like the
              // keys of the map.
              auto path = request.url.substr(services::kBundledServiceUrl.size());
              {
                  std::lock_guard lock(askedLock);
                  asked.push_back(path);
              }
              net::Response response;
              auto found = files.find(path);
              // The 404 for "b.small.webp" is what makes the row fall back to "b.png".
              response.statusCode = found == files.end() ? 404 : 200;
              response.body = found == files.end() ? std::string() : found->second;
              return response;
          });
    auto category = categoryOf(3, 1080, 1080, "Small");
    const char* thumbnails[] = { "templates/a.png", "templates/b.png", "stickers/c.png" };
    for (size_t i = 0; i < 3; ++i)
        category.templateList.templates[i].thumbnail
            = std::string(services::kBundledServiceUrl) + "/files/content/catalogue/" + thumbnails[i];
    auto row = LMTemplateCategoryCell::create();
    row->setFrame({ 0, 0, 390, 190 });
    start->view().addSubview(row);
    row->configure(category);
    // The row is laid out first, then the strip, whose cells are placed within the frame the row
    // has given it.
    row->layoutIfNeeded();
    row->itemCollectionView->layoutIfNeeded();
    // Gives nullptr when the cell, its image view or the picture is not there yet, so it can be
    // polled while pictures load. The image view is found by its tag, 100.
    auto shownBy = [&](size_t item) -> Ref<gfx::Image> {
        auto* cell = row->itemCollectionView->cellForItem({ 0, item });
        auto* view = cell ? dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(100)) : nullptr;
        return view ? view->image() : nullptr;
    };
    // The fallback's answer is decoded after its request is seen: wait for every picture, not the requests.
    ASSERT_TRUE(loop.runUntil([&] { return askedSoFar().size() >= 4 && shownBy(0) && shownBy(1) && shownBy(2); }, 60));
    // Lets the loop run on after the pictures are in, so that a superfluous request, such as one
    // for "a.png", would also be in the list compared below.
    settle();

    auto seen = askedSoFar();
    // The requests come from several threads in no fixed order, so they are sorted to match the
    // expected list.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
        (std::vector<std::string> { "/files/content/catalogue/stickers/c.png", templates + "a.small.webp",
            templates + "b.png", templates + "b.small.webp" }));
    for (auto [item, red] : { std::pair { 0, 10 }, std::pair { 1, 100 }, std::pair { 2, 50 } }) {
        SCOPED_TRACE(item);
        auto image = shownBy(size_t(item));
        ASSERT_TRUE(image);
        // The whole picture has one colour, so a single pixel is enough. Red 10 for the first item
        // shows that the small file was used and not "a.png" with 200.
        EXPECT_EQ(image->pixelAt(1, 1).r, red);
    }
}

} // namespace
