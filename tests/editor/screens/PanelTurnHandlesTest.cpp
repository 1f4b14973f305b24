#include <gtest/gtest.h>
#include <string>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// A quarter turn or a flip from an object's panel leaves the delete, move and rotate handles where the turned
// object puts them, as a gesture or an undo does.

namespace editor_screens_test::panel_turn_handles {
namespace {

    struct Case {
        const char* name;
        bool gif;
        const char* button;
    };

    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    class PanelTurnHandlesTest : public EditScreenTest, public ::testing::WithParamInterface<Case> { };

    TEST_P(PanelTurnHandlesTest, OuterHandlesFollowTheTurnedObject)
    {
        const auto& c = GetParam();
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        if (c.gif) {
            auto bytes = editor_export_test::makeGifBytes({ { 0, 10 }, { 1, 10 } });
            canvas->objects().addGIFObject(std::string(bytes.begin(), bytes.end()), std::nullopt, false);
        } else {
            canvas->objects().addGraphicImage(makeImage(240, 120), false, false, std::nullopt);
        }
        settle(0.5);
        auto object = canvas->objects().activeObjectView();
        ASSERT_TRUE(object && object->igvDelete() && object->igvMove() && object->igvRotate());
        // Off the middle, so the handles sit around the object rather than beside it.
        host->drag(host->centerOf(*object), { host->centerOf(*object).x - 20, host->centerOf(*object).y + 10 });
        settle(0.5);

        viewById<ui::Button>(*screen->navBottomTool()->topViewController(), c.button)
            .sendActions(ui::ControlEvent::TouchUpInside);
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
        { "GifLeft", true, "btnRotationLeft" },
        { "GifRight", true, "btnRotationRight" },
        { "GifFlipHorizontal", true, "btnFlipHorizontal" },
        { "GifFlipVertical", true, "btnFlipVertical" },
        { "StickerLeft", false, "btnRotationLeft" },
        { "StickerRight", false, "btnRotationRight" },
        { "StickerFlipHorizontal", false, "btnFlipHorizontal" },
    };

    INSTANTIATE_TEST_SUITE_P(Panels, PanelTurnHandlesTest, ::testing::ValuesIn(kCases),
        [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editor_screens_test::panel_turn_handles
