// The graphic category row: how many items it shows, what "See all" and a picked item report, and the home's
// row made through the row registry.
#include <gtest/gtest.h>

#include "TemplateChooserTestSupport.h"
#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "controls/LMListRows.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/LMAsset.h"
#include "shell/LMGraphicListInputs.h"

namespace catalogues_testing {
namespace {

    // Builds sticker categories of a chosen size and checks what a graphic category row shows and
    // where its see-all and its picks go. The first test makes the row directly and connects a
    // delegate by hand, or leaves it out; the second gets its rows from the row registry and
    // checks which receiver they were given for the screen passed in. Delegate calls are flattened
    // into strings, so each case compares plain lists. Both tests call the row's own handlers
    // instead of simulating taps.
    shell::LMAssetCategory categoryOf(size_t count)
    {
        shell::LMAssetCategory category;
        category.name = "Cats";
        category.tag = "cat";
        for (size_t i = 0; i < count; ++i) {
            auto number = std::to_string(i);
            auto asset = base::makeRef<shell::LMAsset>(*base::Url::parse("https://cdn.example/t" + number + ".png"),
                *base::Url::parse("https://cdn.example/a" + number + ".png"));
            // Odd items are colored, so categoryOf(4) gives a0 and a2 plain, a1 and a3 colored.
            // The picks below use index 1 and index 3, so a row that lost the flag would fail.
            asset->isColored = i % 2 == 1;
            category.assetList.assets.push_back(asset);
        }
        return category;
    }

    // Writes each report as one string: a see-all becomes count, name and tag, with "-" for a
    // missing one, so 35 assets read "35 Cats cat". A pick keeps the asset's own address, which
    // tells a1.png from its thumbnail t1.png.
    class RecordingDelegate : public shell::LMGraphicCategoryCellDelegate {
    public:
        void onSeeAllGraphics(const shell::LMAssetList& list, const std::optional<std::string>& name,
            const std::optional<std::string>& tag) override
        {
            seeAll.push_back(std::to_string(list.assets.size()) + " " + name.value_or("-") + " " + tag.value_or("-"));
        }
        void onSelectGraphic(const std::string& url, bool isColored) override
        {
            selected.push_back(url + (isColored ? " colored" : ""));
        }
        std::vector<std::string> seeAll;
        std::vector<std::string> selected;
    };

    // Goes through the limit of twenty from both sides: 35 assets show 20 but the see-all still
    // hands over 35, while 3 assets show 3. The last two cases leave out the delegate or the
    // category, and the same calls must then report nothing.
    TEST_F(TemplateChooserTest, GraphicCategoryRowShowsTwentyAndReportsTheWholeCategory)
    {
        struct Case {
            const char* name;
            std::optional<size_t> assets;
            bool withDelegate;
            size_t shown;
            std::vector<std::string> seeAll;
            std::vector<std::string> selected;
        };
        const Case cases[] = {
            { "35 assets", 35, true, 20, { "35 Cats cat" }, { "https://cdn.example/a1.png colored" } },
            { "3 assets", 3, true, 3, { "3 Cats cat" }, { "https://cdn.example/a1.png colored" } },
            { "no delegate", 3, false, 3, {}, {} },
            { "never configured", std::nullopt, true, 0, {}, {} },
        };
        for (auto& c : cases) {
            // The events are counted per case further down, so those of the case before must be
            // gone.
            analytics->clear();
            auto row = LMGraphicCategoryCell::create();
            // Made in every case, even when it is not connected, so the case without a delegate
            // can compare its lists with empty ones.
            auto delegate = base::makeRef<RecordingDelegate>();
            if (c.withDelegate)
                row->delegate = delegate;
            if (c.assets)
                row->configure(categoryOf(*c.assets));
            auto& strip = *row->itemCollectionView;
            EXPECT_EQ(row->numberOfItems(strip, 0), c.shown) << c.name;
            row->onSeeAll();
            // Index 1 exists in the three configured cases. The row that was never configured has
            // no such item, and must neither report nor count the pick.
            row->collectionViewDidSelectItem(strip, { 0, 1 });
            EXPECT_EQ(delegate->seeAll, c.seeAll) << c.name;
            EXPECT_EQ(delegate->selected, c.selected) << c.name;
            // The pick is counted whether or not someone acts on it.
            auto events = eventNames();
            EXPECT_EQ(std::count(events.begin(), events.end(), "content_sticker"), c.assets ? 1 : 0) << c.name;
            if (c.assets) {
                auto event = lastEvent("content_sticker");
                EXPECT_EQ(event.value("content_category", ""), "Cats") << c.name;
                EXPECT_EQ(row->lblCategory->text(), "Cats") << c.name;
            }
        }
    }

    // A screen listing graphic rows that implements the row's delegate (the sticker catalogue) takes its rows'
    // picks and see-alls; any other screen gets the home's handler.
    class ListingScreen final : public ui::ViewController, public RecordingDelegate { };

    // Stands in for the graphic list scene and keeps the inputs it was handed, so the test can
    // read what the home's see-all passed on.
    class RecordingGraphicList final : public ui::ViewController, public shell::LMGraphicListInputReceiver {
    public:
        void applyGraphicListInputs(const shell::LMGraphicListInputs& inputs) override { received = inputs; }
        shell::LMGraphicListInputs received;
    };

    TEST_F(TemplateChooserTest, GraphicRowsReportToTheScreenListingThemOrStartADesignFromTheHome)
    {
        ASSERT_TRUE(controls::LMHomeRowRegistry::hasGraphicCategoryRow());
        Ref<RecordingGraphicList> list;
        // The factory fills the outer variable, which is set back to null before each case. A
        // value in it afterwards means the scene was made during that case.
        ui::Storyboard::registerScene("PhotoEdit", "LMGraphicListVC", [&] {
            list = base::makeRef<RecordingGraphicList>();
            return std::static_pointer_cast<ui::ViewController>(list);
        });
        // One listing screen serves both cases and its records are not cleared between them. The
        // home's case has to run first, since it expects those records to be empty.
        auto listing = base::makeRef<ListingScreen>();
        struct Case {
            const char* name;
            ui::ViewController* screen;
            std::vector<std::string> opened;
            std::vector<std::string> selected;
            std::vector<std::string> seeAll;
        };
        const Case cases[] = {
            { "the home", home.get(), { "graphicEditor https://cdn.example/a3.png" }, {}, {} },
            { "a screen taking the rows' reports", listing.get(), {}, { "https://cdn.example/a3.png colored" },
                { "4 Cats cat" } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            opened.clear();
            list = nullptr;
            auto table = ui::TableView::create({ 0, 0, 390, 600 });
            // The screen argument is the only thing that differs between the two cases, so it
            // alone decides who receives the row's reports.
            auto cell = controls::LMHomeRowRegistry::makeCategoryRow(
                *table, controls::LMHomeRowRegistry::RemoteCategory(categoryOf(4)), *c.screen);
            auto* row = dynamic_cast<LMGraphicCategoryCell*>(cell.get());
            ASSERT_TRUE(row);
            EXPECT_EQ(row->numberOfItems(*row->itemCollectionView, 0), 4u);
            // Item 3 is colored. The listing screen's record shows that, while the home's record
            // is compared by kind and address only: "graphicEditor" and a3.png.
            row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 3 });
            row->onSeeAll();
            drain();
            std::vector<std::string> openedNow;
            for (auto& item : opened)
                openedNow.push_back(item.what + " " + item.url.value_or(""));
            EXPECT_EQ(openedNow, c.opened);
            EXPECT_EQ(listing->selected, c.selected);
            EXPECT_EQ(listing->seeAll, c.seeAll);
            // The home's see-all opens the graphic list with the whole category.
            EXPECT_EQ(bool(list), c.screen == home.get());
            if (list) {
                ASSERT_TRUE(list->received.graphicList);
                EXPECT_EQ(list->received.graphicList->assets.size(), 4u);
                EXPECT_EQ(list->received.graphicCategoryName, "Cats");
                EXPECT_EQ(list->received.searchTag, "cat");
                EXPECT_TRUE(list->received.isFromStartPage);
            }
        }
    }

} // namespace
} // namespace catalogues_testing
