#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

// Where and how one item of a collection view is shown, in content coordinates.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    gfx::Rect frame;
    double alpha { 1 };
    bool hidden { false };
    int zIndex { 0 };
    gfx::AffineTransform transform;

    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

} // namespace ui
