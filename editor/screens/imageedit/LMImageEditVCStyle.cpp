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
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

using namespace text_panels::layout;

namespace {

void setEnabled(ui::View& control, bool enabled)
{
    control.setAlpha(enabled ? 1.0 : 0.5);
    control.setUserInteractionEnabled(enabled);
}

Ref<kit::RangeSlider> addSlider(ui::View& parent, const char* identifier, gfx::Rect frame)
{
    auto slider = kit::RangeSlider::create(frame);
    slider->setAccessibilityIdentifier(identifier);
    slider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    parent.addSubview(slider);
    return slider;
}

constexpr double kColorX = 80;
constexpr double kSliderX = 120;
constexpr double kOutlineRowY = 4;
constexpr double kShadowRowY = 40;
constexpr double kBackgroundRowY = 76;
constexpr double kSwitchX = 190;

} // namespace

void LMImageEditVC::buildStyleViews(double width)
{
    auto colorButton = [&](ui::View& parent, const char* identifier, double y, int mode) {
        return text_panels::addColorButton(
            parent, identifier, { kColorX, y, kRowHeight, kRowHeight }, [this, mode] { openColorPicker(mode); });
    };
    text_panels::addCaption(*viewFillTool, "Fill", captionFrame(kOutlineRowY));
    btnFillColor = colorButton(*viewFillTool, "btnFillColor", kOutlineRowY, 0);
    text_panels::addCaption(*viewFillTool, "Opacity", captionFrame(kShadowRowY));
    opacitySlider = addSlider(*viewFillTool, "opacitySlider", sliderFrame(kSliderX, kShadowRowY, width, kEdgeInset));

    text_panels::addCaption(*viewStyle, "Outline", captionFrame(kOutlineRowY));
    btnOutlineColor = colorButton(*viewStyle, "btnOutlineColor", kOutlineRowY, 1);
    outlineSlider = addSlider(*viewStyle, "outlineSlider", sliderFrame(kSliderX, kOutlineRowY, width, kEdgeInset));
    text_panels::addCaption(*viewStyle, "Shadow", captionFrame(kShadowRowY));
    btnShadowColor = colorButton(*viewStyle, "btnShadowColor", kShadowRowY, 2);
    shadowSlider = addSlider(
        *viewStyle, "shadowSlider", sliderFrame(kSliderX, kShadowRowY, width, kEdgeInset + kWideCaptionWidth));
    viewEditShadow = ui::View::create({ width - kWideCaptionWidth, kShadowRowY, kWideCaptionWidth, kRowHeight });
    viewEditShadow->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    viewStyle->addSubview(viewEditShadow);
    text_panels::addButton(*viewEditShadow, "btnEditShadow", "Details", { 0, 0, kWideCaptionWidth, kRowHeight },
        [this] { onEditShadow(); });
    text_panels::addCaption(*viewStyle, "Background", captionFrame(kBackgroundRowY, kWideCaptionWidth));
    bgColorSwitch = ui::Switch::create({ kSwitchX - 80, kBackgroundRowY });
    bgColorSwitch->setAccessibilityIdentifier("bgColorSwitch");
    bgColorSwitch->addAction([this](ui::Control&) { onChangeBackground(); }, ui::ControlEvent::ValueChanged);
    viewStyle->addSubview(bgColorSwitch);
    btnBGColor = colorButton(*viewStyle, "btnBGColor", kBackgroundRowY, 3);
    btnBGColor->setFrame({ kSwitchX, kBackgroundRowY, kRowHeight, kRowHeight });
}

void LMImageEditVC::setupStylePanel()
{
    auto object = stickerObjectView.lock();
    if (!object)
        return;
    for (auto* slider : { opacitySlider.get(), outlineSlider.get(), shadowSlider.get() })
        slider->setDelegate(this);
    text_panels::configureValueSlider(
        *opacitySlider, 0, 1, object->contentView ? object->contentView->alpha() : 1.0, false, 0);
    btnFillColor->setColor(object->fillColor);
    btnFillColor->setColorImage(object->fillImage);
    btnFillColor->updateColorLayer();
    btnOutlineColor->setColor(object->_outlineColor);
    btnOutlineColor->updateColorLayer();
    text_panels::configureValueSlider(*outlineSlider, 0, 20, object->_outlineWidth, true, 0.1);
    refreshOutlineControls(false);
    btnShadowColor->setColor(object->_shadowColor);
    btnShadowColor->updateColorLayer();
    text_panels::configureValueSlider(*shadowSlider, 0, 30, object->_shadowDistance, true, 0.1);
    refreshShadowControls(false);
    btnBGColor->setColor(object->objectBackgroundColor());
    btnBGColor->updateColorLayer();
    refreshBackgroundControls(true);
}

void LMImageEditVC::refreshOutlineControls(bool moveSlider)
{
    auto object = stickerObjectView.lock();
    double width = object ? object->_outlineWidth : 0;
    if (moveSlider)
        outlineSlider->setSelectedMaximum(width);
    setEnabled(*btnOutlineColor, width != 0);
}

void LMImageEditVC::refreshShadowControls(bool moveSlider)
{
    auto object = stickerObjectView.lock();
    double distance = object ? object->_shadowDistance : 0;
    if (moveSlider)
        shadowSlider->setSelectedMaximum(distance);
    setEnabled(*btnShadowColor, distance != 0);
    viewEditShadow->setHidden(distance == 0);
}

void LMImageEditVC::refreshBackgroundControls(bool setSwitch)
{
    auto object = stickerObjectView.lock();
    bool on = object && object->enableBackground();
    if (setSwitch)
        bgColorSwitch->setOn(on, false);
    setEnabled(*btnBGColor, on);
}

bool LMImageEditVC::styleSliderChanged(kit::RangeSlider& slider, double value)
{
    auto object = stickerObjectView.lock();
    if (&slider == opacitySlider.get()) {
        if (object && object->contentView)
            object->contentView->setAlpha(value);
        markEdited();
    } else if (&slider == outlineSlider.get()) {
        if (object) {
            object->_outlineWidth = value;
            if (object->outlineImageView)
                object->updateOutline();
        }
        refreshOutlineControls(false);
    } else if (&slider == shadowSlider.get()) {
        if (object) {
            object->_shadowDistance = value;
            object->updateDropShadow();
        }
        refreshShadowControls(false);
    } else {
        return false;
    }
    return true;
}

bool LMImageEditVC::styleSliderEnded(kit::RangeSlider& slider)
{
    auto object = stickerObjectView.lock();
    if (&slider == opacitySlider.get()) {
        // The object's own pusher takes the later alpha before the change; the drag has changed it already.
        if (object && object->contentView)
            object->backupManager->addBackup(
                LMBackupItem::create(LMBackupType::graphic_opacity, beginValue, object->contentView->alpha()));
    } else if (&slider == outlineSlider.get()) {
        if (object)
            object->backupOutlineWidth(beginValue);
    } else if (&slider == shadowSlider.get()) {
        if (object)
            object->backupShadowDistance(beginValue);
    } else {
        return false;
    }
    return true;
}

void LMImageEditVC::openColorPicker(int mode)
{
    if (!stickerObjectView.lock())
        return;
    mColorPickerMode = mode;
    controls::LMColorButton* buttons[]
        = { btnFillColor.get(), btnOutlineColor.get(), btnShadowColor.get(), btnBGColor.get() };
    auto start = mode >= 0 && mode <= 3 ? buttons[mode]->color() : std::nullopt;
    text_panels::pushColorPicker(
        *this, start.value_or(gfx::Color::white()), [](ui::ViewController& panel, gfx::Color c) {
            auto& self = static_cast<LMImageEditVC&>(panel);
            self.applyPickedColor(c);
            self.markEdited();
        });
}

void LMImageEditVC::applyPickedColor(gfx::Color color)
{
    auto object = stickerObjectView.lock();
    if (!object)
        return;
    switch (mColorPickerMode) {
    case 0:
        // The fill of a basic shape: colour only; one record from the fill before the picker.
        btnFillColor->setColor(color);
        btnFillColor->setColorImage(nullptr);
        btnFillColor->updateColorLayer();
        {
            auto previousColor = object->fillColor;
            auto previousImage = object->fillImage;
            auto previousUrl = object->fillImageUrl;
            object->updateFill(color, nullptr, std::nullopt);
            object->backupFill(previousColor, previousImage, previousUrl);
        }
        break;
    case 1:
        btnOutlineColor->setColor(color);
        btnOutlineColor->updateColorLayer();
        object->backupOutlineColor(color);
        object->setOutlineColor(color);
        break;
    case 2:
        applyShadowColor(color);
        break;
    case 3:
        btnBGColor->setColor(color);
        btnBGColor->updateColorLayer();
        if (!bgColorSwitch->isOn()) {
            bgColorSwitch->setOn(true, true);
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

void LMImageEditVC::applyShadowColor(gfx::Color color)
{
    auto object = stickerObjectView.lock();
    if (!object)
        return;
    btnShadowColor->setColor(color);
    btnShadowColor->updateColorLayer();
    object->backupShadowColor(color);
    object->setShadowColor(color);
}

void LMImageEditVC::onChangeBackground()
{
    auto object = stickerObjectView.lock();
    if (!object)
        return;
    bool on = bgColorSwitch->isOn();
    object->backupEnableBackground(on);
    object->setEnableBackground(on);
    refreshBackgroundControls(false);
    markEdited();
}

void LMImageEditVC::onEditShadow()
{
    auto object = stickerObjectView.lock();
    if (!object)
        return;
    auto panel = LMEditShadowVC::pushFor(*this, *object,
        std::static_pointer_cast<LMEditShadowVCDelegate>(std::static_pointer_cast<LMImageEditVC>(shared_from_this())));
    if (!panel)
        return;
    mEditShadowVC = panel;
}

void LMImageEditVC::shadowColorDidChange(gfx::Color color)
{
    applyShadowColor(color);
}

void LMImageEditVC::shadowDistanceDidChange(double value)
{
    if (auto object = stickerObjectView.lock()) {
        object->_shadowDistance = value;
        object->updateDropShadow();
        refreshShadowControls(true);
    }
}

void LMImageEditVC::shadowAngleDidChange(double value)
{
    if (auto object = stickerObjectView.lock()) {
        object->_shadowAngle = value;
        object->updateDropShadow();
    }
}

void LMImageEditVC::shadowOpacityDidChange(double value)
{
    if (auto object = stickerObjectView.lock())
        object->setShadowOpacity(value);
}

void LMImageEditVC::shadowRadiusDidChange(double value)
{
    if (auto object = stickerObjectView.lock()) {
        object->_shadowRadius = value;
        object->updateDropShadow();
    }
}

void LMImageEditVC::shadowDistanceDidEnd(double begin)
{
    if (auto object = stickerObjectView.lock())
        object->backupShadowDistance(begin);
}

void LMImageEditVC::shadowAngleDidEnd(double begin)
{
    if (auto object = stickerObjectView.lock())
        object->backupShadowAngle(begin);
}

void LMImageEditVC::shadowOpacityDidEnd(double begin)
{
    if (auto object = stickerObjectView.lock())
        object->backupShadowOpacity(begin);
}

void LMImageEditVC::shadowRadiusDidEnd(double begin)
{
    if (auto object = stickerObjectView.lock())
        object->backupShadowRadius(begin);
}

void LMImageEditVC::refreshStyleAfterUndoRedo(const LMBackupItem& item)
{
    auto object = stickerObjectView.lock();
    switch (item.type) {
    case LMBackupType::graphic_opacity:
        opacitySlider->setSelectedMaximum(object && object->contentView ? object->contentView->alpha() : 1.0);
        break;
    case LMBackupType::graphic_fill:
        btnFillColor->setColor(object ? std::optional(object->fillColor) : std::nullopt);
        btnFillColor->setColorImage(object ? object->fillImage : nullptr);
        btnFillColor->updateColorLayer();
        break;
    case LMBackupType::graphic_outline_width:
        refreshOutlineControls(true);
        break;
    case LMBackupType::graphic_outline_color:
        btnOutlineColor->setColor(object ? object->_outlineColor : std::nullopt);
        btnOutlineColor->updateColorLayer();
        break;
    case LMBackupType::graphic_shadow_width:
        refreshShadowControls(true);
        break;
    case LMBackupType::graphic_shadow_color:
        btnShadowColor->setColor(object ? std::optional(object->_shadowColor) : std::nullopt);
        btnShadowColor->updateColorLayer();
        break;
    case LMBackupType::graphic_enable_background:
        refreshBackgroundControls(true);
        break;
    case LMBackupType::graphic_background_color:
        btnBGColor->setColor(object ? object->objectBackgroundColor() : std::nullopt);
        btnBGColor->updateColorLayer();
        break;
    default:
        break;
    }
}
