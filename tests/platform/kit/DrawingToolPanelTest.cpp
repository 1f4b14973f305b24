/*
 * Checks a tool panel against a real drawing view: showing and hiding it, the area it reports as
 * covered, and how taps and drags on its controls change the board. The fixture puts a board with
 * a known width and colour on screen and hands it to the panel, but leaves the panel hidden. Tests
 * that touch controls must show the panel and lay it out first, since touch points are computed
 * from the controls' bounds.
 */
#include "platform/kit/DrawingToolPanel.h"

#include <gtest/gtest.h>

#include "platform/kit/DrawingView.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::DrawingTool;
using kit::DrawingToolPanel;

class DrawingToolPanelTest : public ui::testing::ScreenTest {
protected:
    DrawingToolPanelTest()
    {
        root = make("root");
        show(root);
        board = kit::DrawingView::create(root->view().bounds());
        // Width and colour are set before the panel is given the board, so a test can check that
        // the panel reports the board's values.
        board->setLineWidth(8);
        board->setLineColor(DrawingToolPanel::colors()[2]);
        root->view().addSubview(board);
        panel->setDrawingView(board);
        panel->setVisibilityDidChange([this](DrawingToolPanel&) { ++visibilityChanges; });
    }

    void tap(ui::View& view)
    {
        // Touches are sent in window coordinates, so the centre of the view is converted with a
        // null target view.
        ui::testing::TouchDriver touches(loop, *window);
        gfx::Rect b = view.bounds();
        touches.tap(view.convertPointToView({ b.midX(), b.midY() }, nullptr));
    }

    Ref<ui::testing::RecordingController> root;
    Ref<kit::DrawingView> board;
    // Created by its initializer, so it exists before the constructor body uses it.
    Ref<DrawingToolPanel> panel { DrawingToolPanel::create() };
    int visibilityChanges { 0 };
};

TEST_F(DrawingToolPanelTest, ReportsWhetherItShowsAndWhatItCovers)
{
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(panel->coveredFrame(root->view()).isNull());
    panel->showIn(root->view());
    // Showing twice and hiding twice are both deliberate: the repeats must not count, so the
    // callback runs once per real change, two in total.
    panel->showIn(root->view());
    EXPECT_TRUE(panel->isShown());
    // The covered area is a strip of the panel's fixed height along the bottom, as wide as the
    // view. While hidden it was the null rectangle.
    gfx::Rect b = root->view().bounds();
    EXPECT_EQ(panel->coveredFrame(root->view()),
        gfx::Rect(0, b.height() - DrawingToolPanel::kHeight, b.width(), DrawingToolPanel::kHeight));
    panel->hide();
    panel->hide();
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(visibilityChanges, 2);
}

TEST_F(DrawingToolPanelTest, TappedToolsColoursAndWidthDriveTheBoard)
{
    EXPECT_EQ(panel->selectedColor(), DrawingToolPanel::colors()[2]);
    EXPECT_DOUBLE_EQ(panel->selectedWidth(), 8);
    panel->showIn(root->view());
    // Without this pass the buttons might not have their final frames, and taps aimed at their
    // centres could miss.
    root->view().layoutIfNeeded();

    tap(panel->toolButton(DrawingTool::Marker));
    EXPECT_EQ(board->tool(), DrawingTool::Marker);
    tap(panel->colorButton(6));
    EXPECT_EQ(board->lineColor(), DrawingToolPanel::colors()[6]);
    // Picking a colour keeps a tool that draws; only the eraser is left for the pen, even though
    // the marker was in use before it.
    EXPECT_EQ(board->tool(), DrawingTool::Marker);

    tap(panel->toolButton(DrawingTool::Eraser));
    EXPECT_EQ(board->tool(), DrawingTool::Eraser);
    // A colour while erasing means drawing again.
    tap(panel->colorButton(0));
    EXPECT_EQ(board->tool(), DrawingTool::Pen);

    ui::testing::TouchDriver touches(loop, *window);
    kit::RangeSlider& slider = panel->widthSliderForTesting();
    gfx::Point handle = slider.upperHandleCenter();
    // Keeps the handle's height so the drag is purely horizontal, ending where the slider places
    // its maximum.
    gfx::Point end { slider.positionForValue(DrawingToolPanel::kMaximumWidth), handle.y };
    touches.drag(slider.convertPointToView(handle, nullptr), slider.convertPointToView(end, nullptr), 6);
    EXPECT_DOUBLE_EQ(board->lineWidth(), DrawingToolPanel::kMaximumWidth);
}

} // namespace
