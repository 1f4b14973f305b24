/*
 * Compares a moving view's frame with its parent's centre and edges, then with the frames of the
 * other views, and on a near match moves the view and adds a guide line. showIndicators runs one
 * such step: it stores the views, clears the former guides and calls the align methods, each
 * starting from the frame the one before left. These methods read the stored views, so the views
 * must be set first, and the coordinates are the parent's. layersLines holds the guides on show
 * until removeLines takes them off.
 */
#include "editor/AlignmentIndicatorManager.h"

#include <cmath>

#include "editor/HapticFeedback.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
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
    // Counted before removeLines empties the list, for the comparison at the end: going from one
    // guide to two vibrates, while staying at two or dropping to one does not.
    size_t previousCount = layersLines ? layersLines->size() : 0;
    currentView = std::move(current);
    parentView = std::move(parent);
    otherViews = std::move(others);
    removeLines();
    if (!currentView || !parentView)
        return;
    alignToParentCenter();
    alignToParentEdges();
    // The list holds the moving view too, so a single entry leaves nothing to compare with.
    if (otherViews.size() >= 2)
        alignToOtherViews();
    if (layersLines && layersLines->size() > previousCount)
        vibrateDevice();
}

void AlignmentIndicatorManager::hideIndicators()
{
    removeLines();
    // Fresh views take the place of the real ones, so the manager no longer holds those after a
    // move, yet both pointers stay non-null.
    currentView = ui::View::create();
    parentView = ui::View::create();
    otherViews.clear();
}

void AlignmentIndicatorManager::removeLines()
{
    if (layersLines) {
        for (auto& layer : *layersLines)
            layer->removeFromSuperlayer();
    }
    // Leaves an empty list rather than no value, since addLine records a guide only when the list
    // exists.
    layersLines = std::vector<Ref<ui::ShapeLayer>> {};
}

void AlignmentIndicatorManager::alignToParentCenter()
{
    auto centre = currentView->center();
    auto middle = parentView->bounds().center();
    auto parentFrame = parentView->frame();
    // With a parent 300 wide the middle is 150: a centre at 152 is within the default range of 3
    // and moves to 150, one at 154 stays.
    if (std::fabs(centre.x - middle.x) <= stickingRange) {
        currentView->setCenter({ middle.x, currentView->center().y });
        addLine(lineColor, false, { middle.x, 0 }, { middle.x, parentFrame.height() });
    }
    if (std::fabs(centre.y - middle.y) <= stickingRange) {
        // The x is read again from the view, since the step above may have moved it.
        currentView->setCenter({ currentView->center().x, middle.y });
        addLine(lineColor, false, { 0, middle.y }, { parentFrame.width(), middle.y });
    }
}

void AlignmentIndicatorManager::alignToParentEdges()
{
    // The distances below all come from this frame, so a snap by one test does not change what the
    // next ones measure.
    auto start = currentView->frame();
    double x = start.origin.x, y = start.origin.y, w = start.width(), h = start.height();
    auto size = parentView->bounds().size;
    double W = size.width, H = size.height;
    auto setX = [&](double value) {
        auto frame = currentView->frame();
        frame.origin.x = value;
        currentView->setFrame(frame);
    };
    auto setY = [&](double value) {
        auto frame = currentView->frame();
        frame.origin.y = value;
        currentView->setFrame(frame);
    };
    // Edges snap just outside the parent as well as inside it.
    struct Test {
        double distance;
        bool horizontal;
        double newOrigin;
        gfx::Point from, to;
    };
    // Each row pairs a gap with the origin that closes it: with W 300, w 100 and x 202, x + w - W
    // is 2 and the origin becomes 200.
    const Test tests[] = {
        { x, true, 0, { 0, 0 }, { 0, H } },
        { x + w, true, -w, { 0, 0 }, { 0, H } },
        { x - W, true, W, { W, 0 }, { W, H } },
        { x + w - W, true, W - w, { W, 0 }, { W, H } },
        { y, false, 0, { 0, 0 }, { W, 0 } },
        { y + h, false, -h, { 0, 0 }, { W, 0 } },
        { y - H, false, H, { 0, H }, { W, H } },
        { y + h - H, false, H - h, { 0, H }, { W, H } },
    };
    for (auto& test : tests) {
        if (std::fabs(test.distance) > stickingRange)
            continue;
        if (test.horizontal)
            setX(test.newOrigin);
        else
            setY(test.newOrigin);
        addLine(lineColor, false, test.from, test.to);
    }
}

namespace {

enum class Axis { Horizontal, Vertical };

// Which coordinate of a frame a check reads.
enum class Edge { Min, Mid, Max };

double coordinate(const gfx::Rect& frame, Axis axis, Edge edge)
{
    // A horizontal guide lies at one height, so that axis reads y.
    if (axis == Axis::Horizontal) {
        switch (edge) {
        case Edge::Min:
            return frame.minY();
        case Edge::Mid:
            return frame.midY();
        case Edge::Max:
            return frame.maxY();
        }
    }
    switch (edge) {
    case Edge::Min:
        return frame.minX();
    case Edge::Mid:
        return frame.midX();
    case Edge::Max:
        return frame.maxX();
    }
    return 0;
}

}

void AlignmentIndicatorManager::alignToOtherViews()
{
    // Horizontal checks compare y coordinates and draw a horizontal guide; vertical ones compare x.
    struct Check {
        Axis axis;
        Edge current;
        Edge other;
        bool centreCheck;
    };
    const Check checks[] = {
        { Axis::Horizontal, Edge::Min, Edge::Min, false },
        { Axis::Horizontal, Edge::Min, Edge::Max, false },
        { Axis::Horizontal, Edge::Max, Edge::Max, false },
        { Axis::Horizontal, Edge::Max, Edge::Min, false },
        { Axis::Vertical, Edge::Min, Edge::Min, false },
        { Axis::Vertical, Edge::Max, Edge::Max, false },
        { Axis::Vertical, Edge::Min, Edge::Max, false },
        { Axis::Vertical, Edge::Max, Edge::Min, false },
        { Axis::Horizontal, Edge::Mid, Edge::Mid, true },
        { Axis::Horizontal, Edge::Min, Edge::Mid, true },
        { Axis::Horizontal, Edge::Max, Edge::Mid, true },
        { Axis::Vertical, Edge::Mid, Edge::Mid, true },
        { Axis::Vertical, Edge::Max, Edge::Mid, true },
        { Axis::Vertical, Edge::Min, Edge::Mid, true },
    };
    for (auto& check : checks) {
        // Read again for each check, as an earlier one may have moved the view; the centre checks
        // therefore see the result of the edge snaps.
        auto current = currentView->frame();
        double mine = coordinate(current, check.axis, check.current);
        const ui::View* pick = nullptr;
        double best = maxDistance;
        for (auto& other : otherViews) {
            if (other.get() == currentView.get())
                continue;
            double d = std::fabs(coordinate(other->frame(), check.axis, check.other) - mine);
            // The nearest view wins, and of two equally near the first in the list; a gap equal to
            // stickingRange still counts.
            if (d <= stickingRange && d < best) {
                best = d;
                pick = other.get();
            }
        }
        if (!pick)
            continue;
        auto picked = pick->frame();
        double target = coordinate(picked, check.axis, check.other);
        // Move the current frame so that its checked coordinate lands on the target.
        auto moved = current;
        double shift = target - mine;
        if (check.axis == Axis::Horizontal)
            moved.origin.y += shift;
        else
            moved.origin.x += shift;
        currentView->setFrame(moved);

        if (check.axis == Axis::Horizontal) {
            bool sameStart = current.minX() == picked.minX();
            // The snap above stands, but two views with the same left edge get no guide from an
            // edge check; a centre check draws it anyway.
            if (!check.centreCheck && sameStart)
                continue;
            bool currentFirst = current.minX() < picked.minX();
            // The guide runs from the start of the view further left to the end of the other: a
            // current view from 10 to 60 and a picked one from 100 to 180 give a line from 10 to
            // 180.
            double from = currentFirst ? moved.minX() : picked.minX();
            double to = currentFirst ? picked.maxX() : moved.maxX();
            addLine(dotLineColor, true, { from, target }, { to, target });
        } else {
            bool sameStart = current.minY() == picked.minY();
            if (!check.centreCheck && sameStart)
                continue;
            bool currentFirst = current.minY() < picked.minY();
            double from = currentFirst ? moved.minY() : picked.minY();
            double to = currentFirst ? picked.maxY() : moved.maxY();
            addLine(dotLineColor, true, { target, from }, { target, to });
        }
    }
}

void AlignmentIndicatorManager::addLine(gfx::Color color, bool dashed, gfx::Point from, gfx::Point to)
{
    auto line = ui::ShapeLayer::create();
    gfx::Path path;
    path.moveTo(from);
    path.lineTo(to);
    line->setPath(path);
    line->setStrokeColor(color);
    line->setFillColor(gfx::Color::clear());
    if (dashed) {
        line->setLineDashPattern({ 5, 5 });
        line->setLineWidth(dotLineWidth);
    } else {
        line->setLineWidth(lineWidth);
    }
    if (parentView) {
        // The layer covers the parent from its origin, so the path's points can be the parent's
        // coordinates.
        line->setFrame({ { 0, 0 }, parentView->bounds().size });
        if (layersLines)
            layersLines->push_back(line);
        parentView->layer().addSublayer(line);
    }
}
