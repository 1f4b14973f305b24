#pragma once

#include <optional>

#include "controls/LMToolBaseVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kit/RangeSlider.h"

class LMTouchupItem;
class LMTouchupToolView;
namespace ui {
class Label;
class SegmentedControl;
} // namespace ui

// The brush kinds' panel: brush or eraser on the touch-up's mask, the brush size, the kind's strength (or the
// preview's fade for teeth and eyes), strokes undone and redone through the editing screen's buttons while it
// shows; Done applies, Cancel drops. Main thread.
class LMEditTouchupBrushVC : public controls::LMToolBaseVC, public kit::RangeSliderDelegate, public LMUndoRedoDelegate {
public:
    static constexpr const char* kClassName = "LMEditTouchupBrushVC";
    ~LMEditTouchupBrushVC() override;

    WeakRef<LMEditMainVC> mainVC;
    Ref<LMTouchupItem> touchupItem;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onCancel();
    void onDone();
    void onChangeBrush();
    void didUpdateTouchupToolStatus();

    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;

private:
    WeakRef<LMTouchupToolView> touchupView;
    Ref<ui::SegmentedControl> segmentBrush;
    Ref<kit::RangeSlider> sizeSlider;
    Ref<ui::Label> lblStrength;
    Ref<kit::RangeSlider> strengthSlider;

    std::optional<base::ObserverId> m_statusObserver;
};
