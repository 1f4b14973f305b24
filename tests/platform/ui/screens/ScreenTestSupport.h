#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui::testing {

using EventLog = std::vector<std::string>;

// A screen that writes "name.event" into a shared log for every life-cycle call.
class RecordingController : public ViewController {
public:
    RecordingController(std::string name, std::shared_ptr<EventLog> log)
        : m_name(std::move(name))
        , m_log(std::move(log))
    {
        setTitle(m_name);
    }

    const std::string& name() const { return m_name; }

    void viewDidLoad() override { record("didLoad"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }
    void viewDidLayoutSubviews() override { ++layoutCount; }
    void traitCollectionDidChange(InterfaceStyle previous) override
    {
        record("styleChanged");
        previousStyle = previous;
    }

    int layoutCount { 0 };
    InterfaceStyle previousStyle { InterfaceStyle::Unspecified };

private:
    void record(const std::string& event) { m_log->push_back(m_name + "." + event); }

    std::string m_name;
    std::shared_ptr<EventLog> m_log;
};

// A visible phone-sized window on a manual clock, with a shared event log; the application forgets the
// window afterwards.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest()
    {
        Screen::main().configure(Screen::Configuration::phone());
        TraitCollection::setCurrentStyle(InterfaceStyle::Light);
        window = Window::create();
    }

    ~ScreenTest() override
    {
        window = nullptr;
        Application::shared().reset();
        Screen::main().configure(Screen::Configuration::phone());
        Screen::main().setSystemInterfaceStyle(InterfaceStyle::Light);
    }

    Ref<RecordingController> make(const std::string& name) { return base::makeRef<RecordingController>(name, log); }

    // Shows `root` in the window and forgets what that logged.
    void show(const Ref<ViewController>& root)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        log->clear();
    }

    // Lets every animation of a transition run out.
    void finishAnimations() { loop.advance(1); }

    ManualMainLoop loop;
    std::shared_ptr<EventLog> log { std::make_shared<EventLog>() };
    Ref<Window> window;
};

} // namespace ui::testing
