#pragma once

#include <optional>
#include <vector>

#include "platform/base/Json.h"

// A collage cell as the canvas photo chain sees it: an image object with its own effect chain. Implemented by
// the cell's effect view; main thread.
class LMEffectChainCell {
public:
    virtual ~LMEffectChainCell() = default;

    // Applies an effect record (none removes the effect) at a strength, with or without an undo record.
    virtual void applyEffect(const std::optional<base::Json>& effect, bool recordUndo, double strength) = 0;
    // Sets the effect strength without rebuilding; the next render uses it.
    virtual void setEffectStrength(double strength) = 0;
    // Builds the chain again from its effect steps and selected adjustments, then renders.
    virtual void buildEffectFilters() = 0;
    // Renders the built chain again (re-render flag set).
    virtual void renderEffects() = 0;
};

// The collage of a collage canvas: its selected cell and its cells in order. Implemented by the collage view;
// main thread. The pointers stay valid until the collage changes its cells.
class LMEffectChainCollage {
public:
    virtual ~LMEffectChainCollage() = default;

    virtual LMEffectChainCell* selectedCell() = 0;
    virtual std::vector<LMEffectChainCell*> cells() = 0;
    // The count of cells rendered during an export pass.
    virtual int updateCounter() const = 0;
    virtual void setUpdateCounter(int) = 0;
};
