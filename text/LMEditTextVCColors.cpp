#include "text/LMEditTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMCanvasEdits.h"
#include "platform/ui/controls/Switch.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

// The colour pickers of every tool: the text's fill (a colour or a picture), its outline, background and
// shadow colours.

void LMEditTextVC::openColorPicker(int role)
{
    mColorPickerMode = role;
    if (role == kFillColor) {
        if (!textObj)
            return;
        auto self = std::static_pointer_cast<LMEditTextVC>(shared_from_this());
        text_panels::pushFillPicker(
            *this, *textObj, std::static_pointer_cast<controls::LMMainCustomColorPickerDelegate>(self));
        return;
    }
    controls::LMColorButton* source = role == kOutlineColor ? btnOutlineColor.get()
        : role == kBackgroundColor                          ? btnBGColor.get()
                                                            : btnShadowColor.get();
    text_panels::pushColorPicker(*this, source->color(), [](ui::ViewController& panel, gfx::Color color) {
        static_cast<LMEditTextVC&>(panel).applyPickedColor(color);
        markCanvasEdited();
    });
}

void LMEditTextVC::applyPickedColor(gfx::Color color)
{
    switch (mColorPickerMode) {
    case kShadowColor:
        text_panels::applyShadowColor(*btnShadowColor, textObj.get(), color);
        break;
    case kBackgroundColor:
        text_panels::showColor(*btnBGColor, color);
        if (!bgColorSwitch->isOn()) {
            bgColorSwitch->setOn(true, true);
            if (textObj) {
                textObj->setEnableBackground(true);
            }
        }
        if (textObj) {
            textObj->backupBackgroundColor(color);
            textObj->setTextBackgroundColor(color);
        }
        break;
    case kOutlineColor:
        text_panels::applyOutlineColor(*btnOutlineColor, textObj.get(), color);
        break;
    default:
        break;
    }
}

void LMEditTextVC::applyFill(std::optional<gfx::Color> color, Ref<gfx::Image> image, std::optional<std::string> url)
{
    text_panels::applyFill(*btnTextColor, textObj.get(), color, image, url);
}

void LMEditTextVC::didChangeFill(
    controls::LMMainCustomColorPicker&, gfx::Color color, Ref<gfx::Image> image, std::optional<std::string> url, bool)
{
    applyFill(image ? std::nullopt : std::optional<gfx::Color>(color), image, url);
    markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageAngle(double angle)
{
    if (!textObj)
        return;
    text_panels::setFillImageAngle(*textObj, angle);
    markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageScale(double scale)
{
    if (!textObj)
        return;
    text_panels::setFillImageScale(*textObj, scale);
    markCanvasEdited();
}
