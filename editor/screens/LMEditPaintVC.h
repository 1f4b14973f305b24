#pragma once

#include "controls/LMToolBaseVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/kit/DrawingView.h"
#include "platform/kit/RangeSlider.h"

class LMEditorView;
namespace controls {
class LMColorButton;
}
namespace ui {
class SegmentedControl;
}

// The paint panel: freehand strokes on the canvas's paint board with a brush or an eraser, a colour and a
// width, undone and redone through the editing screen's buttons while the panel shows. Done turns what was
// painted into one image object placed where it was painted and empties the board. The board always opens
// empty: a drawing already on it (a paint layer read from the project) becomes an image object first, so
// opening the panel loses nothing. Main thread.
class LMEditPaintVC : public controls::LMToolBaseVC,
                      public kit::RangeSliderDelegate,
                      public kit::DrawingViewDelegate,
                      public LMUndoRedoDelegate {
public:
    static constexpr const char* kClassName = "LMEditPaintVC";
    static constexpr double kMaximumWidth = 80;
    ~LMEditPaintVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void onDeleteAll();
    void onDone();
    void onChangeBrush();
    void onBrushColor();
    void pickedColor(gfx::Color);

    // What is on the board becomes an image object of the canvas, cut to its visible pixels and placed
    // where it was painted; nothing is added when no pixel is visible (only erased strokes, say). True
    // when an object was added.
    static bool addBoardDrawingToCanvas(LMEditorView&, kit::DrawingView&);

    // RangeSliderDelegate.
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;
    // DrawingViewDelegate.
    void drawingViewDidEndStroke(kit::DrawingView&) override;
    // LMUndoRedoDelegate.
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;

private:
    WeakRef<kit::DrawingView> drawingBoard;
    Ref<ui::SegmentedControl> segmentBrush;
    Ref<controls::LMColorButton> btnPaintColor;
    Ref<kit::RangeSlider> sizeSlider;

    Ref<LMEditMainVC> editMainVC() const;
    void clearBoard();
    void refreshUndoRedo() const;
};
