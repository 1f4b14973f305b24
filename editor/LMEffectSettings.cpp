#include "editor/LMEffectView.h"

#include "editor/LMBackupItem.h"

std::pair<base::Json, std::optional<base::Json>> LMEffectView::exportImageSettings(bool isLocalProject) const
{
    (void)isLocalProject;
    base::Json settings = base::Json::object();
    std::optional<base::Json> effect;
    if (appliedEffect) {
        effect = *appliedEffect;
        (*effect)["zoom"] = mEffectStrength;
    }
    return { settings, effect };
}

void LMEffectView::restoreImageSettings(const base::Json&, bool)
{
}

void LMEffectView::backupAppliedEffect(std::optional<base::Json> effect, double strength)
{
    LMAnyDictionary previous { { "filters", appliedEffect ? std::any(*appliedEffect) : std::any() },
        { "strength", mEffectStrength } };
    LMAnyDictionary after { { "filters", effect ? std::any(*effect) : std::any() }, { "strength", strength } };
    backupManager->addBackup(LMBackupItem::create(LMBackupType::filters, previous, after));
}

void LMEffectView::applyFiltersBackup(const std::any& value)
{
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return;
    auto effect = anyValue<base::Json>(*dictionary, "filters");
    if (effect && !effect->is_object())
        effect.reset();
    double strength = anyValue<double>(*dictionary, "strength").value_or(1.0);
    applyEffect(effect, false, strength);
}

void LMEffectView::backupEffectStrength(double earlierStrength)
{
    backupManager->addBackup(LMBackupItem::create(LMBackupType::filter_strength, earlierStrength, mEffectStrength));
}

void LMEffectView::backupAdjustList(const LMAdjustItem&)
{
}

void LMEffectView::applyAdjustListBackup(const std::any&)
{
}

void LMEffectView::backupAdjustValue(const LMAdjustItem&, double)
{
}

void LMEffectView::applyAdjustValueBackup(const std::any&)
{
}

void LMEffectView::applyGraphicBackupItem(LMBackupItem&)
{
}

void LMEffectView::applyKindBackupItem(LMBackupItem& item)
{
    const std::any& value = item.value();
    switch (item.type) {
    case LMBackupType::filters:
        applyFiltersBackup(value);
        break;
    case LMBackupType::filter_strength:
        if (auto strength = anyValue<double>(value)) {
            mEffectStrength = *strength;
            renderEffects(true);
        }
        break;
    case LMBackupType::adjust:
        applyAdjustListBackup(value);
        break;
    case LMBackupType::adjust_strength:
        applyAdjustValueBackup(value);
        break;
    default:
        applyGraphicBackupItem(item);
        break;
    }
}
