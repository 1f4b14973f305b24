/*
 * Checks that a see-through canvas shows a chequer on screen while the pictures kept of it have
 * clear pixels there. The fixture builds a blank design canvas and switches its background off;
 * each case then gets a fresh one and draws it by its own route. The first test samples rows of
 * pixels, the second adds a text and a cut-out and searches the rest of the picture for stray
 * alpha, and the third calls the pattern's draw() directly. Image exports are read right after
 * exportContent(), without running the loop for them.
 */
#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMTransparencyPattern.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FinishedBitmap.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/support/Idle.h"
#include "text/LMTextObjectView.h"

namespace {

using namespace editor_canvas_test;

class TransparencyPatternTest : public CanvasTest {
protected:
    // A blank square design switched to see-through, as the Background panel's switch does.
    Ref<LMEditorView> transparentBlankCanvas()
    {
        auto canvas = makeCanvas({ 300, 300 });
        // This is a copy, so the changes count only once setInputs() hands it back, which happens
        // before setupEditor().
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = { 300, 300 };
        canvas->setInputs(inputs);
        canvas->setupEditor();
        canvas->setEnableTransparentBackground(true);
        // The canvas view's own background has to be clear as well, or its colour would lie
        // between the viewer and the pattern.
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        testing_support::waitUntilIdle(m_loop);
        return canvas;
    }
};

// A picture of the canvas and the part of it (in its pixels) the canvas covers.
struct Drawn {
    Ref<gfx::Image> image;
    // The screen picture and the thumbnail can hold more than the canvas, so the origin need not
    // be zero. A default Drawn, with no image, stands for a failed drawing, and the test stops on
    // it.
    gfx::Rect canvasPixels;
};

gfx::Rect wholeOf(const gfx::Image& image)
{
    return { 0, 0, double(image.pixelSize().width), double(image.pixelSize().height) };
}

// The screen shows a chequer of two opaque greys wherever the canvas is see-through; every kept picture of it
// (the export, the saved file, the project's thumbnail) stays clear there.
TEST_F(TransparencyPatternTest, ScreenShowsTheChequerAndKeptPicturesStayClear)
{
    struct Case {
        const char* name;
        std::function<Drawn(LMEditorView&)> draw;
        bool showsPattern;
    };
    const Case cases[] = {
        { "screen",
            [this](LMEditorView& canvas) {
                double scale = ui::Screen::main().scale();
                ui::Compositor compositor(m_loop, m_window->layer().shared_from_this(), m_window->bounds().size, scale);
                // The snapshot is taken after this frame, which has to be rendered first.
                compositor.renderFrame();
                // Converting to no view gives window coordinates, which the scale turns into
                // pixels of the snapshot: at scale 2, a canvas at (10, 20) and 300 wide starts at
                // (20, 40) and is 600 wide.
                auto frame = canvas.imgView()->convertRectToView(canvas.imgView()->bounds(), nullptr);
                return Drawn { compositor.snapshot(),
                    { frame.origin.x * scale, frame.origin.y * scale, frame.size.width * scale,
                        frame.size.height * scale } };
            },
            true },
        { "export",
            [this](LMEditorView& canvas) {
                m_host->exportResults.clear();
                canvas.exporter().exportContent();
                // The count is read with no run of the loop in between, so this relies on an image
                // export delivering its result before exportContent() returns.
                if (m_host->exportResults.size() != 1)
                    return Drawn {};
                auto image = m_host->exportResults.front()->image;
                return Drawn { image, image ? wholeOf(*image) : gfx::Rect {} };
            },
            false },
        { "saved PNG",
            [this](LMEditorView& canvas) {
                m_host->exportResults.clear();
                canvas.exporter().exportContent();
                if (m_host->exportResults.size() != 1 || !m_host->exportResults.front()->image)
                    return Drawn {};
                // The same export is taken through PNG as well, so a loss of alpha in that step
                // would show here and not in the export case.
                auto decoded = gfx::decodedAsPng(*m_host->exportResults.front()->image);
                if (!decoded.hasValue())
                    return Drawn {};
                auto image = decoded.value();
                return Drawn { image, wholeOf(*image) };
            },
            false },
        { "thumbnail",
            [](LMEditorView& canvas) {
                auto image = canvas.document().renderThumbnail();
                // The frame is in the coordinates of the view around the canvas, so the thumbnail
                // is taken to cover that view at the image's own scale.
                auto frame = canvas.imgView()->frame();
                double scale = image->scale();
                return Drawn { image,
                    { frame.origin.x * scale, frame.origin.y * scale, frame.size.width * scale,
                        frame.size.height * scale } };
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = transparentBlankCanvas();
        auto drawn = c.draw(*canvas);
        ASSERT_TRUE(drawn.image);
        // The rows below leave out 4 pixels at each end, so a canvas of 8 pixels or less would
        // give no samples.
        ASSERT_GT(drawn.canvasPixels.size.width, 8);
        // Along two rows through the canvas, well inside its edges.
        std::set<std::tuple<int, int, int, int>> colours;
        // Two heights, for instance the rows 90 and 210 of a canvas 300 pixels high. The set keeps
        // each different colour once, however many pixels have it.
        for (double row : { 0.3, 0.7 }) {
            int y = int(drawn.canvasPixels.origin.y + drawn.canvasPixels.size.height * row);
            for (double x = drawn.canvasPixels.origin.x + 4; x < drawn.canvasPixels.maxX() - 4; x += 1) {
                auto pixel = drawn.image->pixelAt(int(x), y);
                colours.insert({ pixel.r, pixel.g, pixel.b, pixel.a });
            }
        }
        if (c.showsPattern) {
            bool allOpaque = true;
            std::set<int> greys;
            // The two greys may have any order and square size here, but a tinted or partly clear
            // pixel on either row fails.
            for (auto [r, g, b, a] : colours) {
                allOpaque = allOpaque && a == 255;
                EXPECT_TRUE(r == g && g == b) << "a grey, not " << r << "," << g << "," << b;
                greys.insert(r);
            }
            EXPECT_TRUE(allOpaque);
            EXPECT_TRUE(greys.contains(255)) << "white squares";
            EXPECT_TRUE(std::any_of(greys.begin(), greys.end(), [](int v) { return v >= 180 && v <= 230; }))
                << "light grey squares";
        } else {
            // The set must hold this one colour and nothing else, so even a single sampled pixel
            // with an alpha of 1 adds a second entry and fails.
            EXPECT_EQ(colours, (std::set<std::tuple<int, int, int, int>> { { 0, 0, 0, 0 } }));
        }
        // The pattern is shown again after every kept picture.
        EXPECT_FALSE(canvas->igvTransparentBackground()->isHidden());
    }
}

// Around a text and a cut-out on a see-through canvas, kept pictures stay clear: nothing the screen shows around
// the canvas (the container's shadow, cast by what it holds) leaves a glow where nothing was drawn.
TEST_F(TransparencyPatternTest, KeptPicturesStayClearAroundTextAndCutout)
{
    struct Case {
        const char* name;
        std::function<Ref<gfx::Image>(LMEditorView&)> draw;
    };
    const Case cases[] = {
        { "export",
            [this](LMEditorView& canvas) -> Ref<gfx::Image> {
                m_host->exportResults.clear();
                canvas.exporter().exportContent();
                if (m_host->exportResults.size() != 1)
                    return nullptr;
                return m_host->exportResults.front()->image;
            } },
        { "thumbnail", [](LMEditorView& canvas) { return canvas.document().renderThumbnail(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = transparentBlankCanvas();
        auto text = LMTextObjectView::create({ 0, 0, 200, 200 });
        text->setSuperViewSize(canvas->imgView()->bounds().size);
        text->setText("Hello");
        text->setFillColor(gfx::Color::black());
        text->updateFill();
        text->layoutTextContent();
        // The text is centred at y 70 and the disc below at y 200, so that there is clear canvas
        // between and around them to search.
        text->setCenter({ 150, 70 });
        canvas->imgView()->addSubview(text);
        canvas->objects().addToArrayObjects(text);
        auto disc = gfx::BitmapContext::create({ 60, 60 }, 1).value();
        disc->context().setFillColor(gfx::Color { 0.9, 0.3, 0.1, 1 });
        disc->context().fillEllipseIn({ 0, 0, 60, 60 });
        canvas->objects().placeCutoutImage(disc->makeImage(), false, false);
        // The new object is fetched as the last in the array, so this must directly follow
        // placeCutoutImage().
        auto cutout = canvas->objects().arrayObjects().back();
        cutout->setCenter({ 150, 200 });
        testing_support::waitUntilIdle(m_loop);

        auto image = c.draw(*canvas);
        ASSERT_TRUE(image);
        // Picture pixels per point of the container: a picture 600 wide of a container 300 wide
        // gives 2. The picture is taken to show the whole container.
        double scale = image->pixelWidth() / canvas->viewMainImageContainer()->bounds().size.width;
        // Where each object drew solidly, in the picture's pixels, and a few pixels of edge smoothing around it.
        std::vector<gfx::IntRect> drawn;
        for (const auto& object : { Ref<ui::View>(text), cutout }) {
            auto frame = object->convertRectToView(object->bounds(), canvas->viewMainImageContainer().get());
            int left = int(frame.minX() * scale), top = int(frame.minY() * scale);
            int right = int(frame.maxX() * scale), bottom = int(frame.maxY() * scale);
            // The bounds start inside out, with the minimum at the far edge and the maximum at the
            // near one. The first solid pixel sets them right; if there is none they stay
            // reversed, and the check after the loops fails.
            int minX = right, minY = bottom, maxX = left, maxY = top;
            for (int y = std::max(top, 0); y < std::min(bottom, image->pixelHeight()); ++y) {
                for (int x = std::max(left, 0); x < std::min(right, image->pixelWidth()); ++x) {
                    // Only pixels at least half opaque count as drawn. If faint ones counted too,
                    // a glow would widen the box and so excuse itself.
                    if (image->pixelAt(x, y).a < 128)
                        continue;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
            ASSERT_LT(minX, maxX) << "the object shows";
            constexpr int kEdge = 3;
            // Solid columns 120 to 179 give a box that starts at 117 and is 60 + 6 = 66 wide, so
            // it ends with column 182.
            drawn.push_back({ minX - kEdge, minY - kEdge, maxX - minX + 1 + 2 * kEdge, maxY - minY + 1 + 2 * kEdge });
        }
        auto pixels = image->toRGBA(gfx::AlphaFormat::Premultiplied);
        int glowing = 0, strongest = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                bool near = std::any_of(drawn.begin(), drawn.end(), [&](const gfx::IntRect& r) {
                    return r.contains({ x, y });
                });
                // The fourth byte of a pixel is its alpha. Inside the boxes it is not judged;
                // outside them anything above 0 counts as glow.
                int alpha = pixels[(size_t(y) * image->pixelWidth() + x) * 4 + 3];
                if (!near && alpha > 0) {
                    ++glowing;
                    // Kept only for the failure message, to tell a faint haze from something
                    // solid.
                    strongest = std::max(strongest, alpha);
                }
            }
        }
        EXPECT_EQ(glowing, 0) << "pixels with alpha away from what was drawn, up to " << strongest;
    }
}

// Behind an opaque canvas the pattern paints nothing: it would be covered, and it is drawn at every render.
TEST_F(TransparencyPatternTest, PatternPaintsOnlyWhileTheCanvasIsSeeThrough)
{
    auto canvas = transparentBlankCanvas();
    const auto& pattern = canvas->igvTransparentBackground();
    // The canvas starts see-through, so the first pass switches it off, the second on and the
    // third off again, which tests the change in both directions.
    for (bool seeThrough : { false, true, false }) {
        SCOPED_TRACE(seeThrough);
        canvas->setEnableTransparentBackground(seeThrough);
        EXPECT_EQ(pattern->isSeeThroughForTesting(), seeThrough);
        // The bitmap has an alpha channel and is new for each pass, so an alpha of 0 afterwards
        // means that the pattern painted nothing there.
        auto bitmap = gfx::BitmapContext::create({ 32, 32 }, 1, gfx::Opaque::No);
        ASSERT_TRUE(bitmap.hasValue());
        pattern->draw(bitmap.value()->context(), { 0, 0, 32, 32 });
        // The bitmap is moved into finishBitmap() and must not be used after this line.
        auto image = gfx::finishBitmap(std::move(bitmap.value()));
        EXPECT_EQ(image->pixelAt(1, 1).a, seeThrough ? 255 : 0);
        // At this scale x 1 lies in a grey square of 204 and x 9 in a white one of 255, so a
        // square's edge falls between them. Another square size or starting colour would need
        // other sample points.
        EXPECT_EQ(image->pixelAt(1, 1).r, seeThrough ? 204 : 0);
        EXPECT_EQ(image->pixelAt(9, 1).r, seeThrough ? 255 : 0);
    }
}

} // namespace
