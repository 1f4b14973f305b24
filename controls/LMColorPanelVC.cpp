/*
 * Gives colour panels their shared behaviour: logging on appearance, stopping the eyedropper on
 * disappearance, and a scrolling preset grid with an opacity slider. A subclass calls addColorGrid
 * while building its view and setUpColorGrid afterwards, as the second call and every layout
 * dereference what the first created.
 */
#include "controls/LMColorPanelVC.h"

#include "controls/ColorPickerSupport.h"
#include "controls/ColorPresets.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "shell/AnalyticsEvents.h"

namespace controls {

void LMColorPanelVC::viewWillAppear(bool animated)
{
    LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(m_screenName);
}

void LMColorPanelVC::viewWillDisappear(bool animated)
{
    // With no current canvas there is nothing to stop.
    if (auto canvas = LMCurrentCanvas::current())
        canvas->stopEyeDropper();
    LMToolBaseVC::viewWillDisappear(animated);
}

LMColorGridPanelVC::~LMColorGridPanelVC() = default;

void LMColorGridPanelVC::addColorGrid(ui::View& parent, gfx::Rect gridFrame, double sliderTop)
{
    // The slider's width comes from the parent, which must already have its size: at 375 points
    // the slider is 335 wide with 20 on each side.
    double width = parent.bounds().size.width;
    m_gridScroller = ui::ScrollView::create(gridFrame);
    m_gridScroller->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    m_gridScroller->setShowsHorizontalScrollIndicator(false);
    colorsCollectionView = ColorGrid::make();
    colorsCollectionView->setAccessibilityIdentifier("colorsCollectionView");
    m_gridScroller->addSubview(colorsCollectionView);
    parent.addSubview(m_gridScroller);
    opacitySlider = kit::RangeSlider::create({ 20, sliderTop, width - 40, 40 });
    opacitySlider->setAccessibilityIdentifier("opacitySlider");
    opacitySlider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    opacitySlider->setLeftHandleHidden(true);
    parent.addSubview(opacitySlider);
}

void LMColorGridPanelVC::setUpColorGrid(kit::RangeSliderDelegate* sliderDelegate)
{
    layoutColorCollectionViewWidth = ColorGrid::width(colorItemList().size());
    ColorGrid::fitInto(*colorsCollectionView, *m_gridScroller);
    setUpOpacitySlider(*opacitySlider, sliderDelegate);
}

void LMColorGridPanelVC::viewDidLayoutSubviews()
{
    LMToolBaseVC::viewDidLayoutSubviews();
    // The scroller follows the parent's width, so the grid is fitted again after each layout.
    ColorGrid::fitInto(*colorsCollectionView, *m_gridScroller);
}

} // namespace controls
