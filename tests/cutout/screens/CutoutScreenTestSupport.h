#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMCutoutBaseVC.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace cutout_screens_test {

// Keeps every cut-out handed to it.
class RecordingCutoutDelegate final : public shell::LMCutoutToolDelegate {
public:
    void didFinishCutout(const Ref<gfx::Image>& image) override { received.push_back(image); }
    std::vector<Ref<gfx::Image>> received;
};

// A solid picture with straight alpha.
Ref<gfx::Image> solidImage(gfx::IntSize, gfx::Pixel);

// The cut-out screens registered on "Cutout", a navigation with a plain root in a key window of a phone
// screen, on a headless host, in a fresh home.
class CutoutScreenTest : public testing::Test, protected testing_support::ManualMainLoop {
protected:
    CutoutScreenTest();
    ~CutoutScreenTest() override;

    // A new screen of the class from "Cutout", given the inputs and pushed over the root.
    template<typename Screen> Ref<Screen> push(const shell::LMCutoutToolInputs& inputs)
    {
        auto screen = LMCutoutBaseVC::instantiate<Screen>(Screen::kClassName);
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        screen->applyCutoutToolInputs(inputs);
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    void settle(double seconds = 0.5);
    // The file names in the cut-out folder.
    std::vector<std::string> savedCutouts() const;
    ui::ViewController* presented() const { return navigation->presentedViewController(); }
    // Once the screen's OK has run: the photo stored as the one cut-out and handed back as it came.
    void expectStoredAsItCame(const Ref<gfx::Image>& photo)
    {
        settle();
        EXPECT_EQ(savedCutouts().size(), 1u);
        ASSERT_EQ(receiver->received.size(), 1u);
        EXPECT_EQ(receiver->received.front(), photo);
    }

    testing_support::TempHome home;
    base::SharedInstance<LMCutoutManager>::Registration cutoutStore;
    Ref<ui::Window> window;
    Ref<ui::ViewController> root;
    Ref<ui::NavigationController> navigation;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<RecordingCutoutDelegate> receiver { std::make_shared<RecordingCutoutDelegate>() };
};

} // namespace cutout_screens_test
