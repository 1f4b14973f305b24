/*
 * Runs a grid of recent records with a select mode for deleting several at once. The owning screen
 * calls makeView and then viewDidLoad, which loads the records through the delegate and connects
 * the list. Taps either hand a record to the delegate or change the selection, depending on the
 * mode. The header, the cells' checkmarks and the selection have to stay in step, so a change of
 * mode updates the header and reloads the list. A confirmed deletion goes through the delegate
 * record by record, then loads the list afresh.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/ProjectScreenSupport.h"

namespace projectscreens {

// The grid cell of the recent sticker and image grids ("cell"): the thumbnail is the subview tagged 100, the
// checkmark the one tagged 101.
class RecentItemCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr int kImageTag = 100;
    static constexpr int kCheckmarkTag = 101;
    // The subviews are not kept as members; layout and the grid find them again by tag. The
    // checkmark is added last so that it lies above the thumbnail.
    RecentItemCell()
    {
        auto image = ui::ImageView::create();
        image->setTag(kImageTag);
        image->setContentMode(ui::ContentMode::ScaleAspectFit);
        image->setBackgroundColor(gfx::Color::fromWhite(0.95));
        contentView().addSubview(image);
        auto checkmark = ui::ImageView::create(controls::drawnSymbolImage("checkmark.circle.fill"));
        checkmark->setTag(kCheckmarkTag);
        checkmark->setHidden(true);
        contentView().addSubview(checkmark);
    }
    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        auto bounds = contentView().bounds();
        if (auto* image = contentView().viewWithTag(kImageTag))
            image->setFrame(bounds);
        // In a cell 100 wide the checkmark runs from 70 to 94, which leaves 6 at the right, as at
        // the top.
        if (auto* checkmark = contentView().viewWithTag(kCheckmarkTag))
            checkmark->setFrame({ bounds.width() - 30, 6, 24, 24 });
    }
};

// What a recent grid's screen supplies: the store calls and what choosing an entry does.
template<typename Record> class RecentItemsGridDelegate {
public:
    virtual ~RecentItemsGridDelegate() = default;

    // Called at load and again after a deletion; the result replaces the whole list, in the order
    // it is shown.
    virtual std::vector<Ref<Record>> recentItemsGridLoadRecords() = 0;
    virtual Ref<gfx::Image> recentItemsGridThumbnail(const Record&) = 0;
    virtual void recentItemsGridDidChoose(const Ref<Record>&) = 0;
    virtual bool recentItemsGridDeleteRecord(const Record&) = 0;
    // The item's proportions in a waterfall grid.
    virtual gfx::Size recentItemsGridItemSize(const Record&) { return { 1, 1 }; }
};

// What the recent sticker and image grids share: the list, the select mode with its selection in tap
// order, the buttons and the deletion of the selected entries. The screen supplies the store calls and
// what choosing an entry does. Main thread.
template<typename Record>
class RecentItemsGrid : public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegate,
                        public kit::WaterfallLayoutDelegate {
public:
    struct Options {
        // Posted once after a deletion, however many records it covered.
        std::string refreshNotification;
        // "stickers" or "images", for the alert title.
        std::string noun;
        // Waterfall with the delegate's item proportions, or a flow layout of 100 x 100 items.
        bool waterfall { false };
    };

    RecentItemsGrid(ui::ViewController& screen, RecentItemsGridDelegate<Record>& delegate, Options options)
        : m_screen(screen)
        , m_delegate(delegate)
        , m_options(std::move(options))
    {
    }
    // The view tree holds the list too, so the list can outlive this grid, which is its delegate
    // and data source.
    ~RecentItemsGrid() override { controls::detachList(m_collectionView); }

    WeakRef<ui::CollectionView> imagesCollectionView;
    SelectModeHeader header;
    std::vector<Ref<Record>> list;
    bool isSelectMode { false };
    // Entries are compared by id, not by object. The selection is emptied whenever select mode
    // ends.
    std::vector<Ref<Record>> selectedList;

    // Has to run before viewDidLoad, which uses the header and the list made here. The header's
    // handlers capture this grid, so it has to live as long as they can be tapped.
    Ref<ui::View> makeView(const std::string& title)
    {
        auto root = ui::View::create(ui::Screen::main().bounds());
        root->setBackgroundColor(gfx::Color::white());
        header = addSelectModeHeader(
            *root, m_screen, title, false, [this] { confirmDeleteSelected(); },
            [this](ui::Button& button) { toggleSelectMode(button); });
        Ref<ui::CollectionViewLayout> layout;
        if (m_options.waterfall)
            layout = kit::WaterfallLayout::create();
        else
            layout = ui::CollectionViewFlowLayout::create();
        m_collectionView = addListBelowBar(*root, layout, "imagesCollectionView");
        // The cell class is registered before the list has a data source, so cellForItem can rely
        // on the identifier.
        m_collectionView->registerClass<RecentItemCell>(RecentItemCell::kReuseIdentifier);
        imagesCollectionView = m_collectionView;
        return root;
    }

    void viewDidLoad()
    {
        // The records are loaded before the list is connected, so its first count is already the
        // right one.
        list = m_delegate.recentItemsGridLoadRecords();
        setupCollectionView();
    }

    void setupCollectionView()
    {
        updateSelectUI();
        m_collectionView->setDelegate(this);
        m_collectionView->setDataSource(this);
        // The layout's type tells which kind makeView created. Both get the same spacing, but only
        // the waterfall asks this grid for proportions and columns; the flow layout has a fixed
        // item size.
        if (auto* waterfall = dynamic_cast<kit::WaterfallLayout*>(&m_collectionView->collectionViewLayout())) {
            waterfall->setMinimumColumnSpacing(10);
            waterfall->setMinimumInteritemSpacing(10);
            waterfall->setSectionInset({ 10, 10, 20, 10 });
            waterfall->setDelegate(this);
        } else if (auto* flow
            = dynamic_cast<ui::CollectionViewFlowLayout*>(&m_collectionView->collectionViewLayout())) {
            flow->setMinimumLineSpacing(10);
            flow->setMinimumInteritemSpacing(10);
            flow->setSectionInset({ 10, 10, 20, 10 });
            flow->setItemSize({ 100, 100 });
            flow->setEstimatedItemSize({ 0, 0 });
        }
        m_collectionView->reloadData();
    }

    void updateSelectUI() { header.show(isSelectMode, !selectedList.empty()); }

    void toggleSelectMode(ui::Button& button)
    {
        // The button's selected state shows the current mode, so the new mode is its opposite.
        // updateSelectUI then writes the new mode back to the button; without that the next tap
        // would choose the same mode again.
        isSelectMode = !button.isSelected();
        if (!isSelectMode)
            selectedList.clear();
        updateSelectUI();
        // Reloading makes the visible cells work out their checkmarks anew.
        m_collectionView->reloadData();
    }

    bool isChosen(const Record& record) const
    {
        // Ids are compared because a fresh load may bring other objects for the same records.
        return std::any_of(selectedList.begin(), selectedList.end(), [&](auto& r) { return r->id == record.id; });
    }

    void confirmDeleteSelected()
    {
        if (selectedList.empty())
            return;
        // The count is that of the moment the alert opens: three selected with the noun "stickers"
        // asks to delete 3 stickers.
        projectscreens::confirmDestructive(m_screen,
            "Delete " + std::to_string(selectedList.size()) + " " + m_options.noun + "? This can't be undo.", "Delete",
            [this] { deleteSelected(); });
    }

    void deleteSelected()
    {
        // The result of each call is not needed: the list is read from the store again below, so a
        // record that stayed shows up again.
        for (auto& record : selectedList)
            m_delegate.recentItemsGridDeleteRecord(*record);
        // This test needs the selection as it was, so it has to come before the selection is
        // cleared.
        if (!selectedList.empty())
            base::NotificationCenter::defaultCenter().post(m_options.refreshNotification);
        list = m_delegate.recentItemsGridLoadRecords();
        isSelectMode = false;
        selectedList.clear();
        updateSelectUI();
        m_collectionView->reloadData();
    }

    size_t numberOfItems(ui::CollectionView&, size_t) override { return list.size(); }

    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& collectionView, ui::IndexPath path) override
    {
        auto cell = collectionView.dequeueReusableCell(RecentItemCell::kReuseIdentifier, path);
        // A path beyond the list still has to return a cell, so it gets a hidden one.
        if (path.item >= list.size()) {
            cell->setHidden(true);
            return cell;
        }
        // Cells are reused, so one hidden earlier has to be shown again.
        cell->setHidden(false);
        auto& record = *list[path.item];
        if (auto* image = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(RecentItemCell::kImageTag)))
            image->setImage(m_delegate.recentItemsGridThumbnail(record));
        if (auto* checkmark = cell->contentView().viewWithTag(RecentItemCell::kCheckmarkTag))
            checkmark->setHidden(!(isSelectMode && isChosen(record)));
        return cell;
    }

    void collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath path) override
    {
        if (path.item >= list.size())
            return;
        // A reference of its own keeps the record alive even if the delegate causes the list to be
        // replaced.
        auto record = list[path.item];
        if (!isSelectMode) {
            m_delegate.recentItemsGridDidChoose(record);
            return;
        }
        auto* cell = collectionView.cellForItem(path);
        auto* checkmark = cell ? cell->contentView().viewWithTag(RecentItemCell::kCheckmarkTag) : nullptr;
        // The visible checkmark stands for the selected state: cellForItem derives it from the
        // selection, and both are changed together here.
        if (checkmark && !checkmark->isHidden()) {
            std::erase_if(selectedList, [&](auto& r) { return r->id == record->id; });
            checkmark->setHidden(true);
        } else {
            selectedList.push_back(record);
            if (checkmark)
                checkmark->setHidden(false);
        }
        // Only Delete depends on the selection, so the rest of the header and the other cells are
        // left alone.
        header.showAnySelected(!selectedList.empty());
    }

    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path) override
    {
        // A path beyond the list counts as a square, so the layout still gets usable proportions.
        if (path.item >= list.size())
            return { 1, 1 };
        return m_delegate.recentItemsGridItemSize(*list[path.item]);
    }

    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override
    {
        // The same number of columns as the other project grids: 2 or 4, by device.
        return columnCount();
    }

private:
    // The screen owns this grid.
    ui::ViewController& m_screen;
    // The screen, which owns this grid.
    RecentItemsGridDelegate<Record>& m_delegate;
    Options m_options;
    // A strong reference, so the methods can use the list without a lock once makeView has run.
    Ref<ui::CollectionView> m_collectionView;
};

} // namespace projectscreens
