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
    text_panels::showColor(*btnOutlineColor, textObj ? textObj->_outlineColor : std::nullopt);
    text_panels::configureValueSlider(
        *outlineSlider, 0, kOutlineWidthMaximum, textObj ? textObj->_outlineWidth : 0, true, kStrokeStep);
    outlineSlider->setDelegate(this);
    updateOutlineControls(false);
    text_panels::showColor(*btnShadowColor, textObj ? std::optional<gfx::Color>(textObj->_shadowColor) : std::nullopt);
    text_panels::configureValueSlider(
        *shadowSlider, 0, kShadowDistanceMaximum, textObj ? textObj->_shadowDistance : 0, true, kStrokeStep);
    shadowSlider->setDelegate(this);
    updateShadowControls(false);
}

void LMEditTextVC::updateOutlineControls(bool updateSlider)
{
    double width = textObj ? textObj->_outlineWidth : 0;
    if (updateSlider)
        outlineSlider->setSelectedMaximum(width);
    btnOutlineColor->setEnabled(width != 0);
    text_panels::setUsable(*btnOutlineColor, width != 0);
}

void LMEditTextVC::updateShadowControls(bool updateSlider)
{
    double distance = textObj ? textObj->_shadowDistance : 0;
    if (updateSlider)
        shadowSlider->setSelectedMaximum(distance);
    text_panels::setUsable(*btnShadowColor, distance != 0);
    text_panels::setUsable(*viewEditShadow, distance != 0);
}

void LMEditTextVC::openShadowPanel()
{
    if (!textObj)
        return;
    auto panel = LMEditShadowVC::pushFor(*this,
        { textObj->_shadowColor, textObj->_shadowDistance, textObj->_shadowAngle, textObj->_shadowOpacity,
            textObj->_shadowRadius },
        std::static_pointer_cast<LMEditShadowVCDelegate>(std::static_pointer_cast<LMEditTextVC>(shared_from_this())));
    if (!panel)
        return;
    mEditShadowVC = panel;
}

void LMEditTextVC::shadowColorDidChange(gfx::Color color)
{
    text_panels::applyShadowColor(*btnShadowColor, textObj.get(), color);
}

void LMEditTextVC::shadowValueDidChange(LMShadowValue which, double v)
{
    if (which == LMShadowValue::distance) {
        if (textObj)
            text_panels::setShadowDistance(*textObj, v);
        updateShadowControls(true);
        return;
    }
    if (!textObj)
        return;
    switch (which) {
    case LMShadowValue::angle:
        textObj->_shadowAngle = v;
        textObj->updateShadow();
        break;
    case LMShadowValue::opacity:
        textObj->setShadowOpacity(v);
        break;
    case LMShadowValue::radius:
        textObj->setShadowRadius(v);
        break;
    case LMShadowValue::distance:
        break;
    }
}

void LMEditTextVC::shadowValueDidEnd(LMShadowValue which, double begin)
{
    if (textObj)
        textObj->backupShadowValue(which, begin);
}
