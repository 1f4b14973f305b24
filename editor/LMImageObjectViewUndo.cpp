/*
 * Records changes of the object's look for undo and applies recorded values again. The backup
 * functions hand an earlier and a newer value to the backup manager, one of them read from the
 * object at the time of the call, so calling on the wrong side of the change would record the same
 * value twice. On the way back applyGraphicBackupItem unpacks the item's current value by type and
 * calls the ordinary setters, which add no record in the code here.
 */
#include "editor/LMImageObjectView.h"

#include "editor/FillUndoValue.h"
#include "editor/LMBackupItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"

void LMImageObjectView::backupFill(
    std::optional<gfx::Color> previousColor, Ref<gfx::Image> previousImage, std::optional<std::string> previousImageUrl)
{
    // The previous picture and address are moved into the record, while the newer fill is read
    // from the object, which must already show it.
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::graphic_fill,
        FillUndoValue { previousColor, std::move(previousImage), std::move(previousImageUrl) }.toAny(),
        FillUndoValue { fillColor(), fillImage(), fillImageUrl() }.toAny()));
}

void LMImageObjectView::backupOutlineWidth(double previous)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::graphic_outline_width, previous, outlineWidth()));
}

void LMImageObjectView::backupShadowValue(LMShadowValue which, double previous)
{
    // Values and types are listed in one order, distance, angle, opacity, radius, because a single
    // selector picks from both. For the angle, the second value is filed under
    // graphic_shadow_angle.
    backupManager()->addBackup(
        shadowValueBackup(which, previous, { shadowDistance(), shadowAngle(), shadowOpacity(), shadowRadius() },
            { LMBackupType::graphic_shadow_width, LMBackupType::graphic_shadow_angle,
                LMBackupType::graphic_shadow_opacity, LMBackupType::graphic_shadow_radius }));
}

void LMImageObjectView::backupOutlineColor(std::optional<gfx::Color> newColor)
{
    backupManager()->addBackup(LMBackupItem::create(
        LMBackupType::graphic_outline_color, optionalColor(outlineColor()), optionalColor(newColor)));
}

void LMImageObjectView::backupShadowColor(std::optional<gfx::Color> newColor)
{
    backupManager()->addBackup(
        LMBackupItem::create(LMBackupType::graphic_shadow_color, shadowColor(), optionalColor(newColor)));
}

void LMImageObjectView::backupEnableBackground(bool newValue)
{
    // The earlier state comes from the field. When switching on, a call before the setter records
    // false and true; a call after it would record true twice.
    backupManager()->addBackup(
        LMBackupItem::create(LMBackupType::graphic_enable_background, _enableBackground, newValue));
}

void LMImageObjectView::backupBackgroundColor(std::optional<gfx::Color> newColor)
{
    backupManager()->addBackup(LMBackupItem::create(
        LMBackupType::graphic_background_color, optionalColor(_objectBackgroundColor), optionalColor(newColor)));
}

void LMImageObjectView::applyFillBackup(const std::any& value)
{
    // A value that cannot be read as a fill gives nothing back, and the present fill stays.
    auto fill = FillUndoValue::fromAny(value);
    if (!fill)
        return;
    // A fill without a colour shows clear, as a missing colour would.
    updateFill(fill->color.value_or(gfx::Color::clear()), fill->image, fill->url);
}

void LMImageObjectView::applyOutlineColorBackup(const std::any& value)
{
    // The optional is passed on as it is, so an empty value removes the outline colour instead of
    // being skipped.
    applyOutlineColor(anyValue<gfx::Color>(value));
}

void LMImageObjectView::applyShadowColorBackup(const std::any& value)
{
    // Unlike the outline, the shadow has no state without a colour here, so an empty value keeps
    // the present one.
    if (auto color = anyValue<gfx::Color>(value))
        setShadowColor(*color);
}

void LMImageObjectView::applyShadowRadiusBackup(const std::any& value)
{
    if (auto radius = anyValue<double>(value))
        setShadowRadius(*radius);
}

void LMImageObjectView::applyGraphicBackupItem(LMBackupItem& item)
{
    const std::any& value = item.value();
    switch (item.type) {
    case LMBackupType::graphic_opacity:
        // Presence is tested, not the number itself, so a recorded opacity of 0 is applied. The
        // other numeric cases work the same way, and a value of the wrong type changes nothing.
        if (auto alpha = anyValue<double>(value); alpha && contentView())
            contentView()->setAlpha(*alpha);
        break;
    case LMBackupType::graphic_fill:
        applyFillBackup(value);
        break;
    case LMBackupType::graphic_outline_width:
        if (auto width = anyValue<double>(value))
            applyOutlineWidth(*width);
        break;
    case LMBackupType::graphic_outline_color:
        applyOutlineColorBackup(value);
        break;
    case LMBackupType::graphic_shadow_width:
        if (auto distance = anyValue<double>(value))
            applyShadowDistance(*distance);
        break;
    case LMBackupType::graphic_shadow_color:
        applyShadowColorBackup(value);
        break;
    case LMBackupType::graphic_shadow_angle:
        if (auto angle = anyValue<double>(value))
            applyShadowAngle(*angle);
        break;
    case LMBackupType::graphic_shadow_opacity:
        if (auto opacity = anyValue<double>(value))
            setShadowOpacity(*opacity);
        break;
    case LMBackupType::graphic_shadow_radius:
        applyShadowRadiusBackup(value);
        break;
    case LMBackupType::graphic_enable_background:
        // The test asks whether a boolean was recorded; a recorded false still reaches the setter
        // and switches the background off.
        if (auto enabled = anyValue<bool>(value))
            setEnableBackground(*enabled);
        break;
    case LMBackupType::graphic_background_color:
        // Empty means the object had no background colour and clears it. A filled value of another
        // type falls through both branches and leaves the colour as it is.
        if (!value.has_value())
            setObjectBackgroundColor(std::nullopt);
        else if (auto color = anyValue<gfx::Color>(value))
            setObjectBackgroundColor(*color);
        break;
    // Item types not listed above are ignored here.
    default:
        break;
    }
}
