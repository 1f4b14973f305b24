/*
 * Lets the user browse styles by category and choose one or none. A category picked in the strip
 * leads to loadStyles, which takes the list from the shared cache or the service and hands it to
 * applyStyles; that fills mAIStyles, from which the grid draws its cells. selectedStyle is kept
 * apart from the list, so the choice survives a change of category. Each tap is reported to the
 * delegate at once, and closing sends nothing more.
 */
#include "cutout/screens/LMAIStyleListVC.h"

#include <algorithm>
#include <cmath>

#include "controls/TitleStripStyle.h"
#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "cutout/screens/LMAIStripCell.h"
#include "online/OnlineScreenViews.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/window/Screen.h"
#include "services/LMAPIHelper.h"
#include "services/LMOpenAIEngine.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"
#include "shell/NamedColors.h"

namespace {

constexpr double kPickerHeight = 44;

} // namespace

// Either view may outlive this screen if something else still holds it, so both links back are cut
// here.
LMAIStyleListVC::~LMAIStyleListVC()
{
    if (auto grid = styleCollectionView.lock()) {
        grid->setDataSource(nullptr);
        grid->setDelegate(nullptr);
    }
    if (auto picker = categoryPickerView.lock()) {
        picker->setDataSource(nullptr);
        picker->setDelegate(nullptr);
    }
}

// Takes off 5 points at each side and 5 per gap, then shares out the rest: 375 in 2 columns gives
// (375 - 10 - 5) / 2 = 180, so items are 180 by 225. Rounding down keeps a row from growing too
// wide and losing its last item to the next row. The added 45 matches the cell's caption height,
// which leaves a full-width square for the picture. `columns` must be at least 1.
gfx::Size LMAIStyleListVC::itemSize(double shorterSide, int columns)
{
    double side = std::floor((shorterSide - 10 - double(columns - 1) * 5) / double(columns));
    return { side, side + 45 };
}

void LMAIStyleListVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    double width = root->bounds().width();
    double height = root->bounds().height();
    auto close = ui::Button::create(ui::ButtonType::System, { width - 80, 8, 72, 36 });
    close->setAccessibilityIdentifier("btnClose");
    close->setTitle(std::string("Close"));
    close->setTitleColor(shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::black())));
    close->setTitleLabelFont(text::Font::systemFont(17));
    close->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    close->addAction([this](ui::Control&) { onClose(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(close);
    root->addSubview(onlinemedia::makeTitleLabel("Styles", false, width));
    auto picker = controls::WheelPickerView::create({ 0, onlinemedia::kHeaderHeight, width, kPickerHeight });
    picker->setAccessibilityIdentifier("categoryPickerView");
    picker->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(picker);
    // The root holds the view and the member is weak, so later code locks it before use.
    categoryPickerView = picker;
    auto layout = ui::CollectionViewFlowLayout::create();
    double top = onlinemedia::kHeaderHeight + kPickerHeight;
    auto grid = ui::CollectionView::create({ 0, top, width, height - top }, layout);
    grid->setAccessibilityIdentifier("styleCollectionView");
    grid->setBackgroundColor(gfx::Color::clear());
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    grid->registerClass<LMAIStripCell>(LMAIStripCell::kReuseIdentifier);
    root->addSubview(grid);
    styleCollectionView = grid;
    setView(root);
}

void LMAIStyleListVC::viewDidLoad()
{
    // Filled before the picker gets its data source, which answers from this list.
    mAICategories = cutout::LMAICategoryItem::categoryList(
        isStickerMode, cutout::createModeFor(shell::AppData::shared().appTarget));
    if (auto grid = styleCollectionView.lock()) {
        auto& layout = static_cast<ui::CollectionViewFlowLayout&>(grid->collectionViewLayout());
        int columns = shell::AppData::shared().iphoneFlag ? 2 : 4;
        // The shorter side is used so that the item size does not depend on orientation; a wider
        // grid fits more columns instead.
        auto bounds = ui::Screen::main().bounds();
        layout.setItemSize(itemSize(std::min(bounds.width(), bounds.height()), columns));
        layout.setMinimumInteritemSpacing(5);
        layout.setMinimumLineSpacing(10);
        // The side insets and the item spacing of 5 are the amounts itemSize subtracts, so they
        // have to change together.
        layout.setSectionInset({ 10, 5, 30, 5 });
        layout.setLineAlignment(ui::FlowLineAlignment::Leading);
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    auto picker = categoryPickerView.lock();
    if (!picker)
        return;
    picker->setDataSource(this);
    picker->setDelegate(this);
    controls::styleTitleStrip(*picker);
    // Item 0 exists only when there are categories. No styles are requested here directly: loading
    // starts when the picker reports a selection.
    if (!mAICategories.empty()) {
        picker->selectItem(0, false, true, false);
        picker->reloadData();
    }
}

void LMAIStyleListVC::onClose()
{
    dismiss(true);
}

size_t LMAIStyleListVC::numberOfItemsInPickerView(controls::WheelPickerView&)
{
    return mAICategories.size();
}

// An index past the end gives no title instead of reading outside the list.
std::optional<std::string> LMAIStyleListVC::titleForItem(controls::WheelPickerView&, size_t item)
{
    return item < mAICategories.size() ? std::optional(mAICategories[item].title) : std::nullopt;
}

void LMAIStyleListVC::pickerViewDidSelectItem(controls::WheelPickerView&, size_t item)
{
    if (item < mAICategories.size())
        loadStyles(mAICategories[item].tag);
}

// The HUD goes up even for a cached list, and each path has to take it down: applyStyles does so
// for a cached list and for a reply, and the reply does it itself once the screen is gone. The raw
// tag is both the cache key and the name sent to the service.
void LMAIStyleListVC::loadStyles(cutout::LM_AI_STYLE_TAG tag)
{
    kit::ProgressHud::show();
    auto raw = std::string(cutout::rawValue(tag));
    auto& cache = services::LMOpenAIEngine::styles();
    if (auto cached = cache.find(raw); cached != cache.end()) {
        applyStyles(cached->second);
        return;
    }
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::getAIStyles(raw, [weakSelf](const std::optional<shell::LMTemplateList>& list) {
        if (auto self = weakSelf.lock())
            self->applyStyles(list);
        else
            kit::ProgressHud::dismiss();
    });
}

// A null list counts as empty and clears the grid, so the styles of the previous category do not
// linger.
void LMAIStyleListVC::applyStyles(const std::optional<shell::LMTemplateList>& list)
{
    mAIStyles = list;
    if (auto grid = styleCollectionView.lock()) {
        // Back to the top, since an offset kept from a longer category could lie past the end of
        // this one.
        grid->setContentOffset({ 0, 0 });
        grid->reloadData();
        // The message appears only when the list is empty and there is no generation service. In
        // other cases the empty string removes an earlier message, so an empty list from a working
        // service shows a blank grid.
        bool empty = !mAIStyles || mAIStyles->templates.empty();
        aiviews::setStylesMessage(
            *grid, empty && !cutout::hasGenerationService() ? cutout::stylesServiceMissingMessage() : std::string());
    }
    kit::ProgressHud::dismiss();
}

size_t LMAIStyleListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return mAIStyles ? mAIStyles->templates.size() : 0;
}

Ref<ui::CollectionViewCell> LMAIStyleListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(LMAIStripCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMAIStripCell*>(cell.get());
    if (!item)
        return cell;
    // An index past the list hides the cell, which might otherwise show what it held before; a
    // later use with a valid index shows it again.
    bool inside = mAIStyles && path.item < mAIStyles->templates.size();
    item->setHidden(!inside);
    if (inside) {
        const auto& style = mAIStyles->templates[path.item];
        // Compared by templateID, so a style chosen from another list is still framed here when it
        // is the same one.
        item->showStyle(style.thumbnail, style.caption, selectedStyle && selectedStyle->templateID == style.templateID);
    }
    return cell;
}

void LMAIStyleListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    // The choice lives in selectedStyle and is drawn as the cell's frame, so the grid's own
    // selection is dropped.
    grid.deselectItem(path, false);
    if (!mAIStyles || path.item >= mAIStyles->templates.size())
        return;
    const auto& style = mAIStyles->templates[path.item];
    // Tapping A chooses it, tapping B next replaces it, and tapping B again leaves nothing chosen;
    // the delegate then receives an empty value.
    if (selectedStyle && selectedStyle->templateID == style.templateID)
        selectedStyle.reset();
    else
        selectedStyle = style;
    // Two cells can change at once, the one losing the frame and the one gaining it, so the whole
    // grid is reloaded.
    grid.reloadData();
    shell::LMTapticEngine::selection().feedback();
    if (auto receiver = delegate.lock())
        receiver->didSelectStyle(*this, selectedStyle);
}
