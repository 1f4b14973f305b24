// The adjust and effect panels of the photo editing panel.

#include <algorithm>
#include <cctype>

#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/MaskView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "platform/base/Json.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/AppData.h"
#include "text/TextPanelSupport.h"

namespace {

// 20 of the full 40 points. It also serves as the test for an open row: a strength row whose
// height is above this value counts as expanded.
constexpr double kCollapsedHeight = LMImageEditVC::kStrengthViewHeight / 2;
constexpr double kRowAnimation = 0.2;
// A freshly picked effect starts at half strength, unlike the 1.0 that loadAppliedEffect assumes
// when there is nothing to read.
constexpr double kNewEffectStrength = 0.5;

// The collage's selected cell on a collage canvas.
MaskView* selectedCell(LMEditorView& canvas)
{
    // The result is null on any other canvas or with no cell selected. It is a borrowed pointer
    // that the collage owns, so callers use it at once and don't store it.
    if (canvas.inputs().mEditMode != shell::LM_MODE::_COLLAGE)
        return nullptr;
    auto* collage = dynamic_cast<CollageView*>(canvas.collage().collageView().get());
    return collage ? collage->selectedMaskView().get() : nullptr;
}

// The type is optional, and an empty optional compares unequal, so an item without a type is not
// treated as soften.
bool isSoften(const LMAdjustItem& item)
{
    return item.type == LM_ADJUST_TYPE::_SOFTEN;
}

} // namespace

// "Black & White" becomes "filter-blackwhite". The bundle's file names have to follow the same
// rule.
std::string LMImageEditVC::thumbnailName(std::string_view effectName)
{
    std::string key;
    for (char c : effectName) {
        if (c == '&' || c == ' ')
            continue;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return "filter-" + key;
}

// The list is copied but its items are shared with the target, so a value set through the slider
// is already in the target's own list when it renders. A collage canvas without a selected cell
// leaves the list empty.
void LMImageEditVC::setupAdjustPanel()
{
    m_adjustItems.clear();
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            m_adjustItems = view->mAdjustList();
    } else if (auto canvas = m_editorView.lock()) {
        if (canvas->inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
            if (auto* cell = selectedCell(*canvas))
                m_adjustItems = cell->mAdjustList();
        } else {
            m_adjustItems = canvas->photoEffectChain()->mAdjustList;
        }
    }
    m_adjustSlider->setDelegate(this);
    m_adjustCollectionView->setDataSource(this);
    m_adjustCollectionView->setDelegate(this);
    m_viewAdjustStrength->setHidden(true);
    m_layoutViewAdjustStrengthHeight = kCollapsedHeight;
}

void LMImageEditVC::setupEffectPanel()
{
    loadEffectCatalogue();
    text_panels::configureValueSlider(*m_filterSlider, 0, 1, 0, false, 0);
    m_filterSlider->setDelegate(this);
    m_filterCollectionView->setDataSource(this);
    m_filterCollectionView->setDelegate(this);
    m_viewFilterStrength->setHidden(true);
    m_layoutViewFilterStrengthHeight = kCollapsedHeight;
    // Must stay last: it ends in refreshEffectTitle, which sets the slider and may open the
    // strength row. The slider setup and the hiding above would undo that if they ran afterwards.
    loadAppliedEffect();
}

void LMImageEditVC::loadEffectCatalogue()
{
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    const auto* effects = assets ? base::member(*assets, "Effects") : nullptr;
    // Without a usable catalogue the earlier categories and base address are kept. Past this point
    // assets is known to be present, because effects was found in it.
    if (!effects || !effects->is_object())
        return;
    auto url = LMEffectTextureLoader::catalogueEffectsURL(*assets);
    m_baseURL = url ? url->absoluteString() : std::string();
    m_arrayEffectInfos.clear();
    if (const auto* items = base::member(*effects, "items"); items && items->is_array()) {
        // Categories are kept even when they aren't objects, so that positions still match the
        // numbers showTool passes; selectEffectCategory checks the type.
        for (const auto& category : *items)
            m_arrayEffectInfos.push_back(category);
    }
}

void LMImageEditVC::loadAppliedEffect()
{
    // The defaults come first, so a target that has gone reads as no effect at full strength
    // instead of leaving the previous state on show.
    m_selectedFilter.reset();
    m_effectStrength = 1.0;
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock()) {
            m_selectedFilter = view->appliedEffect();
            m_effectStrength = view->mEffectStrength();
        }
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = m_editorView.lock()) {
            m_selectedFilter = canvas->photoEffectChain()->appliedEffect;
            m_effectStrength = canvas->photoEffectChain()->mEffectStrength;
        }
    }
    refreshEffectTitle();
}

void LMImageEditVC::selectEffectCategory(size_t index)
{
    // Comes before the early return because showTool has just hidden this view. Picking the same
    // category again then only shows it, and the list keeps its scroll position.
    m_viewFilter->setHidden(false);
    if (index >= m_arrayEffectInfos.size() || static_cast<int>(index) == m_selectedFilterCategoryIndex)
        return;
    m_selectedFilterCategoryIndex = static_cast<int>(index);
    const auto& category = m_arrayEffectInfos[index];
    // Cleared before the checks, so a malformed category shows no effects rather than the previous
    // category's.
    m_filterCount = 0;
    m_dicEffectInfo.reset();
    if (category.is_object()) {
        m_dicEffectInfo = category;
        if (const auto* items = base::member(category, "items"); items && items->is_array())
            m_filterCount = items->size();
    }
    m_filterCollectionView->reloadData();
    m_filterCollectionView->scrollToItem({ 0, 0 }, ui::CollectionViewScrollPosition::CenteredHorizontally, false);
}

std::optional<base::Json> LMImageEditVC::effectDescription(size_t effectIndex) const
{
    if (!m_dicEffectInfo)
        return std::nullopt;
    const auto* items = base::member(*m_dicEffectInfo, "items");
    if (!items || !items->is_array() || effectIndex >= items->size() || !(*items)[effectIndex].is_object())
        return std::nullopt;
    auto description = (*items)[effectIndex];
    // The address is added to a copy, and the catalogue entry itself stays as loaded.
    description["basePath"] = m_baseURL;
    return description;
}

void LMImageEditVC::selectEffectCell(size_t index)
{
    // Cell 0 stands for no effect, so the effects are shifted by one: cell 3 applies the effect at
    // index 2. An index past the end gives no description and changes nothing.
    if (index == 0) {
        selectEffect(std::nullopt);
        return;
    }
    if (auto description = effectDescription(index - 1)) {
        selectEffect(std::move(description));
        markEdited();
    }
}

void LMImageEditVC::selectEffect(std::optional<base::Json> effect)
{
    // The panel's copies are set along with the target's, since refreshEffectTitle reads them to
    // choose the title and the slider position. Picking an effect again also returns it to 0.5.
    m_selectedFilter = effect;
    m_effectStrength = kNewEffectStrength;
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            view->applyEffect(effect, true, kNewEffectStrength);
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = m_editorView.lock())
            canvas->photoEffectChain()->applyEffect(effect, true, kNewEffectStrength);
    }
    m_filterCollectionView->reloadData();
    refreshEffectTitle();
}

void LMImageEditVC::refreshEffectTitle()
{
    m_lblFilterTitle->setText("");
    if (!m_selectedFilter || m_selectedFilter->is_null()) {
        hideEffectStrength(true);
        return;
    }
    const auto* name = base::member(*m_selectedFilter, "Name");
    if (name && name->is_string()) {
        auto text = name->get<std::string>();
        m_lblFilterTitle->setText(text);
        // These two effects keep their title but get no strength slider. An effect without a name
        // still gets the slider, under an empty title.
        if (text == "Sepia" || text == "Black & White") {
            hideEffectStrength(true);
            return;
        }
    }
    showEffectStrength(m_effectStrength);
}

void LMImageEditVC::showEffectStrength(double value)
{
    m_viewFilterStrength->setHidden(false);
    m_filterSlider->setSelectedMaximum(value);
    m_filterSlider->layoutSubviews();
    // The row is animated only when it is collapsed; if it is already open, just the slider moves.
    // The height is stored first because layoutStrengthRows is what applies it.
    if (m_layoutViewFilterStrengthHeight <= kCollapsedHeight) {
        m_layoutViewFilterStrengthHeight = kStrengthViewHeight;
        ui::View::animate(kRowAnimation, [this] { layoutStrengthRows(); });
    }
}

void LMImageEditVC::hideEffectStrength(bool animated)
{
    if (animated && m_layoutViewFilterStrengthHeight > kCollapsedHeight) {
        m_layoutViewFilterStrengthHeight = kCollapsedHeight;
        // The row is hidden only once it has shrunk. The completion may run after the panel has
        // gone, so it holds the row weakly and doesn't touch the panel.
        WeakRef<ui::View> row = m_viewFilterStrength;
        ui::View::animate(
            kRowAnimation, [this] { layoutStrengthRows(); },
            [row](bool) {
                if (auto view = row.lock())
                    view->setHidden(true);
            });
        return;
    }
    m_viewFilterStrength->setHidden(true);
    // When animated, this point is reached only with the row already collapsed, so there is no
    // height left to change.
    if (!animated)
        m_layoutViewFilterStrengthHeight = kCollapsedHeight;
}

void LMImageEditVC::setEffectStrength(double value)
{
    m_effectStrength = value;
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock()) {
            // Runs for each movement of the slider. An object's view needs the separate render
            // call, while the canvas's effect chain is just given the value; the undo record waits
            // for the end of the drag.
            view->setEffectStrength(value);
            view->renderEffects(false);
        }
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = m_editorView.lock())
            canvas->photoEffectChain()->setEffectStrength(value);
    }
}

void LMImageEditVC::selectAdjustItem(const Ref<LMAdjustItem>& item)
{
    if (!item)
        return;
    m_selectedAdjustItem = item;
    showAdjustSlider(true);
    // The first pick switches the item on; later picks only bring up its slider. The undo record
    // is taken while selected is still false, so it can hold the state before the pick, and the
    // filters are built after it turns true.
    if (!item->selected) {
        if (isObjectMode()) {
            if (auto view = m_editingEffectView.lock())
                view->backupAdjustList(*item);
        } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG) {
            if (auto canvas = m_editorView.lock())
                canvas->designBackground().backupAdjustList(*item);
        }
        item->selected = true;
        applyAdjustItem();
    }
    m_adjustCollectionView->reloadData();
}

void LMImageEditVC::showAdjustSlider(bool animated)
{
    if (!m_selectedAdjustItem)
        return;
    auto& item = *m_selectedAdjustItem;
    m_lblAdjustTitle->setText(item.title.value_or(""));
    // Soften runs backwards on the slider, mirrored within its range: with a range of 0 to 10, a
    // value of 3 is shown at 7. adjustValueChanged applies the same formula to turn 7 back into 3,
    // so the two must change together.
    double shown = isSoften(item) ? item.maxValue - item.value + item.minValue : item.value;
    text_panels::configureValueSlider(*m_adjustSlider, item.minValue, item.maxValue, shown, true, item.step);
    m_adjustSlider->layoutSubviews();
    m_viewAdjustStrength->setHidden(false);
    if (animated) {
        m_layoutViewAdjustStrengthHeight = kStrengthViewHeight;
        ui::View::animate(kRowAnimation, [this] { layoutStrengthRows(); });
    }
}

void LMImageEditVC::adjustValueChanged(double value)
{
    if (!m_selectedAdjustItem)
        return;
    auto& item = *m_selectedAdjustItem;
    item.value = isSoften(item) ? item.maxValue - value + item.minValue : value;
    // Opacity is the alpha of a view and not a filter, so there is nothing to render again.
    if (applyOpacityItem(&item))
        return;
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            view->renderEffects(false);
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = m_editorView.lock()) {
            if (auto* cell = selectedCell(*canvas))
                cell->renderEffects(false);
            else
                canvas->photoEffectChain()->refreshPhotoFilters();
        }
    }
}

// Switching an item on changes which filters take part, so the filters are built anew here;
// adjustValueChanged only renders the existing ones with a new value.
void LMImageEditVC::applyAdjustItem()
{
    if (applyOpacityItem(m_selectedAdjustItem.get()))
        return;
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            view->buildEffectFilters();
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = m_editorView.lock()) {
            if (canvas->inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
                if (auto* cell = selectedCell(*canvas))
                    cell->buildEffectFilters();
            } else if (canvas->photoEffectChain()->mStillImageSource) {
                canvas->photoEffectChain()->buildEffectFilters();
            }
        }
    }
}

// Returns true for an opacity item even when its view has gone, which tells the callers to leave
// the filters alone. A null item or one of another type gives false.
bool LMImageEditVC::applyOpacityItem(const LMAdjustItem* item)
{
    if (!item || !item->type || *item->type != LM_ADJUST_TYPE::_OPACITY)
        return false;
    // An item that isn't selected counts as fully opaque, whatever value it still holds.
    double alpha = item->selected ? item->value : 1.0;
    auto canvas = m_editorView.lock();
    switch (editMode) {
    case LM_ImageEdit_Mode::_PHOTO:
        if (canvas && canvas->photoImageView())
            canvas->photoImageView()->setAlpha(alpha);
        break;
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (canvas && canvas->designBackground().designImgView())
            canvas->designBackground().designImgView()->setAlpha(alpha);
        break;
    case LM_ImageEdit_Mode::_NONE:
        break;
    default:
        if (auto view = m_editingEffectView.lock(); view && view->imageView())
            view->imageView()->setAlpha(alpha);
        break;
    }
    return true;
}

void LMImageEditVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double upper)
{
    // The style sliders get the first look, and what they don't claim is matched below. These
    // sliders use the upper value alone, so the lower one is ignored.
    if (styleSliderChanged(slider, upper))
        return;
    if (&slider == m_adjustSlider.get())
        adjustValueChanged(upper);
    else if (&slider == m_filterSlider.get())
        setEffectStrength(upper);
}

void LMImageEditVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    m_beginValue = slider.selectedMaximum();
    // The item's own value is kept rather than the slider's, because soften is mirrored: a slider
    // at 7 on a 0 to 10 range stands for 3, and 3 is what undo has to restore.
    if (&slider == m_adjustSlider.get())
        m_beginValue = m_selectedAdjustItem ? m_selectedAdjustItem->value : 0;
}

void LMImageEditVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (styleSliderEnded(slider))
        return;
    auto canvas = m_editorView.lock();
    // One record is made per drag, holding the value from before it, so a single undo takes back
    // the whole movement and not one step of it.
    if (&slider == m_adjustSlider.get() && m_selectedAdjustItem) {
        if (isObjectMode()) {
            if (auto view = m_editingEffectView.lock())
                view->backupAdjustValue(*m_selectedAdjustItem, m_beginValue);
        } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG && canvas) {
            canvas->designBackground().backupAdjustValue(*m_selectedAdjustItem, m_beginValue);
        }
    } else if (&slider == m_filterSlider.get()) {
        if (isObjectMode()) {
            if (auto view = m_editingEffectView.lock())
                view->backupEffectStrength(m_beginValue);
        } else if (editMode != LM_ImageEdit_Mode::_NONE && canvas) {
            canvas->designBackground().backupEffectStrength(m_beginValue);
        }
    }
}

void LMImageEditVC::refreshAfterUndoRedo(const LMBackupItem& item)
{
    switch (item.type) {
    case LMBackupType::filters:
        loadAppliedEffect();
        // A change of effect also moves the mark in the list, so the list is reloaded; a change of
        // strength needs only the slider and title.
        m_filterCollectionView->reloadData();
        break;
    case LMBackupType::filter_strength:
        loadAppliedEffect();
        break;
    case LMBackupType::adjust:
    case LMBackupType::adjust_strength:
        if (!m_selectedAdjustItem)
            break;
        // The item is shared with the target, so its flag already shows the result of the undo or
        // redo. If that switched the item off, the panel drops it and hides its slider; otherwise
        // the slider takes the restored value without animation.
        if (m_selectedAdjustItem->selected) {
            showAdjustSlider(false);
        } else {
            m_selectedAdjustItem = nullptr;
            m_adjustCollectionView->reloadData();
            m_viewAdjustStrength->setHidden(true);
            m_layoutViewAdjustStrengthHeight = kCollapsedHeight;
        }
        break;
    default:
        refreshStyleAfterUndoRedo(item);
        break;
    }
}
