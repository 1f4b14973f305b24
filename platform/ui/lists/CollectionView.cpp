/*
 * Turns a layout's attributes into live cells for the visible area and routes touches to the
 * selection and the context menu. Changes to the data, delegate or layout only clear validity
 * flags and request a layout pass; the pass then reads the counts, prepares the layout, recycles
 * cells that left and asks the data source for the ones it lacks. Lookups by point or index path
 * prepare the layout themselves, so they need no earlier pass. A long press works in two steps:
 * the menu is fetched when the recogniser asks to begin and shown once it has begun.
 */
#include "platform/ui/lists/CollectionView.h"

#include <algorithm>

#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/ui/HeldSubview.h"
#include "platform/ui/controls/MenuView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

namespace {

    // Whether two rectangles share some area (touching edges do not count).
    bool overlaps(gfx::Rect a, gfx::Rect b)
    {
        gfx::Rect common = a.intersection(b);
        return !common.isNull() && common.width() > 0 && common.height() > 0;
    }

    bool has(CollectionViewScrollPosition set, CollectionViewScrollPosition position)
    {
        return (unsigned(set) & unsigned(position)) != 0;
    }

    // Where along one axis an item wants to stand: at the start, in the middle or at the end (the first that is
    // asked for), of a view `length` long with insets before and after.
    struct AxisWish {
        bool start;
        bool middle;
        bool end;
    };
    struct Extent {
        double low;
        double middle;
        double high;
    };

    // The content offset along one axis that shows `item` as wished; `current` when nothing is asked for.
    double axisOffset(double current, AxisWish wish, Extent item, double length, double insetBefore, double insetAfter)
    {
        // For an item from 300 to 340 in a view 200 long without insets, start gives 300, middle
        // 320 - 100 = 220 and end 340 - 200 = 140.
        if (wish.start)
            return item.low - insetBefore;
        if (wish.middle)
            return item.middle - length / 2;
        if (wish.end)
            return item.high - length + insetAfter;
        return current;
    }

} // namespace

Ref<CollectionView> CollectionView::create(gfx::Rect frame, Ref<CollectionViewLayout> layout)
{
    return base::makeRef<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(gfx::Rect frame, Ref<CollectionViewLayout> layout)
    : ScrollView(frame)
{
    setCollectionViewLayout(std::move(layout));
    m_longPress = LongPressGestureRecognizer::create();
    m_longPress->addTarget(this, [this](GestureRecognizer&) { handleLongPress(); });
    addGestureRecognizer(m_longPress);
}

CollectionView::~CollectionView()
{
    // The recogniser's target captures this and the layout was given a pointer to this view, so
    // both are unhooked before the view goes away.
    m_longPress->removeTarget(this);
    if (m_layout)
        m_layout->setCollectionView({}, nullptr);
}

void CollectionView::setCollectionViewLayout(Ref<CollectionViewLayout> layout)
{
    VANTOR_ASSERT(layout);
    // Detaching comes before attaching, so passing the layout already in use still leaves it
    // attached to this view.
    if (m_layout)
        m_layout->setCollectionView({}, nullptr);
    m_layout = std::move(layout);
    m_layout->setCollectionView({}, this);
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    m_collectionDelegate = delegate;
    ScrollView::setDelegate(delegate);
    // A layout may take item sizes, insets and spacing from the delegate, so what it prepared
    // under the previous one no longer holds.
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::registerCell(std::string reuseIdentifier, CellFactory factory)
{
    m_cells.registerCell(std::move(reuseIdentifier), std::move(factory));
}

Ref<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    return m_cells.dequeueOrPlain(reuseIdentifier, "CollectionView");
}

void CollectionView::reloadData()
{
    // The counts and the layout are marked stale before the cells are recycled, because the
    // recycle callback reaches the delegate: a count it asks for there is read anew.
    m_countsValid = false;
    m_layoutValid = false;
    m_selection.forget();
    m_cells.recycleAll([this](IndexPath indexPath, CollectionViewCell& cell) { didEndDisplaying(indexPath, cell); });
    setNeedsLayout();
}

void CollectionView::ensureCounts() const
{
    if (m_countsValid)
        return;
    // Set before the data source is asked, so a data source that calls numberOfSections or
    // numberOfItems while answering does not recurse without end; it sees the counts gathered so
    // far.
    m_countsValid = true;
    m_itemCounts.clear();
    if (!m_dataSource)
        return;
    // The counts are a cache filled on first use from const getters, while the data source's
    // interface takes a non-const view.
    auto& self = const_cast<CollectionView&>(*this);
    size_t sections = m_dataSource->numberOfSections(self);
    for (size_t section = 0; section < sections; ++section)
        m_itemCounts.push_back(m_dataSource->numberOfItems(self, section));
}

size_t CollectionView::numberOfSections() const
{
    ensureCounts();
    return m_itemCounts.size();
}

size_t CollectionView::numberOfItems(size_t section) const
{
    ensureCounts();
    return section < m_itemCounts.size() ? m_itemCounts[section] : 0;
}

void CollectionView::layoutDidInvalidate(base::PassKey<CollectionViewLayout>)
{
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded()
{
    ensureCounts();
    // Even a valid layout is prepared again if it says the current bounds require it, which is how
    // scrolling or resizing can reach a layout that depends on them.
    if (m_layoutValid && !m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        return;
    // Marked valid before prepare runs, so a layoutDidInvalidate that arrives during prepare or
    // setContentSize clears the flag again and is not lost: the next call prepares once more.
    m_layoutValid = true;
    m_layout->prepare();
    setContentSize(m_layout->collectionViewContentSize());
}

gfx::Size CollectionView::preferredSizeForItem(IndexPath indexPath, gfx::Size estimated)
{
    if (!m_dataSource)
        return estimated;
    Ref<CollectionViewCell> cell = m_dataSource->cellForItem(*this, indexPath);
    if (!cell)
        return estimated;
    // The cell takes the estimated size and lays out its subviews before it is measured, so
    // preferredLayoutSize works from up-to-date frames.
    cell->setFrame({ { 0, 0 }, estimated });
    cell->layoutIfNeeded();
    gfx::Size size = cell->preferredLayoutSize(estimated);
    m_cells.keep(cell);
    return size;
}

void CollectionView::didEndDisplaying(IndexPath indexPath, CollectionViewCell& cell)
{
    if (m_collectionDelegate)
        m_collectionDelegate->collectionViewDidEndDisplayingCell(*this, cell, indexPath);
}

void CollectionView::setBackgroundView(Ref<View> view)
{
    replaceHeldBackdrop(*this, m_backgroundView, std::move(view), 0);
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // The work below sets frames, adds subviews and calls out to the delegate, which may lead back
    // here. A nested call stops after the scroll view's own part, so the cell bookkeeping is never
    // entered twice.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The data source and the delegate are called below and may drop the last other reference to
    // this view; this one keeps it alive until m_inLayout is cleared.
    Ref<View> protect = shared_from_this();
    prepareLayoutIfNeeded();
    gfx::Rect visible = bounds();
    if (m_backgroundView) {
        m_backgroundView->setFrame(visible);
        // Index 0 is the back of the subview order. The view is put there again if something else
        // has taken that place, so it stays behind the cells.
        if (subviews().empty() || subviews().front() != m_backgroundView)
            insertSubview(m_backgroundView, 0);
    }
    // Which items show; cells of items that left go back to the pool first, so new items can reuse them.
    std::vector<CollectionViewLayoutAttributes> showing;
    // Serves twice: it drops repeated items while collecting, and then tells the recycling step
    // which cells stay.
    std::set<IndexPath> showingPaths;
    for (auto& attributes : m_layout->layoutAttributesForElements(visible)) {
        IndexPath indexPath = attributes.indexPath;
        // The layout may return more than is on screen. If an item is listed twice, the first
        // usable entry wins, so one item never gets two cells.
        if (attributes.hidden || !overlaps(attributes.frame, visible) || showingPaths.contains(indexPath))
            continue;
        // A path beyond the current counts is dropped here, so the data source is not asked for an
        // item it did not announce.
        if (indexPath.section >= numberOfSections() || indexPath.item >= numberOfItems(indexPath.section))
            continue;
        showing.push_back(attributes);
        showingPaths.insert(indexPath);
    }
    m_cells.recycleLeaving([&](IndexPath indexPath) { return showingPaths.contains(indexPath); },
        [this](IndexPath indexPath, CollectionViewCell& cell) { didEndDisplaying(indexPath, cell); });
    for (auto& attributes : showing) {
        IndexPath indexPath = attributes.indexPath;
        // An item already on screen keeps its cell and only gets new attributes; the data source
        // and the will-display call are reserved for items that had none.
        Ref<CollectionViewCell> cell = m_cells.visibleRef(indexPath);
        bool isNew = false;
        if (!cell && m_dataSource) {
            cell = m_dataSource->cellForItem(*this, indexPath);
            isNew = true;
        }
        if (!cell)
            continue;
        cell->setTransform(attributes.transform);
        cell->setFrame(attributes.frame);
        cell->setAlpha(attributes.alpha);
        cell->setHidden(false);
        bool selected = m_selection.contains(indexPath);
        // This runs for every showing cell on every pass, and setSelected is virtual, so it is
        // called only on a real change, such as when a reused cell carries another item's state.
        if (cell->isSelected() != selected)
            cell->setSelected(selected);
        if (cell->superview() != this)
            addSubview(cell);
        // Recorded before the delegate hears of the cell, so that cellForItem already finds it
        // from inside the will-display call.
        m_cells.show(indexPath, cell);
        if (isNew && m_collectionDelegate)
            m_collectionDelegate->collectionViewWillDisplayCell(*this, *cell, indexPath);
    }
    m_inLayout = false;
}

CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath) const
{
    return m_cells.visibleCell(indexPath);
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const
{
    return m_cells.visibleCells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    return m_cells.indexPathOf(cell);
}

std::optional<IndexPath> CollectionView::indexPathForItem(gfx::Point point) const
{
    const_cast<CollectionView&>(*this).prepareLayoutIfNeeded();
    // The 1 by 1 rectangle only gathers candidates; the frame test decides, and the first match in
    // the layout's order wins.
    for (auto& attributes : m_layout->layoutAttributesForElements({ point, { 1, 1 } })) {
        if (!attributes.hidden && attributes.frame.contains(point))
            return attributes.indexPath;
    }
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(IndexPath indexPath) const
{
    const_cast<CollectionView&>(*this).prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItem(indexPath);
}

void CollectionView::scrollToItem(IndexPath indexPath, CollectionViewScrollPosition position, bool animated)
{
    auto attributes = layoutAttributesForItem(indexPath);
    if (!attributes)
        return;
    using P = CollectionViewScrollPosition;
    gfx::Rect frame = attributes->frame;
    gfx::Size size = bounds().size;
    gfx::EdgeInsets inset = contentInset();
    gfx::Point offset = contentOffset();
    // Each axis is worked out on its own, and an axis without a flag keeps its current offset. Top
    // alone, for an item at y 500 with a top inset of 20, gives y 480 and leaves x as it was,
    // before clamping.
    offset.x = axisOffset(offset.x,
        { has(position, P::Left), has(position, P::CenteredHorizontally), has(position, P::Right) },
        { frame.minX(), frame.midX(), frame.maxX() }, size.width, inset.left, inset.right);
    offset.y = axisOffset(offset.y,
        { has(position, P::Top), has(position, P::CenteredVertically), has(position, P::Bottom) },
        { frame.minY(), frame.midY(), frame.maxY() }, size.height, inset.top, inset.bottom);
    setContentOffset(clampedContentOffset(offset), animated);
}

void CollectionView::showItemSelected(IndexPath indexPath, bool selected)
{
    if (auto* cell = cellForItem(indexPath))
        cell->setSelected(selected);
}

void CollectionView::showItemHighlighted(IndexPath indexPath, bool highlighted)
{
    if (auto* cell = cellForItem(indexPath))
        cell->setHighlighted(highlighted);
}

bool CollectionView::shouldSelectItem(IndexPath indexPath)
{
    return !m_collectionDelegate || m_collectionDelegate->collectionViewShouldSelectItem(*this, indexPath);
}

void CollectionView::didSelectItem(IndexPath indexPath)
{
    if (m_collectionDelegate)
        m_collectionDelegate->collectionViewDidSelectItem(*this, indexPath);
}

void CollectionView::didDeselectItem(IndexPath indexPath)
{
    if (m_collectionDelegate)
        m_collectionDelegate->collectionViewDidDeselectItem(*this, indexPath);
}

void CollectionView::selectItem(
    std::optional<IndexPath> indexPath, bool animated, CollectionViewScrollPosition position)
{
    m_selection.select(indexPath);
    // Clearing the selection with an empty path never scrolls, and neither does the position None.
    if (indexPath && position != CollectionViewScrollPosition::None)
        scrollToItem(*indexPath, position, animated);
}

void CollectionView::deselectItem(IndexPath indexPath, bool)
{
    m_selection.setSelected(indexPath, false);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&)
{
    m_selection.touchesBegan(touches);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event&)
{
    auto* touch = m_selection.trackedTouchIn(touches);
    auto touched = m_selection.touchedItem();
    if (!touch || !touched)
        return;
    // The cell is a direct subview, so its frame and the touch location share coordinates. The
    // highlight goes off when the finger leaves the cell and comes back when it returns; an item
    // without a visible cell is skipped.
    if (auto* cell = cellForItem(*touched))
        cell->setHighlighted(cell->frame().contains(touch->location(this)));
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    m_selection.touchesEnded(touches);
}

void CollectionView::touchesCancelled(const TouchSet& touches, const Event&)
{
    m_selection.touchesCancelled(touches);
}

bool CollectionView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_longPress.get())
        return ScrollView::gestureRecognizerShouldBegin(recognizer);
    // A menu left from an earlier press is dropped first, so the early returns below cannot leave
    // it for handleLongPress to show.
    m_pendingMenu.reset();
    if (!m_collectionDelegate)
        return false;
    gfx::Point point = m_longPress->location(this);
    auto indexPath = indexPathForItem(point);
    if (!indexPath)
        return false;
    m_pendingMenu = m_collectionDelegate->collectionViewContextMenuForItems(*this, { *indexPath }, point);
    // Without a menu that has at least one action the long press does not begin at all. Otherwise
    // the menu waits in m_pendingMenu, so the delegate is asked only once per press.
    return m_pendingMenu && !m_pendingMenu->actions.empty();
}

void CollectionView::handleLongPress()
{
    // The target can be called for later states of the same press too; only Began opens the menu.
    if (m_longPress->state() != GestureRecognizerState::Began || !m_pendingMenu)
        return;
    gfx::Point point = m_longPress->location(this);
    // The finger's position is the fallback anchor, used when no item is found under it now;
    // otherwise the menu is anchored to the item's whole frame.
    gfx::Rect anchor { point, { 1, 1 } };
    if (auto indexPath = indexPathForItem(point)) {
        if (auto attributes = layoutAttributesForItem(*indexPath))
            anchor = attributes->frame;
    }
    Menu menu = std::move(*m_pendingMenu);
    // Moving from the content leaves the optional engaged, so it has to be reset for the check
    // above to see that no menu is pending.
    m_pendingMenu.reset();
    m_menuView = MenuView::show(std::move(menu), *this, anchor);
}

} // namespace ui
