#pragma once

#include <optional>

#include "platform/base/Ref.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollViewDelegate.h"

namespace ui {

class TableView;
class TableViewCell;
class View;

// Where a table view's rows come from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual size_t numberOfSections(TableView&) { return 1; }
    virtual size_t numberOfRows(TableView&, size_t section) = 0;
    virtual Ref<TableViewCell> cellForRow(TableView&, IndexPath) = 0;
};

// What a table view asks and tells its delegate, besides the scroll view's calls. No answer means the
// table's own height (or no header view).
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRow(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForHeader(TableView&, size_t /*section*/) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooter(TableView&, size_t /*section*/) { return std::nullopt; }
    virtual Ref<View> tableViewViewForHeader(TableView&, size_t /*section*/) { return nullptr; }
    virtual Ref<View> tableViewViewForFooter(TableView&, size_t /*section*/) { return nullptr; }
    virtual bool tableViewShouldSelectRow(TableView&, IndexPath) { return true; }
    virtual void tableViewDidSelectRow(TableView&, IndexPath) { }
    virtual void tableViewDidDeselectRow(TableView&, IndexPath) { }
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath) { }
};

} // namespace ui
