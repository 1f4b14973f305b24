#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/lists/ItemSelection.h"
#include "platform/ui/lists/ReusableCells.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

class TableViewCell;

enum class TableViewStyle {
    Plain,
    Grouped,
};

enum class TableViewSeparatorStyle {
    None,
    SingleLine,
};

enum class TableViewScrollPosition {
    None,
    Top,
    Middle,
    Bottom,
};

// A scrolling list of rows in sections, with optional section headers and footers and a header and footer
// view for the whole table (the platform's table view). Heights come from the delegate, else rowHeight; a
// header or footer without a height from the delegate takes its view's height. Only visible rows have cells
// (reused per identifier). A tap selects a row and tells the delegate; selecting from code does not. Main
// thread only.
class TableView : public ScrollView, private ItemSelectionOwner {
public:
    using CellFactory = std::function<Ref<TableViewCell>()>;
    static constexpr double kDefaultRowHeight = 44;

    static Ref<TableView> create(gfx::Rect frame = {}, TableViewStyle = TableViewStyle::Plain);
    explicit TableView(gfx::Rect frame = {}, TableViewStyle = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    // Both must outlive the table or clear themselves first; the delegate is the scroll view's delegate too.
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource*);
    TableViewDelegate* delegate() const { return m_tableDelegate; }
    void setDelegate(TableViewDelegate*);

    void registerCell(std::string reuseIdentifier, CellFactory);
    template<typename Cell> void registerClass(std::string reuseIdentifier)
    {
        registerCell(std::move(reuseIdentifier), [] { return base::makeRef<Cell>(); });
    }
    // A pooled or new cell; null when the identifier is unknown and nothing is pooled.
    Ref<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // Never null: an unknown identifier gives a plain cell.
    Ref<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath);

    void reloadData();
    size_t numberOfSections() const;
    size_t numberOfRows(size_t section) const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double);
    View* tableHeaderView() const { return m_tableHeaderView.get(); }
    // Its frame's height is kept; reassign after changing it.
    void setTableHeaderView(Ref<View>);
    View* tableFooterView() const { return m_tableFooterView.get(); }
    void setTableFooterView(Ref<View>);
    void setSeparatorStyle(TableViewSeparatorStyle);

    TableViewCell* cellForRow(IndexPath) const;
    std::vector<TableViewCell*> visibleCells() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell&) const;
    // The row under a point in content coordinates.
    std::optional<IndexPath> indexPathForRow(gfx::Point) const;
    gfx::Rect rectForRow(IndexPath) const;
    gfx::Rect rectForHeader(size_t section) const;

    void scrollToRow(IndexPath, TableViewScrollPosition, bool animated);
    void selectRow(std::optional<IndexPath>, bool animated, TableViewScrollPosition);
    void deselectRow(IndexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const
    {
        return { m_selection.selected().begin(), m_selection.selected().end() };
    }
    bool allowsSelection() const { return m_selection.allowsSelection(); }
    void setAllowsSelection(bool allows) { m_selection.setAllowsSelection(allows); }
    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool allows) { m_selection.setAllowsMultipleSelection(allows); }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

private:
    struct Section {
        gfx::Rect header;
        std::vector<gfx::Rect> rows;
        gfx::Rect footer;
        Ref<View> headerView;
        Ref<View> footerView;
    };

    void computeGeometry() const;
    void invalidateGeometry();
    std::optional<IndexPath> selectableItemAt(gfx::Point point) const override { return indexPathForRow(point); }
    void showItemSelected(IndexPath, bool) override;
    void showItemHighlighted(IndexPath, bool) override;
    bool shouldSelectItem(IndexPath) override;
    void didSelectItem(IndexPath) override;
    void didDeselectItem(IndexPath) override;

    TableViewStyle m_style;
    TableViewDataSource* m_dataSource { nullptr };
    TableViewDelegate* m_tableDelegate { nullptr };
    ReusableCells<TableViewCell, TableView> m_cells { base::PassKey<TableView> {} };
    ItemSelection m_selection { *this, *this };
    mutable std::vector<Section> m_sections;
    mutable bool m_geometryValid { false };
    mutable double m_contentHeight { 0 };
    mutable double m_geometryWidth { -1 };
    double m_rowHeight { kDefaultRowHeight };
    double m_sectionHeaderHeight { 0 };
    double m_sectionFooterHeight { 0 };
    Ref<View> m_tableHeaderView;
    Ref<View> m_tableFooterView;
    TableViewSeparatorStyle m_separatorStyle { TableViewSeparatorStyle::SingleLine };
    DynamicColor m_separatorColor { DynamicColor::separator() };
    bool m_inLayout { false };
};

} // namespace ui
