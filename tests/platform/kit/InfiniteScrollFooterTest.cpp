/*
 * Scrolls a 400-point-high view by hand and counts how often the footer at the end of its content
 * asks for more. The footer adds its height to the bottom inset, follows the content size, and
 * fires once when the end comes into view; it stays in its loading state until finish is called.
 * Disabling, removing or replacing it gives the inset back.
 */
#include "platform/kit/InfiniteScrollFooter.h"

#include <gtest/gtest.h>

#include "platform/ui/lists/ScrollView.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using kit::InfiniteScrollFooter;

// Stands for the object that loads pages; it counts how often it was asked.
struct Owner {
    int loads { 0 };
};

class InfiniteScrollFooterTest : public ::testing::Test {
protected:
    InfiniteScrollFooterTest()
    {
        scrollView->setContentSize({ 320, 1000 });
        footer = InfiniteScrollFooter::add<Owner>(*scrollView, owner, [](Owner& o) { ++o.loads; });
    }

    void scrollTo(double y) { scrollView->setContentOffset({ 0, y }); }

    // Declared first, so the loop exists before the views and outlives them.
    ui::testing::ManualMainLoop loop;
    Ref<ui::ScrollView> scrollView { ui::ScrollView::create({ 0, 0, 320, 400 }) };
    Ref<Owner> owner { base::makeRef<Owner>() };
    Ref<InfiniteScrollFooter> footer;
};

TEST_F(InfiniteScrollFooterTest, FiresOnceWhenTheEndComesIntoViewAndAgainOnlyAfterFinish)
{
    EXPECT_EQ(scrollView->contentInset().bottom, InfiniteScrollFooter::kHeight);
    EXPECT_EQ(footer->frame(), gfx::Rect(0, 1000, 320, InfiniteScrollFooter::kHeight));
    // The view's lower edge is at 500 + 400 = 900, short of the content's 1000; at offset 600 it
    // reaches the end.
    scrollTo(500);
    EXPECT_EQ(owner->loads, 0);
    scrollTo(600);
    EXPECT_EQ(owner->loads, 1);
    EXPECT_TRUE(footer->isLoading());
    scrollTo(640);
    scrollTo(620);
    scrollTo(650);
    EXPECT_EQ(owner->loads, 1);

    // The next page arrives: the footer moves under the new content, fires only on reaching its end.
    footer->finish();
    scrollView->setContentSize({ 320, 2000 });
    EXPECT_EQ(footer->frame().minY(), 2000);
    EXPECT_EQ(owner->loads, 1);
    scrollTo(900);
    EXPECT_EQ(owner->loads, 1);
    // 1600 + 400 = 2000, the end of the longer content.
    scrollTo(1600);
    EXPECT_EQ(owner->loads, 2);
}

TEST_F(InfiniteScrollFooterTest, SwitchedOffItHidesGivesTheInsetBackAndFiresNothing)
{
    footer->setEnabled(false);
    EXPECT_TRUE(footer->isHidden());
    EXPECT_EQ(scrollView->contentInset().bottom, 0);
    scrollTo(600);
    EXPECT_EQ(owner->loads, 0);
    footer->setEnabled(true);
    // Enabling twice must not add the inset twice.
    footer->setEnabled(true);
    EXPECT_EQ(scrollView->contentInset().bottom, InfiniteScrollFooter::kHeight);
    scrollTo(500);
    scrollTo(620);
    EXPECT_EQ(owner->loads, 1);
}

TEST_F(InfiniteScrollFooterTest, ContentThatFitsOrAGoneOwnerNeverLoads)
{
    // Content of 300 is shorter than the view's 400, so there is no further page to scroll to.
    scrollView->setContentSize({ 320, 300 });
    scrollTo(10);
    EXPECT_EQ(owner->loads, 0);

    scrollView->setContentSize({ 320, 1000 });
    scrollTo(0);
    // Drops the last reference held here. The footer still enters its loading state, but the
    // callback has no owner to run on.
    owner = nullptr;
    scrollTo(700);
    EXPECT_TRUE(footer->isLoading());
}

TEST_F(InfiniteScrollFooterTest, AddingAgainReplacesTheFooterAndItsInset)
{
    int other = 0;
    auto second = InfiniteScrollFooter::add(*scrollView, [&] { ++other; });
    EXPECT_EQ(InfiniteScrollFooter::of(*scrollView), second.get());
    EXPECT_EQ(footer->superview(), nullptr);
    EXPECT_EQ(scrollView->contentInset().bottom, InfiniteScrollFooter::kHeight);
    scrollTo(620);
    EXPECT_EQ(other, 1);
    // The first owner is still alive, so its count of 0 shows that the replaced footer no longer
    // reacts to scrolling.
    EXPECT_EQ(owner->loads, 0);
    second->remove();
    EXPECT_EQ(scrollView->contentInset().bottom, 0);
}

} // namespace
