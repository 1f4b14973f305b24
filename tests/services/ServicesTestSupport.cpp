/*
 * Builds the surroundings the service tests share: a fake web service, an AppData with its own
 * collaborators, and a WebServiceEnvironment that points every host at the fake. The constructor
 * creates the configuration first, then the AppData that uses it, and installs the environment
 * last, once it can refer to both. Tests then adjust it through configure, holdPatiently and
 * holdEndpoint, and turn the loop with runUntil or settle. Alerts are collected in alerts, where a
 * test can inspect them.
 */
#include "ServicesTestSupport.h"

#include <fstream>

#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/Idle.h"
#include "tests/support/RemoteConfigDefaults.h"

namespace services_testing {

namespace {

    // All services share one host, so the fake tells them apart by path; the bucket names become
    // paths such as /images-bucket. Only api_base_url ends with a slash.
    base::Json baseConfiguration(const std::string& host)
    {
        return base::Json {
            { "api_base_url", host + "/" },
            { "giphy_api_key", "giphy-key" },
            { "giphy_api_host", host },
            { "giphy_upload_url", host + "/v1/gifs" },
            { "tenor_api_key", "tenor-key" },
            { "tenor_api_host", host },
            { "bing_search_api_key", "bing-key" },
            { "bing_search_endpoint", host },
            { "unsplash_client_id", "unsplash-id" },
            { "unsplash_api_host", host },
            { "storage_endpoint", host },
            { "images_bucket", "images-bucket" },
            { "thumbnails_bucket", "thumbnails-bucket" },
        };
    }

} // namespace

ServicesTest::ServicesTest()
{
    service.installWebApi();
    // The web clients are proven against the fake: a host left empty switches its feature off here. The tests
    // of the content service inside the app turn it on.
    environment.bundledContent = services::WebServiceEnvironment::BundledContent::Never;
    shell::AppData::Environment appEnvironment;
    appEnvironment.userDefaults = base::UserDefaults::standard();
    appEnvironment.bundlePath = home.path() / "bundle";
    std::filesystem::create_directories(appEnvironment.bundlePath);
    // Passed as a pointer to a fixture member, as is windows below, so the fixture has to outlive
    // the AppData built from it.
    appEnvironment.credentials = &credentials;
    // No exchange and no fonts: the services under test need neither.
    struct NoExchange final : shell::AppData::LegacyTokenExchanger {
        void exchangeLegacyToken(const std::string&) override { }
    };
    struct NoFonts final : shell::AppData::Fonts {
        base::Expected<std::vector<std::string>> registerFontFile(const std::filesystem::path&) override
        {
            return std::vector<std::string> {};
        }
        std::vector<std::string> fontFamilyNames() override { return {}; }
        std::vector<std::string> fontNames(const std::string&) override { return {}; }
    };
    appEnvironment.legacyTokenExchanger = std::make_shared<NoExchange>();
    appEnvironment.fonts = std::make_shared<NoFonts>();
    appEnvironment.isPad = false;
    appEnvironment.interfaceStyleHost = &windows;
    appEnvironment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
        alerts.push_back(std::move(alert));
        return true;
    };
    // Has to run before the next line, because it creates the remoteConfig whose pointer is taken
    // there. appData is still null at this point.
    configure(base::Json::object());
    appEnvironment.remoteConfig = remoteConfig.get();
    appData = std::make_unique<shell::AppData>(std::move(appEnvironment));
    appData->appTarget = shell::LM_APP_TARGET::_VANTOR;
    environment.appData = appData.get();
    // Installed again now that appData is set; the call inside configure ran without it.
    installedEnvironment = services::WebServiceEnvironment::install(environment);
}

ServicesTest::~ServicesTest()
{
    // Lets held requests finish first, so none is still waiting on the fake when the session and
    // then the environment are taken down.
    service.releaseHeldRequests();
    session.reset();
    installedEnvironment.reset();
}

void ServicesTest::configure(const base::Json& overrides)
{
    // Starts from the base values on each call, so overrides from an earlier call do not remain.
    // An override replaces the base value with the same key.
    auto values = baseConfiguration(service.baseUrl());
    for (const auto& [key, value] : overrides.items())
        values[key] = value;
    remoteConfig = testing_support::remoteConfigWithDefaults(home.path(), values);
    if (appData)
        environment.appData = appData.get();
    installEnvironment([this](ui::ViewController*, shell::AlertRequest alert) {
        alerts.push_back(std::move(alert));
        return true;
    });
}

bool ServicesTest::runUntil(const std::function<bool()>& done)
{
    // The limit makes a callback that does not come fail the test instead of hanging it.
    return loop.runUntil(done, 60);
}

void ServicesTest::holdPatiently()
{
    // Twice the idle limit, so a request held on purpose does not time out while settle is still
    // waiting for the loop to become idle.
    environment.timeoutSeconds = testing_support::kIdleTimeLimitSeconds * 2;
    installedEnvironment = services::WebServiceEnvironment::install(environment);
}

void ServicesTest::holdEndpoint(const std::string& path)
{
    auto held = service.installedRoute("GET", path);
    // Stops only this helper, before the empty route would be read; the calling test goes on.
    ASSERT_TRUE(held) << path;
    held->failure = testing_support::FakeRoute::Failure::HoldUntilReleased;
    service.addRoute(*held);
    // Forgets earlier requests, so a test counts only those made while the endpoint is held.
    service.clearRequests();
}

// For checks that something does not happen: work already queued gets its chance to run before the
// test looks.
void ServicesTest::settle()
{
    testing_support::waitUntilIdle(loop);
}

} // namespace services_testing
