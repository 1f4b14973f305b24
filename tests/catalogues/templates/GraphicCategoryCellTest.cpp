// The graphic category row: how many items it shows, what "See all" and a picked item report, and the home's
// row made through the row registry.
#include <gtest/gtest.h>

#include "TemplateChooserTestSupport.h"
#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "shell/LMAsset.h"
#include "shell/screens/LMListRows.h"

namespace catalogues_testing {
namespace {

    shell::LMAssetCategory categoryOf(size_t count)
    {
        shell::LMAssetCategory category;
        category.name = "Cats";
        category.tag = "cat";
        for (size_t i = 0; i < count; ++i) {
            auto number = std::to_string(i);
            auto asset = base::makeRef<shell::LMAsset>(*base::Url::parse("https://cdn.example/t" + number + ".png"),
                *base::Url::parse("https://cdn.example/a" + number + ".png"));
            asset->isColored = i % 2 == 1;
            category.assetList.assets.push_back(asset);
        }
        return category;
    }

    class RecordingDelegate final : public LMGraphicCategoryCellDelegate {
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
            analytics->clear();
            auto row = LMGraphicCategoryCell::create();
            auto delegate = base::makeRef<RecordingDelegate>();
            if (c.withDelegate)
                row->delegate = delegate;
            if (c.assets)
                row->configure(categoryOf(*c.assets));
            auto& strip = *row->itemCollectionView;
            EXPECT_EQ(row->numberOfItems(strip, 0), c.shown) << c.name;
            row->onSeeAll();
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

    TEST_F(TemplateChooserTest, HomeGraphicRowStartsADesignWithThePickedGraphic)
    {
        ASSERT_TRUE(shell::screens::LMHomeRowRegistry::hasGraphicCategoryRow());
        auto table = ui::TableView::create({ 0, 0, 390, 600 });
        auto cell = shell::screens::LMHomeRowRegistry::makeCategoryRow(
            *table, shell::screens::LMHomeRowRegistry::RemoteCategory(categoryOf(4)), *home);
        auto* row = dynamic_cast<LMGraphicCategoryCell*>(cell.get());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->numberOfItems(*row->itemCollectionView, 0), 4u);
        row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 3 });
        drain(0.1);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].what, "graphicEditor");
        EXPECT_EQ(opened[0].url, "https://cdn.example/a3.png");
    }

} // namespace
} // namespace catalogues_testing
