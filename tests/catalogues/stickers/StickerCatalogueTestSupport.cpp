#include "StickerCatalogueTestSupport.h"

#include <fstream>

#include "catalogues/screens/StickerCatalogueScreens.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Analytics.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "services/screens/FeaturedGifs.h"
#include "shell/EditorInputs.h"
#include "shell/NotificationNames.h"
#include "shell/screens/LMListRows.h"
#include "tests/support/Idle.h"
#include "tests/support/ProjectStores.h"

namespace sticker_testing {

namespace {

    class RecordingGraphicList final : public ui::ViewController, public shell::LMGraphicListInputReceiver {
    public:
        explicit RecordingGraphicList(std::vector<shell::LMGraphicListInputs>& log)
            : m_log(log)
        {
        }
        void applyGraphicListInputs(const shell::LMGraphicListInputs& inputs) override { m_log.push_back(inputs); }

    private:
        std::vector<shell::LMGraphicListInputs>& m_log;
    };

    class RecordingWizard final : public ui::ViewController, public shell::LMImageWizardInputReceiver {
    public:
        explicit RecordingWizard(std::vector<Ref<gfx::Image>>& log)
            : m_log(log)
        {
        }
        void applyImageWizardInputs(const shell::LMImageWizardInputs& inputs) override
        {
            EXPECT_FALSE(inputs.isFromStartPage) << "the wizard hands its result back to the catalogue";
            EXPECT_FALSE(inputs.imageUrl.has_value());
            EXPECT_TRUE(inputs.delegate.lock());
            m_log.push_back(inputs.image);
        }

    private:
        std::vector<Ref<gfx::Image>>& m_log;
    };

} // namespace

StickerScreensTest::StickerScreensTest()
{
    service.installWebApi();
    reachability.setForcedStatus(true);
    net::Session::Configuration sessionConfiguration;
    sessionConfiguration.cacheCapacityBytes = 0;
    session = std::make_unique<net::Session>(sessionConfiguration);

    auto defaults = home.path() / "config" / "remote-config-defaults.json";
    std::filesystem::create_directories(defaults.parent_path());
    std::ofstream(defaults) << base::Json { { "api_base_url", service.baseUrl() + "/" } }.dump();
    remoteConfig = std::make_unique<cloud::RemoteConfig>(
        cloud::RemoteConfig::Configuration { defaults, home.path() / "config" / "remote-config.json" });

    shell::AppData::Environment appEnvironment;
    appEnvironment.userDefaults = base::UserDefaults::standard();
    appEnvironment.bundlePath = home.path() / "bundle";
    std::filesystem::create_directories(appEnvironment.bundlePath);
    appEnvironment.credentials = &credentials;
    appEnvironment.remoteConfig = remoteConfig.get();
    appEnvironment.exchangeLegacyToken = [](const std::string&) {};
    appEnvironment.registerFontFile = [](const std::filesystem::path&) {
        return base::Expected<std::vector<std::string>>(std::vector<std::string> {});
    };
    appEnvironment.fontFamilyNames = [] { return std::vector<std::string> {}; };
    appEnvironment.fontNames = [](const std::string&) { return std::vector<std::string> {}; };
    appEnvironment.isPad = false;
    appEnvironment.interfaceStyleHost = &windows;
    appEnvironment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
        alerts.push_back(std::move(alert));
        return true;
    };
    appData = std::make_unique<shell::AppData>(std::move(appEnvironment));
    appData->appTarget = shell::LM_APP_TARGET::_VANTOR;

    // Proven against the fake: a host left empty is off, as without the content service inside the app.
    environment.bundledContent = services::WebServiceEnvironment::BundledContent::Never;
    environment.remoteConfig = remoteConfig.get();
    environment.credentials = &credentials;
    environment.session = session.get();
    environment.reachability = &reachability;
    environment.documentsFolder = base::Paths::documents();
    environment.timeoutSeconds = 5;
    environment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
        alerts.push_back(std::move(alert));
        return true;
    };
    environment.appData = appData.get();
    installedEnvironment = services::WebServiceEnvironment::install(environment);

    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    FeaturedGifs::reset();
    projectStores = testing_support::installFreshProjectStores();
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    cloud::Analytics::shared().addSink(analytics);

    ui::Storyboard::removeAll();
    shell::screens::LMHomeRowRegistry::reset();
    registerStickerCatalogueScreens();
    ui::Storyboard::registerScene("PhotoEdit", "LMGraphicListVC", [this] {
        return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingGraphicList>(graphicListsOpened));
    });
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC",
        [this] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingWizard>(wizardImages)); });
    hooks.add(shell::screens::LMHomeRowRegistry::registerGraphicCategoryRow(
        [this](ui::TableView&, const shell::screens::LMHomeRowRegistry::RemoteCategory& category,
            ui::ViewController& screen) -> Ref<ui::TableViewCell> {
            categoryRows.push_back({ std::get<shell::LMAssetCategory>(category),
                dynamic_cast<shell::LMGraphicCategoryCellDelegate*>(&screen) });
            return base::makeRef<ui::TableViewCell>();
        }));

    m_postObserver = base::NotificationCenter::defaultCenter().addObserver(shell::selectedGraphicItemNotification,
        [this](const base::Notification& note) { posted.push_back(note.object); });

    root = base::makeRef<ui::ViewController>();
    window = ui::Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    host->settle();
}

StickerScreensTest::~StickerScreensTest()
{
    service.releaseHeldRequests();
    drain();
    base::NotificationCenter::defaultCenter().removeObserver(m_postObserver);
    host.reset();
    window->setRootViewController(nullptr);
    window = nullptr;
    ui::Application::shared().reset();
    loop.advance(1.0);
    hooks.clear();
    cloud::Analytics::shared().removeSink(analytics);
    ui::Storyboard::removeAll();
    shell::screens::LMHomeRowRegistry::reset();
    FeaturedGifs::reset();
    projectStores.clear();
    service.releaseHeldRequests();
    session.reset();
    installedEnvironment.reset();
}

bool StickerScreensTest::waitFor(const std::function<bool()>& done, double seconds)
{
    bool finished = loop.runUntil(done, seconds);
    host->advance(0.5);
    return finished;
}

void StickerScreensTest::holdPatiently()
{
    environment.timeoutSeconds = testing_support::kIdleTimeLimitSeconds * 2;
    installedEnvironment = services::WebServiceEnvironment::install(environment);
}

void StickerScreensTest::settle()
{
    testing_support::waitUntilIdle(loop);
}

void StickerScreensTest::drain()
{
    settle();
    host->advance(0.5);
    settle();
}

Ref<ui::NavigationController> StickerScreensTest::presentInNavigation(const Ref<ui::ViewController>& screen)
{
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    root->present(navigation, false);
    host->advance(0.5);
    return navigation;
}

ui::ViewController* StickerScreensTest::presented() const
{
    return root->presentedViewController();
}

std::vector<std::string> StickerScreensTest::eventNames() const
{
    std::vector<std::string> names;
    for (auto& event : analytics->events())
        names.push_back(event.name);
    return names;
}

} // namespace sticker_testing
