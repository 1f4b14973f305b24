#pragma once

// The editor's screens registered and a key window on a headless host whose root is a navigation controller
// over a plain start screen, on a quiet loop and home: where an editing-screen benchmark pushes its screen.
// What it put up goes down in order when it goes.

#include <memory>
#include <vector>

#include "bench/support/BenchCanvas.h"
#include "bench/support/QuietLoopHome.h"
#include "controls/LMMainColorPicker.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/Hook.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"

namespace benchsupport {

struct EditScreenWindow {
    explicit EditScreenWindow(bool withPhotos = false)
        : world(withPhotos)
    {
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        ui::Storyboard::removeAll();
        controls::registerControlsScenes();
        hooks = registerEditorScreens();
        start = base::makeRef<ui::ViewController>();
        navigation = base::makeRef<ui::NavigationController>(start);
        navigation->setNavigationBarHidden(true);
        window = ui::Window::create();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(world.loop(), world.clock(), *window);
        host->settle();
    }

    ~EditScreenWindow()
    {
        host = nullptr;
        navigation = nullptr;
        start = nullptr;
        window = nullptr;
        ui::Application::shared().reset();
        world.loop().advance(1);
        hooks.clear();
        ui::Storyboard::removeAll();
    }

    // Moves the clock and settles the screens.
    void advance(double seconds)
    {
        host->advance(seconds);
        host->settle();
    }

    // The editing screen pushed over a square design canvas of 1080 px, settled, then given `pictures` as image
    // objects and settled for `settleObjects` seconds.
    Ref<LMEditMainVC> openDesignWithObjects(const std::vector<Ref<gfx::Image>>& pictures, double settleObjects)
    {
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        screen->canvasInputs.mEditMode = shell::LM_MODE::_DESIGN;
        screen->canvasInputs.designItem = shell::AppData::customCanvasSize(true, 1080, 1080);
        screen->canvasInputs.canvasSize = { 1080, 1080 };
        navigation->pushViewController(screen, false);
        advance(0.5);
        addImageObjects(screen->editorView(), pictures);
        advance(settleObjects);
        return screen;
    }

    QuietLoopHome world;
    // What registering the editor's screens connected; a benchmark adds the registrations of other screens.
    base::HookRegistrations hooks;
    Ref<ui::ViewController> start;
    Ref<ui::NavigationController> navigation;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
};

} // namespace benchsupport
