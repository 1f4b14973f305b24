#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "editor/HapticFeedback.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectViewDelegate.h"
#include "tests/platform/ui/TouchDriver.h"

namespace editor_testing {

// A delegate that notes what the object tells it and answers the questions as the test sets them.
class RecordingObjectDelegate : public LMObjectViewDelegate {
public:
    std::vector<std::string> events;
    bool snapRotation { false };
    bool showMenu { false };

    void objectViewDidDelete(LMObjectView&) override { events.push_back("delete"); }
    void objectViewDidFlip(LMObjectView&) override { events.push_back("flip"); }
    void objectViewDidShowEditingHandles(LMObjectView&) override { events.push_back("show"); }
    void objectViewDidHideEditingHandles(LMObjectView&) override { events.push_back("hide"); }
    void objectViewDidBeginEditing(LMObjectView&) override { events.push_back("begin"); }
    void objectViewDidChangeEditing(LMObjectView&) override { ++changes; }
    void objectViewDidEndEditing(LMObjectView&) override { events.push_back("end"); }
    void objectViewUpdateAlignmentLines(LMObjectView&, bool) override { ++alignmentUpdates; }
    bool objectViewShouldShowPopoverMenu(LMObjectView&) override
    {
        events.push_back("menu?");
        return showMenu;
    }
    bool objectViewShouldSnapRotation(LMObjectView&) override { return snapRotation; }

    int changes { 0 };
    int alignmentUpdates { 0 };
};

// Counts vibrations for the lifetime of one test.
class VibrationCounter {
public:
    VibrationCounter()
    {
        setVibrationHandler([this] { ++count; });
    }
    ~VibrationCounter() { setVibrationHandler({}); }
    int count { 0 };
};

// The view tree an object lives in on the canvas: window > host (holds the outer handles) > canvas >
// image container > object, all unscaled, with the container at (0, 0) of a 400 x 600 canvas.
struct CanvasScene {
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 400, 700 });
    Ref<ui::View> host = ui::View::create({ 0, 0, 400, 700 });
    Ref<ui::View> canvas = ui::View::create({ 0, 50, 400, 600 });
    Ref<ui::View> container = ui::View::create({ 0, 0, 400, 600 });
    ui::testing::TouchDriver driver { loop, *window };
    Ref<RecordingObjectDelegate> delegate = std::make_shared<RecordingObjectDelegate>();
    VibrationCounter vibrations;

    CanvasScene()
    {
        window->addSubview(host);
        host->addSubview(canvas);
        canvas->addSubview(container);
    }

    // An image object of the given frame in the container, delegate set.
    Ref<LMImageObjectView> addImageObject(gfx::Rect frame)
    {
        auto object = LMImageObjectView::create(frame);
        object->delegate = delegate;
        container->addSubview(object);
        return object;
    }

    // Window coordinates of a point in the object's bounds.
    gfx::Point inWindow(const ui::View& view, gfx::Point point) const
    {
        return view.convertPointToView(point, nullptr);
    }
};

inline double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

inline double rotationOf(const ui::View& view)
{
    auto t = view.transform();
    return std::atan2(t.b, t.a);
}

} // namespace editor_testing
