/*
 * Fills the background, spacing and curve controls from the text object and writes changes back to
 * it. The setup methods show the object's values, or fixed defaults when m_textObj is null. The
 * change methods store the new state first and then refresh the dependent controls, because those
 * read their state back from the object.
 */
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
    text_panels::showColor(*m_btnBGColor, m_textObj ? m_textObj->textBackgroundColor() : std::nullopt);
    updateBackgroundControls(true);
    m_bgCornerRadiusSlider->setDelegate(this);
    text_panels::configureValueSlider(*m_bgCornerRadiusSlider, 0, kCornerRadiusMaximum,
        m_textObj ? m_textObj->textBackgroundCornerRadius() : 0, true, kCornerRadiusStep);
}

// Setup passes true so that the switch takes the object's state; changeBackground passes false and
// refreshes just the colour button. Without a text the state counts as off.
void LMEditTextVC::updateBackgroundControls(bool updateSwitch)
{
    bool on = m_textObj && m_textObj->enableBackground();
    if (updateSwitch)
        m_bgColorSwitch->setOn(on, false);
    text_panels::setUsable(*m_btnBGColor, on);
}

void LMEditTextVC::changeBackground(bool on)
{
    if (m_textObj) {
        // Runs while the object still holds its previous setting, which the next call replaces.
        m_textObj->backupEnableBackground(on);
        m_textObj->setEnableBackground(on);
    }
    updateBackgroundControls(false);
    markCanvasEdited();
}

void LMEditTextVC::setupSpacingTool()
{
    text_panels::configureValueSlider(
        *m_spacingSlider, 0, kLetterSpacingMaximum, m_textObj ? m_textObj->letterSpacing() : 0, false, 0);
    m_spacingSlider->setDelegate(this);
    text_panels::configureValueSlider(
        *m_lineHeightSlider, 0, kLineHeightMaximum, m_textObj ? m_textObj->lineHeightScale() : 1.0, false, 0);
    m_lineHeightSlider->setDelegate(this);
    updateSpacingEnabled();
}

void LMEditTextVC::updateSpacingEnabled()
{
    text_panels::setUsable(*m_viewSpacing, !(m_textObj && m_textObj->isCurveMode()));
}

void LMEditTextVC::setupCurveTool()
{
    m_curveSlider->setMinimumValue(-m_maxCurveScale);
    m_curveSlider->setupLayers();
    m_curveSlider->setMaximumValue(m_maxCurveScale);
    m_curveSlider->setupLayers();
    // Inverse of the conversion in changeCurve: an angle of kCurveDegreesAtEnd lands on
    // kCurveSliderAtEnd, half of it halfway. The two formulas must change together, or a stored
    // curve would show at the wrong place.
    m_curveSlider->setCurrentValue(m_textObj ? m_textObj->curveAngle() / kCurveDegreesAtEnd * kCurveSliderAtEnd : 0);
    m_curveSlider->setupLayers();
    m_lblCurveValue->setText(std::to_string(static_cast<long long>(std::trunc(m_curveSlider->currentValue()))));
    text_panels::configureValueSlider(*m_sizeSlider2, kFontSizeMinimum, fontSizeMaximum(), kFontSizeMinimum, false, 0);
    m_sizeSlider2->setDelegate(this);
    auto font = m_textObj ? m_textObj->font() : std::nullopt;
    showFontSize2(font ? font->pointSize() : 0);
}

void LMEditTextVC::changeCurve()
{
    // Truncation goes towards zero, so 12.9 becomes 12 and -12.9 becomes -12, and both sides of
    // the middle behave alike.
    auto n = static_cast<long long>(std::trunc(m_curveSlider->currentValue()));
    bool nearMiddle = std::abs(n) < kCurveSnapDistance;
    // Under a moving finger the slider keeps its value (small steps add up and leave the middle); it
    // snaps to the middle when the finger lifts.
    if (nearMiddle && !m_curveSlider->isTracking()) {
        m_curveSlider->setCurrentValue(0);
        m_curveSlider->setupLayers();
    }
    if (nearMiddle)
        n = 0;
    m_lblCurveValue->setText(std::to_string(n));
    // Near the middle the text gets angle 0 even while the slider still stands off centre under
    // the finger. Elsewhere the untruncated value is used, so the angle is finer than the label.
    if (m_textObj)
        m_textObj->setCurveAngle(
            nearMiddle ? 0 : m_curveSlider->currentValue() / kCurveSliderAtEnd * kCurveDegreesAtEnd);
    updateSpacingEnabled();
    markCanvasEdited();
}
