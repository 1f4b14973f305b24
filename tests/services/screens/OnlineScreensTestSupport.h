#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/LMPhotoChooser.h"
#include "platform/base/Hook.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "tests/services/ServicesTestSupport.h"

namespace services_testing {

// What an opener of AppData or a hand-back to the photo chooser did: its name and what it carried.
struct Opened {
    explicit Opened(
        std::string what, std::optional<std::string> url = std::nullopt, std::optional<std::string> data = std::nullopt)
        : what(std::move(what))
        , url(std::move(url))
        , data(std::move(data))
    {
    }

    std::string what;
    std::optional<std::string> url;
    std::optional<std::string> data;
    std::optional<int> mode;
    std::optional<int> sourceType;
    bool hasImage { false };
};

// A stand-in screen of another module that takes what it is handed through the receiving interface and
// records it in the test's log.
template<typename Receiver> class Recording : public ui::ViewController, public Receiver {
public:
    explicit Recording(std::vector<Opened>& log)
        : m_log(log)
    {
    }

protected:
    void record(Opened entry) { m_log.push_back(std::move(entry)); }

private:
    std::vector<Opened>& m_log;
};

// The photo chooser as the online screens see it.
class RecordingChooser final : public Recording<LMPhotoChooser> {
public:
    using Recording::Recording;
    void didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url) override;
    void didPickGIF(const std::string& data, const std::optional<base::Url>& url) override;
    void didPickVideo(const base::Url& file, bool ready) override;
};

// The services fixture for screens: a phone screen, fresh project stores, a recording analytics sink and an
// empty storyboard and home-row registry; showWindow puts the test's root screen in a key window under the
// headless host.
class WindowedServicesTest : public ServicesTest {
protected:
    WindowedServicesTest();
    ~WindowedServicesTest() override;

    void showWindow(const Ref<ui::ViewController>& root);
    // Lets the last answers land and takes the window down; the destructor does it when a subclass has not.
    void closeWindow();
    // Runs the loop (real time for the fake service's answers) until done(), then lets animations end; false
    // when done() did not come true within `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 10);
    // Lets every answer on its way arrive and be handled (settle), then lets animations end and settles what
    // they started.
    void drain();
    std::vector<std::string> eventNames() const;

    base::HookRegistrations projectStores;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<cloud::RecordingAnalyticsSink> analytics = std::make_shared<cloud::RecordingAnalyticsSink>();
};

// The screens fixture with a navigation stack under a plain home screen, the online screens registered,
// recording stand-ins for the editor, the meme style list and the image wizard, and the GIF services'
// trending caches emptied.
class OnlineScreensTest : public WindowedServicesTest {
protected:
    OnlineScreensTest();
    ~OnlineScreensTest() override;

    void push(const Ref<ui::ViewController>&);
    // Shows a view (a row) on the home screen at the frame.
    void showOnHome(const Ref<ui::View>&, gfx::Rect frame);
    // The top screen once pushes have finished.
    ui::ViewController* topScreen();

    std::vector<Opened> opened;
    Ref<ui::ViewController> home;
    Ref<ui::NavigationController> navigation;
};

} // namespace services_testing
