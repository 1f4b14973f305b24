/*
 * Fills the font, colour, alignment, size and opacity controls from the text and writes font size,
 * font name and alignment back to it. setupBasicTool loads the controls once the views exist; the
 * show methods update a slider and its label together, while setFontSize and setAlignment change
 * the text itself. Without a text the controls fall back to neutral values and the edits leave
 * nothing changed on it.
 */
#include "text/LMEditTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMCanvasEdits.h"
#include "platform/base/Strings.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AppData.h"
#include "shell/UIKitExtensions.h"
#include "text/LMFontPickerVC.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

// The basic tool: font, text colour, alignment, size and opacity.

void LMEditTextVC::setupBasicTool()
{
    using namespace text_panels::ranges;
    // Empty when there is no text or the text has no font; the name is then blank and the size
    // shows as 0.
    auto font = m_textObj ? m_textObj->font() : std::nullopt;
    m_lblFont->setText(font ? std::string(shell::faceName(*font)) : std::string());
    text_panels::showFill(*m_btnTextColor, m_textObj ? m_textObj->fillColor() : std::nullopt,
        m_textObj ? m_textObj->fillImage() : nullptr);
    updateAlignmentButtons();
    // The range goes in before showFontSize sets the value; the upper end depends on the device.
    text_panels::configureValueSlider(*m_sizeSlider, kFontSizeMinimum, fontSizeMaximum(), kFontSizeMinimum, false, 0);
    m_sizeSlider->setDelegate(this);
    showFontSize(font ? font->pointSize() : 0);
    text_panels::configureValueSlider(*m_opacitySlider, 0, 1, 0, false, 0);
    m_opacitySlider->setDelegate(this);
    showOpacity(m_textObj ? m_textObj->opacity() : 1);
}

double LMEditTextVC::fontSizeMaximum()
{
    return shell::AppData::shared().iphoneFlag ? text_panels::ranges::kPhoneFontSizeMaximum
                                               : text_panels::ranges::kTabletFontSizeMaximum;
}

void LMEditTextVC::showFontSize(double value)
{
    m_sizeSlider->setSelectedMaximum(value);
    // The label rounds while the slider is given the exact value: 23.6 reads as 24.
    m_lblFontSize->setText(base::formatted("%.0f", value));
}

// The counterpart of showFontSize for the second size slider, which sits in the curve tool.
void LMEditTextVC::showFontSize2(double value)
{
    m_sizeSlider2->setSelectedMaximum(value);
    m_lblFontSize2->setText(base::formatted("%.0f", value));
}

void LMEditTextVC::showOpacity(double value)
{
    m_opacitySlider->setSelectedMaximum(value);
    // Two decimals on a scale of 0 to 1: half opacity reads as 0.50.
    m_lblOpacityValue->setText(base::formatted("%.2f", value));
}

void LMEditTextVC::setFontSize(double size)
{
    if (!m_textObj || !m_textObj->font())
        return;
    // withSize derives the new font from the current one, so a text without a font has nothing to
    // resize and is left alone above.
    m_textObj->setFont(m_textObj->font()->withSize(size));
    m_textObj->updateText(true);
}

void LMEditTextVC::onFontSelection()
{
    LMFontPickerVC::openFromPanel(*this, m_textObj ? m_textObj->font() : std::nullopt);
}

void LMEditTextVC::applyFontName(const std::string& name)
{
    text_panels::applyFontName(*m_lblFont, m_textObj.get(), name);
}

void LMEditTextVC::updateAlignmentButtons()
{
    // All three marks are cleared before one is set, so at most one button is marked, and none
    // without a text.
    for (auto* button : { m_btnAlignLeft.get(), m_btnAlignMiddle.get(), m_btnAlignRight.get() }) {
        ui::DynamicBackground::clear(*button);
        button->setBackgroundColor(gfx::Color::clear());
    }
    if (!m_textObj)
        return;
    ui::Button* selected = nullptr;
    switch (m_textObj->textAlignment()) {
    case text::TextAlignment::Left:
        selected = m_btnAlignLeft.get();
        break;
    case text::TextAlignment::Center:
        selected = m_btnAlignMiddle.get();
        break;
    case text::TextAlignment::Right:
        selected = m_btnAlignRight.get();
        break;
    // An alignment that has no button here leaves all three unmarked.
    default:
        return;
    }
    // The mark turns with the panel when the appearance changes.
    ui::DynamicBackground::set(*selected,
        text_panels::panelColor("text_alignment_background", text_panels::layout::kSelectedAlignmentBackground));
}

void LMEditTextVC::setAlignment(text::TextAlignment alignment)
{
    if (m_textObj) {
        // The backup is taken before the setter runs, while the text still holds its old
        // alignment.
        m_textObj->backupAlignment(alignment);
        m_textObj->setTextAlignment(alignment);
        m_textObj->updateText(false);
    }
    updateAlignmentButtons();
    markCanvasEdited();
}
