#include <gtest/gtest.h>

#include "editor/LMProgressHUD.h"
#include "platform/base/FileSystem.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/window/Screen.h"
#include "tests/editor/export/ExportTestSupport.h"

namespace {

using namespace editor_canvas_test;

class StillExportTest : public CanvasTest {
protected:
    Ref<LMEditorView> canvasWith(shell::LM_MODE mode, gfx::Size photo, bool allowCustom)
    {
        auto canvas = makeCanvas();
        canvas->mEditMode = mode;
        canvas->image = makeImage(int(photo.width), int(photo.height));
        if (allowCustom)
            canvas->designItem = base::Json { { "item", { { "AllowCustom", true } } } };
        canvas->setupEditor();
        if (mode == shell::LM_MODE::_DESIGN)
            canvas->setupPhotoLayer(photo.width, photo.height);
        auto sticker = LMImageObjectView::create({ 0, 0, 120, 90 });
        sticker->setImage(makeImage(90, 60, { 0.9, 0.3, 0.1, 1 }), std::nullopt, false);
        sticker->setCenter({ 120, 100 });
        sticker->setTransform(gfx::AffineTransform::makeRotation(-0.3));
        canvas->imgView->addSubview(sticker);
        canvas->arrayObjects.push_back(sticker);
        settle();
        return canvas;
    }
    void settle()
    {
        m_loop.runUntil([] { return false; }, 0.3);
    }
    Ref<gfx::Image> exportStill(LMEditorView& canvas)
    {
        m_host->exportResults.clear();
        m_host->exportAlerts.clear();
        canvas.exportContent();
        if (m_host->exportResults.size() != 1)
            return nullptr;
        EXPECT_EQ(m_host->exportResults.front()->type, LMEditorResultType::image);
        return m_host->exportResults.front()->image;
    }
    // Compared with the golden picture of the name (written again with VANTOR_WRITE_EDITOR_FIXTURES=1).
    void expectGolden(const gfx::Image& image, const std::string& name)
    {
        auto path = testing_support::fixturePath("editor/export/" + name);
        if (std::getenv("VANTOR_WRITE_EDITOR_FIXTURES")) {
            std::filesystem::create_directories(path.parent_path());
            auto png = gfx::encodePng(image).value();
            ASSERT_TRUE(base::writeFileAtomically(path, std::string(png.begin(), png.end())).hasValue());
        }
        auto golden = gfx::decodeImageFile(path);
        ASSERT_TRUE(golden.hasValue()) << path;
        ASSERT_EQ(golden.value()->pixelSize(), image.pixelSize());
        auto a = golden.value()->toRGBA(gfx::AlphaFormat::Premultiplied);
        auto b = image.toRGBA(gfx::AlphaFormat::Premultiplied);
        size_t off = 0;
        for (size_t i = 0; i < a.size(); ++i)
            off += std::abs(int(a[i]) - int(b[i])) > 3;
        EXPECT_LT(off, a.size() / 1000) << name;
    }
};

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
        auto& sticker = *canvas->arrayObjects.back();
        auto frame = sticker.frame();
        auto bounds = sticker.bounds();
        auto imgBounds = canvas->imgView->bounds();
        auto image = exportStill(*canvas);
        ASSERT_TRUE(image);
        double scale = ui::Screen::main().scale();
        auto container = canvas->viewMainImageContainer->frame().size;
        int expected = c.width ? c.width : int(std::lround(container.width * scale));
        EXPECT_NEAR(image->pixelWidth(), expected, 1);
        EXPECT_NEAR(image->pixelHeight(), std::lround(double(expected) * container.height / container.width), 1);
        // The canvas is as it was.
        EXPECT_EQ(sticker.frame(), frame);
        EXPECT_EQ(sticker.bounds(), bounds);
        EXPECT_EQ(canvas->imgView->bounds(), imgBounds);
        EXPECT_TRUE(m_host->exportAlerts.empty());
        EXPECT_EQ(m_host->exportCoverCount, m_host->exportCoverRemovals);
    }
}

TEST_F(StillExportTest, RendersMatchTheGoldenPictures)
{
    auto plain = canvasWith(shell::LM_MODE::_PHOTO, { 1200, 800 }, false);
    auto image = exportStill(*plain);
    ASSERT_TRUE(image);
    expectGolden(*image, "still-plain.png");
    auto enlarged = canvasWith(shell::LM_MODE::_DESIGN, { 3000, 3000 }, true);
    image = exportStill(*enlarged);
    ASSERT_TRUE(image);
    expectGolden(*image, "still-enlarged.png");
}

TEST_F(StillExportTest, FinishedExportsCountAndFailuresShowTheirText)
{
    auto canvas = canvasWith(shell::LM_MODE::_PHOTO, { 400, 300 }, false);
    auto defaults = base::UserDefaults::standard();
    auto before = defaults->integer("keyLMRaterSignificantEventCount");
    ASSERT_TRUE(exportStill(*canvas));
    EXPECT_EQ(defaults->integer("keyLMRaterSignificantEventCount"), before + 1);

    canvas->widthReal = 0;
    EXPECT_FALSE(exportStill(*canvas));
    EXPECT_EQ(m_host->exportAlerts, std::vector<std::string> { LMEditorView::kExportImageError });
    canvas->makeImageResult(nullptr);
    EXPECT_EQ(m_host->exportAlerts.size(), 2u);
    // No editing screen: nothing is shown, the HUD still goes.
    canvas->mEditMainVC.reset();
    LMProgressHUD::show();
    canvas->showExportError(std::string("gone"));
    EXPECT_FALSE(LMProgressHUD::isShowing());
    EXPECT_EQ(m_host->exportAlerts.size(), 2u);
}

} // namespace
