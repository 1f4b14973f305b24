#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/support/TempHome.h"

namespace host::testing {

// A manual-clock main loop, a phone screen and a headless host for a window the test builds.
class HostTest : public ::testing::Test {
protected:
    HostTest()
        : m_loop(m_clock)
        , m_scope(m_loop)
    {
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    }
    ~HostTest() override
    {
        host = nullptr;
        window = nullptr;
        ui::Application::shared().reset();
    }

    void start(Ref<ui::Window> shownWindow)
    {
        window = std::move(shownWindow);
        host = std::make_unique<HeadlessHost>(m_loop, m_clock, *window);
        host->settle();
    }

    // A new key window showing the screen, started on the host.
    void show(Ref<ui::ViewController> screen)
    {
        auto shown = ui::Window::create();
        shown->setRootViewController(std::move(screen));
        shown->makeKeyAndVisible();
        start(shown);
    }

    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop;
    base::ScopedMainRunLoop m_scope;
    Ref<ui::Window> window;
    std::unique_ptr<HeadlessHost> host;
};

// Runs the fixture script on the host and checks every screenshot it named was written. Screenshots go
// to the folder in the environment variable when set, so they can be looked at; else to `shots`.
inline void runFixtureScript(
    HeadlessHost& host, const std::filesystem::path& shots, const char* screenshotsVariable, const std::string& fixture)
{
    std::filesystem::path folder = shots;
    if (const char* wanted = std::getenv(screenshotsVariable))
        folder = wanted;
    UiScriptRunner runner(host, folder);
    auto result = runner.runFile(testing_support::fixturePath(fixture));
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    for (auto& shot : runner.screenshots())
        EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
}

} // namespace host::testing
