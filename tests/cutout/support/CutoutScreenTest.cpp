/*
 * Builds and takes down the surroundings the cut-out screen tests run in, and supplies their
 * pictures and service answers. The constructor installs a fresh store, a network session, the
 * service settings and a default answer before it shows an empty root screen in a key window. A
 * test then changes the answer or registers recording scenes, drives the loop with runUntil(), and
 * looks at alerts, recorded inputs or saved files.
 */
#include "tests/cutout/support/CutoutScreenTest.h"

#include <fstream>

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/CutoutScreens.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "services/WebServiceEnvironment.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/RemoteConfigDefaults.h"

namespace cutout_test {

// Red grows with x and green with y, so a turned, flipped or cropped result can be told from the
// source. The division stays below 255: the last column of a 40 pixel wide picture has red 39 *
// 255 / 40 = 248.
Ref<gfx::Image> makePhoto(gfx::IntSize size, double scale)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(size.width) * size_t(size.height) * 4);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            rgba.insert(rgba.end(), { uint8_t(x * 255 / size.width), uint8_t(y * 255 / size.height), 90, 255 });
    }
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight, scale).value();
}

std::string pngBytes(gfx::IntSize size)
{
    auto png = gfx::encodePng(*makePhoto(size)).value();
    return std::string(png.begin(), png.end());
}

CutoutScreenTest::CutoutScreenTest()
    : ManualMainLoop(100)
{
    m_cutoutStore = LMCutoutManager::installFreshForTesting();
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    net::Session::Configuration sessionConfiguration;
    // Without room for stored replies, an answer set later by answerWith() is not hidden behind an
    // earlier one.
    sessionConfiguration.cacheCapacityBytes = 0;
    session = std::make_unique<net::Session>(sessionConfiguration);
    // The session has to exist by now, because configure() puts its raw pointer into the
    // environment.
    configure(base::Json { { "cutoutpro_api_key", kServiceKey }, { "cutoutpro_api_host", service.baseUrl() } });
    answerWith(mattingRoute(pngBytes({ 40, 30 }), "image/png"));
    m_cutoutHooks = registerCutoutScreens();

    testing_support::showInKeyWindow(base::makeRef<ui::ViewController>(), navigation, window, host, loop, clock);
}

CutoutScreenTest::~CutoutScreenTest()
{
    // Held requests are let go first so that none is left waiting on the service. The screens are
    // released before the session and the store they may use.
    service.releaseHeldRequests();
    kit::ProgressHud::dismiss();
    host->advance(1);
    host = nullptr;
    window->setRootViewController(nullptr);
    window = nullptr;
    navigation = nullptr;
    ui::Application::shared().reset();
    ui::Storyboard::removeAll();
    m_cutoutHooks.clear();
    session.reset();
    m_environment.reset();
    m_cutoutStore.reset();
}

void CutoutScreenTest::configure(const base::Json& values)
{
    remoteConfig = testing_support::remoteConfigWithDefaults(home.path(), values);
    services::WebServiceEnvironment environment;
    // The environment holds plain pointers, so the fixture keeps ownership of the configuration
    // and the session.
    environment.remoteConfig = remoteConfig.get();
    environment.session = session.get();
    environment.timeoutSeconds = 5;
    m_environment = services::WebServiceEnvironment::install(environment);
}

void CutoutScreenTest::answerWith(testing_support::FakeRoute route)
{
    service.addRoute(std::move(route));
}

ui::AlertController* CutoutScreenTest::presentedAlert() const
{
    // Follows the chain of presented screens upwards and stops at the first alert. When there is
    // none, the walk ends on null and the cast returns null.
    auto* top = navigation->presentedViewController();
    while (top && !dynamic_cast<ui::AlertController*>(top))
        top = top->presentedViewController();
    return dynamic_cast<ui::AlertController*>(top);
}

testing_support::FakeRoute mattingRoute(std::string body, std::string contentType, int status)
{
    testing_support::FakeRoute route;
    route.method = "POST";
    route.path = "/api/v1/matting";
    route.status = status;
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    return route;
}

void CutoutScreenTest::registerRecordingScene(const std::string& storyboard, const std::string& identifier)
{
    // The identifier is captured by value because the scene is built after this call returns. The
    // captured fixture must still exist then, which holds because its destructor removes all
    // scenes.
    ui::Storyboard::registerScene(storyboard, identifier, [this, identifier] {
        auto screen = base::makeRef<RecordingScreen>();
        // The map is keyed by identifier alone and holds a weak reference, so the entry expires
        // once the screen itself is released.
        recordingScreens[identifier] = screen;
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

bool CutoutScreenTest::runUntil(const std::function<bool()>& done)
{
    // The outcome is taken before settling, so what happens while animations finish cannot change
    // the returned value.
    bool reached = loop.runUntil(done, 60);
    settle();
    return reached;
}

void CutoutScreenTest::settle()
{
    host->advance(1);
    host->settle();
}

std::vector<std::string> CutoutScreenTest::savedCutouts() const
{
    // A folder that cannot be listed, such as one not created yet, reads as no saved cut-outs.
    return base::listDirectory(base::Paths::documents() / "cutouts").valueOr({});
}

} // namespace cutout_test
