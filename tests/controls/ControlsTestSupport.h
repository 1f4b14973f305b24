#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "controls/LMToolPanelHost.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/host/HostTestSupport.h"

namespace controls::testing {

// A manual-clock main loop, a phone screen and a headless host for a window the test fills.
class ControlsTest : public host::testing::HostTest {
protected:
    ~ControlsTest() override
    {
        if (window)
            window->setRootViewController(nullptr);
        currentCanvas.reset();
    }

    // A key window with the view added to a plain root screen.
    void showView(const Ref<ui::View>& view)
    {
        show(base::makeRef<ui::ViewController>());
        window->rootViewController()->view().addSubview(view);
        host->settle();
    }

    gfx::Point inWindow(ui::View& view, gfx::Point point) { return view.convertPointToView(point, nullptr); }

    // The canvas the panels reach, installed by a test.
    LMCurrentCanvas::Registration currentCanvas;
};

// Stands in for the editing screen and its canvas: records what the panels ask of it.
class FakeEditor : public LMCurrentCanvas, public LMToolPanelHost, public std::enable_shared_from_this<FakeEditor> {
public:
    LMToolPanelHost* editMainVC() override { return hasEditor ? this : nullptr; }
    void startEyeDropper(gfx::Color color, WeakRef<LMEyeDropperViewDelegate> delegate) override
    {
        calls.push_back("startEyeDropper");
        eyeDropperStart = color;
        eyeDropperDelegate = delegate;
    }
    void stopEyeDropper() override
    {
        calls.push_back("stopEyeDropper");
        eyeDropperDelegate.reset();
    }
    void fitEditorAbovePanel(double height, bool animated) override
    {
        calls.push_back("fitEditorAbovePanel " + std::to_string(int(height)) + (animated ? " animated" : ""));
    }
    void setDefaultToolAreaHeight() override { calls.push_back("setDefaultToolAreaHeight"); }
    void setTallToolAreaHeight() override { calls.push_back("setTallToolAreaHeight"); }
    void restoreEditorPosition(bool animated) override
    {
        calls.push_back(std::string("restoreEditorPosition") + (animated ? " animated" : ""));
    }
    ui::ViewController* presentingScreen() override { return presenter; }
    // Reports a picked colour as the canvas eyedropper would.
    void pick(gfx::Color color)
    {
        if (auto delegate = eyeDropperDelegate.lock())
            delegate->eyeDropperDidPickColor(color);
    }

    bool hasEditor { true };
    ui::ViewController* presenter { nullptr };
    std::vector<std::string> calls;
    std::optional<gfx::Color> eyeDropperStart;
    WeakRef<LMEyeDropperViewDelegate> eyeDropperDelegate;
};

inline ::testing::AssertionResult colorsNear(gfx::Color actual, gfx::Color expected, double tolerance = 1.0 / 255)
{
    if (std::abs(actual.red - expected.red) <= tolerance && std::abs(actual.green - expected.green) <= tolerance
        && std::abs(actual.blue - expected.blue) <= tolerance && std::abs(actual.alpha - expected.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

} // namespace controls::testing
