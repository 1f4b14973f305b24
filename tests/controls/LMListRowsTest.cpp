/*
 * Checks the registry that makes list rows for a host screen, and the helper that dequeues such
 * rows from a table. The tests register factories that build a recording row, ask the registry for
 * a row, and read back which host and values reached the factory. They also cover kinds with no
 * usable factory, and what a reset removes and keeps. The registry is shared by the whole process,
 * so the fixture resets it before and after each test.
 */
#include "controls/LMListRows.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/ViewController.h"

namespace controls {
namespace {

    // A row that records the host it was made for.
    class HostedTestRow : public ui::TableViewCell {
    public:
        // Not owned, only compared with the fixture's screen. It starts as null, so a factory that
        // ignored its host would fail the comparison.
        ui::ViewController* screen { nullptr };
        bool isFromStartPage { false };
        bool isGraphicMode { false };
        ui::IndexPath path;
    };

    class HostedRowsTest : public ::testing::Test {
    protected:
        HostedRowsTest() { LMHomeRowRegistry::reset(); }
        ~HostedRowsTest() override { LMHomeRowRegistry::reset(); }

        // Has the shape of a hosted row factory, so it can be registered directly. It makes a new
        // row on each call and leaves the table alone, so these tests don't depend on cell reuse.
        static Ref<ui::TableViewCell> recordingRow(ui::TableView&, ui::IndexPath path, const LMRowHost& host)
        {
            auto row = base::makeRef<HostedTestRow>();
            row->screen = &host.screen;
            row->isFromStartPage = host.isFromStartPage;
            row->isGraphicMode = host.isGraphicMode;
            row->path = path;
            return row;
        }

        Ref<ui::ViewController> screen = base::makeRef<ui::ViewController>();
        Ref<ui::TableView> table = ui::TableView::create();
    };

    TEST_F(HostedRowsTest, RowsAreMadeForTheirHostWithTheirHeight)
    {
        LMHomeRowRegistry::registerHostedRow(LM_LIST_CELL_TYPE::_recent_sticker, recordingRow, 152);
        EXPECT_TRUE(LMHomeRowRegistry::hasHostedRow(LM_LIST_CELL_TYPE::_recent_sticker));
        EXPECT_EQ(LMHomeRowRegistry::hostedRowHeight(LM_LIST_CELL_TYPE::_recent_sticker), 152);

        // Both flags are passed as true, the opposite of the row's own defaults, so the checks
        // below prove they were carried over.
        auto cell = LMHomeRowRegistry::makeHostedRow(
            LM_LIST_CELL_TYPE::_recent_sticker, *table, { 0, 0 }, LMRowHost { *screen, true, true });
        // The cast gives null for an empty result as well as for a row of another class, so the
        // one assertion covers both before the fields are read.
        auto* row = dynamic_cast<HostedTestRow*>(cell.get());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->screen, screen.get());
        EXPECT_TRUE(row->isFromStartPage);
        EXPECT_TRUE(row->isGraphicMode);

        // Another kind, _none, or a row without a factory stays unknown: no row, no height.
        for (auto kind : { LM_LIST_CELL_TYPE::_recent_image, LM_LIST_CELL_TYPE::_none }) {
            EXPECT_FALSE(LMHomeRowRegistry::hasHostedRow(kind));
            EXPECT_FALSE(LMHomeRowRegistry::makeHostedRow(kind, *table, { 0, 0 }, LMRowHost { *screen }));
            EXPECT_EQ(LMHomeRowRegistry::hostedRowHeight(kind), 0);
        }
        // Registered only now, since the loop above needs both kinds unregistered. The first has a
        // working factory but the kind _none, the second a real kind but an empty factory; neither
        // may count as a row, though a height is given.
        LMHomeRowRegistry::registerHostedRow(LM_LIST_CELL_TYPE::_none, recordingRow, 10);
        LMHomeRowRegistry::registerHostedRow(LM_LIST_CELL_TYPE::_recent_image, {}, 10);
        EXPECT_FALSE(LMHomeRowRegistry::hasHostedRow(LM_LIST_CELL_TYPE::_none));
        EXPECT_FALSE(LMHomeRowRegistry::hasHostedRow(LM_LIST_CELL_TYPE::_recent_image));
    }

    TEST_F(HostedRowsTest, BackgroundCategoryRowsAreMadeForTheirCategory)
    {
        shell::LMAssetCategory nature;
        nature.name = "Nature";
        // Asked before any registration: making a row must then give an empty reference and not
        // call a factory that isn't there.
        EXPECT_FALSE(LMHomeRowRegistry::hasBackgroundCategoryRow());
        EXPECT_FALSE(LMHomeRowRegistry::makeBackgroundCategoryRow(nature, LMRowHost { *screen }));

        LMHomeRowRegistry::registerBackgroundCategoryRow(
            [](const shell::LMAssetCategory& category, const LMRowHost& host) {
                auto row = base::makeRef<HostedTestRow>();
                row->screen = &host.screen;
                row->textLabel().setText(category.name);
                // The cast to the base class makes the lambda return a plain table cell reference,
                // while the object stays a HostedTestRow that the test can cast back to.
                return std::static_pointer_cast<ui::TableViewCell>(row);
            });
        auto cell = LMHomeRowRegistry::makeBackgroundCategoryRow(nature, LMRowHost { *screen });
        auto* row = dynamic_cast<HostedTestRow*>(cell.get());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->screen, screen.get());
        EXPECT_EQ(row->textLabel().text(), "Nature");
    }

    TEST_F(HostedRowsTest, ResetForgetsHostedRowsButKeepsTheLoadingRow)
    {
        LMHomeRowRegistry::registerHostedRow(LM_LIST_CELL_TYPE::_tenor_gif, recordingRow, 150);
        LMHomeRowRegistry::registerBackgroundCategoryRow(
            [](const shell::LMAssetCategory&, const LMRowHost&) { return base::makeRef<ui::TableViewCell>(); });
        // One reset has to clear both the rows kept by kind and the single category factory, so
        // each was registered first.
        LMHomeRowRegistry::reset();
        EXPECT_FALSE(LMHomeRowRegistry::hasHostedRow(LM_LIST_CELL_TYPE::_tenor_gif));
        EXPECT_FALSE(LMHomeRowRegistry::hasBackgroundCategoryRow());
        // The loading row is asked for with hasRow, not hasHostedRow. It is still known although
        // the fixture's constructor and this test have both reset the registry.
        EXPECT_TRUE(LMHomeRowRegistry::hasRow(LM_LIST_CELL_TYPE::_loading));
    }

    // A host whose table never registered the row's class gets one, and the table makes the later ones itself.
    TEST_F(HostedRowsTest, DequeuedRowsTeachTheTableTheirClass)
    {
        // Counts the calls of make, which tells a newly made row from one obtained in another way.
        int made = 0;
        auto make = [&made] {
            ++made;
            return std::static_pointer_cast<ui::TableViewCell>(base::makeRef<HostedTestRow>());
        };
        // The table doesn't know this identifier yet, so make is called once and the row is given
        // the identifier for later reuse.
        auto first = dequeueHostedRow(*table, "hostedRow", make);
        ASSERT_TRUE(dynamic_cast<HostedTestRow*>(first.get()));
        EXPECT_EQ(first->reuseIdentifier(), "hostedRow");
        EXPECT_EQ(made, 1);
        // This factory returns nothing, so a row can't come from it. The first row is still held
        // and was not handed back, so the table has to make another with the first factory, which
        // brings the count from 1 to 2.
        auto second = dequeueHostedRow(*table, "hostedRow", [] { return Ref<ui::TableViewCell>(); });
        EXPECT_TRUE(dynamic_cast<HostedTestRow*>(second.get())) << "the table makes it with the class it learned";
        EXPECT_EQ(made, 2);
    }

} // namespace
} // namespace controls
