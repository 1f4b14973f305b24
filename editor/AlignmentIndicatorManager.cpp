#include "editor/AlignmentIndicatorManager.h"

#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

AlignmentIndicatorManager& AlignmentIndicatorManager::shared()
{
    static AlignmentIndicatorManager s_manager;
    return s_manager;
}

AlignmentIndicatorManager::AlignmentIndicatorManager()
    : lineColor(1, 0, 0)
    , dotLineColor(1, 0, 0)
{
}

void AlignmentIndicatorManager::showIndicators(
    Ref<ui::View> current, Ref<ui::View> parent, std::vector<Ref<ui::View>> others)
{
    currentView = std::move(current);
    parentView = std::move(parent);
    otherViews = std::move(others);
}

void AlignmentIndicatorManager::hideIndicators()
{
    removeLines();
}

void AlignmentIndicatorManager::removeLines()
{
    if (layersLines) {
        for (auto& layer : *layersLines)
            layer->removeFromSuperlayer();
    }
    layersLines = std::vector<Ref<ui::ShapeLayer>> {};
}

void AlignmentIndicatorManager::alignToParentCenter() { }
void AlignmentIndicatorManager::alignToParentEdges() { }
void AlignmentIndicatorManager::alignToOtherViews() { }
void AlignmentIndicatorManager::addLine(gfx::Color, bool, gfx::Point, gfx::Point) { }
