/*
 * Checks how a table view lays out rows, answers taps, hands out cells and scrolls, against a
 * small data source whose heights can be added up by hand. One object is both data source and
 * delegate: the table asks it for counts, cells and heights, and it writes down the selections it
 * is told of. The fixture puts the table in a window and lays it out before a test body runs, so a
 * test can tap and read rectangles at once. A test that changes the row counts must call
 * reloadData() before it looks at the table again.
 */
#include "platform/ui/lists/TableView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    class Rows final : public TableViewDataSource, public TableViewDelegate {
    public:
        std::vector<size_t> rows { 3, 2 };
        std::vector<std::string> events;
        // Counts the cells built by the registered factory, not the cells handed out, so reuse
        // shows as a count that stays low.
        int made { 0 };

        size_t numberOfSections(TableView&) override { return rows.size(); }
        size_t numberOfRows(TableView&, size_t section) override { return rows[section]; }
        Ref<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override
        {
            // The result is used unchecked: the fixture registers "itemCell" before it sets the
            // data source, so the identifier is known by the time a row is asked for.
            auto cell = table.dequeueReusableCell("itemCell", indexPath);
            // Set on every request, because a reused cell may still carry the text of the row it
            // showed before.
            cell->textLabel().setText(std::to_string(indexPath.section) + "." + std::to_string(indexPath.row()));
            return cell;
        }
        std::optional<double> tableViewHeightForRow(TableView&, IndexPath indexPath) override
        {
            if (indexPath == IndexPath(1, 1))
                return 60;
            // No answer leaves the row at the table's own height, which the layout test expects to
            // be 44.
            return std::nullopt;
        }
        std::optional<double> tableViewHeightForHeader(TableView&, size_t section) override
        {
            return section == 0 ? std::optional(30.0) : std::nullopt;
        }
        Ref<View> tableViewViewForFooter(TableView&, size_t section) override
        {
            // No footer height is given by this delegate, so the 20 of the view's frame is what
            // the layout has to use.
            return section == 1 ? View::create({ 0, 0, 10, 20 }) : nullptr;
        }
        // An empty optional is unequal to every index path, so with nothing refused all rows may
        // be selected.
        bool tableViewShouldSelectRow(TableView&, IndexPath indexPath) override { return indexPath != refused; }
        void tableViewDidSelectRow(TableView&, IndexPath indexPath) override
        {
            events.push_back("select " + indexPath.toString());
        }
        void tableViewDidDeselectRow(TableView&, IndexPath indexPath) override
        {
            events.push_back("deselect " + indexPath.toString());
        }

        std::optional<IndexPath> refused;
    };

    class TableViewTest : public WindowTest {
    protected:
        TableViewTest()
        {
            table = TableView::create({ 0, 0, 320, 480 });
            table->registerCell("itemCell", [this] {
                ++rows.made;
                return base::makeRef<TableViewCell>();
            });
            table->setTableHeaderView(View::create({ 0, 0, 320, 40 }));
            table->setDataSource(&rows);
            table->setDelegate(&rows);
            window->addSubview(table);
            table->layoutIfNeeded();
        }
        ~TableViewTest() override
        {
            // The window belongs to the base fixture and is torn down after this class's members.
            // A table still held there would be left with pointers to a destroyed `rows`.
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }

        Rows rows;
        Ref<TableView> table;
    };

    TEST_F(TableViewTest, RowsStackUnderHeadersWithDelegateHeights)
    {
        // The table's header view takes 0 to 40 and this header 40 to 70; three rows of 44 then
        // end at 202, where section 1 begins.
        EXPECT_EQ(table->rectForHeader(0), gfx::Rect(0, 40, 320, 30));
        EXPECT_EQ(table->rectForRow({ 0, 0 }), gfx::Rect(0, 70, 320, 44));
        EXPECT_EQ(table->rectForRow({ 0, 2 }), gfx::Rect(0, 158, 320, 44));
        EXPECT_EQ(table->rectForHeader(1), gfx::Rect(0, 202, 320, 0)) << "no height and no view: no header";
        // Row 0 of section 1 takes 202 to 246. This row's 60 brings the end to 306, and the
        // footer's 20 to 326.
        EXPECT_EQ(table->rectForRow({ 1, 1 }), gfx::Rect(0, 246, 320, 60));
        EXPECT_EQ(table->contentSize(), gfx::Size(320, 326)) << "the footer view's height counts";
        EXPECT_EQ(table->indexPathForRow({ 10, 250 }), IndexPath(1, 1));
        EXPECT_EQ(table->indexPathForRow({ 10, 50 }), std::nullopt) << "headers are not rows";
        ASSERT_NE(table->cellForRow({ 1, 0 }), nullptr);
        EXPECT_EQ(table->cellForRow({ 1, 0 })->textLabel().text(), "1.0");
    }

    TEST_F(TableViewTest, TapSelectsTheRow)
    {
        tap(*table, { 100, 100 });
        EXPECT_EQ(rows.events, (std::vector<std::string> { "select [0, 0]" }));
        EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 0));
        EXPECT_TRUE(table->cellForRow({ 0, 0 })->isSelected());
        // A deselection made by a call is not reported to the delegate, unlike one made by a tap:
        // the event count below stays at 1.
        table->deselectRow({ 0, 0 }, true);
        EXPECT_FALSE(table->cellForRow({ 0, 0 })->isSelected());
        EXPECT_EQ(rows.events.size(), 1u);
    }

    TEST_F(TableViewTest, TapsFollowTheSelectionRules)
    {
        // Rows 0 and 1 of section 0 cover y 70 to 114 and 114 to 158, so 100 and 130 fall in one
        // each.
        constexpr gfx::Point kFirst { 100, 100 };
        constexpr gfx::Point kSecond { 100, 130 };
        struct Case {
            const char* name;
            bool allows;
            bool multiple;
            std::optional<IndexPath> refused;
            std::vector<gfx::Point> taps;
            std::vector<std::string> events;
            std::vector<IndexPath> selected;
        };
        const Case cases[] = {
            { "one at a time: the next tap replaces", true, false, std::nullopt, { kFirst, kSecond },
                { "select [0, 0]", "deselect [0, 0]", "select [0, 1]" }, { { 0, 1 } } },
            { "one at a time: tapping the selected row keeps it", true, false, std::nullopt, { kFirst, kFirst },
                { "select [0, 0]", "select [0, 0]" }, { { 0, 0 } } },
            { "several: taps add, a second tap removes", true, true, std::nullopt, { kFirst, kSecond, kFirst },
                { "select [0, 0]", "select [0, 1]", "deselect [0, 0]" }, { { 0, 1 } } },
            { "the delegate refuses a row", true, false, IndexPath(0, 1), { kFirst, kSecond }, { "select [0, 0]" },
                { { 0, 0 } } },
            { "selection off", false, false, std::nullopt, { kFirst }, {}, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The cases share one table, so the selection left by the case before is dropped
            // first. The events are cleared after it, so that anything reported by the reset is
            // not counted.
            table->selectRow(std::nullopt, false, TableViewScrollPosition::None);
            rows.events.clear();
            rows.refused = c.refused;
            table->setAllowsSelection(c.allows);
            table->setAllowsMultipleSelection(c.multiple);
            for (gfx::Point point : c.taps)
                tap(*table, point);
            EXPECT_EQ(rows.events, c.events);
            EXPECT_EQ(table->indexPathsForSelectedRows(), c.selected);
            // The cells must agree with the table's list, both for the selected row and for the
            // one that lost or never got the selection.
            for (IndexPath row : { IndexPath(0, 0), IndexPath(0, 1) }) {
                bool selected = std::find(c.selected.begin(), c.selected.end(), row) != c.selected.end();
                EXPECT_EQ(table->cellForRow(row)->isSelected(), selected) << row.toString();
            }
        }
    }

    TEST_F(TableViewTest, DequeueingAnUnknownIdentifier)
    {
        std::vector<std::string> logged;
        // `logged` is declared before the capture and so outlives it, as the callback writes into
        // it by reference.
        base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
        EXPECT_EQ(table->dequeueReusableCell("appCell"), nullptr);
        // Without an index path an unknown identifier gives null; with one, a plain cell carrying
        // that identifier comes back, so a data source always has something to return.
        auto plain = table->dequeueReusableCell("appCell", { 0, 0 });
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->reuseIdentifier(), "appCell");
        EXPECT_EQ(logged.size(), 1u) << "a missing registration is a programming error worth a line";
    }

    TEST_F(TableViewTest, LongTablesReuseCells)
    {
        rows.rows = { 200 };
        table->reloadData();
        table->layoutIfNeeded();
        // Cells made for the first screenful are not counted, only those made while scrolling.
        rows.made = 0;
        for (double offset = 0; offset < 8000; offset += 100) {
            table->setContentOffset({ 0, offset });
            table->layoutIfNeeded();
        }
        // At offset 0 the rows from 70 to 480 need 10 cells; further down, 480 can touch 12 rows
        // of 44. A few more cells are therefore fair, but not one for each new row.
        EXPECT_LE(rows.made, 3) << "cells scrolled out come back for new rows";
        for (auto* cell : table->visibleCells()) {
            auto indexPath = table->indexPathForCell(*cell);
            ASSERT_TRUE(indexPath);
            EXPECT_EQ(cell->textLabel().text(), "0." + std::to_string(indexPath->row()));
        }
    }

    TEST_F(TableViewTest, ScrollToRowPlacesIt)
    {
        rows.rows = { 50 };
        table->reloadData();
        // There is no layoutIfNeeded() after the reload, so the scroll itself has to work from the
        // new row count.
        table->scrollToRow({ 0, 20 }, TableViewScrollPosition::Top, false);
        // Row 20 spans 950 to 994: Top puts 950 at the upper edge, Bottom gives 994 - 480 = 514.
        // The content is 2270 high, so neither offset is limited by its end.
        EXPECT_EQ(table->contentOffset().y, 70 + 20 * 44);
        table->scrollToRow({ 0, 20 }, TableViewScrollPosition::Bottom, false);
        EXPECT_EQ(table->contentOffset().y, 70 + 21 * 44 - 480);
    }

} // namespace
} // namespace ui::testing
