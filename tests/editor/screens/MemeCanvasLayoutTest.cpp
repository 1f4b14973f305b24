// A meme canvas on the editing screen, one per style: the photo is fitted into what the style's text areas
// leave, the container holds photo and text areas on the screen at their own size, and the saved picture is
// that container.
#include <gtest/gtest.h>

#include "editor/LMCanvasExporter.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/gfx/Image.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    using shell::MEME_STYLE;

    class MemeCanvasLayoutTest : public EditScreenTest {
    protected:
        ~MemeCanvasLayoutTest() override { shell::AppData::shared().tempMemeStyle = MEME_STYLE::_NONE; }
    };

    TEST_F(MemeCanvasLayoutTest, ThePhotoAndTheStylesTextAreasFitTheScreenUnscaled)
    {
        // Phone values: side inset and the height of the bands above and below the photo.
        struct Case {
            MEME_STYLE style;
            double side;
            double bands;
        };
        const Case cases[] = {
            { MEME_STYLE::_STANDARD, 0, 0 },
            { MEME_STYLE::_WHITE_BORDER, 8, 50 + 5 },
            { MEME_STYLE::_BLACK_BORDER, 20, 20 + 90 },
            { MEME_STYLE::_TOP_BOTTOM, 0, 70 + 70 },
            { MEME_STYLE::_QUOTE, 0, 0 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(shell::rawValue(c.style)));
            shell::AppData::shared().tempMemeStyle = c.style;
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            screen->canvasInputs.mEditMode = shell::LM_MODE::_MEME;
            screen->canvasInputs.image = makeImage(600, 400);
            push(screen);
            if (auto* dialog = presented())
                dialog->dismiss(false);
            settle();
            auto canvas = screen->editorView();
            ASSERT_TRUE(canvas);
            auto& container = *canvas->viewMainImageContainer();
            // Shown at its own size.
            auto scale = container.transform();
            EXPECT_NEAR(scale.a, 1, 1e-9);
            EXPECT_NEAR(scale.d, 1, 1e-9);
            // The photo keeps its shape at the size fitted for it; the container adds the text areas.
            auto photo = canvas->imgView()->frame();
            auto fitted = canvas->portraitSize();
            EXPECT_NEAR(photo.width(), fitted.width, 1e-6);
            EXPECT_NEAR(photo.height(), fitted.height, 1e-6);
            EXPECT_NEAR(photo.width() / photo.height(), 1.5, 1e-6);
            double quotePanel = c.style == MEME_STYLE::_QUOTE ? photo.width() : 0;
            EXPECT_NEAR(container.bounds().width(), photo.width() + 2 * c.side + quotePanel, 1e-6);
            EXPECT_NEAR(container.bounds().height(), photo.height() + c.bands, 1e-6);
            EXPECT_NEAR(photo.minX(), c.side, 1e-6);
            // All of it on the canvas; the wide photo takes the canvas's width.
            auto shown = container.convertRectToView(container.bounds(), canvas.get());
            EXPECT_GE(shown.minX(), -1e-6);
            EXPECT_LE(shown.maxX(), canvas->bounds().width() + 1e-6);
            EXPECT_GE(shown.minY(), -1e-6);
            EXPECT_LE(shown.maxY(), canvas->bounds().height() + 1e-6);
            EXPECT_NEAR(shown.width(), canvas->bounds().width(), 1e-6);
            navigation->popToRootViewController(false);
            settle();
        }
    }

} // namespace
} // namespace editor_screens_test
