// The four forms a pick takes on its way to the canvas, each posted exactly once.
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "projects/store/LMRecentSticker.h"
#include "shell/LMGraphicSelection.h"
#include "shell/NotificationNames.h"

namespace {

// Collects the object of each selection notification for as long as it lives. The observer holds
// this object's address, so an instance must stay where it was made.
struct Posted {
    Posted()
    {
        observer = base::NotificationCenter::defaultCenter().addObserver(shell::selectedGraphicItemNotification,
            [this](const base::Notification& note) { objects.push_back(note.object); });
    }
    // Removes the observer before the list goes away; a later post would otherwise write into a
    // destroyed object.
    ~Posted() { base::NotificationCenter::defaultCenter().removeObserver(observer); }
    std::vector<std::any> objects;
    base::ObserverId observer {};
};

TEST(GraphicSelectionTest, EachFormIsPostedOnceWithExactlyItsEntries)
{
    // Has to exist before the first post, as it sees just what is posted while it is registered.
    Posted posted;
    shell::postSelectedGraphic("https://cdn.example/a.svg", true);
    shell::postSelectedGIF("GIF89a", std::nullopt);
    shell::postSelectedGIF("GIF89a", "https://cdn.example/b.gif");
    auto image = gfx::BitmapContext::create({ 4, 4 }, 1).value()->makeImage();
    shell::postSelectedImage(image);
    auto sticker = base::makeRef<LMRecentSticker>();
    shell::postSelectedRecentSticker(sticker);
    // Nothing to pick posts nothing.
    shell::postSelectedImage(nullptr);
    shell::postSelectedRecentSticker(nullptr);

    // Seven calls, five posts: the two null picks add nothing. No loop runs in between, so posts
    // must arrive during the call itself.
    ASSERT_EQ(posted.objects.size(), 5u);
    // The cast throws if the object has another type, so it checks the form as well as the
    // entries.
    EXPECT_EQ(std::any_cast<base::Json>(posted.objects[0]),
        (base::Json { { "url", "https://cdn.example/a.svg" }, { "isBasicShape", true } }));
    // A featured GIF without an address still carries its bytes, with a null "url".
    EXPECT_EQ(
        std::any_cast<base::Json>(posted.objects[1]), (base::Json { { "gifData", "GIF89a" }, { "url", nullptr } }));
    EXPECT_EQ(std::any_cast<base::Json>(posted.objects[2]),
        (base::Json { { "gifData", "GIF89a" }, { "url", "https://cdn.example/b.gif" } }));
    EXPECT_EQ(std::any_cast<Ref<gfx::Image>>(posted.objects[3]), image);
    EXPECT_EQ(std::any_cast<Ref<LMRecentSticker>>(posted.objects[4]), sticker);
}

} // namespace
