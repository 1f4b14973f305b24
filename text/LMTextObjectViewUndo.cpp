#include "text/LMTextObjectView.h"

#include <map>

#include "editor/FillUndoValue.h"
#include "editor/LMBackupItem.h"
#include "platform/gfx/Image.h"
#include "text/ZZYLabel.h"

namespace {

template<typename T> const T* valueOf(const std::any& value)
{
    return std::any_cast<T>(&value);
}

std::optional<gfx::Color> colorOrNone(const std::any& value)
{
    if (auto* color = valueOf<gfx::Color>(value))
        return *color;
    return std::nullopt;
}

} // namespace

void LMTextObjectView::backupFont(std::optional<text::Font> previous)
{
    auto current = font();
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_font,
        previous ? std::any(*previous) : std::any(), current ? std::any(*current) : std::any()));
}

void LMTextObjectView::backupFill(
    std::optional<gfx::Color> color, Ref<gfx::Image> image, std::optional<std::string> url)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_fill,
        FillUndoValue { m_fillColor, m_fillImage, m_fillImageUrl }.toAny(),
        FillUndoValue { color, std::move(image), std::move(url) }.toAny()));
}

void LMTextObjectView::backupAlignment(text::TextAlignment alignment)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_alignment, m_textAlignment, alignment));
}

void LMTextObjectView::backupOpacity(double previous)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_opacity, previous, opacity()));
}

void LMTextObjectView::backupOutlineColor(std::optional<gfx::Color> color)
{
    backupManager()->addBackup(
        LMBackupItem::create(LMBackupType::text_outline_color, optionalColor(_outlineColor), optionalColor(color)));
}

void LMTextObjectView::backupOutlineWidth(double previous)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_outline_width, previous, _outlineWidth));
}

void LMTextObjectView::backupShadowColor(gfx::Color color)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_shadow_color, _shadowColor, color));
}

void LMTextObjectView::backupShadowValue(LMShadowValue which, double previous)
{
    backupManager()->addBackup(
        shadowValueBackup(which, previous, { _shadowDistance, _shadowAngle, _shadowOpacity, _shadowRadius },
            { LMBackupType::text_shadow_width, LMBackupType::text_shadow_angle, LMBackupType::text_shadow_opacity,
                LMBackupType::text_shadow_radius }));
}

void LMTextObjectView::backupEnableBackground(bool enabled)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_enable_background, _enableBackground, enabled));
}

void LMTextObjectView::backupBackgroundColor(std::optional<gfx::Color> color)
{
    backupManager()->addBackup(LMBackupItem::create(
        LMBackupType::text_background_color, optionalColor(_textBackgroundColor), optionalColor(color)));
}

void LMTextObjectView::backupLetterSpacing(double previous)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_letter_spacing, previous, _letterSpacing));
}

void LMTextObjectView::backupLineHeight(double previous)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::text_line_height, previous, _lineHeightScale));
}

void LMTextObjectView::backupBubbleColor(std::optional<gfx::Color> color)
{
    backupManager()->addBackup(
        LMBackupItem::create(LMBackupType::bubble_color, optionalColor(_bubbleColor), optionalColor(color)));
}

void LMTextObjectView::applyKindBackupItem(LMBackupItem& item)
{
    const std::any& value = item.value();
    auto real = valueOf<double>(value);
    switch (item.type) {
    case LMBackupType::text_font:
        if (auto* font = valueOf<text::Font>(value)) {
            setFont(*font);
            updateText(true);
        }
        break;
    case LMBackupType::text_fill:
        if (auto fill = FillUndoValue::fromAny(value)) {
            m_fillColor = fill->color;
            m_fillImage = fill->image;
            m_fillImageUrl = fill->url;
            updateFill();
        }
        break;
    case LMBackupType::text_alignment:
        if (auto* alignment = valueOf<text::TextAlignment>(value)) {
            m_textAlignment = *alignment;
            updateText(false);
        }
        break;
    case LMBackupType::text_opacity:
        if (real)
            setOpacity(*real);
        break;
    case LMBackupType::text_outline_color:
        _outlineColor = colorOrNone(value);
        updateOutline();
        break;
    case LMBackupType::text_outline_width:
        if (real) {
            _outlineWidth = *real;
            updateOutline();
        }
        break;
    case LMBackupType::text_shadow_color:
        if (auto* color = valueOf<gfx::Color>(value))
            setShadowColor(*color);
        break;
    case LMBackupType::text_shadow_width:
        if (real) {
            _shadowDistance = *real;
            updateShadow();
        }
        break;
    case LMBackupType::text_shadow_angle:
        if (real) {
            _shadowAngle = *real;
            updateShadow();
        }
        break;
    case LMBackupType::text_shadow_opacity:
        if (real)
            setShadowOpacity(*real);
        break;
    case LMBackupType::text_shadow_radius:
        if (real)
            setShadowRadius(*real);
        break;
    case LMBackupType::text_enable_background:
        if (auto* enabled = valueOf<bool>(value))
            setEnableBackground(*enabled);
        break;
    case LMBackupType::text_background_color:
        setTextBackgroundColor(colorOrNone(value));
        break;
    case LMBackupType::text_background_radius:
        if (real)
            setBackgroundCornerRadius(*real);
        break;
    case LMBackupType::text_letter_spacing:
        if (real) {
            _letterSpacing = *real;
            updateText(true);
        }
        break;
    case LMBackupType::text_line_height:
        if (real) {
            _lineHeightScale = *real;
            updateText(true);
        }
        break;
    case LMBackupType::bubble_color:
        _bubbleColor = colorOrNone(value);
        updateBubbleImage();
        break;
    default:
        break;
    }
}
