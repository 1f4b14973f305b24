#include "text/LMEditTextVC.h"

#include <cmath>

#include "controls/LMColorButton.h"
#include "controls/MidpointSlider.h"
#include "editor/LMCanvasEdits.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

// The tools that shape the text's box and lines: background, letter and line spacing, and the curve, which
// turns spacing off while the text is curved.

using namespace text_panels::ranges;

void LMEditTextVC::setupBackgroundTool()
{
    text_panels::showColor(*btnBGColor, textObj ? textObj->textBackgroundColor() : std::nullopt);
    updateBackgroundControls(true);
    bgCornerRadiusSlider->setDelegate(this);
    text_panels::configureValueSlider(*bgCornerRadiusSlider, 0, kCornerRadiusMaximum,
        textObj ? textObj->textBackgroundCornerRadius() : 0, true, kCornerRadiusStep);
}

void LMEditTextVC::updateBackgroundControls(bool updateSwitch)
{
    bool on = textObj && textObj->enableBackground();
    if (updateSwitch)
        bgColorSwitch->setOn(on, false);
    text_panels::setUsable(*btnBGColor, on);
}

void LMEditTextVC::changeBackground(bool on)
{
    if (textObj) {
        textObj->backupEnableBackground(on);
        textObj->setEnableBackground(on);
    }
    updateBackgroundControls(false);
    markCanvasEdited();
}

void LMEditTextVC::setupSpacingTool()
{
    text_panels::configureValueSlider(
        *spacingSlider, 0, kLetterSpacingMaximum, textObj ? textObj->letterSpacing() : 0, false, 0);
    spacingSlider->setDelegate(this);
    text_panels::configureValueSlider(
        *lineHeightSlider, 0, kLineHeightMaximum, textObj ? textObj->lineHeightScale() : 1.0, false, 0);
    lineHeightSlider->setDelegate(this);
    updateSpacingEnabled();
}

void LMEditTextVC::updateSpacingEnabled()
{
    text_panels::setUsable(*viewSpacing, !(textObj && textObj->isCurveMode()));
}

void LMEditTextVC::setupCurveTool()
{
    curveSlider->setMinimumValue(-maxCurveScale);
    curveSlider->setupLayers();
    curveSlider->setMaximumValue(maxCurveScale);
    curveSlider->setupLayers();
    curveSlider->setCurrentValue(textObj ? textObj->curveAngle() / kCurveDegreesAtEnd * kCurveSliderAtEnd : 0);
    curveSlider->setupLayers();
    lblCurveValue->setText(std::to_string(static_cast<long long>(std::trunc(curveSlider->currentValue()))));
    text_panels::configureValueSlider(*sizeSlider2, kFontSizeMinimum, fontSizeMaximum(), kFontSizeMinimum, false, 0);
    sizeSlider2->setDelegate(this);
    auto font = textObj ? textObj->font() : std::nullopt;
    showFontSize2(font ? font->pointSize() : 0);
}

void LMEditTextVC::changeCurve()
{
    auto n = static_cast<long long>(std::trunc(curveSlider->currentValue()));
    bool nearMiddle = std::abs(n) < kCurveSnapDistance;
    // Under a moving finger the slider keeps its value (small steps add up and leave the middle); it
    // snaps to the middle when the finger lifts.
    if (nearMiddle && !curveSlider->isTracking()) {
        curveSlider->setCurrentValue(0);
        curveSlider->setupLayers();
    }
    if (nearMiddle)
        n = 0;
    lblCurveValue->setText(std::to_string(n));
    if (textObj)
        textObj->setCurveAngle(nearMiddle ? 0 : curveSlider->currentValue() / kCurveSliderAtEnd * kCurveDegreesAtEnd);
    updateSpacingEnabled();
    markCanvasEdited();
}
