/*
 * Applies the panels' choices to a text object and mirrors them on the controls. One-off choices
 * update the control first, touch the text only if there is one, and record an undo step along
 * with the new value. The slider setters leave out both the control and the undo record: they
 * store the value and refresh the part of the text it affects.
 */
#include "text/TextPanelEdits.h"

#include "controls/LMColorButton.h"
#include "editor/FillImageRecord.h"
#include "editor/LMCanvasEdits.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Label.h"
#include "text/LMTextObjectView.h"
#include "text/LMTextObjectViewDelegate.h"
#include "text/TextPanelSupport.h"

namespace text_panels {

void showColor(controls::LMColorButton& button, std::optional<gfx::Color> color)
{
    button.setColor(color);
    button.updateColorLayer();
}

void showFill(controls::LMColorButton& button, std::optional<gfx::Color> color, Ref<gfx::Image> image)
{
    button.setColor(color);
    button.setColorImage(std::move(image));
    button.updateColorLayer();
}

void setUsable(ui::View& view, bool usable)
{
    view.setAlpha(usable ? 1.0 : 0.5);
    view.setUserInteractionEnabled(usable);
}

// Here the undo step is recorded after the change: backupFont is given the old font, which
// therefore has to be read before setFont replaces it.
void applyFontName(ui::Label& fontLabel, LMTextObjectView* text, const std::string& name)
{
    fontLabel.setText(name);
    if (text) {
        auto old = text->font();
        // A text without a font has no size to keep, so 0 is passed.
        text->setFont(text::Font::named(name, old ? old->pointSize() : 0));
        text->updateText(true);
        text->backupFont(old);
    }
    markCanvasEdited();
}

void applyFill(controls::LMColorButton& button, LMTextObjectView* text, std::optional<gfx::Color> color,
    Ref<gfx::Image> image, std::optional<std::string> url)
{
    showFill(button, color, image);
    if (!text)
        return;
    // The backup is given the new fill while the text still holds the old one; after the setters
    // below, the text would no longer have the old fill.
    text->backupFill(color, image, url);
    text->setFillColor(color);
    text->setFillImage(image);
    text->setFillImageUrl(url);
    text->updateFill();
}

void applyOutlineColor(controls::LMColorButton& button, LMTextObjectView* text, gfx::Color color)
{
    showColor(button, color);
    if (!text)
        return;
    text->backupOutlineColor(color);
    text->setOutlineColor(color);
    text->updateOutline();
}

void applyShadowColor(controls::LMColorButton& button, LMTextObjectView* text, gfx::Color color)
{
    showColor(button, color);
    if (!text)
        return;
    text->backupShadowColor(color);
    text->setShadowColor(color);
}

void setOutlineWidth(LMTextObjectView& text, double width)
{
    text.setOutlineWidth(width);
    text.updateOutline();
}

void setShadowDistance(LMTextObjectView& text, double distance)
{
    text.setShadowDistance(distance);
    text.updateShadow();
}

void setFillImageAngle(LMTextObjectView& text, double angle)
{
    text.setFillImageAngle(angle);
    // Angle and scale are placed together, so a change of one passes on the other as the text
    // holds it.
    placeFillImage(text.fillImageView().get(), text.fillImageAngle(), text.fillImageScale());
}

void setFillImageScale(LMTextObjectView& text, double scale)
{
    text.setFillImageScale(scale);
    placeFillImage(text.fillImageView().get(), text.fillImageAngle(), text.fillImageScale());
}

void askToEditText(LMTextObjectView& text)
{
    // The delegate is held weakly; if it is gone, the request is dropped.
    if (auto target = text.textDelegate().lock())
        target->textObjectViewDidSelectEdit(text);
}

} // namespace text_panels
