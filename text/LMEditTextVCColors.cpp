/*
 * Opens a colour picker for one of four roles and carries the result to the text and to the
 * matching button. The outline, background and shadow share one picker, whose callback goes
 * through applyPickedColor and finds its target in m_colorPickerMode. The fill has a picker of its
 * own that reports through the didChangeFill methods, because it can also deliver a picture with
 * an angle and a scale.
 */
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
    // Must be set before the picker opens: its callback passes just a colour, and applyPickedColor
    // looks here for what to colour.
    m_colorPickerMode = role;
    if (role == kFillColor) {
        if (!m_textObj)
            return;
        // shared_from_this requires that a shared_ptr already owns the panel.
        auto self = std::static_pointer_cast<LMEditTextVC>(shared_from_this());
        text_panels::pushFillPicker(
            *this, *m_textObj, std::static_pointer_cast<controls::LMMainCustomColorPickerDelegate>(self));
        return;
    }
    // The picker starts from the colour the button shows; a role that is neither outline nor
    // background takes the shadow's button.
    controls::LMColorButton* source = role == kOutlineColor ? m_btnOutlineColor.get()
        : role == kBackgroundColor                          ? m_btnBGColor.get()
                                                            : m_btnShadowColor.get();
    text_panels::pushColorPicker(*this, source->color(), [](ui::ViewController& panel, gfx::Color color) {
        static_cast<LMEditTextVC&>(panel).applyPickedColor(color);
        markCanvasEdited();
    });
}

void LMEditTextVC::applyPickedColor(gfx::Color color)
{
    switch (m_colorPickerMode) {
    case kShadowColor:
        text_panels::applyShadowColor(*m_btnShadowColor, m_textObj.get(), color);
        break;
    case kBackgroundColor:
        text_panels::showColor(*m_btnBGColor, color);
        // Picking a colour while the background is off also turns it on, on both the switch and
        // the text, so that the choice becomes visible.
        if (!m_bgColorSwitch->isOn()) {
            m_bgColorSwitch->setOn(true, true);
            if (m_textObj) {
                m_textObj->setEnableBackground(true);
            }
        }
        if (m_textObj) {
            // Recorded before the setter, while the text still has its previous background colour.
            m_textObj->backupBackgroundColor(color);
            m_textObj->setTextBackgroundColor(color);
        }
        break;
    case kOutlineColor:
        text_panels::applyOutlineColor(*m_btnOutlineColor, m_textObj.get(), color);
        break;
    // The fill role ends here without effect, as its colours arrive through didChangeFill.
    default:
        break;
    }
}

void LMEditTextVC::applyFill(std::optional<gfx::Color> color, Ref<gfx::Image> image, std::optional<std::string> url)
{
    text_panels::applyFill(*m_btnTextColor, m_textObj.get(), color, image, url);
}

void LMEditTextVC::didChangeFill(
    controls::LMMainCustomColorPicker&, gfx::Color color, Ref<gfx::Image> image, std::optional<std::string> url, bool)
{
    // A picture takes precedence: the colour that comes with it is dropped, so applyFill gets one
    // or the other.
    applyFill(image ? std::nullopt : std::optional<gfx::Color>(color), image, url);
    markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageAngle(double angle)
{
    if (!m_textObj)
        return;
    text_panels::setFillImageAngle(*m_textObj, angle);
    markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageScale(double scale)
{
    if (!m_textObj)
        return;
    text_panels::setFillImageScale(*m_textObj, scale);
    markCanvasEdited();
}
