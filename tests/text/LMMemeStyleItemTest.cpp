/*
 * Checks the list of meme styles offered to the user, by order, title, type and picture, and that
 * looking up artwork by name gives an empty image for a name that is unknown or empty.
 */
#include "text/LMMemeStyleItem.h"

#include <gtest/gtest.h>

#include "text/TextImages.h"

namespace {

TEST(LMMemeStyleItemTest, ChooserOffersEightStylesWithTheirTitles)
{
    auto items = LMMemeStyleItem::chooserItems();
    ASSERT_EQ(items.size(), 8u);
    const char* titles[]
        = { "Standard", "Free", "Keep Calm", "Top Bottom", "White Border", "Black Border", "Black Line", "Quote" };
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].title, titles[i]);
        EXPECT_TRUE(items[i].type);
        EXPECT_NE(items[i].type, shell::MEME_STYLE::_NONE);
        EXPECT_TRUE(items[i].image) << titles[i];
    }
    // Ties a title to its type: index 3 is also "Top Bottom" in the list above.
    EXPECT_EQ(items[3].type, shell::MEME_STYLE::_TOP_BOTTOM);

    // A picture that can't be found leaves just the image empty; type and title are kept.
    LMMemeStyleItem missing(shell::MEME_STYLE::_QUOTE, "no_such_picture", "Quote");
    EXPECT_EQ(missing.type, shell::MEME_STYLE::_QUOTE);
    EXPECT_EQ(missing.title, "Quote");
    EXPECT_FALSE(missing.image);
    EXPECT_FALSE(LMMemeStyleItem().type);
}

TEST(TextImagesTest, MenuAndKeepCalmArtworkIsInTheBundle)
{
    for (auto name : { "text_menu_meme", "text_menu_bubble", "text_menu_keepcalm", "keep_calm_bg", "object_resize" })
        EXPECT_TRUE(textImageNamed(name)) << name;
    EXPECT_FALSE(textImageNamed("no_such_picture"));
    EXPECT_FALSE(textImageNamed(""));
}

} // namespace
