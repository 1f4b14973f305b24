#pragma once

#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class CollectionView;
class Label;
class NavigationController;
}

// What the recent rows share with the home and catalogue rows: a title, a horizontal item strip, a
// "See all" button and the host's flags. The host sets the flags, then calls updateTitleColor(). Each row
// loads its items when made and again on its kind's refresh notification. Main thread.
class LMRecentRowCell : public ui::TableViewCell,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegateFlowLayout {
public:
    LMRecentRowCell(const std::string& title, double stripHeight);
    ~LMRecentRowCell() override;

    WeakRef<ui::CollectionView> itemCollectionView;
    bool isMemeMode { false };
    bool isFromStartPage { false };
    bool isGraphicMode { false };

    virtual void loadItems() { }
    virtual void onSeeAll() { }
    void updateTitleColor();
    // The row's height in a table for that strip height.
    static double rowHeight(double stripHeight) { return stripHeight + 52; }
    void layoutSubviews() override;

protected:
    // The base set-up: no selection style, the first load, the item cell, the title colour, then the
    // observer of `notificationName`.
    void awakeFromNib(const char* notificationName);
    // The navigation controller of the screen that holds the row.
    ui::NavigationController* hostNavigationController() const;

private:
    WeakRef<ui::Label> lblTitle;
    WeakRef<ui::Button> btnSeeAll;

    Ref<ui::Label> m_title;
    Ref<ui::Button> m_seeAll;
    Ref<ui::CollectionView> m_strip;
    double m_stripHeight;
    base::ObserverId m_observer { 0 };
};

// A recent row whose items each have their own size (itemSize).
class LMRecentSizedItemsRowCell : public LMRecentRowCell {
public:
    using LMRecentRowCell::LMRecentRowCell;

    virtual gfx::Size itemSize(size_t item) const = 0;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
};
