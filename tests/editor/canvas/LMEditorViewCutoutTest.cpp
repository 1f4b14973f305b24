/*
 * Checks what the canvas asks of its host when the Cutouts tool opens, and where a finished
 * cut-out lands. The tool's choice hangs on a flag in the shared AppData, which outlives a single
 * test, so the fixture notes its value when built and restores it when destroyed. Placement is
 * measured on an object layer of fixed size, which turns the expected frames into plain numbers.
 */
#include "editor/LMEditorView.h"

#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMImageObjectView.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

// The canvas's two cut-out ways: the Cutouts tool, and a finished cut-out coming back.

namespace {

using namespace editor_canvas_test;

class LMEditorViewCutoutTest : public CanvasTest {
protected:
    LMEditorViewCutoutTest()
        : m_introShown(shell::AppData::shared().isDisplayedCutoutIntro())
    {
    }
    ~LMEditorViewCutoutTest() override { shell::AppData::shared().setDisplayedCutoutIntro(m_introShown); }

    // A photo canvas whose object layer is exactly 400 x 400 points.
    Ref<LMEditorView> squareCanvas()
    {
        auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(300, 300), { 400, 400 });
        EXPECT_EQ(canvas->imgView()->bounds().size, (gfx::Size { 400, 400 }));
        return canvas;
    }

    bool m_introShown;
};

TEST_F(LMEditorViewCutoutTest, TheCutoutsToolShowsTheIntroOnlyUntilItWasSeen)
{
    auto canvas = squareCanvas();
    for (bool introShown : { false, true }) {
        SCOPED_TRACE(introShown);
        shell::AppData::shared().setDisplayedCutoutIntro(introShown);
        m_host->pickerRequests.clear();
        m_host->cutoutFlowCount = 0;
        // Switched on first, so that finding it off afterwards is the tool's doing.
        canvas->designBackground().setAddBackgroundMode(true);
        canvas->openCutoutTool();
        EXPECT_FALSE(canvas->designBackground().addBackgroundMode()) << "the pick becomes an object";
        if (introShown) {
            EXPECT_EQ(m_host->pickerRequests, std::vector<bool> { true }) << "with crop and cut-out";
            EXPECT_EQ(m_host->cutoutFlowCount, 0);
        } else {
            EXPECT_TRUE(m_host->pickerRequests.empty());
            EXPECT_EQ(m_host->cutoutFlowCount, 1);
        }
    }
}

TEST_F(LMEditorViewCutoutTest, AFinishedCutoutIsPlacedSmallAndSelected)
{
    auto canvas = squareCanvas();
    struct Case {
        const char* name;
        int width, height;
        gfx::Size frame;
    };
    // The bound is 160 points, 40 % of 400. At 160 wide the tall picture would be 640 high, so its
    // height becomes 160 and its width 40; the wide one becomes 160 x 80. Each frame is 30 points
    // larger both ways: 70 x 190 and 190 x 110.
    const Case cases[] = {
        // 40 % of the width would be too high: 40 % of the height bounds it.
        { "tall", 500, 2000, { 70, 190 } },
        { "wide", 400, 200, { 190, 110 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto count = canvas->objects().arrayObjects().size();
        canvas->didFinishCutout(makeImage(testCase.width, testCase.height));
        ASSERT_EQ(canvas->objects().arrayObjects().size(), count + 1);
        auto& placed = dynamic_cast<LMImageObjectView&>(*canvas->objects().arrayObjects().back());
        EXPECT_EQ(placed.bounds().size, testCase.frame);
        EXPECT_EQ(placed.center(), (gfx::Point { 200, 200 }));
        EXPECT_TRUE(placed.isSelected());
    }
    auto count = canvas->objects().arrayObjects().size();
    // A cut-out that ends without a picture must leave the canvas as it was.
    canvas->didFinishCutout(nullptr);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), count);
}

} // namespace
