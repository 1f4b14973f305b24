#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMCanvasText.h"

// A change made from an object's panel (a quarter turn, a flip, a new font size) leaves the delete, move and
// rotate handles where the changed object puts them, as a gesture or an undo does.

namespace editor_screens_test::panel_turn_handles {
namespace {

    enum class Kind { Gif, Sticker, Text };

    struct Case {
        const char* name;
        Kind kind;
        // A button of the panel to tap, or a slider of it to drag to its far end.
        const char* control;
        bool slider { false };
    };

    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    class PanelTurnHandlesTest : public EditScreenTest,
                                 protected WithTextModule,
                                 public ::testing::WithParamInterface<Case> { };

    TEST_P(PanelTurnHandlesTest, OuterHandlesFollowTheChangedObject)
    {
        const auto& c = GetParam();
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        switch (c.kind) {
        case Kind::Gif: {
            auto bytes = editor_export_test::makeGifBytes({ { 0, 10 }, { 1, 10 } });
            canvas->objects().addGIFObject(std::string(bytes.begin(), bytes.end()), std::nullopt, false);
            break;
        }
        case Kind::Sticker:
            canvas->objects().addGraphicImage(makeImage(240, 120), false, false, std::nullopt);
            break;
        case Kind::Text:
            LMCanvasText::addTextObject(
                *canvas, "Grow", LM_BUBBLE_TYPE::none, std::nullopt, text::TextAlignment::Center, false, 40);
            break;
        }
        settle(0.5);
        auto object = canvas->objects().activeObjectView();
        ASSERT_TRUE(object && object->igvDelete() && object->igvMove() && object->igvRotate());
        // Off the middle, so the handles sit around the object rather than beside it.
        host->drag(host->centerOf(*object), { host->centerOf(*object).x - 20, host->centerOf(*object).y + 10 });
        settle(0.5);

        auto& panel = *screen->navBottomTool()->topViewController();
        if (c.slider) {
            auto& slider = viewById(panel, c.control);
            auto box = slider.convertRectToView(slider.bounds(), nullptr);
            // From the thumb at its value to the far end.
            host->drag({ box.minX() + box.width() * 0.35, box.center().y }, { box.maxX() - 2, box.center().y });
        } else {
            viewById<ui::Button>(panel, c.control).sendActions(ui::ControlEvent::TouchUpInside);
        }
        settle(0.3);
        auto shown = [&] {
            return std::array { object->igvDelete()->center(), object->igvMove()->center(),
                object->igvRotate()->center() };
        };
        auto after = shown();
        object->updateOuterHandlePositions();
        auto placed = shown();
        const char* handles[] = { "delete", "move", "rotate" };
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(after[i].x, placed[i].x, 0.5) << handles[i];
            EXPECT_NEAR(after[i].y, placed[i].y, 0.5) << handles[i];
        }
    }

    const Case kCases[] = {
        { "GifLeft", Kind::Gif, "btnRotationLeft" },
        { "GifRight", Kind::Gif, "btnRotationRight" },
        { "GifFlipHorizontal", Kind::Gif, "btnFlipHorizontal" },
        { "GifFlipVertical", Kind::Gif, "btnFlipVertical" },
        { "StickerLeft", Kind::Sticker, "btnRotationLeft" },
        { "StickerRight", Kind::Sticker, "btnRotationRight" },
        { "StickerFlipHorizontal", Kind::Sticker, "btnFlipHorizontal" },
        { "TextSize", Kind::Text, "sizeSlider", true },
    };

    INSTANTIATE_TEST_SUITE_P(Panels, PanelTurnHandlesTest, ::testing::ValuesIn(kCases),
        [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editor_screens_test::panel_turn_handles
