#pragma once

#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Point.h"

namespace ui {
class Layer;
class ShapeLayer;
class View;
}

// Snaps a moving object's proxy rectangle to the edges and centre lines of the holding view and of the other
// objects' proxies, moving it by at most stickingRange per alignment, and draws one guide layer per alignment
// into the holding view's layer. Knows nothing of object kinds. One shared instance; main thread.
class AlignmentIndicatorManager {
public:
    static AlignmentIndicatorManager& shared();
    AlignmentIndicatorManager();

    gfx::Color lineColor;
    double lineWidth { 1 };
    gfx::Color dotLineColor;
    double dotLineWidth { 1 };
    std::optional<std::vector<Ref<ui::ShapeLayer>>> layersLines;
    std::vector<Ref<ui::View>> otherViews;
    Ref<ui::View> currentView;
    Ref<ui::View> parentView;
    double stickingRange { 3 };
    double maxDistance { 10000 };

    // One step of a move: snaps currentView (moving it) and replaces the guides. otherViews holds the
    // moving proxy too.
    void showIndicators(Ref<ui::View> currentView, Ref<ui::View> parentView, std::vector<Ref<ui::View>> otherViews);
    void hideIndicators();

    void removeLines();
    void alignToParentCenter();
    void alignToParentEdges();
    void alignToOtherViews();
    void addLine(gfx::Color, bool dashed, gfx::Point from, gfx::Point to);
};
