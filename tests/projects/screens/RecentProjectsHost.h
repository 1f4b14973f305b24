/*
 * Shows a table that has a single row of the given cell type, or none when the has-items function
 * says there is nothing to list. The answer is kept in a flag that is read on loading and again
 * whenever the named notification arrives, and the table's row count follows it. Each time the
 * table asks for the cell, the caller's set-up function runs on it and the row is remembered for
 * the tests.
 */
#pragma once

#include "platform/base/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "projects/screens/LMRecentRowCell.h"

namespace projects_test {

// Stands in for a screen that hosts a recent row (the home, the sticker catalogue, the photo chooser): a
// table with the row while the host's flag is set, recounted on the row kind's refresh notification.
template<typename Row>
class RecentRowHost : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    RecentRowHost(const char* notificationName, std::function<bool()> hasItems, std::function<void(Row&)> setUp = {})
        : m_hasItems(std::move(hasItems))
        , m_setUp(std::move(setUp))
    {
        // The table is reloaded only when the answer flips: going from two items to one leaves the
        // row alone, going from one to none removes it. The function captures this object, so the
        // destructor has to remove the observer.
        m_observer = base::NotificationCenter::defaultCenter().addObserver(notificationName, [this](auto&) {
            bool has = m_hasItems();
            if (has != this->hasItems)
                reload();
        });
    }
    ~RecentRowHost() override
    {
        base::NotificationCenter::defaultCenter().removeObserver(m_observer);
        // The table is null if the view never loaded. Otherwise it may be held elsewhere for
        // longer than this object, so its links back are cleared.
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
    void loadView() override
    {
        table = ui::TableView::create();
        table->registerClass<Row>(Row::kReuseIdentifier);
        setView(table);
    }
    void viewDidLoad() override
    {
        // The flag is set before the data source, so the table's first count is already right.
        hasItems = m_hasItems();
        table->setDataSource(this);
        table->setDelegate(this);
    }
    void reload()
    {
        hasItems = m_hasItems();
        table->reloadData();
    }
    size_t numberOfRows(ui::TableView&, size_t) override { return hasItems ? 1 : 0; }
    Ref<ui::TableViewCell> cellForRow(ui::TableView& tableView, ui::IndexPath path) override
    {
        auto cell = tableView.dequeueReusableCell(Row::kReuseIdentifier, path);
        if (auto row = std::dynamic_pointer_cast<Row>(cell)) {
            // The set-up comes before the title colour is updated, so that the update sees the
            // mode and delegate it set.
            if (m_setUp)
                m_setUp(*row);
            row->updateTitleColor();
            shownRow = row;
        }
        return cell;
    }
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override
    {
        return Row::rowHeight(Row::collectionHeight());
    }

    Ref<ui::TableView> table;
    bool hasItems { false };
    // A weak reference, empty until a row has been built; tests lock it and check the result.
    WeakRef<Row> shownRow;

private:
    std::function<bool()> m_hasItems;
    std::function<void(Row&)> m_setUp;
    base::ObserverId m_observer { 0 };
};

} // namespace projects_test
