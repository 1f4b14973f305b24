#pragma once

#include "platform/ui/View.h"
#include "platform/ui/lists/TableView.h"

namespace testing_support {

// The tallest list under `view` that has more to scroll than it shows (the home's list), or null.
inline ui::TableView* tallestScrollingList(ui::View& view)
{
    auto* found = dynamic_cast<ui::TableView*>(&view);
    if (found && (found->isHidden() || found->contentSize().height <= found->bounds().height()))
        found = nullptr;
    for (auto& subview : view.subviews()) {
        auto* below = tallestScrollingList(*subview);
        if (below && (!found || below->contentSize().height > found->contentSize().height))
            found = below;
    }
    return found;
}

} // namespace testing_support
