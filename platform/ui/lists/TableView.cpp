/*
 * Lays out sections of rows as one vertical stack inside a scroll view and keeps cells only for
 * the rows that cross the visible bounds. Changes to data, heights or header views mark the cached
 * geometry stale; the next layout or geometry query rebuilds it by asking the data source and
 * delegate. Layout then sets the content size from that geometry, recycles cells that left, and
 * obtains and places cells for rows that came in. Selection state lives in m_selection, which
 * receives the touches, and is applied to cells as they are laid out.
 */
#include "platform/ui/lists/TableView.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/HeldSubview.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

Ref<TableView> TableView::create(gfx::Rect frame, TableViewStyle style)
{
    return base::makeRef<TableView>(frame, style);
}

TableView::TableView(gfx::Rect frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
{
    // Lets the table be dragged vertically even when its rows are shorter than the view.
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// The same object is also handed to the base class, so it receives the scroll callbacks too.
// Header views and heights come from the delegate, so the geometry has to be rebuilt with the new
// one.
void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
    invalidateGeometry();
}

void TableView::registerCell(std::string reuseIdentifier, CellFactory factory)
{
    m_cells.registerCell(std::move(reuseIdentifier), std::move(factory));
}

Ref<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier)
{
    return m_cells.dequeue(reuseIdentifier);
}

Ref<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    return m_cells.dequeueOrPlain(reuseIdentifier, "TableView");
}

// Marks the cached rects stale without recomputing them, so several changes in a row cost one
// rebuild. Visible cells stay in use and are only moved; reloadData is what replaces them.
void TableView::invalidateGeometry()
{
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::reloadData()
{
    // The views must leave the table before m_sections is cleared, since the sections hold the
    // references used to find them.
    for (auto& section : m_sections) {
        if (section.headerView)
            section.headerView->removeFromSuperview();
        if (section.footerView)
            section.footerView->removeFromSuperview();
    }
    m_sections.clear();
    m_selection.forget();
    // With no visible cells left, the next layout asks the data source for a cell for each row in
    // view, even at index paths that had one before.
    m_cells.recycleAll([](IndexPath, TableViewCell&) {});
    invalidateGeometry();
}

// Const so that plain getters can trigger it on demand; the const_cast is there because the data
// source and delegate take a non-const table. Row rects are rebuilt whenever the width changes,
// because they span the full width and the delegate may size rows by it.
void TableView::computeGeometry() const
{
    double width = bounds().width();
    if (m_geometryValid && width == m_geometryWidth)
        return;
    auto& self = const_cast<TableView&>(*this);
    bool fresh = !m_geometryValid;
    // Set before the callbacks below, so a delegate that queries the table while being asked for a
    // height returns early here instead of recursing.
    m_geometryValid = true;
    m_geometryWidth = width;
    size_t sections = m_dataSource ? m_dataSource->numberOfSections(self) : 0;
    // A mere width change keeps the existing header and footer views; they are requested again
    // only after an invalidation or when the section count differs.
    if (fresh || m_sections.size() != sections) {
        for (auto& section : m_sections) {
            if (section.headerView)
                section.headerView->removeFromSuperview();
            if (section.footerView)
                section.footerView->removeFromSuperview();
        }
        m_sections.assign(sections, {});
        for (size_t index = 0; index < sections && m_tableDelegate; ++index) {
            m_sections[index].headerView = m_tableDelegate->tableViewViewForHeader(self, index);
            m_sections[index].footerView = m_tableDelegate->tableViewViewForFooter(self, index);
        }
    }
    // Running top edge of the next item. With a table header 50 high, a section header of 20 and
    // two rows of 44, the section header starts at 50, the rows at 70 and 114, and the section
    // footer at 158.
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    for (size_t index = 0; index < sections; ++index) {
        Section& section = m_sections[index];
        // The delegate's height wins, with negatives raised to 0; next comes the view's own
        // height, then the table-wide default. An answer of -5 gives 0, while no answer and a view
        // 30 high gives 30.
        auto height = [&](std::optional<double> asked, const Ref<View>& view, double fallback) {
            if (asked)
                return std::max(0.0, *asked);
            return view ? view->frame().height() : fallback;
        };
        double headerHeight
            = height(m_tableDelegate ? m_tableDelegate->tableViewHeightForHeader(self, index) : std::nullopt,
                section.headerView, m_sectionHeaderHeight);
        section.header = { 0, y, width, headerHeight };
        y += headerHeight;
        // No null check is needed: without a data source the section count is 0 and this loop does
        // not run.
        size_t rows = m_dataSource->numberOfRows(self, index);
        section.rows.clear();
        for (size_t row = 0; row < rows; ++row) {
            double rowHeight = m_rowHeight;
            if (m_tableDelegate)
                rowHeight = m_tableDelegate->tableViewHeightForRow(self, { index, row }).value_or(m_rowHeight);
            section.rows.push_back({ 0, y, width, std::max(0.0, rowHeight) });
            y += section.rows.back().height();
        }
        double footerHeight
            = height(m_tableDelegate ? m_tableDelegate->tableViewHeightForFooter(self, index) : std::nullopt,
                section.footerView, m_sectionFooterHeight);
        section.footer = { 0, y, width, footerHeight };
        y += footerHeight;
    }
    if (m_tableFooterView)
        y += m_tableFooterView->frame().height();
    m_contentHeight = y;
}

size_t TableView::numberOfSections() const
{
    computeGeometry();
    return m_sections.size();
}

size_t TableView::numberOfRows(size_t section) const
{
    computeGeometry();
    return section < m_sections.size() ? m_sections[section].rows.size() : 0;
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    invalidateGeometry();
}

void TableView::setTableHeaderView(Ref<View> view)
{
    replaceHeldSubview(*this, m_tableHeaderView, std::move(view));
    m_geometryValid = false;
    invalidateGeometry();
}

void TableView::setTableFooterView(Ref<View> view)
{
    replaceHeldSubview(*this, m_tableFooterView, std::move(view));
    invalidateGeometry();
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style)
{
    m_separatorStyle = style;
    setNeedsLayout();
}

// Returns the null rect for an index path out of range, which scrollToRow relies on to do nothing.
gfx::Rect TableView::rectForRow(IndexPath indexPath) const
{
    computeGeometry();
    if (indexPath.section >= m_sections.size() || indexPath.row() >= m_sections[indexPath.section].rows.size())
        return gfx::Rect::null();
    return m_sections[indexPath.section].rows[indexPath.row()];
}

gfx::Rect TableView::rectForHeader(size_t section) const
{
    computeGeometry();
    return section < m_sections.size() ? m_sections[section].header : gfx::Rect::null();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Setting the content size or frames and calling out to the delegate can lead back here; the
    // flag stops a nested pass from changing the cells while this one walks them.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Keeps the table alive if a callback drops the last outside reference to it during the pass.
    Ref<View> protect = shared_from_this();
    computeGeometry();
    setContentSize({ bounds().width(), m_contentHeight });
    // Read after the content size is set, so an offset changed by that step is taken into account.
    gfx::Rect visible = bounds();
    double width = bounds().width();
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, width, m_tableHeaderView->frame().height() });
    if (m_tableFooterView)
        m_tableFooterView->setFrame(
            { 0, m_contentHeight - m_tableFooterView->frame().height(), width, m_tableFooterView->frame().height() });

    // Rows in view; cells of rows that left go back to the pool first, so new rows can reuse them.
    std::vector<IndexPath> showing;
    for (size_t index = 0; index < m_sections.size(); ++index) {
        Section& section = m_sections[index];
        for (auto& [view, rect] :
            { std::pair(section.headerView, section.header), std::pair(section.footerView, section.footer) }) {
            if (!view)
                continue;
            view->setFrame(rect);
            if (view->superview() != this)
                addSubview(view);
        }
        for (size_t row = 0; row < section.rows.size(); ++row) {
            gfx::Rect common = section.rows[row].intersection(visible);
            // A row that only touches the edge, or has zero height, gets no cell. With 100 to 500
            // visible, a row from 60 to 100 is left out and one from 60 to 101 is shown.
            if (!common.isNull() && common.width() > 0 && common.height() > 0)
                showing.push_back({ index, row });
        }
    }
    m_cells.recycleLeaving(
        [&](IndexPath indexPath) { return std::find(showing.begin(), showing.end(), indexPath) != showing.end(); },
        [](IndexPath, TableViewCell&) {});
    for (IndexPath indexPath : showing) {
        Section& section = m_sections[indexPath.section];
        Ref<TableViewCell> cell = m_cells.visibleRef(indexPath);
        bool isNew = false;
        if (!cell && m_dataSource) {
            cell = m_dataSource->cellForRow(*this, indexPath);
            isNew = true;
        }
        if (!cell)
            continue;
        cell->setFrame(section.rows[indexPath.row()]);
        cell->setHidden(false);
        // Recycled cells may carry the state of another row, so selection is taken from
        // m_selection each time.
        bool selected = m_selection.contains(indexPath);
        if (cell->isSelected() != selected)
            cell->setSelected(selected);
        // The last row of a section gets no separator: of three rows, only the first two have one.
        cell->setShowsSeparator({},
            m_separatorStyle == TableViewSeparatorStyle::SingleLine && indexPath.row() + 1 < section.rows.size(),
            m_separatorColor);
        // Index 0 puts cells behind the section headers and footers, which are added on top.
        if (cell->superview() != this)
            insertSubview(cell, 0);
        m_cells.show(indexPath, cell);
        // Sent only for cells just obtained from the data source, after the cell has its frame,
        // selection and superview.
        if (isNew && m_tableDelegate)
            m_tableDelegate->tableViewWillDisplayCell(*this, *cell, indexPath);
    }
    m_inLayout = false;
}

TableViewCell* TableView::cellForRow(IndexPath indexPath) const
{
    return m_cells.visibleCell(indexPath);
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    return m_cells.visibleCells();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    return m_cells.indexPathOf(cell);
}

// Takes a point in content coordinates. Headers, footers and the space outside the rows give no
// index path.
std::optional<IndexPath> TableView::indexPathForRow(gfx::Point point) const
{
    computeGeometry();
    for (size_t index = 0; index < m_sections.size(); ++index) {
        auto& rows = m_sections[index].rows;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].contains(point))
                return IndexPath { index, row };
        }
    }
    return std::nullopt;
}

void TableView::scrollToRow(IndexPath indexPath, TableViewScrollPosition position, bool animated)
{
    gfx::Rect rect = rectForRow(indexPath);
    if (rect.isNull())
        return;
    // Brings the content size up to date first, because the clamping below depends on it.
    layoutIfNeeded();
    gfx::Point offset = contentOffset();
    double height = bounds().height();
    // For a row from 400 to 444 in a view 300 high with insets of 20 at the top and 10 at the
    // bottom, Top gives 380, Middle 272 and Bottom 154, before clamping.
    switch (position) {
    case TableViewScrollPosition::None:
        scrollRectToVisible(rect, animated);
        return;
    case TableViewScrollPosition::Top:
        offset.y = rect.minY() - contentInset().top;
        break;
    case TableViewScrollPosition::Middle:
        offset.y = rect.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = rect.maxY() - height + contentInset().bottom;
        break;
    }
    setContentOffset(clampedContentOffset(offset), animated);
}

// A row without a cell needs nothing here, since layout applies the selection when the row comes
// into view.
void TableView::showItemSelected(IndexPath indexPath, bool selected)
{
    if (auto* cell = cellForRow(indexPath))
        cell->setSelected(selected);
}

void TableView::showItemHighlighted(IndexPath indexPath, bool highlighted)
{
    if (auto* cell = cellForRow(indexPath))
        cell->setHighlighted(highlighted);
}

bool TableView::shouldSelectItem(IndexPath indexPath)
{
    return !m_tableDelegate || m_tableDelegate->tableViewShouldSelectRow(*this, indexPath);
}

void TableView::didSelectItem(IndexPath indexPath)
{
    if (m_tableDelegate)
        m_tableDelegate->tableViewDidSelectRow(*this, indexPath);
}

void TableView::didDeselectItem(IndexPath indexPath)
{
    if (m_tableDelegate)
        m_tableDelegate->tableViewDidDeselectRow(*this, indexPath);
}

void TableView::selectRow(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position)
{
    m_selection.select(indexPath);
    // None means no scrolling here, whereas passing None to scrollToRow scrolls just enough to
    // show the row.
    if (indexPath && position != TableViewScrollPosition::None)
        scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool)
{
    m_selection.setSelected(indexPath, false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selection.selected().empty())
        return std::nullopt;
    return *m_selection.selected().begin();
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    m_selection.touchesBegan(touches);
}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    m_selection.touchesEnded(touches);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event&)
{
    m_selection.touchesCancelled(touches);
}

} // namespace ui
