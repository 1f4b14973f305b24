#include "editor/LMEditorView.h"

#include <fstream>

#include "editor/LMCanvasDocument.h"
#include "editor/LMProgressHUD.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/Json.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/Idle.h"

// How a stored project's photo record is read back: which references name a file, which addresses are fetched,
// what the canvas shows while one arrives, and the scale the record's size sets.
namespace {

using namespace editor_canvas_test;

class LMEditorViewStoredPhotoTest : public CanvasTest {
protected:
    // A canvas whose photo is the document's photo record.
    Ref<LMEditorView> photoCanvas()
    {
        auto canvas = makeCanvas();
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_PHOTO;
        canvas->setInputs(inputs);
        return canvas;
    }
};

// References in documents are one file of the project's "data" folder; anything that climbs out of it or
// into sub-folders names no file, even when such a file exists.
TEST_F(LMEditorViewStoredPhotoTest, PhotoReferencesOutsideTheDataFolderAreRefused)
{
    auto png = gfx::encodePng(*makeImage(20, 10));
    ASSERT_TRUE(png.hasValue());
    auto write = [&](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), png.value().size());
    };
    std::string id = "1700000000777";
    write(projectFolder(id) / "data" / "ok.png");
    write(projectFolder(id) / "data" / "sub" / "inner.png");
    write(projectFolder("1700000000778") / "data" / "other.png");
    struct Case {
        const char* reference;
        bool loads;
    };
    const Case cases[] = {
        { "data/ok.png", true },
        { "data/sub/inner.png", false },
        { "data/../../1700000000778/data/other.png", false },
        { "data/..", false },
        { "data/", false },
        { "data\\ok.png", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        auto canvas = photoCanvas();
        canvas->document().restorePhoto(
            id, base::Json { { "type", "Sprite" }, { "width", 20.0 }, { "height", 10.0 }, { "dataUrl", c.reference } });
        EXPECT_EQ(canvas->inputs().image != nullptr, c.loads);
    }
}

TEST_F(LMEditorViewStoredPhotoTest, PlainHttpPhotoIsNotFetched)
{
    testing_support::FakeWebService service;
    auto png = gfx::encodePng(*makeImage(20, 10));
    service.addRoute(testing_support::FakeRoute::bytes(
        "/photo.png", std::string(reinterpret_cast<const char*>(png.value().data()), png.value().size()), "image/png"));
    auto canvas = photoCanvas();
    canvas->document().restorePhoto("",
        base::Json {
            { "type", "Sprite" }, { "width", 20.0 }, { "height", 10.0 }, { "dataUrl", service.url("/photo.png") } });
    advance(0.1);
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(canvas->inputs().image);
    EXPECT_EQ(canvas->progressCounter(), 0);
    EXPECT_FALSE(LMProgressHUD::isShowing());
    EXPECT_EQ(canvas->inputs().imageUrl, service.url("/photo.png"));
}

// A photo on its way shows a spinner over it and the HUD until the download ends, here refused: then both go and the
// canvas keeps no photo.
TEST_F(LMEditorViewStoredPhotoTest, WebPhotoShowsASpinnerUntilItsDownloadEnds)
{
    testing_support::ClosedLoopbackPort closed;
    auto address = "https" + closed.url("/photo.png").substr(std::string_view("http").size());
    auto canvas = photoCanvas();
    canvas->document().restorePhoto(
        "", base::Json { { "type", "Sprite" }, { "width", 20.0 }, { "height", 10.0 }, { "dataUrl", address } });
    auto spinners = [&] {
        std::vector<ui::ActivityIndicator*> found;
        for (const auto& view : canvas->photoImageView()->subviews()) {
            if (auto* spinner = dynamic_cast<ui::ActivityIndicator*>(view.get()))
                found.push_back(spinner);
        }
        return found;
    };
    ASSERT_TRUE(canvas->photoImageView());
    ASSERT_EQ(spinners().size(), 1u);
    EXPECT_TRUE(spinners()[0]->isAnimating());
    EXPECT_EQ(canvas->progressCounter(), 1);
    EXPECT_TRUE(LMProgressHUD::isShowing());

    ASSERT_TRUE(testing_support::waitUntilIdle(m_loop));
    EXPECT_TRUE(spinners().empty());
    EXPECT_EQ(canvas->progressCounter(), 0);
    EXPECT_FALSE(LMProgressHUD::isShowing());
    EXPECT_FALSE(canvas->inputs().image);
    EXPECT_EQ(canvas->inputs().imageUrl, address);
}

TEST_F(LMEditorViewStoredPhotoTest, ImportScaleComesFromTheStoredCanvasWidth)
{
    auto canvas = photoCanvas();
    canvas->document().setProjectEditSize({ 0, 0 });
    canvas->document().restorePhoto("",
        base::Json { { "width", 600.0 }, { "height", 400.0 },
            { "textureFrame", { { "width", 1200.0 }, { "height", 800.0 } } } });
    EXPECT_EQ(canvas->widthReal(), 1200);
    EXPECT_EQ(canvas->heightReal(), 800);
    EXPECT_EQ(canvas->document().projectImportScale(), 1.0);
    canvas->document().setProjectEditSize({ canvas->viewMainImageContainer()->bounds().size.width * 2, 100 });
    canvas->document().restorePhoto("", base::Json { { "width", 600.0 }, { "height", 400.0 } });
    EXPECT_DOUBLE_EQ(canvas->document().projectImportScale(), 0.5);
}

} // namespace
