#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cutout/LMCutoutManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/Session.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace cutout_test {

// The background-removal service's answer to a matting request.
testing_support::FakeRoute mattingRoute(std::string body, std::string contentType, int status = 200);

inline constexpr const char* kServiceKey = "cutout-test-key";

// A plain picture of the given pixel size.
Ref<gfx::Image> makePhoto(gfx::IntSize, double scale = 1);
std::string pngBytes(gfx::IntSize);

// Stands in for a screen that opened a cut-out screen.
class RecordingCutoutDelegate final : public shell::LMCutoutToolDelegate {
public:
    void didFinishCutout(const Ref<gfx::Image>& image) override { cutouts.push_back(image); }
    std::vector<Ref<gfx::Image>> cutouts;
};

// Stands in for the screens of other modules that the cut-out screens open by name: it keeps what it was
// handed.
class RecordingScreen final : public ui::ViewController,
                              public shell::LMCutoutToolInputReceiver,
                              public shell::LMEditorInputReceiver {
public:
    void applyCutoutToolInputs(const shell::LMCutoutToolInputs& inputs) override { cutoutInputs = inputs; }
    void applyEditorInputs(const shell::LMEditorInputs& inputs) override { editorInputs = inputs; }
    std::optional<shell::LMCutoutToolInputs> cutoutInputs;
    std::optional<shell::LMEditorInputs> editorInputs;
};

// A temporary home, the fake background-removal service configured with a key, a phone window whose root is
// a navigation controller, and a headless host; the cut-out module's scenes are registered.
class CutoutScreenTest : public ::testing::Test, protected testing_support::ManualMainLoop {
protected:
    CutoutScreenTest();
    ~CutoutScreenTest() override;

    void configure(const base::Json& values);
    // The service answers the matting request with this route from now on.
    void answerWith(testing_support::FakeRoute);
    // Registers a recording scene under the storyboard and identifier.
    void registerRecordingScene(const std::string& storyboard, const std::string& identifier);
    // Runs the main loop until done() or ten seconds of real time, then lets animations finish.
    bool runUntil(const std::function<bool()>& done);
    void settle();

    std::vector<std::string> savedCutouts() const;
    // The alert (or action sheet) presented over the navigation, at any depth.
    ui::AlertController* presentedAlert() const;

    testing_support::TempHome home;
    testing_support::FakeWebService service;
    std::unique_ptr<net::Session> session;
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    Ref<ui::NavigationController> navigation;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    // The last screen each recording scene made.
    std::map<std::string, WeakRef<RecordingScreen>> recordingScreens;

private:
    services::WebServiceEnvironment::Registration m_environment;
    base::SharedInstance<LMCutoutManager>::Registration m_cutoutStore;
    base::HookRegistrations m_cutoutHooks;
};

} // namespace cutout_test
