/*
 * Moves the view's effect and adjust state to and from stored records and undo items. Export and
 * restore work on JSON, in a local project form or a web form, while the backup methods record a
 * state before and after a change as dictionaries. applyKindBackupItem sends an undo item to the
 * method for its kind. None of those paths records a new backup, so undoing does not add to the
 * undo history.
 */
#include "editor/LMEffectView.h"

#include <charconv>

#include "editor/BundleAddresses.h"
#include "editor/LMBackupItem.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/base/Log.h"
#include "shell/AppUtils.h"

namespace {

// An undo value read as a number the way stored numbers are: through a 32-bit float, 0 when it is none.
double numberValue(const std::any& value)
{
    // The pointer form of any_cast gives null on another type instead of throwing, so the types
    // are tried in turn. The float step is visible in the result: a double 0.1 comes back as about
    // 0.1000000015.
    if (auto* number = std::any_cast<double>(&value))
        return static_cast<float>(*number);
    if (auto* number = std::any_cast<float>(&value))
        return *number;
    if (auto* number = std::any_cast<int>(&value))
        return static_cast<float>(*number);
    if (auto* text = std::any_cast<std::string>(&value)) {
        base::Json json = *text;
        return shell::AppUtils::floatValue(&json);
    }
    return 0;
}

// An item without a type yields an empty key, so callers test the type first and never store or
// look up under it.
std::string keyOf(const LMAdjustItem& item)
{
    return item.type ? std::string(rawValue(*item.type)) : std::string();
}

// The adjust values of a backup onto the list (opacity at once); `listed` also selects exactly the adjusts the
// backup holds. False when the backup is not an adjust dictionary.
bool restoreAdjustValues(
    std::vector<Ref<LMAdjustItem>>& adjusts, LMGpuScreenView* m_imageView, const std::any& value, bool listed)
{
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return false;
    for (auto& item : adjusts) {
        if (!item->type)
            continue;
        auto it = dictionary->find(keyOf(*item));
        // With `listed`, a backup holding only one adjust selects that one and deselects the other
        // typed items, which keep their values. Without it the selection is left alone.
        if (listed)
            item->selected = it != dictionary->end();
        if (it == dictionary->end())
            continue;
        item->value = numberValue(it->second);
        if (*item->type == LM_ADJUST_TYPE::_OPACITY && m_imageView)
            m_imageView->setAlpha(item->value);
    }
    return true;
}

}

std::pair<base::Json, std::optional<base::Json>> LMEffectView::exportImageSettings(bool isLocalProject) const
{
    base::Json settings = base::Json::object();
    for (auto& item : m_adjustList) {
        // Unselected items are left out even if their value was changed, so a reader can take the
        // presence of a key as the selection.
        if (!item->selected || !item->type)
            continue;
        auto key = keyOf(*item);
        settings[key] = isLocalProject ? item->value : webEncodedAdjustValue(key, item->value);
    }
    std::optional<base::Json> effect;
    // The strength is added to a copy under "zoom"; m_appliedEffect itself stays as it was.
    if (m_appliedEffect) {
        // A project names the bundle's effects folder relative to the bundle, which moves with each install.
        effect = isLocalProject ? storedEffectRecord(*m_appliedEffect) : *m_appliedEffect;
        (*effect)["zoom"] = m_effectStrength;
    }
    return { settings, effect };
}

// Sets state only: apart from the opacity, nothing is built or rendered here, so a chain build has
// to follow for the picture to show it. Adjusts the record does not mention keep their value and
// selection.
void LMEffectView::restoreImageSettings(const base::Json& record, bool isLocalProject)
{
    if (auto* stored = base::member(record, "imageSettings"); stored && stored->is_object()) {
        base::Json settings = isLocalProject ? *stored : decodeWebImageSettings(*stored);
        for (auto& item : m_adjustList) {
            if (!item->type)
                continue;
            auto* number = base::member(settings, keyOf(*item));
            if (!number)
                continue;
            // Every stored key is selected, even at its base value: the writer stores selected items only,
            // so a reread document writes and renders the same.
            item->setStoredValue(*number);
            item->selected = true;
            if (*item->type == LM_ADJUST_TYPE::_OPACITY && m_imageView)
                m_imageView->setAlpha(item->value);
        }
    }
    // Cleared first, so a notice from an earlier record does not linger when this one has no
    // effect or fits the limit.
    m_readingNotice.reset();
    if (auto* effect = base::member(record, "appliedEffect"); effect && isApplicableEffect(*effect)) {
        m_appliedEffect = currentEffectRecord(*effect);
        if (auto count = boundEffectSteps(*m_appliedEffect); count > kMaxEffectSteps) {
            m_readingNotice = effectStepsCutMessage(count);
            base::log("LMEffectView: ", *m_readingNotice);
        }
        m_effectList.assign((*m_appliedEffect)["Effect"].begin(), (*m_appliedEffect)["Effect"].end());
        m_effectStrength = storedEffectStrength(*effect);
    }
}

// Must be called while the members still hold the earlier effect and strength. An empty any stands
// for having no effect, on either side.
void LMEffectView::backupAppliedEffect(std::optional<base::Json> effect, double strength)
{
    LMAnyDictionary previous { { "filters", m_appliedEffect ? std::any(*m_appliedEffect) : std::any() },
        { "strength", m_effectStrength } };
    LMAnyDictionary after { { "filters", effect ? std::any(*effect) : std::any() }, { "strength", strength } };
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::filters, previous, after));
}

void LMEffectView::applyFiltersBackup(const std::any& value)
{
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return;
    auto effect = anyValue<base::Json>(*dictionary, "filters");
    if (effect && !effect->is_object())
        effect.reset();
    // A backup without a strength counts as full strength, 1.0. The false keeps applyEffect from
    // recording the undo itself.
    double strength = anyValue<double>(*dictionary, "strength").value_or(1.0);
    applyEffect(effect, false, strength);
}

// Call after m_effectStrength has taken its new value, since the member is recorded as the later
// state.
void LMEffectView::backupEffectStrength(double earlierStrength)
{
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::filter_strength, earlierStrength, m_effectStrength));
}

// Call before the opened item is selected. With A selected at 1 and B opened at 0.3, the earlier
// state is {A: 1} and the later one {A: 1, B: 0.3}, so undoing deselects B. Were B already
// selected, it would be in both and undoing would leave it on.
void LMEffectView::backupAdjustList(const LMAdjustItem& opened)
{
    LMAnyDictionary previous;
    for (auto& item : m_adjustList) {
        if (item->selected && item->type)
            previous[keyOf(*item)] = item->value;
    }
    LMAnyDictionary after = previous;
    if (opened.type)
        after[keyOf(opened)] = opened.value;
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::adjust, previous, after));
}

void LMEffectView::applyAdjustListBackup(const std::any& value)
{
    // The selection may have changed, and with it the filters needed, so the chain is rebuilt
    // rather than just rendered.
    if (restoreAdjustValues(m_adjustList, m_imageView.get(), value, true))
        buildEffectFilters();
}

// The item already carries its new value; the caller passes the one from before the change. Only
// this one key is stored, so other adjusts are untouched on undo.
void LMEffectView::backupAdjustValue(const LMAdjustItem& item, double earlierValue)
{
    if (!item.type)
        return;
    auto key = keyOf(item);
    backupManager()->addBackup(LMBackupItem::create(LMBackupType::adjust_strength,
        LMAnyDictionary { { key, earlierValue } }, LMAnyDictionary { { key, item.value } }));
}

void LMEffectView::applyAdjustValueBackup(const std::any& value)
{
    if (restoreAdjustValues(m_adjustList, m_imageView.get(), value, false))
        renderEffects(true);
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
        // Strength is handed to the existing filters on each render, so no rebuild is needed. A
        // value of another type is ignored.
        if (auto strength = anyValue<double>(value)) {
            m_effectStrength = *strength;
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
