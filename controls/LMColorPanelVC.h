#pragma once

#include "controls/LMToolBaseVC.h"
#include "controls/LMToolPanelHost.h"

namespace kit {
class RangeSlider;
class RangeSliderDelegate;
}
namespace ui {
class CollectionView;
class ScrollView;
}

namespace controls {

// The base of the colour panels: each logs its name when it appears, and a canvas eyedropper it started
// does not outlive it. Main thread only.
class LMColorPanelVC : public LMToolBaseVC, public LMEyeDropperViewDelegate {
public:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    // `screenName` is the name analytics know the panel by.
    explicit LMColorPanelVC(const char* screenName)
        : m_screenName(screenName)
    {
    }

private:
    const char* m_screenName;
};

// A colour panel with the grid of preset colours in a sideways scroller and an opacity slider under it.
class LMColorGridPanelVC : public LMColorPanelVC {
public:
    double layoutColorCollectionViewWidth { 0 };

    void viewDidLayoutSubviews() override;

protected:
    using LMColorPanelVC::LMColorPanelVC;
    ~LMColorGridPanelVC() override;

    // Adds the grid's scroller at `gridFrame` and the opacity slider at `sliderTop` to `parent`, both as wide
    // as it less their margins.
    void addColorGrid(ui::View& parent, gfx::Rect gridFrame, double sliderTop);
    // Sizes the grid for the presets and sets up the slider, which reports to `sliderDelegate`.
    void setUpColorGrid(kit::RangeSliderDelegate* sliderDelegate);

    Ref<ui::CollectionView> colorsCollectionView;
    Ref<kit::RangeSlider> opacitySlider;

private:
    Ref<ui::ScrollView> m_gridScroller;
};

} // namespace controls
