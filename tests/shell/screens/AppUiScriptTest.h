#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Clock.h"
#include "platform/base/Hook.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HeadlessOtherWork.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/window/Window.h"
#include "tests/support/TempHome.h"

namespace shell_ui_script_test {

gfx::Pixel pixelOf(const gfx::Image&, int x, int y);

// The whole app on a phone or a pad (the parameter, "iphone" or "ipad") as the program registers it, driven by
// UI scripts from its start page. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set (to look at them),
// else into the test home.
class AppUiScriptTest : public testing::TestWithParam<const char*> {
protected:
    AppUiScriptTest();
    ~AppUiScriptTest() override;

    void run(const std::string& script, const char* name);
    // The script lines that open the start page's blank canvas in the square design and confirm its settings,
    // which leaves the editing screen open; a script goes on from there.
    static std::string blankSquareCanvas()
    {
        return "\nwait 1.5\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0\ntap "
               "#btnOK\nwait 0.5";
    }
    static std::string at(gfx::Point);
    std::vector<std::filesystem::path> savedFiles(const std::set<std::string>& extensions) const;
    // Waits (real time) for the photo library's queue.
    void waitForSaved(size_t count);
    // A picture with a stripe, so a turn shows.
    std::filesystem::path addPhoto(const std::string& name, int width, int height);
    // The grid cell of the presented library picker (over the root or the chooser) that shows the file.
    std::string pickerCell(const std::filesystem::path& file);
    LMEditMainVC* editor() const;
    // A screen of that class among those presented over the root.
    template<typename Screen> Screen* shownScreen() const
    {
        for (auto* shown = window->rootViewController()->presentedViewController(); shown;
             shown = shown->presentedViewController()) {
            if (auto* screen = dynamic_cast<Screen*>(shown))
                return screen;
        }
        return nullptr;
    }
    LMSaveVC* saveScreen() const { return shownScreen<LMSaveVC>(); }

    testing_support::TempHome home;
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    base::HookRegistrations projectStores;
    base::HookRegistrations editorHooks;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::unique_ptr<host::UiScriptRunner> runner;
    host::HeadlessOtherWorkRegistration requestsInFlight;
    std::filesystem::path shots;
    std::set<std::filesystem::path> inputs;
};

} // namespace shell_ui_script_test
