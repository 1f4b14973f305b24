/*
 * Connects the outline and shadow controls to the text object and takes in what the shadow panel
 * reports. A width or distance of 0 stands for no outline or no shadow, and the controls that
 * depend on it are then unusable. The panel gets a copy of the current values when it opens and
 * reports changes through the shadow callbacks at the end.
 */
#include "text/LMEditTextVC.h"

#include "controls/LMColorButton.h"
#include "platform/ui/screens/NavigationController.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

// The style tool: outline and shadow, and the shadow panel it opens for the shadow's angle, opacity and blur.

void LMEditTextVC::setupStyleTool()
{
    using namespace text_panels::ranges;
    text_panels::showColor(*m_btnOutlineColor, m_textObj ? m_textObj->outlineColor() : std::nullopt);
    text_panels::configureValueSlider(
        *m_outlineSlider, 0, kOutlineWidthMaximum, m_textObj ? m_textObj->outlineWidth() : 0, true, kStrokeStep);
    m_outlineSlider->setDelegate(this);
    updateOutlineControls(false);
    // shadowColor() gives a plain colour, so it is wrapped to share one optional type with
    // nullopt.
    text_panels::showColor(
        *m_btnShadowColor, m_textObj ? std::optional<gfx::Color>(m_textObj->shadowColor()) : std::nullopt);
    text_panels::configureValueSlider(
        *m_shadowSlider, 0, kShadowDistanceMaximum, m_textObj ? m_textObj->shadowDistance() : 0, true, kStrokeStep);
    m_shadowSlider->setDelegate(this);
    updateShadowControls(false);
}

// updateSlider is false during setup, where the slider has just been given the same width.
void LMEditTextVC::updateOutlineControls(bool updateSlider)
{
    double width = m_textObj ? m_textObj->outlineWidth() : 0;
    if (updateSlider)
        m_outlineSlider->setSelectedMaximum(width);
    m_btnOutlineColor->setEnabled(width != 0);
    text_panels::setUsable(*m_btnOutlineColor, width != 0);
}

void LMEditTextVC::updateShadowControls(bool updateSlider)
{
    double distance = m_textObj ? m_textObj->shadowDistance() : 0;
    if (updateSlider)
        m_shadowSlider->setSelectedMaximum(distance);
    text_panels::setUsable(*m_btnShadowColor, distance != 0);
    text_panels::setUsable(*m_viewEditShadow, distance != 0);
}

void LMEditTextVC::openShadowPanel()
{
    if (!m_textObj)
        return;
    // The pointer goes through LMEditTextVC first, since the delegate interface is reached from
    // this class and not from the base that shared_from_this gives.
    auto panel = LMEditShadowVC::pushFor(*this,
        { m_textObj->shadowColor(), m_textObj->shadowDistance(), m_textObj->shadowAngle(), m_textObj->shadowOpacity(),
            m_textObj->shadowRadius() },
        std::static_pointer_cast<LMEditShadowVCDelegate>(std::static_pointer_cast<LMEditTextVC>(shared_from_this())));
    if (!panel)
        return;
    m_editShadowVC = panel;
}

void LMEditTextVC::shadowColorDidChange(gfx::Color color)
{
    text_panels::applyShadowColor(*m_btnShadowColor, m_textObj.get(), color);
}

void LMEditTextVC::shadowValueDidChange(LMShadowValue which, double v)
{
    // Distance is handled before the null check because its controls must be refreshed even
    // without a text; they then fall back to distance 0.
    if (which == LMShadowValue::distance) {
        if (m_textObj)
            text_panels::setShadowDistance(*m_textObj, v);
        updateShadowControls(true);
        return;
    }
    if (!m_textObj)
        return;
    switch (which) {
    case LMShadowValue::angle:
        m_textObj->setShadowAngle(v);
        m_textObj->updateShadow();
        break;
    case LMShadowValue::opacity:
        m_textObj->setShadowOpacity(v);
        break;
    case LMShadowValue::radius:
        m_textObj->setShadowRadius(v);
        break;
    case LMShadowValue::distance:
        break;
    }
}

// The text may already hold the new value by now, so the earlier one has to arrive as begin.
void LMEditTextVC::shadowValueDidEnd(LMShadowValue which, double begin)
{
    if (m_textObj)
        m_textObj->backupShadowValue(which, begin);
}
