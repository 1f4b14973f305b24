#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

// The canvas proper (the canvas's `imgView`): remembers where each removed subview stood, so undoing a delete
// puts the object back at its former place among the layers.
class LMCanvasContentView final : public ui::View {
public:
    explicit LMCanvasContentView(gfx::Rect frame)
        : ui::View(frame)
    {
    }
    void willRemoveSubview(ui::View&) override;
    std::optional<size_t> removedIndexOf(const ui::View&) const;

private:
    std::vector<std::pair<const ui::View*, size_t>> m_removedIndices;
};
