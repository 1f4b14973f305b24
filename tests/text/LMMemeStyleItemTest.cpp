#include "text/LMMemeStyleItem.h"

#include <gtest/gtest.h>

namespace {

TEST(LMMemeStyleItemTest, ChooserOffersEightStylesWithTheirTitles)
{
    auto items = LMMemeStyleItem::chooserItems();
    ASSERT_EQ(items.size(), 8u);
    const char* titles[] = { "Standard", "Free", "Keep Calm", "Top Bottom", "White Border", "Black Border",
        "Black Line", "Quote" };
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].title, titles[i]);
        EXPECT_TRUE(items[i].type);
        EXPECT_NE(items[i].type, shell::MEME_STYLE::_NONE);
    }
    EXPECT_EQ(items[3].type, shell::MEME_STYLE::_TOP_BOTTOM);

    LMMemeStyleItem missing(shell::MEME_STYLE::_QUOTE, "no_such_picture", "Quote");
    EXPECT_EQ(missing.type, shell::MEME_STYLE::_QUOTE);
    EXPECT_EQ(missing.title, "Quote");
    EXPECT_FALSE(missing.image);
    EXPECT_FALSE(LMMemeStyleItem().type);
}

} // namespace
