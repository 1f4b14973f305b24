#pragma once

namespace ui {

// Which parts of a view's frame stretch when its superview's bounds change size. On each axis the change is
// shared among the flexible parts (margin, length, margin) in proportion to their current lengths.
enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b)
{
    return AutoresizingMask(unsigned(a) | unsigned(b));
}

constexpr bool hasFlag(AutoresizingMask set, AutoresizingMask flag)
{
    return (unsigned(set) & unsigned(flag)) != 0;
}

} // namespace ui
