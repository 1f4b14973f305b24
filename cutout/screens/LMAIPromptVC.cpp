#include "cutout/screens/LMAIPromptVC.h"

#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "cutout/screens/LMAIStripCell.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "platform/base/Log.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"

using namespace aiviews;

LMAIPromptVC::LMAIPromptVC()
    : mAICreateMode(cutout::createModeFor(shell::AppData::shared().appTarget))
{
}

LMAIPromptVC::~LMAIPromptVC()
{
    for (auto* weak : { &suggestionCollectionView, &styleCollectionView }) {
        if (auto view = weak->lock()) {
            view->setDataSource(nullptr);
            view->setDelegate(nullptr);
        }
    }
}

const shell::LMTemplate* LMAIPromptVC::styleAtIndex(size_t index) const
{
    if (newStyle) {
        if (index == 0)
            return &*newStyle;
        --index;
    }
    if (!mAIStyles || index >= mAIStyles->templates.size())
        return nullptr;
    return &mAIStyles->templates[index];
}

size_t LMAIPromptVC::numberOfItems(ui::CollectionView& view, size_t)
{
    if (&view == suggestionCollectionView.lock().get())
        return mSuggestions.size();
    if (&view == styleCollectionView.lock().get())
        return (mAIStyles ? mAIStyles->templates.size() : 0) + (newStyle ? 1 : 0);
    return 0;
}

Ref<ui::CollectionViewCell> LMAIPromptVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = view.dequeueReusableCell(LMAIStripCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMAIStripCell*>(cell.get());
    if (!item)
        return cell;
    item->setHidden(false);
    if (&view == suggestionCollectionView.lock().get()) {
        if (path.item < mSuggestions.size())
            item->showSuggestion(mSuggestions[path.item]);
        else
            item->setHidden(true);
        return cell;
    }
    auto* style = styleAtIndex(path.item);
    if (!style) {
        item->setHidden(true);
        return cell;
    }
    item->showStyle(
        style->thumbnail, style->caption, mSelectedStyle && mSelectedStyle->templateID == style->templateID);
    return cell;
}

std::optional<gfx::Size> LMAIPromptVC::collectionViewSizeForItem(
    ui::CollectionView& view, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (&view == suggestionCollectionView.lock().get())
        return path.item < mSuggestions.size() ? suggestionSize(mSuggestions[path.item], view.bounds().width())
                                               : gfx::Size { kSuggestionHeight, kSuggestionHeight };
    return gfx::Size { kStyleItemWidth, kStyleStripHeight };
}

void LMAIPromptVC::didSelectStyle(ui::ViewController&, const std::optional<shell::LMTemplate>& style)
{
    mSelectedStyle = style;
    newStyle.reset();
    std::optional<size_t> position;
    if (style) {
        for (size_t i = 0; mAIStyles && i < mAIStyles->templates.size() && !position; ++i) {
            if (mAIStyles->templates[i].templateID == style->templateID)
                position = i;
        }
        if (!position) {
            newStyle = style;
            position = 0;
        }
    }
    auto styles = styleCollectionView.lock();
    if (!styles)
        return;
    styles->reloadData();
    if (position)
        styles->scrollToItem({ *position, 0 }, ui::CollectionViewScrollPosition::CenteredHorizontally, false);
}

void LMAIPromptVC::onClearPrompt()
{
    if (auto prompt = txtPrompt.lock())
        prompt->setText("");
}

void LMAIPromptVC::hideKeyboard()
{
    if (auto prompt = txtPrompt.lock(); prompt && prompt->isFirstResponder())
        prompt->resignFirstResponder();
}

void LMAIPromptVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    view.deselectItem(path, false);
    if (&view == styleCollectionView.lock().get()) {
        tapStyle(path.item);
        return;
    }
    auto prompt = txtPrompt.lock();
    if (&view != suggestionCollectionView.lock().get() || path.item >= mSuggestions.size() || !prompt)
        return;
    const auto& suggestion = mSuggestions[path.item];
    prompt->setText(prompt->text().empty() ? suggestion : prompt->text() + " " + suggestion);
}

void LMAIPromptVC::tapStyle(size_t index)
{
    auto* style = styleAtIndex(index);
    if (!style)
        return;
    if (mSelectedStyle && mSelectedStyle->templateID == style->templateID)
        mSelectedStyle.reset();
    else
        mSelectedStyle = *style;
    if (auto styles = styleCollectionView.lock())
        styles->reloadData();
    shell::LMTapticEngine::Selection().feedback();
}

void LMAIPromptVC::onSeeAllStyles()
{
    auto picker = LMAIBaseVC::instantiate<LMAIStyleListVC>();
    if (!picker) {
        base::log("LMAIPromptVC: the style picker (LMAIStyleListVC) is not registered");
        return;
    }
    picker->delegate = std::dynamic_pointer_cast<LMAIStyleListVCDelegate>(shared_from_this());
    picker->selectedStyle = mSelectedStyle;
    picker->isStickerMode = picksStickerStyles();
    present(picker, true);
}
