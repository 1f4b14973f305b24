// The style tools of image objects: fill opacity and colour, outline, shadow and background.

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/NavigationController.h"
#include "text/LMEditShadowVC.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

using namespace text_panels::layout;

namespace {

void setEnabled(ui::View& control, bool enabled)
{
    control.setAlpha(enabled ? 1.0 : 0.5);
    control.setUserInteractionEnabled(enabled);
}

constexpr double kColorX = 80;
constexpr double kSliderX = 120;
// The rows are 36 apart. The fill tool uses the first two for its colour and opacity, so moving
// one of them shifts both tools.
constexpr double kOutlineRowY = 4;
constexpr double kShadowRowY = 40;
constexpr double kBackgroundRowY = 76;
constexpr double kSwitchX = 190;

} // namespace

// Only makes the controls; setupStylePanel gives them their values. The modes 0 to 3 handed to the
// colour buttons mean fill, outline, shadow and background, and have to agree with the array in
// openColorPicker and the cases in applyPickedColor.
void LMImageEditVC::buildStyleViews(double width)
{
    auto colorButton = [&](ui::View& parent, const char* identifier, double y, int mode) {
        // The handler runs after this function has returned, so it copies mode and does not refer
        // to the argument.
        return text_panels::addColorButton(
            parent, identifier, { kColorX, y, kRowHeight, kRowHeight }, [this, mode] { openColorPicker(mode); });
    };
    text_panels::addCaption(*m_viewFillTool, "Fill", captionFrame(kOutlineRowY));
    m_btnFillColor = colorButton(*m_viewFillTool, "btnFillColor", kOutlineRowY, 0);
    text_panels::addCaption(*m_viewFillTool, "Opacity", captionFrame(kShadowRowY));
    m_opacitySlider = text_panels::addSlider(
        *m_viewFillTool, "opacitySlider", sliderFrame(kSliderX, kShadowRowY, width, kEdgeInset));

    text_panels::addCaption(*m_viewStyle, "Outline", captionFrame(kOutlineRowY));
    m_btnOutlineColor = colorButton(*m_viewStyle, "btnOutlineColor", kOutlineRowY, 1);
    m_outlineSlider
        = text_panels::addSlider(*m_viewStyle, "outlineSlider", sliderFrame(kSliderX, kOutlineRowY, width, kEdgeInset));
    text_panels::addCaption(*m_viewStyle, "Shadow", captionFrame(kShadowRowY));
    m_btnShadowColor = colorButton(*m_viewStyle, "btnShadowColor", kShadowRowY, 2);
    m_shadowSlider = text_panels::addSlider(
        *m_viewStyle, "shadowSlider", sliderFrame(kSliderX, kShadowRowY, width, kEdgeInset + kWideCaptionWidth));
    m_viewEditShadow = ui::View::create({ width - kWideCaptionWidth, kShadowRowY, kWideCaptionWidth, kRowHeight });
    m_viewEditShadow->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    m_viewStyle->addSubview(m_viewEditShadow);
    text_panels::addButton(*m_viewEditShadow, "btnEditShadow", "Details", { 0, 0, kWideCaptionWidth, kRowHeight },
        [this] { onEditShadow(); });
    text_panels::addCaption(*m_viewStyle, "Background", captionFrame(kBackgroundRowY, kWideCaptionWidth));
    m_bgColorSwitch = ui::Switch::create({ kSwitchX - 80, kBackgroundRowY });
    m_bgColorSwitch->setAccessibilityIdentifier("bgColorSwitch");
    m_bgColorSwitch->addAction([this](ui::Control&) { onChangeBackground(); }, ui::ControlEvent::ValueChanged);
    m_viewStyle->addSubview(m_bgColorSwitch);
    m_btnBGColor = colorButton(*m_viewStyle, "btnBGColor", kBackgroundRowY, 3);
    // Made at kColorX like the other colour buttons, then moved to 190, because the wider caption
    // and the switch at 110 take up that space.
    m_btnBGColor->setFrame({ kSwitchX, kBackgroundRowY, kRowHeight, kRowHeight });
}

// Copies the object's values into the controls. If the object is gone it returns at once, and the
// controls keep what they had.
void LMImageEditVC::setupStylePanel()
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    for (auto* slider : { m_opacitySlider.get(), m_outlineSlider.get(), m_shadowSlider.get() })
        slider->setDelegate(this);
    text_panels::configureValueSlider(
        *m_opacitySlider, 0, 1, object->contentView() ? object->contentView()->alpha() : 1.0, false, 0);
    text_panels::showFill(*m_btnFillColor, object->fillColor(), object->fillImage());
    text_panels::showColor(*m_btnOutlineColor, object->outlineColor());
    text_panels::configureValueSlider(*m_outlineSlider, 0, 20, object->outlineWidth(), true, 0.1);
    // The slider got its value on the line above, so only the enabled state has to follow, and the
    // same goes for the shadow. The background call passes true because nothing else here sets the
    // switch.
    refreshOutlineControls(false);
    text_panels::showColor(*m_btnShadowColor, object->shadowColor());
    text_panels::configureValueSlider(*m_shadowSlider, 0, 30, object->shadowDistance(), true, 0.1);
    refreshShadowControls(false);
    text_panels::showColor(*m_btnBGColor, object->objectBackgroundColor());
    refreshBackgroundControls(true);
}

// moveSlider is false when the slider is the source of the change or has just been set, and true
// when the object changed by another route, such as undo. A lost object counts as width 0, which
// dims the colour button and blocks its touches.
void LMImageEditVC::refreshOutlineControls(bool moveSlider)
{
    auto object = m_stickerObjectView.lock();
    double width = object ? object->outlineWidth() : 0;
    if (moveSlider)
        m_outlineSlider->setSelectedMaximum(width);
    setEnabled(*m_btnOutlineColor, width != 0);
}

// Works like the outline refresh, but a distance of 0 also hides the Details button.
void LMImageEditVC::refreshShadowControls(bool moveSlider)
{
    auto object = m_stickerObjectView.lock();
    double distance = object ? object->shadowDistance() : 0;
    if (moveSlider)
        m_shadowSlider->setSelectedMaximum(distance);
    setEnabled(*m_btnShadowColor, distance != 0);
    m_viewEditShadow->setHidden(distance == 0);
}

void LMImageEditVC::refreshBackgroundControls(bool setSwitch)
{
    auto object = m_stickerObjectView.lock();
    bool on = object && object->enableBackground();
    if (setSwitch)
        m_bgColorSwitch->setOn(on, false);
    setEnabled(*m_btnBGColor, on);
}

// Changes the object live during the drag and writes no undo record; styleSliderEnded does that
// once. The result says whether the slider was one of these three, so it is true even when the
// object is gone.
bool LMImageEditVC::styleSliderChanged(kit::RangeSlider& slider, double value)
{
    auto object = m_stickerObjectView.lock();
    if (&slider == m_opacitySlider.get()) {
        if (object && object->contentView())
            object->contentView()->setAlpha(value);
        markEdited();
    } else if (&slider == m_outlineSlider.get()) {
        if (object) {
            object->setOutlineWidth(value);
            if (object->outlineImageView())
                object->updateOutline();
        }
        refreshOutlineControls(false);
    } else if (&slider == m_shadowSlider.get()) {
        if (object) {
            object->setShadowDistance(value);
            object->updateDropShadow();
        }
        refreshShadowControls(false);
    } else {
        return false;
    }
    return true;
}

// Writes one undo record for the whole drag, with m_beginValue as the old value. An opacity
// dragged from 1.0 to 0.4 is recorded with 1.0 and 0.4. The outline and shadow calls pass only the
// old value, as the object already holds the new one.
bool LMImageEditVC::styleSliderEnded(kit::RangeSlider& slider)
{
    auto object = m_stickerObjectView.lock();
    if (&slider == m_opacitySlider.get()) {
        // The object's own pusher takes the later alpha before the change; the drag has changed it already.
        if (object && object->contentView())
            object->backupManager()->addBackup(
                LMBackupItem::create(LMBackupType::graphic_opacity, m_beginValue, object->contentView()->alpha()));
    } else if (&slider == m_outlineSlider.get()) {
        if (object)
            object->backupOutlineWidth(m_beginValue);
    } else if (&slider == m_shadowSlider.get()) {
        if (object)
            object->backupShadowValue(LMShadowValue::distance, m_beginValue);
    } else {
        return false;
    }
    return true;
}

void LMImageEditVC::openColorPicker(int mode)
{
    if (!m_stickerObjectView.lock())
        return;
    // Stored before the picker opens, because the callback gets only a panel and a colour and
    // applyPickedColor chooses its target by this mode.
    m_colorPickerMode = mode;
    controls::LMColorButton* buttons[]
        = { m_btnFillColor.get(), m_btnOutlineColor.get(), m_btnShadowColor.get(), m_btnBGColor.get() };
    // A mode outside 0 to 3 and a button without a colour both make the picker start at white.
    auto start = mode >= 0 && mode <= 3 ? buttons[mode]->color() : std::nullopt;
    text_panels::pushColorPicker(
        *this, start.value_or(gfx::Color::white()), [](ui::ViewController& panel, gfx::Color c) {
            // The cast is unchecked and relies on the callback being given the same panel that was
            // passed to pushColorPicker, which is this controller.
            auto& self = static_cast<LMImageEditVC&>(panel);
            self.applyPickedColor(c);
            self.markEdited();
        });
}

void LMImageEditVC::applyPickedColor(gfx::Color color)
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    switch (m_colorPickerMode) {
    case 0:
        // The fill of a basic shape: colour only; one record from the fill before the picker.
        text_panels::showFill(*m_btnFillColor, color, nullptr);
        {
            // The old fill has to be read before updateFill replaces it; backupFill then gets the
            // saved values. The null image and empty URL drop any picture fill. The braces end the
            // scope of these variables, as the switch may not jump past their initialisation into
            // a later case.
            auto previousColor = object->fillColor();
            auto previousImage = object->fillImage();
            auto previousUrl = object->fillImageUrl();
            object->updateFill(color, nullptr, std::nullopt);
            object->backupFill(previousColor, previousImage, previousUrl);
        }
        break;
    case 1:
        text_panels::showColor(*m_btnOutlineColor, color);
        // The backup is given the new colour and runs first, while the object still holds the old
        // one. The shadow and background colours keep the same order.
        object->backupOutlineColor(color);
        object->setOutlineColor(color);
        break;
    case 2:
        applyShadowColor(color);
        break;
    case 3:
        text_panels::showColor(*m_btnBGColor, color);
        // A colour picked while the switch is off turns the background on as well, before
        // refreshBackgroundControls reads the state and enables the button.
        if (!m_bgColorSwitch->isOn()) {
            m_bgColorSwitch->setOn(true, true);
            object->setEnableBackground(true);
        }
        object->backupBackgroundColor(color);
        object->setObjectBackgroundColor(color);
        refreshBackgroundControls(false);
        break;
    default:
        break;
    }
}

// Looks up the object itself, since it is reached from the colour picker and also from the shadow
// panel through shadowColorDidChange.
void LMImageEditVC::applyShadowColor(gfx::Color color)
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    text_panels::showColor(*m_btnShadowColor, color);
    object->backupShadowColor(color);
    object->setShadowColor(color);
}

void LMImageEditVC::onChangeBackground()
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    // The switch already shows the new state when this runs, while the object still has the old
    // one; the backup is therefore made before the object is set.
    bool on = m_bgColorSwitch->isOn();
    object->backupEnableBackground(on);
    object->setEnableBackground(on);
    refreshBackgroundControls(false);
    markEdited();
}

void LMImageEditVC::onEditShadow()
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    // The five current values are what the shadow panel starts from. shared_from_this gives a
    // pointer to a base type, which must become an LMImageEditVC before it can become the
    // delegate, and it works only while a shared pointer owns the controller.
    auto panel = LMEditShadowVC::pushFor(*this,
        { object->shadowColor(), object->shadowDistance(), object->shadowAngle(), object->shadowOpacity(),
            object->shadowRadius() },
        std::static_pointer_cast<LMEditShadowVCDelegate>(std::static_pointer_cast<LMImageEditVC>(shared_from_this())));
    if (!panel)
        return;
    m_editShadowVC = panel;
}

void LMImageEditVC::shadowColorDidChange(gfx::Color color)
{
    applyShadowColor(color);
}

// Applies each value live without an undo record; shadowValueDidEnd writes the record from the
// value at the start of the change.
void LMImageEditVC::shadowValueDidChange(LMShadowValue which, double value)
{
    auto object = m_stickerObjectView.lock();
    if (!object)
        return;
    switch (which) {
    case LMShadowValue::distance:
        object->setShadowDistance(value);
        object->updateDropShadow();
        // This panel has its own distance slider, so it is moved to match, and the colour and
        // Details buttons follow the new distance.
        refreshShadowControls(true);
        break;
    case LMShadowValue::angle:
        object->setShadowAngle(value);
        object->updateDropShadow();
        break;
    case LMShadowValue::opacity:
        object->setShadowOpacity(value);
        break;
    case LMShadowValue::radius:
        object->setShadowRadius(value);
        object->updateDropShadow();
        break;
    }
}

void LMImageEditVC::shadowValueDidEnd(LMShadowValue which, double begin)
{
    if (auto object = m_stickerObjectView.lock())
        object->backupShadowValue(which, begin);
}

// Reads the present values back from the object; the item serves only for its type. Without an
// object the controls fall back to full opacity, no colour, 0 or off.
void LMImageEditVC::refreshStyleAfterUndoRedo(const LMBackupItem& item)
{
    auto object = m_stickerObjectView.lock();
    switch (item.type) {
    case LMBackupType::graphic_opacity:
        m_opacitySlider->setSelectedMaximum(object && object->contentView() ? object->contentView()->alpha() : 1.0);
        break;
    case LMBackupType::graphic_fill:
        // Wrapping the colour in std::optional gives both arms of the conditional one type.
        // outlineColor needs no wrapping below, as it is already optional.
        text_panels::showFill(*m_btnFillColor, object ? std::optional(object->fillColor()) : std::nullopt,
            object ? object->fillImage() : nullptr);
        break;
    case LMBackupType::graphic_outline_width:
        refreshOutlineControls(true);
        break;
    case LMBackupType::graphic_outline_color:
        text_panels::showColor(*m_btnOutlineColor, object ? object->outlineColor() : std::nullopt);
        break;
    case LMBackupType::graphic_shadow_width:
        refreshShadowControls(true);
        break;
    case LMBackupType::graphic_shadow_color:
        text_panels::showColor(*m_btnShadowColor, object ? std::optional(object->shadowColor()) : std::nullopt);
        break;
    case LMBackupType::graphic_enable_background:
        refreshBackgroundControls(true);
        break;
    case LMBackupType::graphic_background_color:
        text_panels::showColor(*m_btnBGColor, object ? object->objectBackgroundColor() : std::nullopt);
        break;
    default:
        break;
    }
}
