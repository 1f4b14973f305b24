#include "text/LMEditTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMCanvasEdits.h"
#include "platform/base/Strings.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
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
    auto font = textObj ? textObj->font() : std::nullopt;
    lblFont->setText(font ? std::string(shell::faceName(*font)) : std::string());
    text_panels::showFill(
        *btnTextColor, textObj ? textObj->fillColor : std::nullopt, textObj ? textObj->fillImage : nullptr);
    updateAlignmentButtons();
    text_panels::configureValueSlider(*sizeSlider, kFontSizeMinimum, fontSizeMaximum(), kFontSizeMinimum, false, 0);
    sizeSlider->setDelegate(this);
    showFontSize(font ? font->pointSize() : 0);
    text_panels::configureValueSlider(*opacitySlider, 0, 1, 0, false, 0);
    opacitySlider->setDelegate(this);
    showOpacity(textObj ? textObj->opacity() : 1);
}

double LMEditTextVC::fontSizeMaximum()
{
    return shell::AppData::shared().iphoneFlag ? text_panels::ranges::kPhoneFontSizeMaximum
                                               : text_panels::ranges::kTabletFontSizeMaximum;
}

void LMEditTextVC::showFontSize(double value)
{
    sizeSlider->setSelectedMaximum(value);
    lblFontSize->setText(base::formatted("%.0f", value));
}

void LMEditTextVC::showFontSize2(double value)
{
    sizeSlider2->setSelectedMaximum(value);
    lblFontSize2->setText(base::formatted("%.0f", value));
}

void LMEditTextVC::showOpacity(double value)
{
    opacitySlider->setSelectedMaximum(value);
    lblOpacityValue->setText(base::formatted("%.2f", value));
}

void LMEditTextVC::setFontSize(double size)
{
    if (!textObj || !textObj->font())
        return;
    textObj->setFont(textObj->font()->withSize(size));
    textObj->updateText(true);
}

void LMEditTextVC::onFontSelection()
{
    LMFontPickerVC::openFromPanel(*this, textObj ? textObj->font() : std::nullopt);
}

void LMEditTextVC::applyFontName(const std::string& name)
{
    text_panels::applyFontName(*lblFont, textObj.get(), name);
}

void LMEditTextVC::updateAlignmentButtons()
{
    for (auto* button : { btnAlignLeft.get(), btnAlignMiddle.get(), btnAlignRight.get() })
        button->setBackgroundColor(gfx::Color::clear());
    if (!textObj)
        return;
    ui::Button* selected = nullptr;
    switch (textObj->textAlignment()) {
    case text::TextAlignment::Left:
        selected = btnAlignLeft.get();
        break;
    case text::TextAlignment::Center:
        selected = btnAlignMiddle.get();
        break;
    case text::TextAlignment::Right:
        selected = btnAlignRight.get();
        break;
    default:
        return;
    }
    selected->setBackgroundColor(
        text_panels::panelColor("text_alignment_background", text_panels::layout::kSelectedAlignmentBackground)
            .resolved());
}

void LMEditTextVC::setAlignment(text::TextAlignment alignment)
{
    if (textObj) {
        textObj->backupAlignment(alignment);
        textObj->setTextAlignment(alignment);
        textObj->updateText(false);
    }
    updateAlignmentButtons();
    markCanvasEdited();
}
