#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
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

namespace {

using namespace editor_canvas_test;

class TransparencyPatternTest : public CanvasTest {
protected:
    // A blank square design switched to see-through, as the Background panel's switch does.
    Ref<LMEditorView> transparentBlankCanvas()
    {
        auto canvas = makeCanvas({ 300, 300 });
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = { 300, 300 };
        canvas->setInputs(inputs);
        canvas->setupEditor();
        canvas->setEnableTransparentBackground(true);
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        testing_support::waitUntilIdle(m_loop);
        return canvas;
    }
};

// A picture of the canvas and the part of it (in its pixels) the canvas covers.
struct Drawn {
    Ref<gfx::Image> image;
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
                compositor.renderFrame();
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
        ASSERT_GT(drawn.canvasPixels.size.width, 8);
        // Along two rows through the canvas, well inside its edges.
        std::set<std::tuple<int, int, int, int>> colours;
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
            EXPECT_EQ(colours, (std::set<std::tuple<int, int, int, int>> { { 0, 0, 0, 0 } }));
        }
        // The pattern is shown again after every kept picture.
        EXPECT_FALSE(canvas->igvTransparentBackground()->isHidden());
    }
}

// Behind an opaque canvas the pattern paints nothing: it would be covered, and it is drawn at every render.
TEST_F(TransparencyPatternTest, PatternPaintsOnlyWhileTheCanvasIsSeeThrough)
{
    auto canvas = transparentBlankCanvas();
    const auto& pattern = canvas->igvTransparentBackground();
    for (bool seeThrough : { false, true, false }) {
        SCOPED_TRACE(seeThrough);
        canvas->setEnableTransparentBackground(seeThrough);
        EXPECT_EQ(pattern->isSeeThrough(), seeThrough);
        auto bitmap = gfx::BitmapContext::create({ 32, 32 }, 1, gfx::Opaque::No);
        ASSERT_TRUE(bitmap.hasValue());
        pattern->draw(bitmap.value()->context(), { 0, 0, 32, 32 });
        auto image = gfx::finishBitmap(std::move(bitmap.value()));
        EXPECT_EQ(image->pixelAt(1, 1).a, seeThrough ? 255 : 0);
        EXPECT_EQ(image->pixelAt(1, 1).r, seeThrough ? 204 : 0);
        EXPECT_EQ(image->pixelAt(9, 1).r, seeThrough ? 255 : 0);
    }
}

} // namespace
