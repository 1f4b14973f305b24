// The stock photo cell against the fake web service: its thumbnail and credit, and the credit's link.
#include <string>
#include <vector>

#include "online/LMUnsplashPhotoCell.h"
#include "platform/base/Expected.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/render/RenderTarget.h"
#include "services/LMUnsplashAPI.h"
#include "tests/services/ServicesTestSupport.h"

namespace {

using services::LMUnsplashObject;
using services::LMUnsplashPhotoCell;

class LMUnsplashPhotoCellTest : public services_testing::ServicesTest {
protected:
    // The parse result is unwrapped without a check, so the text passed in has to be valid JSON.
    Ref<LMUnsplashObject> photo(const char* json)
    {
        return LMUnsplashObject::initWithJSON(base::parseJson(json).value());
    }
};

TEST_F(LMUnsplashPhotoCellTest, ShowsTheNameAndOpensTheAttribution)
{
    std::vector<std::vector<std::string>> launched;
    // The launcher goes into a shared page object and writes to this test's local `launched`,
    // which is why the last line puts null in its place. No browser is started: the arguments are
    // recorded and success is returned.
    cloud::WebPage::shared().setLauncherForTesting([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return base::Expected<void>();
    });
    auto cell = LMUnsplashPhotoCell::create({ 0, 0, 150, 200 });
    ASSERT_TRUE(cell->lblTitle()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->lblTitle()->gestureRecognizers().empty());

    auto named = photo(("{\"urls\": {\"thumb\": \"" + service.url("/downloads/thumb.png")
        + "\"}, \"user\": {\"name\": "
          "\"Ada\", \"links\": {\"html\": \"https://p.test/@ada\"}}}")
                           .c_str());
    // The name is there as soon as the object is set, while the thumbnail has to come from the
    // service, so the test runs the loop until an image appears before it draws anything.
    cell->setUnsplashObject(named);
    EXPECT_EQ("Ada", cell->lblTitle()->text());
    ASSERT_TRUE(runUntil([&] { return cell->igvPhoto()->image() != nullptr; }));
    // The thumbnail (one red pixel) fills the photo area; the name is drawn below it.
    cell->layoutIfNeeded();
    auto bitmap = gfx::BitmapContext::create({ 150, 200 }, 1).value();
    cell->layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
    EXPECT_EQ((gfx::Pixel { 255, 0, 0, 255 }), bitmap->readPixel(75, 80));
    // The scan covers the strip under the photo, rows 178 to 199, and stops at the first pixel
    // that is not clear. Where the letters fall depends on the font, so no exact spot is expected.
    bool drawnText = false;
    for (int x = 4; x < 146 && !drawnText; ++x) {
        for (int y = 178; y < 200 && !drawnText; ++y)
            drawnText = bitmap->readPixel(x, y).a > 0;
    }
    EXPECT_TRUE(drawnText);
    cell->didTapForTitle();
    ASSERT_EQ(1u, launched.size());
    // The address is the last argument of the launched command. It is the user's `html` link from
    // the JSON with the referral query added.
    EXPECT_EQ("https://p.test/@ada?utm_source=zovoz&utm_medium=referral&utm_campaign=api-credit", launched[0].back());

    // Without a name the label falls back to "Unsplash", and a tap then opens nothing even though
    // this user has a link: the count stays at 1.
    cell->setUnsplashObject(photo(R"({"urls": {}, "user": {"links": {"html": "https://p.test/@x"}}})"));
    EXPECT_EQ("Unsplash", cell->lblTitle()->text());
    cell->didTapForTitle();
    EXPECT_EQ(1u, launched.size());

    cell->setUnsplashObject(nullptr);
    EXPECT_EQ("", cell->lblTitle()->text());
    EXPECT_FALSE(cell->igvPhoto()->image());
    cloud::WebPage::shared().setLauncherForTesting(nullptr);
}

} // namespace
