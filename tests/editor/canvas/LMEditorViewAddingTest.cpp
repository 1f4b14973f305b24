/*
 * Tests that adding pictures, GIFs, SVG stickers and copies to an editor canvas gives objects of
 * the right size, place, selection and undo record. Most tests build a fresh canvas with a 1000 x
 * 800 object layer, add through `objects()`, a notification or the canvas itself, then read back
 * the object list, the layer's subviews and the backup steps. The expected numbers all follow from
 * that layer size, whose centre is (500, 400). GIF objects come from a function the test installs
 * in the shared document registry, so no real GIF has to be decoded. Sticker tests that must
 * succeed put the SVG bytes in the image cache first, so nothing is downloaded.
 */
#include "editor/LMEditorView.h"

#include <functional>

#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "platform/kit/ImageCache.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/FakeWebService.h"

namespace {

using namespace editor_canvas_test;

// Drawn at 200 x 100. The same bytes are stored in the cache and later compared with the object's
// `svgData`, so a sticker that was re-encoded on the way would fail the comparison.
constexpr const char* kSticker
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#e33"/></svg>)";

// GIF objects made by the test's function, which is given the GIF's web address.
class TestGifs final : public LMStageRecordHooks::GifObjects {
public:
    using Make = std::function<Ref<LMObjectView>(const std::optional<std::string>& webUrl)>;
    // The function is called on each `make`, so whatever it captures by reference must outlive the
    // registration that holds this object.
    explicit TestGifs(Make make)
        : m_make(std::move(make))
    {
    }
    // Only the web address is passed on; the host, the GIF data and the flag are ignored. A null
    // result from the function is returned as it is, which lets a test stand in for data that
    // cannot be read.
    Ref<LMObjectView> make(
        CanvasDocumentHost&, const std::string&, const std::optional<std::string>& webUrl, bool) const override
    {
        return m_make(webUrl);
    }

private:
    Make m_make;
};

// The caller has to keep the returned registration in a local for as long as its GIF function is
// wanted; the tests use block scope to swap one function for another.
LMStageRecordHooks::Registration<LMStageRecordHooks::GifObjects> installGifs(TestGifs::Make make)
{
    return LMDocumentRegistry::shared().stageRecords().install<LMStageRecordHooks::GifObjects>(
        std::make_shared<TestGifs>(std::move(make)));
}

class LMEditorViewAddingTest : public CanvasTest {
protected:
    // A photo canvas whose object layer is exactly 1000 x 800 points.
    Ref<LMEditorView> wideCanvas()
    {
        // The 500 x 400 photo has the same 5:4 shape as the 1000 x 800 area, so it can fill it
        // with no margin on either side.
        auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(500, 400), { 1000, 800 });
        // Checked here because every expected size and centre below is worked out from it. It is
        // an EXPECT since the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(canvas->imgView()->bounds().size, (gfx::Size { 1000, 800 }));
        return canvas;
    }

    // The list must not be empty, and its last entry must be an image object: the cast to a
    // reference throws `std::bad_cast` for another kind. The reference does not keep the object
    // alive, so use it only while the canvas still holds the object.
    static LMImageObjectView& lastObject(LMEditorView& canvas)
    {
        return dynamic_cast<LMImageObjectView&>(*canvas.objects().arrayObjects().back());
    }
};

TEST_F(LMEditorViewAddingTest, GraphicsAreSizedFromTheContainerAndCentred)
{
    struct Case {
        const char* name;
        int width, height;
        bool isLarge;
        std::optional<gfx::Rect> placement;
        gfx::Size frame;
        gfx::Point center;
    };
    // Frames are the picture plus 30 points each way. Small graphics take 0.4 of the width: 400 x
    // 200 gives 400 x 200, so 430 x 230. For 200 x 500 that width would need a height of 1000,
    // over 800, so the height becomes 0.4 of 800 = 320 and the width 128, giving 158 x 350. A
    // height of exactly 800 is still allowed. Large takes 0.8 of the width: 800 x 400. A placement
    // sets the picture's own rectangle: 100 x 50 at (10, 20) has its centre at (60, 45).
    const Case cases[] = {
        { "wide, small", 400, 200, false, std::nullopt, { 430, 230 }, { 500, 400 } },
        { "too high by width: height first", 200, 500, false, std::nullopt, { 158, 350 }, { 500, 400 } },
        { "exactly the container's height is kept", 200, 400, false, std::nullopt, { 430, 830 }, { 500, 400 } },
        { "large", 400, 200, true, std::nullopt, { 830, 430 }, { 500, 400 } },
        { "placed", 400, 200, false, gfx::Rect { 10, 20, 100, 50 }, { 130, 80 }, { 60, 45 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = wideCanvas();
        auto object = canvas->objects().addGraphicImage(
            makeImage(c.width, c.height), c.isLarge, false, std::nullopt, c.placement);
        // Fatal, because the lines below dereference the object; a failure ends the whole test,
        // not just this case.
        ASSERT_TRUE(object);
        EXPECT_NEAR(object->bounds().size.width, c.frame.width, 1e-9);
        EXPECT_NEAR(object->bounds().size.height, c.frame.height, 1e-9);
        EXPECT_EQ(object->center(), c.center);
        EXPECT_EQ(canvas->imgView()->subviews().back(), object) << "on top";
        EXPECT_EQ(canvas->objects().activeObjectView(), object) << "selected";
        // A person's addition is one step on the canvas's stack; a large graphic is one a canvas opens with.
        const auto& steps = canvas->mainBackupManager()->pathArray;
        // Must be fatal too, as `steps[0]` is read next and would be out of range on an empty
        // list.
        ASSERT_EQ(steps.size(), c.isLarge ? 0u : 1u);
        if (!c.isLarge) {
            EXPECT_EQ(steps[0]->type, LMBackupType::add_object);
            EXPECT_EQ(std::any_cast<Ref<LMObjectView>>(steps[0]->previous), object);
        }
    }
}

TEST_F(LMEditorViewAddingTest, PickedPhotoTakesHalfTheWidthWhateverItsHeight)
{
    auto canvas = wideCanvas();
    // The width is half of 1000, so 500, and the height follows as 1000. That is more than the
    // layer's 800, yet it is not reduced as a graphic's would be; with the 30 points added the
    // frame is 530 x 1030.
    canvas->objects().addPhotoObject(makeImage(300, 600), std::nullopt);
    auto& object = lastObject(*canvas);
    EXPECT_EQ(object.bounds().size, (gfx::Size { 530, 1030 }));
    EXPECT_EQ(object.center(), (gfx::Point { 500, 400 }));
    canvas->applyPickedPhoto(makeImage(10, 10), std::string("https://example.invalid/p.png"));
    EXPECT_TRUE(canvas->document().hasEdits());
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 2u);
}

TEST_F(LMEditorViewAddingTest, EmptyPicturesAddNothing)
{
    auto canvas = wideCanvas();
    // A null image gives a null object back. The calls after it are judged by the list staying
    // empty, which also covers text that does not parse as SVG.
    EXPECT_FALSE(canvas->objects().addGraphicImage(nullptr, false, false, std::nullopt));
    canvas->objects().addPhotoObject(nullptr, std::nullopt);
    canvas->objects().addSVGData("", false, false, std::nullopt);
    canvas->objects().addSVGData("not svg", false, false, std::nullopt);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty());
}

TEST_F(LMEditorViewAddingTest, PickedGraphicNotificationAddsAnImageAndSelectingDeselectsTheOthers)
{
    auto canvas = wideCanvas();
    // The canvas is never called directly here: it has to be alive and listening when the
    // notification is posted. The second post should leave the first object in the list but take
    // the selection from it.
    base::NotificationCenter::defaultCenter().post("LM_selectedGraphicItemNotification", makeImage(100, 100));
    base::NotificationCenter::defaultCenter().post("LM_selectedGraphicItemNotification", makeImage(100, 50));
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 2u);
    EXPECT_FALSE(dynamic_cast<LMObjectView&>(*canvas->objects().arrayObjects()[0]).isSelected());
    EXPECT_TRUE(dynamic_cast<LMObjectView&>(*canvas->objects().arrayObjects()[1]).isSelected());
}

TEST_F(LMEditorViewAddingTest, CachedSvgStickerIsAddedWithItsSourceAndRecordedAsRecent)
{
    auto canvas = wideCanvas();
    std::string url = "https://stickers.invalid/cat.svg";
    // Stored under the key made from the same address that is picked below, so the sticker is
    // found on disk and is in the list as soon as `addGraphicItem` returns.
    ASSERT_TRUE(kit::ImageCache::shared().storeDataToDisk(kSticker, kit::ImageCache::cacheKey(url)).hasValue());
    canvas->objects().addGraphicItem(base::Json { { "url", url }, { "isBasicShape", false } }, false);
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
    auto& object = lastObject(*canvas);
    EXPECT_EQ(object.svgData, std::string(kSticker)) << "the SVG colour screen recolours from these bytes";
    EXPECT_EQ(object.imageWebUrl(), url);
    EXPECT_TRUE(canvas->document().hasEdits());
    EXPECT_FALSE(LMProgressHUD::isShowing());
    auto recent = LMRecentManager::shared().getRecentStickers(std::nullopt);
    // Expecting exactly one entry relies on the recent list being empty when the test starts.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0]->url, url);
}

// Only https addresses are fetched: plain http and other schemes end quietly without a request.
TEST_F(LMEditorViewAddingTest, GraphicsAreFetchedOnlyOverHttps)
{
    testing_support::FakeWebService service;
    auto canvas = wideCanvas();
    // The upper-case extension is included so that an SVG address is held to the same rule however
    // its ending is written.
    for (const char* path : { "/a.png", "/b.svg", "/c.SVG" })
        canvas->objects().addGraphicItem(base::Json { { "url", service.url(path) } }, false);
    canvas->objects().downloadGraphic(std::string("file:///etc/passwd"), false, false);
    // Gives a delayed request time to reach the service before the count is read; checking at once
    // could pass too early.
    advance(0.5);
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty());
    EXPECT_FALSE(LMProgressHUD::isShowing());
}

TEST_F(LMEditorViewAddingTest, GifDataGoesThroughTheGifKindOnly)
{
    auto canvas = wideCanvas();
    {
        // The registration ends with this block, so the next one installs its own function with
        // nothing left over from this one.
        auto unreadable = installGifs([](const std::optional<std::string>&) { return nullptr; });
        canvas->objects().addGraphicItem(base::Json { { "gifData", "GIF89a" } }, false);
    }
    EXPECT_TRUE(canvas->objects().arrayObjects().empty()) << "no GIF made, no object";
    // Starts with a value the canvas would not pass, so finding `nullopt` later proves that the
    // function was really called.
    std::optional<std::string> seenUrl = "unset";
    {
        auto recording = installGifs([&](const std::optional<std::string>& webUrl) {
            seenUrl = webUrl;
            return LMObjectView::create({ 0, 0, 60, 60 });
        });
        canvas->objects().addGraphicItem(base::Json { { "gifData", "GIF89a" } }, false);
    }
    // One object in total: the first attempt left nothing behind and the second added its result.
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
    EXPECT_EQ(seenUrl, std::nullopt) << "a GIF without a URL has no web address";
    // The view was made at the origin with its centre at (30, 30), so the canvas must have moved
    // it.
    EXPECT_EQ(canvas->objects().arrayObjects()[0]->center(), (gfx::Point { 500, 400 }));
}

TEST_F(LMEditorViewAddingTest, DuplicateCentresASelectedCopyInFront)
{
    struct Case {
        const char* name;
        gfx::Point original;
        gfx::Point copy;
    };
    // The copy goes to (500, 400) unless the original is already there; then it is shifted by 20
    // points each way to (520, 420).
    const Case cases[] = {
        { "moved to a corner: the copy at the centre", { 50, 60 }, { 500, 400 } },
        { "at the centre: the copy beside it, not hidden over it", { 500, 400 }, { 520, 420 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = wideCanvas();
        auto original = canvas->objects().addGraphicImage(makeImage(100, 100), false, false, std::nullopt);
        original->setCenter(c.original);
        // A second graphic lies over the original and takes the selection, so the copy being in
        // front is a real result. Its different shape, 430 x 230 against 430 x 430, also shows
        // that the copy was made from the original.
        canvas->objects().addGraphicImage(makeImage(100, 50), false, false, std::nullopt);
        // `duplicateObject` takes no argument and works on the active object, so the original has
        // to be selected again first.
        canvas->objects().setActiveObjectView(original);
        canvas->objects().duplicateObject();
        ASSERT_EQ(canvas->objects().arrayObjects().size(), 3u);
        auto copy = canvas->objects().arrayObjects().back();
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->center(), c.copy);
        EXPECT_EQ(original->center(), c.original);
        EXPECT_EQ(canvas->imgView()->subviews().back(), copy);
        EXPECT_EQ(canvas->objects().activeObjectView(), copy);
        EXPECT_EQ(copy->bounds().size, original->bounds().size);
        const auto& steps = canvas->mainBackupManager()->pathArray;
        ASSERT_EQ(steps.size(), 3u) << "the two additions and the copy";
        EXPECT_EQ(steps.back()->type, LMBackupType::add_object);
        // For a copy the new object is read from the step's `after`, while for an added graphic it
        // is read from `previous`. Code that handles `add_object` steps has to allow for both.
        EXPECT_EQ(std::any_cast<Ref<LMObjectView>>(steps.back()->after), copy);
    }
}

// A design past the maximum could be saved but never opened again: at the maximum every way of adding refuses,
// says why, and leaves the canvas as it was; one below, adding still works.
TEST_F(LMEditorViewAddingTest, AddingPastTheMaximumIsRefusedWithTheReason)
{
    // Held for the whole test, so the GIF case has an object to add when there is still room.
    auto gifs = installGifs([](const std::optional<std::string>&) { return LMObjectView::create({ 0, 0, 60, 60 }); });
    std::string cached = "https://stickers.invalid/full.svg";
    ASSERT_TRUE(kit::ImageCache::shared().storeDataToDisk(kSticker, kit::ImageCache::cacheKey(cached)).hasValue());
    struct Case {
        const char* name;
        std::function<void(LMEditorView&)> add;
        // A fetch is not run here: only its refusal at the maximum is looked at.
        bool fetches { false };
    };
    // Each entry is run twice, once with one place free and once with none. The fetching entry
    // skips the first run, and a plain view takes the last place instead.
    const Case cases[] = {
        { "graphic",
            [](LMEditorView& c) { c.objects().addGraphicImage(makeImage(40, 40), false, false, std::nullopt); } },
        { "photo", [](LMEditorView& c) { c.objects().addPhotoObject(makeImage(40, 40), std::nullopt); } },
        { "cut-out", [](LMEditorView& c) { c.objects().placeCutoutImage(makeImage(40, 40), false, true); } },
        { "GIF", [](LMEditorView& c) { c.objects().addGIFObject("GIF89a", std::nullopt, false); } },
        { "SVG sticker", [](LMEditorView& c) { c.objects().addSVGData(kSticker, false, false, std::nullopt); } },
        { "picked sticker",
            [&](LMEditorView& c) {
                c.objects().addGraphicItem(base::Json { { "url", cached } }, false);
            } },
        { "graphic download",
            [](LMEditorView& c) {
                c.objects().downloadGraphic(std::string("https://stickers.invalid/a.png"), false, false);
            },
            true },
        { "placed object",
            [](LMEditorView& c) {
                c.objects().placeNewObject(LMObjectView::create({ 0, 0, 60, 60 }), { 5, 5 });
            } },
        { "duplicate", [](LMEditorView& c) { c.objects().duplicateObject(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host belongs to the fixture and is shared by all cases, so refusals from an earlier
        // case would spoil the counts below.
        m_host->refusals.clear();
        auto canvas = wideCanvas();
        auto original = canvas->objects().addGraphicImage(makeImage(100, 100), false, false, std::nullopt);
        ASSERT_TRUE(original);
        canvas->objects().setActiveObjectView(original);
        {
            // Keeps the list's changes held while thousands of views are added, and ends with the
            // block, before the addition being tested.
            LMCanvasObjects::HeldListChanges together(canvas->objects());
            // The original already counts as one, so the loop fills up to one short of the
            // maximum. Plain 1 x 1 views are enough, since only the number of entries matters.
            while (canvas->objects().arrayObjects().size() < LMCanvasDocument::kMaxCanvasObjects - 1)
                canvas->objects().addToArrayObjects(ui::View::create({ 0, 0, 1, 1 }));
        }
        // One below the maximum the addition is made.
        if (c.fetches)
            canvas->objects().addToArrayObjects(ui::View::create({ 0, 0, 1, 1 }));
        else
            c.add(*canvas);
        EXPECT_EQ(canvas->objects().arrayObjects().size(), LMCanvasDocument::kMaxCanvasObjects);
        EXPECT_TRUE(m_host->refusals.empty());
        // The addition just made may have taken the selection. The original is selected again so
        // that the duplicate case has a source and the later check can tell whether a refused
        // addition changed the selection.
        canvas->objects().setActiveObjectView(original);
        // Layers and steps are counted only now, after the last permitted addition, so any
        // difference afterwards comes from the refused call alone.
        auto layers = canvas->imgView()->subviews().size();
        auto steps = canvas->mainBackupManager()->pathArray.size();
        LMProgressHUD::resetCountsForTesting();

        c.add(*canvas);
        EXPECT_EQ(canvas->objects().arrayObjects().size(), LMCanvasDocument::kMaxCanvasObjects);
        EXPECT_EQ(canvas->imgView()->subviews().size(), layers) << "nothing half-added";
        EXPECT_EQ(canvas->mainBackupManager()->pathArray.size(), steps);
        EXPECT_EQ(LMProgressHUD::showCountForTesting(), 0) << "nothing fetched";
        EXPECT_EQ(canvas->objects().activeObjectView(), original) << "the selection stays";
        // One refused call must give exactly one message, and the message has to name the limit.
        ASSERT_EQ(m_host->refusals.size(), 1u);
        EXPECT_NE(m_host->refusals[0].find("10,000 objects"), std::string::npos) << m_host->refusals[0];
        LMProgressHUD::dismiss();
    }
}

} // namespace
