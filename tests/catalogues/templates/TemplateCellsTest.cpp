// The template cells: thumbnail corners by template and edition, and thumbnails that are no address.
#include <gtest/gtest.h>

#include "TemplateChooserTestSupport.h"
#include "catalogues/screens/LMTemplateCell.h"
#include "catalogues/screens/LMTemplateImageCell.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/AppData.h"
#include "shell/LMTemplate.h"
#include "tests/support/ViewById.h"

namespace catalogues_testing {
namespace {

    using testing_support::viewById;

    // Lays out the chooser's and the home's template cells and compares their corners, the home's
    // border and the thumbnail shown. The templates carry just a thumbnail and the app icon flag;
    // the edition comes from the shared app data, so it is set before the cells are configured.
    shell::LMTemplate templateWith(std::string thumbnail, bool appIcon)
    {
        shell::LMTemplate item;
        item.thumbnail = std::move(thumbnail);
        item.isAppIcon = appIcon;
        return item;
    }

    // Gives the cell a frame three quarters as wide as it is high and lays it out directly,
    // without a window. The radius is read from the content view's first subview, so that subview
    // has to stay the rounded one.
    double radiusAfterLayout(ui::CollectionViewCell& cell, double height)
    {
        cell.setFrame({ 0, 0, height * 0.75, height });
        cell.layoutSubviews();
        return cell.contentView().subviews().front()->layer().cornerRadius();
    }

    TEST_F(TemplateChooserTest, CellCornersFollowTheTemplateAndTheEdition)
    {
        struct Case {
            const char* edition;
            bool appIcon;
            double height;
            double chooserRadius;
            double homeRadius;
            double homeBorder;
        };
        // An app icon's radius follows the height: 24 at 114 and exactly 21 at 100. For other
        // templates the two cells differ in the "zovoz" edition, where the chooser's corners are
        // square and the home's have a radius of 8.
        const Case cases[] = {
            { "zovoz", true, 114, 24, 24, 2 },
            { "zovoz", true, 100, 21, 21, 2 },
            { "zovoz", false, 100, 0, 8, 2 },
            { "emoji", false, 100, 0, 0, 0 },
            { "icon", false, 114, 0, 0, 0 },
            { "icon", true, 114, 24, 24, 0 },
        };
        for (auto& c : cases) {
            shell::AppData::shared().appTarget = *shell::appTargetFromRawValue(c.edition);
            auto item = templateWith(service.url("/downloads/thumb.png"), c.appIcon);
            auto chooserCell = base::makeRef<LMTemplateCell>();
            chooserCell->configure(item);
            EXPECT_EQ(chooserCell->isAppIconTemplate, c.appIcon);
            EXPECT_EQ(radiusAfterLayout(*chooserCell, c.height), c.chooserRadius) << c.edition << " " << c.height;
            auto homeCell = base::makeRef<LMTemplateImageCell>();
            homeCell->configure(item);
            EXPECT_EQ(radiusAfterLayout(*homeCell, c.height), c.homeRadius) << c.edition << " " << c.height;
            EXPECT_EQ(viewById<ui::ImageView>(*homeCell, "imageView").layer().borderWidth(), c.homeBorder) << c.edition;
        }
        // The app data is shared and outlives this test, so the last case's edition must not stay
        // set for the tests that follow.
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    }

    TEST_F(TemplateChooserTest, CellShowsTheThumbnailOrNothing)
    {
        // Only the first of the three starts with "http", so it alone must give an image; the
        // empty text and the malformed address must leave the view without one.
        for (auto thumbnail : { service.url("/downloads/thumb.png"), std::string(), std::string("not an address") }) {
            auto cell = base::makeRef<LMTemplateCell>();
            cell->configure(templateWith(thumbnail, false));
            drain();
            EXPECT_EQ(bool(viewById<ui::ImageView>(*cell, "imageView").image()), thumbnail.starts_with("http"))
                << thumbnail;
        }
    }

} // namespace
} // namespace catalogues_testing
