/*
 * Checks how a view's frame follows a change in its superview's size, as its autoresizing mask
 * directs. Each test attaches a child with a known frame to a superview, then changes the
 * superview's frame or bounds and compares the child's new frame. The child has to be attached
 * before the resize, because the margins that get shared out are those it has at that moment.
 * Width and height are worked out independently of each other.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    using Mask = AutoresizingMask;
    using ui::testing::rectsNear;

    TEST(AutoresizingTest, SizeChangeIsSharedAmongFlexiblePartsInProportionToTheirLengths)
    {
        struct Case {
            const char* name;
            // Names the parts that may change; the margins and lengths not named keep their
            // values. With the left margin alone the whole 100 goes there, so x becomes 110, and
            // with the right margin alone the child does not move.
            Mask mask;
            // A share is the change times the part's length over the sum of the flexible ones.
            // With all three vertical parts, 50 less over 30 + 20 + 50 takes 15 from the top
            // margin and 10 from the height, which leaves y 15 and height 10.
            gfx::Rect expected;
        };
        // A 20-wide child at x = 10 in a 100-wide superview (margins 10 and 70) that grows to 200 wide, and
        // 20 tall at y = 30 in a 100-tall superview (margins 30 and 50) that shrinks to 50 tall.
        const Case cases[] = {
            { "none", Mask::None, { 10, 30, 20, 20 } },
            { "width", Mask::FlexibleWidth, { 10, 30, 120, 20 } },
            { "left margin", Mask::FlexibleLeftMargin, { 110, 30, 20, 20 } },
            { "right margin", Mask::FlexibleRightMargin, { 10, 30, 20, 20 } },
            // 100 more shared 10 : 20 : 70.
            { "all horizontal", Mask::FlexibleLeftMargin | Mask::FlexibleWidth | Mask::FlexibleRightMargin,
                { 20, 30, 40, 20 } },
            // 100 more shared 10 : 20 between the left margin and the width.
            { "left margin and width", Mask::FlexibleLeftMargin | Mask::FlexibleWidth,
                { 10 + 100.0 / 3, 30, 20 + 200.0 / 3, 20 } },
            // 50 less shared 30 : 20 : 50.
            { "all vertical", Mask::FlexibleTopMargin | Mask::FlexibleHeight | Mask::FlexibleBottomMargin,
                { 10, 15, 20, 10 } },
            // Shrinking past nothing stops at an empty height.
            { "height", Mask::FlexibleHeight, { 10, 30, 20, 0 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto parent = View::create({ 0, 0, 100, 100 });
            auto child = View::create({ 10, 30, 20, 20 });
            child->setAutoresizingMask(c.mask);
            parent->addSubview(child);
            // Changes both directions at once, so a case flexible in one of them also proves that
            // the other stays as it was.
            parent->setFrame({ 0, 0, 200, 50 });
            EXPECT_TRUE(rectsNear(child->frame(), c.expected));
        }
    }

    TEST(AutoresizingTest, FlexibleMarginsKeepAViewCentred)
    {
        auto parent = View::create({ 0, 0, 100, 100 });
        auto label = View::create({ 30, 40, 40, 20 });
        label->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin | Mask::FlexibleTopMargin
            | Mask::FlexibleBottomMargin);
        parent->addSubview(label);
        // Resizes through the bounds instead of the frame, which must reach the children too. The
        // 200 of extra width splits evenly over margins of 30 and 30, so x is 130; the 60 of extra
        // height puts y at 40 + 30 = 70.
        parent->setBounds({ 0, 0, 300, 160 });
        EXPECT_TRUE(rectsNear(label->frame(), { 130, 70, 40, 20 }));
    }

    TEST(AutoresizingTest, CornerHandlesStayAtTheirCornersThroughRepeatedResizes)
    {
        // Counter-scaled handles pinned by flexible margins, as the editor's object handles are.
        auto object = View::create({ 0, 0, 100, 100 });
        auto bottomRight = View::create({ 85, 85, 30, 30 });
        // Scaling works about the centre at (100, 100), so the frame shrinks to 15 by 15 from 92.5
        // on, while the bounds stay 30 by 30.
        bottomRight->setTransform(gfx::AffineTransform::makeScale(0.5, 0.5));
        bottomRight->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleTopMargin);
        object->addSubview(bottomRight);
        // Grows, shrinks and grows again on the same views: each step starts from the result of
        // the last, so an error would carry on. At 150 the frame starts at 142.5, with its centre
        // on the corner.
        for (double size : { 150.0, 80.0, 240.0 }) {
            object->setBounds({ 0, 0, size, size });
            EXPECT_TRUE(rectsNear(bottomRight->frame(), { size - 7.5, size - 7.5, 15, 15 })) << "size " << size;
            // A resize must move the view without writing the scaled 15 by 15 of the frame back
            // into its bounds.
            EXPECT_EQ(bottomRight->bounds().size, gfx::Size(30, 30));
        }
    }

    TEST(AutoresizingTest, NothingMovesWhenAutoresizingIsOffOrOnlyTheOriginChanges)
    {
        auto parent = View::create({ 0, 0, 100, 100 });
        auto child = View::create({ 10, 10, 20, 20 });
        child->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
        parent->addSubview(child);
        // Both calls move an origin and keep the size of 100 by 100, so there is no change to
        // share out.
        parent->setFrame({ 50, 50, 100, 100 });
        parent->setBounds({ 10, 10, 100, 100 });
        EXPECT_EQ(child->frame(), gfx::Rect(10, 10, 20, 20));
        parent->setAutoresizesSubviews(false);
        // The size does change here: with autoresizing on, the flexible width would grow from 20
        // to 220.
        parent->setFrame({ 0, 0, 300, 300 });
        EXPECT_EQ(child->frame(), gfx::Rect(10, 10, 20, 20));
    }

} // namespace
} // namespace ui
