/*
 * Exports canvases as still pictures and checks their size, their look and that the canvas is left
 * as it was. canvasWith builds a settled canvas with one rotated sticker, and exportStill runs one
 * export and hands back its picture. Depending on mode and design, the export renders plainly or
 * enlarges the live views to 2000 pixels, renders and shrinks them back. ExportProbe objects
 * record their geometry at both of those steps, so the tests can see the enlarged state from
 * inside a call that has already undone it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMMemeExportGeometry.h"
#include "editor/LMPaintLayer.h"
#include "editor/LMProgressHUD.h"
#include "editor/hotspot/LMHotspotView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/Idle.h"

namespace {

using namespace editor_canvas_test;

// The rotated stickers' antialiased edges may land a fraction of a pixel apart: one pixel in a thousand may
// differ.
constexpr testing_support::GoldenTolerance kStillTolerance { .channel = 3, .differingPixelShare = 0.001 };

// An object that notes its geometry and the canvas's frame each time the export resizes it.
class ExportProbe final : public LMImageObjectView {
public:
    // The constructor is private, so this is the way to get a probe. initWithFrame runs once
    // construction is over, when virtual calls already reach the overrides of this class.
    static Ref<ExportProbe> make(LMObjectViewType kind, double marginFactor)
    {
        auto probe = Ref<ExportProbe>(new ExportProbe({ 0, 0, 100, 60 }));
        probe->initWithFrame();
        probe->setObjectViewType(kind);
        probe->marginFactor = marginFactor;
        return probe;
    }
    // Multiplies the handle margin across the width only: a text box with factor 2 keeps 30 points
    // there and 15 in height.
    double exportMarginWidthFactor() const override { return marginFactor; }
    void didResizeForExport() override { note(); }
    void didRestoreAfterExport() override { note(); }
    // The border width is read at the moment of the callback, which reveals the order of the
    // export's steps: it is already scaled only if the borders were changed before the objects.
    // Without a canvas it records -1, which no width set in these tests equals.
    void note()
    {
        auto owner = canvas.lock();
        seen.push_back({ bounds(), center(), owner ? owner->frameLayers().outerBorderWidth() : -1 });
    }
    struct Seen {
        gfx::Rect bounds;
        gfx::Point center;
        double outerBorder;
    };
    // One enlarged export appends two entries, the enlarged geometry first and the restored one
    // second.
    std::vector<Seen> seen;
    double marginFactor { 1 };
    // Weak because the canvas holds the probe among its objects, and a strong reference back would
    // keep both alive.
    WeakRef<LMEditorView> canvas;

private:
    explicit ExportProbe(gfx::Rect frame)
        : LMImageObjectView(frame)
    {
    }
};

class StillExportTest : public CanvasTest {
protected:
    // Inputs must be complete before setupEditor builds the canvas from them. The sticker is added
    // last, so callers find it at the back of the object list, and it is rotated so that the
    // renders contain slanted edges.
    Ref<LMEditorView> canvasWith(shell::LM_MODE mode, gfx::Size photo, bool allowCustom)
    {
        auto canvas = makeCanvas();
        // This is a copy: changes reach the canvas only through setInputs.
        auto inputs = canvas->inputs();
        inputs.mEditMode = mode;
        inputs.image = makeImage(int(photo.width), int(photo.height));
        if (allowCustom)
            inputs.designItem = base::Json { { "item", { { "AllowCustom", true } } } };
        canvas->setInputs(inputs);
        canvas->setupEditor();
        if (mode == shell::LM_MODE::_DESIGN)
            canvas->setupPhotoLayer(photo.width, photo.height);
        // The frame exceeds the 90 x 60 picture by 15 points on each side (120 - 30 and 90 - 30),
        // the same margin an image object keeps when the export enlarges it.
        auto sticker = LMImageObjectView::create({ 0, 0, 120, 90 });
        sticker->setImage(makeImage(90, 60, { 0.9, 0.3, 0.1, 1 }), std::nullopt, false);
        sticker->setCenter({ 120, 100 });
        sticker->setTransform(gfx::AffineTransform::makeRotation(-0.3));
        canvas->imgView()->addSubview(sticker);
        canvas->objects().addToArrayObjects(sticker);
        settle();
        return canvas;
    }
    // Pictures reach the screen once the worker queues are done with them.
    void settle() { testing_support::waitUntilIdle(m_loop); }
    // Gives nullptr unless exactly one result arrived. Results and alerts are cleared first, so
    // what a test reads from the host afterwards belongs to this call. The loop is not run in
    // between: a still export has delivered its result by the time exportContent returns.
    Ref<gfx::Image> exportStill(LMEditorView& canvas)
    {
        m_host->exportResults.clear();
        m_host->exportAlerts.clear();
        canvas.exporter().exportContent();
        if (m_host->exportResults.size() != 1)
            return nullptr;
        EXPECT_EQ(m_host->exportResults.front()->type, LMEditorResultType::image);
        return m_host->exportResults.front()->image;
    }
};

// Enlarging takes design mode, a custom size and a wide enough photo together, and each later case
// drops one of these. A photo 3000 wide still gives 2000, so the enlarged width does not follow
// the photo.
TEST_F(StillExportTest, WidthAndRenderFollowModeAndDesign)
{
    struct Case {
        const char* name;
        shell::LM_MODE mode;
        gfx::Size photo;
        bool allowCustom;
        // Pixel width of the image: 0 means the container's width at the screen's scale.
        int width;
    };
    const Case cases[] = {
        { "wide photo, plain render", shell::LM_MODE::_PHOTO, { 3000, 2000 }, false, 0 },
        { "custom design enlarged to 2000", shell::LM_MODE::_DESIGN, { 3000, 3000 }, true, 2000 },
        { "custom design narrower than the screen renders plainly", shell::LM_MODE::_DESIGN, { 900, 900 }, true, 0 },
        { "custom size in meme mode renders plainly", shell::LM_MODE::_MEME, { 3000, 3000 }, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = canvasWith(c.mode, c.photo, c.allowCustom);
        auto& sticker = *canvas->objects().arrayObjects().back();
        // Frame and bounds are both kept because the sticker is rotated: its frame is the box
        // around the rotated shape, its bounds the unrotated size.
        auto frame = sticker.frame();
        auto bounds = sticker.bounds();
        auto imgBounds = canvas->imgView()->bounds();
        auto image = exportStill(*canvas);
        ASSERT_TRUE(image);
        double scale = ui::Screen::main().scale();
        auto container = canvas->viewMainImageContainer()->frame().size;
        int expected = c.width ? c.width : int(std::lround(container.width * scale));
        EXPECT_NEAR(image->pixelWidth(), expected, 1);
        // The height follows the container's proportions: a container of 400 x 300 exported 2000
        // wide would be 1500 high. One pixel is allowed for rounding.
        EXPECT_NEAR(image->pixelHeight(), std::lround(double(expected) * container.height / container.width), 1);
        // The canvas is as it was.
        EXPECT_EQ(sticker.frame(), frame);
        EXPECT_EQ(sticker.bounds(), bounds);
        EXPECT_EQ(canvas->imgView()->bounds(), imgBounds);
        EXPECT_TRUE(m_host->exportAlerts.empty());
        // Equal counts mean that no cover put up during the export was left on screen.
        EXPECT_EQ(m_host->exportCoverCount, m_host->exportCoverRemovals);
    }
}

// One picture for each of the two render paths, from the same sticker, so a change in only one
// path can be told apart.
TEST_F(StillExportTest, RendersMatchTheGoldenPictures)
{
    auto plain = canvasWith(shell::LM_MODE::_PHOTO, { 1200, 800 }, false);
    auto image = exportStill(*plain);
    ASSERT_TRUE(image);
    EXPECT_TRUE(testing_support::matchesGoldenImage(*image, "editor/export/still-plain.png", kStillTolerance));
    auto enlarged = canvasWith(shell::LM_MODE::_DESIGN, { 3000, 3000 }, true);
    image = exportStill(*enlarged);
    ASSERT_TRUE(image);
    EXPECT_TRUE(testing_support::matchesGoldenImage(*image, "editor/export/still-enlarged.png", kStillTolerance));
}

// Covers the whole round trip of an enlarged export: geometry during the render, exact restoration
// after it, and likeness to the plain render of the same canvas.
TEST_F(StillExportTest, EnlargedRenderGrowsEachObjectAndPutsEverythingBack)
{
    auto canvas = canvasWith(shell::LM_MODE::_DESIGN, { 3000, 3000 }, true);
    // All three values are nonzero, so a border that is not scaled or not put back shows up below.
    canvas->frameLayers().setOuterBorderWidth(4);
    canvas->frameLayers().setInnerBorderWidth(2);
    canvas->frameLayers().setBorderCornerRadius(10);
    // The growth factor is the width of 2000 pixels in points over the container's width. At a
    // screen scale of 2 and a container 400 wide it would be 1000 / 400 = 2.5. It must exceed 1,
    // or the grown and the original geometry could not be told apart.
    double f = (2000 / ui::Screen::main().scale()) / canvas->viewMainImageContainer()->frame().size.width;
    ASSERT_GT(f, 1);

    struct Case {
        const char* name;
        LMObjectViewType kind;
        double marginFactor;
        // The handle margin the kind keeps while its content grows.
        double margin;
        // The same margin across the width, already multiplied by the margin factor: 15 times 2
        // gives 30 for the text box.
        double widthMargin;
    };
    const Case cases[] = {
        { "image object keeps a 15-point margin", LMObjectViewType::image, 1, 15, 15 },
        { "text box keeps its margin twice across", LMObjectViewType::text, 2, 15, 30 },
        { "plain text keeps it once", LMObjectViewType::text, 1, 15, 15 },
        { "other kinds grow whole", LMObjectViewType::mask, 1, 0, 0 },
    };
    std::vector<Ref<ExportProbe>> probes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto probe = ExportProbe::make(cases[i].kind, cases[i].marginFactor);
        probe->canvas = canvas;
        // Each probe gets its own centre and angle, from (60, 300) unrotated to (270, 339) at 0.6
        // radians, so geometry restored to the wrong object cannot pass.
        probe->setCenter({ 60 + 70.0 * double(i), 300 + 13.0 * double(i) });
        probe->setTransform(gfx::AffineTransform::makeRotation(0.2 * double(i)));
        canvas->imgView()->addSubview(probe);
        canvas->objects().addToArrayObjects(probe);
        probes.push_back(probe);
    }
    // Only the real image kind shows a picture: the others stand in for kinds with other margins.
    probes.front()->setImage(makeImage(80, 40, { 0.9, 0.9, 0.1, 1 }), std::nullopt, false);
    auto hotspot = LMHotspotView::create({ 200, 220, 120, 90 });
    hotspot->didChooseImage(makeImage(300, 200, { 0.1, 0.8, 0.2, 1 }), std::nullopt);
    canvas->imgView()->addSubview(hotspot);
    canvas->objects().addToArrayObjects(hotspot);
    settle();

    // Bounds, centre and transform describe a rotated view fully, while its frame alone would give
    // only the surrounding box.
    struct Place {
        gfx::Rect bounds;
        gfx::Point center;
        gfx::AffineTransform transform;
    };
    auto placeOf = [](const ui::View& view) { return Place { view.bounds(), view.center(), view.transform() }; };
    std::vector<Place> before;
    for (const auto& view : canvas->objects().arrayObjects())
        before.push_back(placeOf(*view));
    // The inner view is not in the object list, so the loop over the objects would miss it.
    auto hotspotInner = placeOf(*hotspot->innerView());
    auto containerFrame = canvas->viewMainImageContainer()->frame();
    auto paintFrame
        = canvas->paintLayer().imgPaintBoard() ? canvas->paintLayer().imgPaintBoard()->frame() : gfx::Rect {};
    auto borderFrame = canvas->frameLayers().imgBorderLayer()->frame();
    auto captions = canvas->meme().exportGeometry();
    ASSERT_TRUE(captions.topMemeFont && captions.keepCalmFont) << "a design has hidden captions and block";

    auto image = exportStill(*canvas);
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->pixelWidth(), 2000, 1);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& seen = probes[i]->seen;
        ASSERT_EQ(seen.size(), 2u) << "resized once for the render and once back";
        // Index 0 holds the sticker from canvasWith, so the probes start at 1 and the hotspot
        // comes after them.
        const auto& was = before[i + 1];
        // The content grows by f while the margins on both sides keep their size. With f = 2.5, a
        // width of 100 and a margin of 15, the content of 70 becomes 175 and the whole 205, which
        // equals 250 - 1.5 * 30.
        double dh = (f - 1) * 2 * cases[i].margin;
        double dw = (f - 1) * 2 * cases[i].widthMargin;
        EXPECT_NEAR(seen[0].bounds.width(), f * was.bounds.width() - dw, 1e-9);
        EXPECT_NEAR(seen[0].bounds.height(), f * was.bounds.height() - dh, 1e-9);
        EXPECT_NEAR(seen[0].center.x, f * was.center.x, 1e-9);
        EXPECT_NEAR(seen[0].center.y, f * was.center.y, 1e-9);
        EXPECT_NEAR(seen[0].outerBorder, 4 * f, 1e-9) << "borders grow before the objects";
        EXPECT_EQ(seen[1].outerBorder, 4);
    }
    // Everything is exactly where it was, the sticker and the hotspot's photo included.
    for (size_t i = 0; i < before.size(); ++i) {
        // Compared exactly, not within a tolerance: multiplying by f and dividing again may leave
        // a rounding error, and such errors would add up over repeated exports.
        auto now = placeOf(*canvas->objects().arrayObjects()[i]);
        EXPECT_EQ(now.bounds, before[i].bounds) << i;
        EXPECT_EQ(now.center, before[i].center) << i;
        EXPECT_EQ(now.transform, before[i].transform) << i;
    }
    EXPECT_EQ(hotspot->innerView()->bounds(), hotspotInner.bounds);
    EXPECT_EQ(hotspot->innerView()->center(), hotspotInner.center);
    EXPECT_EQ(canvas->viewMainImageContainer()->frame(), containerFrame);
    if (canvas->paintLayer().imgPaintBoard()) {
        EXPECT_EQ(canvas->paintLayer().imgPaintBoard()->frame(), paintFrame);
    }
    EXPECT_EQ(canvas->frameLayers().imgBorderLayer()->frame(), borderFrame);
    EXPECT_EQ(canvas->frameLayers().outerBorderWidth(), 4);
    EXPECT_EQ(canvas->frameLayers().innerBorderWidth(), 2);
    EXPECT_EQ(canvas->frameLayers().borderCornerRadius(), 10);
    // The captions and the keep-calm block are back at their sizes (their frames up to rounding).
    auto captionsAfter = canvas->meme().exportGeometry();
    // Heights, fonts and bounds must match exactly, while the label's lower edge is a sum of
    // position and height and may differ in the last digits.
    EXPECT_EQ(captionsAfter.topMemeHeight, captions.topMemeHeight);
    EXPECT_EQ(captionsAfter.topMemeFont, captions.topMemeFont);
    EXPECT_EQ(captionsAfter.keepCalmFont, captions.keepCalmFont);
    EXPECT_EQ(captionsAfter.keepCalmBounds, captions.keepCalmBounds);
    EXPECT_NEAR(captionsAfter.keepCalmLabelFrame.maxY(), captions.keepCalmLabelFrame.maxY(), 1e-9);
    EXPECT_EQ(m_host->exportCoverCount, m_host->exportCoverRemovals);
    EXPECT_TRUE(
        testing_support::matchesGoldenImage(*image, "editor/export/still-enlarged-objects.png", kStillTolerance));

    // The enlarged picture is the plain one with more detail: the same scene at any size.
    auto inputs = canvas->inputs();
    // Without the design item the custom size is gone, so the same canvas, objects and all, now
    // takes the plain path.
    inputs.designItem.reset();
    canvas->setInputs(inputs);
    auto plain = exportStill(*canvas);
    ASSERT_TRUE(plain);
    // The enlarged picture is drawn down to the plain one's pixel size, so that the two can be
    // compared byte by byte.
    auto bitmap = gfx::BitmapContext::createWithPixels(plain->pixelSize()).value();
    bitmap->context().setInterpolationQuality(gfx::InterpolationQuality::High);
    bitmap->context().drawImage(*image, { 0, 0, double(plain->pixelWidth()), double(plain->pixelHeight()) });
    auto scaled = bitmap->makeImage();
    auto a = plain->toRGBA(gfx::AlphaFormat::Premultiplied);
    auto b = scaled->toRGBA(gfx::AlphaFormat::Premultiplied);
    ASSERT_EQ(a.size(), b.size());
    // Counts colour and alpha bytes, not pixels. A byte is off when it differs by more than 48 of
    // 255, and fewer than one in fifty may be, which leaves room for edges that resampling
    // softens.
    size_t off = 0;
    for (size_t i = 0; i < a.size(); ++i)
        off += std::abs(int(a[i]) - int(b[i])) > 48;
    EXPECT_LT(off, a.size() / 50);
}

// Nothing the first export leaves behind shows in the next one: exporting the same canvas again gives the
// same picture, pixel for pixel.
TEST_F(StillExportTest, ExportingAgainGivesTheSamePicture)
{
    struct Case {
        const char* name;
        shell::LM_MODE mode;
        gfx::Size photo;
        bool allowCustom;
    };
    const Case cases[] = {
        { "photo, plain render", shell::LM_MODE::_PHOTO, { 1200, 800 }, false },
        { "custom design, enlarged render", shell::LM_MODE::_DESIGN, { 3000, 3000 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = canvasWith(c.mode, c.photo, c.allowCustom);
        auto first = exportStill(*canvas);
        ASSERT_TRUE(first);
        // Later pictures are compared with this first one, not with their predecessor, so a small
        // drift from export to export cannot hide.
        auto a = first->toRGBA(gfx::AlphaFormat::Premultiplied);
        // A picture drawn at one place again and again must not drift either.
        for (int time = 2; time <= 3; ++time) {
            SCOPED_TRACE(time);
            settle();
            auto again = exportStill(*canvas);
            ASSERT_TRUE(again);
            ASSERT_EQ(first->pixelSize(), again->pixelSize());
            auto b = again->toRGBA(gfx::AlphaFormat::Premultiplied);
            ASSERT_EQ(a.size(), b.size());
            size_t differing = 0;
            // Steps by four bytes, one RGBA pixel, so a pixel counts once however many of its
            // channels differ.
            for (size_t i = 0; i < a.size(); i += 4)
                differing += !std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i);
            EXPECT_EQ(differing, 0u) << "pixels of " << a.size() / 4;
        }
    }
}

// The plain render puts the canvas back as the window drew it: the frame after the export (under the save screen
// as it comes in) repaints nothing of it.
TEST_F(StillExportTest, APlainExportLeavesNothingForTheNextFrameToRepaint)
{
    auto canvas = canvasWith(shell::LM_MODE::_PHOTO, { 1200, 800 }, false);
    ui::Compositor compositor(
        m_loop, m_window->layer().shared_from_this(), m_window->bounds().size, ui::Screen::main().scale());
    // The first frame draws everything; the second must find nothing to do, which proves the scene
    // is at rest before the export. Without that, damage seen later could not be blamed on the
    // export.
    compositor.renderFrame();
    compositor.renderFrame();
    ASSERT_TRUE(compositor.lastDamage().empty());
    ASSERT_TRUE(exportStill(*canvas));
    // The same compositor is used again, because damage is measured against the frame it drew
    // before.
    compositor.renderFrame();
    EXPECT_TRUE(compositor.lastDamage().empty());
}

TEST_F(StillExportTest, FinishedExportsCountAndFailuresShowTheirText)
{
    auto canvas = canvasWith(shell::LM_MODE::_PHOTO, { 400, 300 }, false);
    auto defaults = base::UserDefaults::standard();
    // Only the growth is checked, since the stored counter may not start at zero.
    auto before = defaults->integer("keyLMRaterSignificantEventCount");
    ASSERT_TRUE(exportStill(*canvas));
    ASSERT_TRUE(exportStill(*canvas));
    // Counted off the main thread, each export once.
    settle();
    EXPECT_EQ(defaults->integer("keyLMRaterSignificantEventCount"), before + 2);

    // Content without a width.
    canvas->updateCanvasLayout(0, canvas->heightReal());
    // exportStill cleared the alerts on entry, so exactly one is expected. The direct call to
    // makeImageResult below does not clear them and brings the count to two.
    EXPECT_FALSE(exportStill(*canvas));
    EXPECT_EQ(m_host->exportAlerts, std::vector<std::string> { LMCanvasExporter::kExportImageError });
    canvas->exporter().makeImageResult(nullptr);
    EXPECT_EQ(m_host->exportAlerts.size(), 2u);
    // No editing screen: nothing is shown, the HUD still goes.
    auto inputs = canvas->inputs();
    inputs.mEditMainVC.reset();
    canvas->setInputs(inputs);
    // Put up first, so that its disappearance can be put down to showExportError. The alert count
    // staying at two shows that the text itself went nowhere.
    LMProgressHUD::show();
    canvas->exporter().showExportError(std::string("gone"));
    EXPECT_FALSE(LMProgressHUD::isShowing());
    EXPECT_EQ(m_host->exportAlerts.size(), 2u);
}

// A design opened on a cut-out starts see-through: the saved picture is transparent around the cut-out.
TEST_F(StillExportTest, CutoutDesignKeepsItsTransparency)
{
    // A disc filling a 60 x 60 bitmap leaves the corners undrawn, so transparency is needed within
    // the cut-out's own square as well as around it.
    auto cutout = gfx::BitmapContext::create({ 60, 60 }, 1).value();
    cutout->context().setFillColor(gfx::Color { 0.9, 0.3, 0.1, 1 });
    cutout->context().fillEllipseIn({ 0, 0, 60, 60 });
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    inputs.canvasSize = { 1800, 1800 };
    inputs.mCutoutImage = cutout->makeImage();
    canvas->setInputs(inputs);
    canvas->setupEditor();
    settle();
    // The cut-out arrives through the inputs alone: setupEditor itself must have made it the
    // canvas's single object.
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
    EXPECT_TRUE(canvas->enableTransparentBackground());

    auto image = exportStill(*canvas);
    ASSERT_TRUE(image);
    auto size = image->pixelSize();
    // Opposite corners, one pixel in from the edge, must be fully transparent, while the centre
    // must be fully opaque. The opaque centre rules out an export that simply came out empty.
    EXPECT_EQ(image->pixelAt(1, 1).a, 0) << "the canvas around the cut-out";
    EXPECT_EQ(image->pixelAt(size.width - 2, size.height - 2).a, 0);
    EXPECT_EQ(image->pixelAt(size.width / 2, size.height / 2).a, 255) << "the cut-out itself";
}

} // namespace
