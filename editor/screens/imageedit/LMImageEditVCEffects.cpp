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

constexpr double kCollapsedHeight = LMImageEditVC::kStrengthViewHeight / 2;
constexpr double kRowAnimation = 0.2;
constexpr double kNewEffectStrength = 0.5;

// The collage's selected cell on a collage canvas.
MaskView* selectedCell(LMEditorView& canvas)
{
    if (canvas.inputs().mEditMode != shell::LM_MODE::_COLLAGE)
        return nullptr;
    auto* collage = dynamic_cast<CollageView*>(canvas.collage().collageView().get());
    return collage ? collage->_selectedMaskView.get() : nullptr;
}

bool isSoften(const LMAdjustItem& item)
{
    return item.type == LM_ADJUST_TYPE::_SOFTEN;
}

} // namespace

std::string LMImageEditVC::thumbnailName(std::string_view effectName)
{
    std::string key;
    for (char c : effectName) {
        if (c == '&' || c == ' ')
            continue;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return "filter-" + key;
}

void LMImageEditVC::setupAdjustPanel()
{
    adjustItems.clear();
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock())
            adjustItems = view->mAdjustList;
    } else if (auto canvas = mEditorView.lock()) {
        if (canvas->inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
            if (auto* cell = selectedCell(*canvas))
                adjustItems = cell->mAdjustList;
        } else {
            adjustItems = canvas->photoEffectChain()->mAdjustList;
        }
    }
    adjustSlider->setDelegate(this);
    adjustCollectionView->setDataSource(this);
    adjustCollectionView->setDelegate(this);
    viewAdjustStrength->setHidden(true);
    layoutViewAdjustStrengthHeight = kCollapsedHeight;
}

void LMImageEditVC::setupEffectPanel()
{
    loadEffectCatalogue();
    text_panels::configureValueSlider(*filterSlider, 0, 1, 0, false, 0);
    filterSlider->setDelegate(this);
    filterCollectionView->setDataSource(this);
    filterCollectionView->setDelegate(this);
    viewFilterStrength->setHidden(true);
    layoutViewFilterStrengthHeight = kCollapsedHeight;
    loadAppliedEffect();
}

void LMImageEditVC::loadEffectCatalogue()
{
    const auto& assets = shell::AppData::shared().assetsJsonObj;
    const auto* effects = assets ? base::member(*assets, "Effects") : nullptr;
    if (!effects || !effects->is_object())
        return;
    auto url = LMEffectTextureLoader::catalogueEffectsURL(*assets);
    baseURL = url ? url->absoluteString() : std::string();
    arrayEffectInfos.clear();
    if (const auto* items = base::member(*effects, "items"); items && items->is_array()) {
        for (const auto& category : *items)
            arrayEffectInfos.push_back(category);
    }
}

void LMImageEditVC::loadAppliedEffect()
{
    mSelectedFilter.reset();
    mEffectStrength = 1.0;
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock()) {
            mSelectedFilter = view->appliedEffect;
            mEffectStrength = view->mEffectStrength;
        }
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = mEditorView.lock()) {
            mSelectedFilter = canvas->photoEffectChain()->appliedEffect;
            mEffectStrength = canvas->photoEffectChain()->mEffectStrength;
        }
    }
    refreshEffectTitle();
}

void LMImageEditVC::selectEffectCategory(size_t index)
{
    viewFilter->setHidden(false);
    if (index >= arrayEffectInfos.size() || static_cast<int>(index) == mSelectedFilterCategoryIndex)
        return;
    mSelectedFilterCategoryIndex = static_cast<int>(index);
    const auto& category = arrayEffectInfos[index];
    filterCount = 0;
    dicEffectInfo.reset();
    if (category.is_object()) {
        dicEffectInfo = category;
        if (const auto* items = base::member(category, "items"); items && items->is_array())
            filterCount = items->size();
    }
    filterCollectionView->reloadData();
    filterCollectionView->scrollToItem({ 0, 0 }, ui::CollectionViewScrollPosition::CenteredHorizontally, false);
}

std::optional<base::Json> LMImageEditVC::effectDescription(size_t effectIndex) const
{
    if (!dicEffectInfo)
        return std::nullopt;
    const auto* items = base::member(*dicEffectInfo, "items");
    if (!items || !items->is_array() || effectIndex >= items->size() || !(*items)[effectIndex].is_object())
        return std::nullopt;
    auto description = (*items)[effectIndex];
    description["basePath"] = baseURL;
    return description;
}

void LMImageEditVC::selectEffectCell(size_t index)
{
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
    mSelectedFilter = effect;
    mEffectStrength = kNewEffectStrength;
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock())
            view->applyEffect(effect, true, kNewEffectStrength);
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = mEditorView.lock())
            canvas->photoEffectChain()->applyEffect(effect, true, kNewEffectStrength);
    }
    filterCollectionView->reloadData();
    refreshEffectTitle();
}

void LMImageEditVC::refreshEffectTitle()
{
    lblFilterTitle->setText("");
    if (!mSelectedFilter || mSelectedFilter->is_null()) {
        hideEffectStrength(true);
        return;
    }
    const auto* name = base::member(*mSelectedFilter, "Name");
    if (name && name->is_string()) {
        auto text = name->get<std::string>();
        lblFilterTitle->setText(text);
        if (text == "Sepia" || text == "Black & White") {
            hideEffectStrength(true);
            return;
        }
    }
    showEffectStrength(mEffectStrength);
}

void LMImageEditVC::showEffectStrength(double value)
{
    viewFilterStrength->setHidden(false);
    filterSlider->setSelectedMaximum(value);
    filterSlider->layoutSubviews();
    if (layoutViewFilterStrengthHeight <= kCollapsedHeight) {
        layoutViewFilterStrengthHeight = kStrengthViewHeight;
        ui::View::animate(kRowAnimation, [this] { layoutStrengthRows(); });
    }
}

void LMImageEditVC::hideEffectStrength(bool animated)
{
    if (animated && layoutViewFilterStrengthHeight > kCollapsedHeight) {
        layoutViewFilterStrengthHeight = kCollapsedHeight;
        WeakRef<ui::View> row = viewFilterStrength;
        ui::View::animate(
            kRowAnimation, [this] { layoutStrengthRows(); },
            [row](bool) {
                if (auto view = row.lock())
                    view->setHidden(true);
            });
        return;
    }
    viewFilterStrength->setHidden(true);
    if (!animated)
        layoutViewFilterStrengthHeight = kCollapsedHeight;
}

void LMImageEditVC::setEffectStrength(double value)
{
    mEffectStrength = value;
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock()) {
            view->mEffectStrength = value;
            view->renderEffects(false);
        }
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = mEditorView.lock())
            canvas->photoEffectChain()->setEffectStrength(value);
    }
}

void LMImageEditVC::selectAdjustItem(const Ref<LMAdjustItem>& item)
{
    if (!item)
        return;
    mSelectedAdjustItem = item;
    showAdjustSlider(true);
    if (!item->selected) {
        if (isObjectMode()) {
            if (auto view = editingEffectView.lock())
                view->backupAdjustList(*item);
        } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG) {
            if (auto canvas = mEditorView.lock())
                canvas->designBackground().backupAdjustList(*item);
        }
        item->selected = true;
        applyAdjustItem();
    }
    adjustCollectionView->reloadData();
}

void LMImageEditVC::showAdjustSlider(bool animated)
{
    if (!mSelectedAdjustItem)
        return;
    auto& item = *mSelectedAdjustItem;
    lblAdjustTitle->setText(item.title.value_or(""));
    double shown = isSoften(item) ? item.maxValue - item.value + item.minValue : item.value;
    text_panels::configureValueSlider(*adjustSlider, item.minValue, item.maxValue, shown, true, item.step);
    adjustSlider->layoutSubviews();
    viewAdjustStrength->setHidden(false);
    if (animated) {
        layoutViewAdjustStrengthHeight = kStrengthViewHeight;
        ui::View::animate(kRowAnimation, [this] { layoutStrengthRows(); });
    }
}

void LMImageEditVC::adjustValueChanged(double value)
{
    if (!mSelectedAdjustItem)
        return;
    auto& item = *mSelectedAdjustItem;
    item.value = isSoften(item) ? item.maxValue - value + item.minValue : value;
    if (applyOpacityItem(&item))
        return;
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock())
            view->renderEffects(false);
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = mEditorView.lock()) {
            if (auto* cell = selectedCell(*canvas))
                cell->renderEffects(false);
            else
                canvas->photoEffectChain()->refreshPhotoFilters();
        }
    }
}

void LMImageEditVC::applyAdjustItem()
{
    if (applyOpacityItem(mSelectedAdjustItem.get()))
        return;
    if (isObjectMode()) {
        if (auto view = editingEffectView.lock())
            view->buildEffectFilters();
    } else if (editMode != LM_ImageEdit_Mode::_NONE) {
        if (auto canvas = mEditorView.lock()) {
            if (canvas->inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
                if (auto* cell = selectedCell(*canvas))
                    cell->buildEffectFilters();
            } else if (canvas->photoEffectChain()->mStillImageSource) {
                canvas->photoEffectChain()->buildEffectFilters();
            }
        }
    }
}

bool LMImageEditVC::applyOpacityItem(const LMAdjustItem* item)
{
    if (!item || !item->type || *item->type != LM_ADJUST_TYPE::_OPACITY)
        return false;
    double alpha = item->selected ? item->value : 1.0;
    auto canvas = mEditorView.lock();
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
        if (auto view = editingEffectView.lock(); view && view->imageView)
            view->imageView->setAlpha(alpha);
        break;
    }
    return true;
}

void LMImageEditVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double upper)
{
    if (styleSliderChanged(slider, upper))
        return;
    if (&slider == adjustSlider.get())
        adjustValueChanged(upper);
    else if (&slider == filterSlider.get())
        setEffectStrength(upper);
}

void LMImageEditVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    beginValue = slider.selectedMaximum();
    if (&slider == adjustSlider.get())
        beginValue = mSelectedAdjustItem ? mSelectedAdjustItem->value : 0;
}

void LMImageEditVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (styleSliderEnded(slider))
        return;
    auto canvas = mEditorView.lock();
    if (&slider == adjustSlider.get() && mSelectedAdjustItem) {
        if (isObjectMode()) {
            if (auto view = editingEffectView.lock())
                view->backupAdjustValue(*mSelectedAdjustItem, beginValue);
        } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG && canvas) {
            canvas->designBackground().backupAdjustValue(*mSelectedAdjustItem, beginValue);
        }
    } else if (&slider == filterSlider.get()) {
        if (isObjectMode()) {
            if (auto view = editingEffectView.lock())
                view->backupEffectStrength(beginValue);
        } else if (editMode != LM_ImageEdit_Mode::_NONE && canvas) {
            canvas->designBackground().backupEffectStrength(beginValue);
        }
    }
}

void LMImageEditVC::refreshAfterUndoRedo(const LMBackupItem& item)
{
    switch (item.type) {
    case LMBackupType::filters:
        loadAppliedEffect();
        filterCollectionView->reloadData();
        break;
    case LMBackupType::filter_strength:
        loadAppliedEffect();
        break;
    case LMBackupType::adjust:
    case LMBackupType::adjust_strength:
        if (!mSelectedAdjustItem)
            break;
        if (mSelectedAdjustItem->selected) {
            showAdjustSlider(false);
        } else {
            mSelectedAdjustItem = nullptr;
            adjustCollectionView->reloadData();
            viewAdjustStrength->setHidden(true);
            layoutViewAdjustStrengthHeight = kCollapsedHeight;
        }
        break;
    default:
        refreshStyleAfterUndoRedo(item);
        break;
    }
}
