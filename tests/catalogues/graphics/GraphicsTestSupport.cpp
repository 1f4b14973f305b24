#include "tests/catalogues/graphics/GraphicsTestSupport.h"

#include <fstream>

#include "catalogues/screens/GraphicListScreens.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/NotificationNames.h"
#include "tests/support/Idle.h"

namespace graphics_testing {

GraphicsScreenTest::GraphicsScreenTest()
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    shell::AppData::shared().iphoneFlag = true;
    service.installWebApi();
    auto base = service.baseUrl();
    base::Json values { { "api_base_url", base + "/" }, { "giphy_api_key", "giphy-key" }, { "giphy_api_host", base },
        { "bing_search_api_key", "bing-key" }, { "bing_search_endpoint", base } };
    auto defaults = home.path() / "config" / "defaults.json";
    std::filesystem::create_directories(defaults.parent_path());
    std::ofstream(defaults) << values.dump();
    remoteConfig = std::make_unique<cloud::RemoteConfig>(
        cloud::RemoteConfig::Configuration { defaults, home.path() / "config" / "values.json" });
    reachability.setForcedStatus(true);
    services::WebServiceEnvironment environment;

    // Proven against the fake: a host left empty is off, as without the content service inside the app.

    environment.bundledContent = services::WebServiceEnvironment::BundledContent::Never;
    environment.remoteConfig = remoteConfig.get();
    environment.reachability = &reachability;
    environment.timeoutSeconds = 5;
    environment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
        alerts.push_back(std::move(alert));
        return true;
    };
    installedEnvironment = services::WebServiceEnvironment::install(environment);

    ui::Storyboard::removeAll();
    registerGraphicListScreens();
    m_observer = base::NotificationCenter::defaultCenter().addObserver(shell::selectedGraphicItemNotification,
        [this](const base::Notification& note) { posted.push_back(note.object); });

    window = ui::Window::create();
    m_navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    window->setRootViewController(m_navigation);
    window->makeKeyAndVisible();
    host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    host->settle();
}

GraphicsScreenTest::~GraphicsScreenTest()
{
    base::NotificationCenter::defaultCenter().removeObserver(m_observer);
    service.releaseHeldRequests();
    // Answers still on their way land in this test, not in the next one's loop.
    testing_support::waitUntilIdle(loop);
    kit::ProgressHud::dismiss();
    host.reset();
    window->setRootViewController(nullptr);
    window = nullptr;
    m_navigation = nullptr;
    ui::Application::shared().reset();
    loop.advance(1.0);
    ui::Storyboard::removeAll();
    installedEnvironment.reset();
}

bool GraphicsScreenTest::runUntil(const std::function<bool()>& done, double seconds)
{
    bool reached = loop.runUntil(done, seconds);
    host->advance(0.5);
    host->settle();
    return reached;
}

void GraphicsScreenTest::pause()
{
    testing_support::waitUntilIdle(loop);
    host->advance(0.5);
    testing_support::waitUntilIdle(loop);
}

std::vector<std::string> GraphicsScreenTest::alertTitles() const
{
    std::vector<std::string> titles;
    for (const auto& alert : alerts)
        titles.push_back(alert.title);
    return titles;
}

} // namespace graphics_testing
