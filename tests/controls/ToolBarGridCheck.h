#pragma once

#include <gtest/gtest.h>

#include "controls/LMToolBaseVC.h"
#include "platform/ui/lists/CollectionView.h"

namespace controls::testing {

// The bar lays out its first `items` cells on the tool bar grid, one row high: 58-point squares 8 points down,
// the first 3 points in and each next one 6 points further, every one whole inside the bar's height.
inline void expectOneRowToolBarGrid(ui::CollectionView& bar, size_t items)
{
    ASSERT_TRUE(dynamic_cast<LMEditToolCollectionViewFlowLayout*>(&bar.collectionViewLayout()))
        << bar.accessibilityIdentifier() << " lays out through the tool bar grid";
    ASSERT_GE(bar.numberOfItems(0), items);
    bar.layoutIfNeeded();
    for (size_t item = 0; item < items; ++item) {
        SCOPED_TRACE(item);
        auto attributes = bar.collectionViewLayout().layoutAttributesForItem({ 0, item });
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->frame, (gfx::Rect { 3 + 64.0 * double(item), 8, 58, 58 }));
        EXPECT_LE(attributes->frame.maxY() + 8, bar.bounds().height()) << "the bottom inset stays inside the bar";
    }
}

} // namespace controls::testing
