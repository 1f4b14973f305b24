/*
 * Packs changes of a picture object's fill, outline, shadow and background into undo records and
 * puts recorded values back. A record pairs the earlier value with the newer one as std::any, and
 * an empty std::any stands for no colour. Fill, outline width and shadow numbers read the newer
 * value from the object, so they are recorded after the change; the colours and the background
 * switch read the earlier value there and must be recorded before it. applyGraphicBackupItem is
 * the way back: it picks the setter by the item's type.
 */
#include "editor/LMImageObjectView.h"

#include "editor/LMBackupItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"

namespace {

// A missing colour becomes an empty std::any, not one holding an empty optional, so has_value() on
// the recorded value tells whether there was a colour.
std::any optionalColor(const std::optional<gfx::Color>& color)
{
    return color ? std::any(*color) : std::any();
}

// The three keys are present even when a part is missing; that part then holds an empty std::any.
// applyFillBackup looks the parts up by these same key strings, so both must change together.
LMAnyDictionary fillDictionary(
    const std::optional<gfx::Color>& color, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    return LMAnyDictionary {
        { "color", optionalColor(color) },
        { "fillImage", image ? std::any(image) : std::any() },
        { "fillImageUrl", url ? std::any(*url) : std::any() },
    };
}

}

void LMImageObjectView::backupFill(
    std::optional<gfx::Color> previousColor, Ref<gfx::Image> previousImage, std::optional<std::string> previousImageUrl)
{
    // The newer side is read from the fields here, so the caller must have kept the previous fill
    // itself before changing it.
    backupManager->addBackup(
        LMBackupItem::create(LMBackupType::graphic_fill, fillDictionary(previousColor, previousImage, previousImageUrl),
            fillDictionary(fillColor, fillImage, m_fillImageUrl)));
}

void LMImageObjectView::backupOutlineWidth(double previous)
{
    backupManager->addBackup(LMBackupItem::create(LMBackupType::graphic_outline_width, previous, _outlineWidth));
}

void LMImageObjectView::backupShadowValue(LMShadowValue which, double previous)
{
    // Same order as the values in the next array: distance, angle, opacity, radius. One selector
    // indexes both, so reordering only one would file, say, an angle under the opacity type.
    static constexpr std::array kTypes { LMBackupType::graphic_shadow_width, LMBackupType::graphic_shadow_angle,
        LMBackupType::graphic_shadow_opacity, LMBackupType::graphic_shadow_radius };
    double now = shadowEntry(which, std::array { _shadowDistance, _shadowAngle, _shadowOpacity, _shadowRadius });
    backupManager->addBackup(LMBackupItem::create(shadowEntry(which, kTypes), previous, now));
}

void LMImageObjectView::backupOutlineColor(std::optional<gfx::Color> newColor)
{
    backupManager->addBackup(LMBackupItem::create(
        LMBackupType::graphic_outline_color, optionalColor(_outlineColor), optionalColor(newColor)));
}

void LMImageObjectView::backupShadowColor(std::optional<gfx::Color> newColor)
{
    backupManager->addBackup(
        LMBackupItem::create(LMBackupType::graphic_shadow_color, _shadowColor, optionalColor(newColor)));
}

void LMImageObjectView::backupEnableBackground(bool newValue)
{
    backupManager->addBackup(
        LMBackupItem::create(LMBackupType::graphic_enable_background, _enableBackground, newValue));
}

void LMImageObjectView::backupBackgroundColor(std::optional<gfx::Color> newColor)
{
    backupManager->addBackup(LMBackupItem::create(
        LMBackupType::graphic_background_color, optionalColor(_objectBackgroundColor), optionalColor(newColor)));
}

void LMImageObjectView::applyFillBackup(const std::any& value)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so a value
    // that is no fill dictionary leaves the fill alone.
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return;
    auto color = anyValue<gfx::Color>(*dictionary, "color");
    auto picture = anyValue<Ref<gfx::Image>>(*dictionary, "fillImage").value_or(nullptr);
    auto url = anyValue<std::string>(*dictionary, "fillImageUrl");
    // A fill without a colour shows clear, as a missing colour would.
    updateFill(color.value_or(gfx::Color::clear()), picture, url);
}

void LMImageObjectView::applyOutlineColorBackup(const std::any& value)
{
    // An empty value is a real state here, no outline colour, so it is stored too. Redrawing waits
    // for an outline view to exist; until then only the field changes.
    _outlineColor = anyValue<gfx::Color>(value);
    if (m_outlineImageView)
        updateOutline();
}

void LMImageObjectView::applyShadowColorBackup(const std::any& value)
{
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
        // The test asks whether a number is there, not whether it is non-zero, so going back to an
        // opacity of 0 works.
        if (auto alpha = anyValue<double>(value); alpha && contentView)
            contentView->setAlpha(*alpha);
        break;
    case LMBackupType::graphic_fill:
        applyFillBackup(value);
        break;
    case LMBackupType::graphic_outline_width:
        if (auto width = anyValue<double>(value)) {
            _outlineWidth = *width;
            if (m_outlineImageView)
                updateOutline();
        }
        break;
    case LMBackupType::graphic_outline_color:
        applyOutlineColorBackup(value);
        break;
    case LMBackupType::graphic_shadow_width:
        // The distance and the angle are written to their fields, and updateDropShadow then has to
        // run for the shadow to follow them.
        if (auto distance = anyValue<double>(value)) {
            _shadowDistance = *distance;
            updateDropShadow();
        }
        break;
    case LMBackupType::graphic_shadow_color:
        applyShadowColorBackup(value);
        break;
    case LMBackupType::graphic_shadow_angle:
        if (auto angle = anyValue<double>(value)) {
            _shadowAngle = *angle;
            updateDropShadow();
        }
        break;
    case LMBackupType::graphic_shadow_opacity:
        if (auto opacity = anyValue<double>(value))
            setShadowOpacity(*opacity);
        break;
    case LMBackupType::graphic_shadow_radius:
        applyShadowRadiusBackup(value);
        break;
    case LMBackupType::graphic_enable_background:
        if (auto enabled = anyValue<bool>(value))
            setEnableBackground(*enabled);
        break;
    case LMBackupType::graphic_background_color:
        // An empty value clears the colour, while a value of another type changes nothing; testing
        // only for a colour would merge the two cases.
        if (!value.has_value())
            setObjectBackgroundColor(std::nullopt);
        else if (auto color = anyValue<gfx::Color>(value))
            setObjectBackgroundColor(*color);
        break;
    default:
        break;
    }
}
