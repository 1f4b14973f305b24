#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Hook.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/screens/LMPhotoChooser.h"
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

// The photo chooser as the online screens see it: records what it is handed.
class RecordingChooser final : public ui::ViewController, public LMPhotoChooser {
public:
    explicit RecordingChooser(std::vector<Opened>& log)
        : m_log(log)
    {
    }
    void didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url) override;
    void didPickGIF(const std::string& data, const std::optional<base::Url>& url) override;
    void didPickVideo(const base::Url& file, bool ready) override;

private:
    std::vector<Opened>& m_log;
};

// The services fixture with a phone window (a navigation stack under a plain home screen), the online
// screens registered, recording stand-ins for the editor, the meme style list and the image wizard, a
// recording analytics sink and the GIF services' trending caches emptied.
class OnlineScreensTest : public ServicesTest {
protected:
    OnlineScreensTest();
    ~OnlineScreensTest() override;

    // Runs the loop (real time for the fake service's answers) until done(); false after ten seconds.
    bool waitFor(const std::function<bool()>& done, double seconds = 10);
    // Lets every answer on its way arrive and be handled (settle), then lets animations end and settles what
    // they started.
    void drain();
    void push(const Ref<ui::ViewController>&);
    // Shows a view (a row) on the home screen at the frame.
    void showOnHome(const Ref<ui::View>&, gfx::Rect frame);
    // The top screen once pushes have finished.
    ui::ViewController* topScreen();
    std::vector<std::string> eventNames() const;

    base::HookRegistrations projectStores;
    std::vector<Opened> opened;
    Ref<ui::ViewController> home;
    Ref<ui::NavigationController> navigation;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<cloud::RecordingAnalyticsSink> analytics = std::make_shared<cloud::RecordingAnalyticsSink>();
};

} // namespace services_testing
