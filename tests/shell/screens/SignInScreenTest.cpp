/*
 * Drives the sign-in screen against a fake web service and checks what each outcome leaves behind:
 * a stored token and a closed screen, or an alert over a screen that stays. The fixture installs
 * the service environment, then presents the screen from a plain root; the tests call the screen's
 * own methods and run the loop until an answer shows. Offline alerts go to a recorder, apart from
 * those the screen presents itself. The set-up test replaces the configuration, the Google client
 * and the screen for each case.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/GoogleSignIn.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/screens/LMUserAuthVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/services/WebClientParts.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/RemoteConfigDefaults.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using testing_support::FakeRoute;

// The sign-in screen on a window, against the fake web service, with its own credentials.
class SignInScreenTest : public testing::Test,
                         protected testing_support::ManualMainLoop,
                         protected services_testing::WebClientParts {
protected:
    SignInScreenTest()
    {
        shell::screens::registerShellScenes();
        remoteConfig = testing_support::remoteConfigWithDefaults(
            home.path(), base::Json { { "api_base_url", service.baseUrl() + "/" } });
        // Only notes the title and presents nothing, so an alert found on the screen later is one
        // the screen put up itself.
        installEnvironment([this](ui::ViewController*, shell::AlertRequest alert) {
            offlineAlerts.push_back(alert.title);
            return true;
        });

        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen = shell::screens::LMUserAuthVC::instantiate();
        root->present(screen, false);
        loop.runUntilIdle();
    }
    // The window lets go of the screens before the session and the environment they worked with
    // are taken down.
    ~SignInScreenTest() override
    {
        window->setRootViewController(nullptr);
        session.reset();
        installedEnvironment.reset();
        ui::Storyboard::removeAll();
    }

    // The alert the screen shows, if any.
    ui::AlertController* alert() const { return dynamic_cast<ui::AlertController*>(screen->presentedViewController()); }

    std::vector<std::string> offlineAlerts;
    Ref<ui::Window> window = ui::Window::create();
    Ref<ui::ViewController> root = base::makeRef<ui::ViewController>();
    // Held here as well as by its presenter, so a test can still ask it for an alert after a
    // successful sign-in has closed it.
    Ref<shell::screens::LMUserAuthVC> screen;
};

TEST_F(SignInScreenTest, GoogleAnswers)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool signedIn;
    };
    // All cases use the one screen, which a failed answer leaves open. The first body holds a good
    // token but as a bare object, and still counts as a failure: the token is taken only from an
    // array.
    const Case cases[] = {
        { "object without the array", 200, R"({"access_token": "bearer-1"})", false },
        { "empty token", 200, R"([{"access_token": ""}])", false },
        { "server error", 500, R"({"error": "down"})", false },
        // Last: signing in closes the screen.
        { "token in an array", 200, R"([{"access_token": "bearer-1"}])", true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)credentials.removeToken("userNewAccessToken");
        auto route = FakeRoute::json("POST", "/apiv2/auth/google", c.body, c.status);
        // Ends the connection with each answer, so the next case starts on a new one.
        route.headers.emplace_back("Connection", "close");
        service.addRoute(route);
        screen->signInWithGoogleToken("id-token");
        // A failure ends this wait with an alert and a success with a stored token. Both must be
        // absent at the start of a pass, hence the token removed above and the alert dismissed
        // below; a leftover would end the wait before the answer came.
        ASSERT_TRUE(loop.runUntil([&] { return alert() || credentials.token("userNewAccessToken"); }));
        loop.advance(1);
        EXPECT_EQ(c.signedIn, !root->presentedViewController());
        // A failure must leave no entry at all: for the empty token, a stored empty string would
        // not equal the expected nullopt.
        EXPECT_EQ(c.signedIn ? std::optional<std::string>("bearer-1") : std::nullopt,
            credentials.token("userNewAccessToken"));
        if (!c.signedIn) {
            ASSERT_TRUE(alert());
            EXPECT_EQ("Google Login Error", alert()->alertTitle());
            screen->presentedViewController()->dismiss(false);
        }
        auto requests = service.requestsTo("POST", "/apiv2/auth/google");
        ASSERT_FALSE(requests.empty());
        // The last request is this pass's own, even if those of earlier passes are still listed.
        EXPECT_EQ((base::Json { { "googleToken", "id-token" } }), base::parseJson(requests.back().body).value());
        EXPECT_FALSE(requests.back().header("Authorization"));
    }
}

// One failed call is reported twice by different routes: the environment's presenter hears
// "Error", and the screen then shows its own login alert. The request must never reach the
// service.
TEST_F(SignInScreenTest, OfflineShowsTheOfflineAlertThenTheFailure)
{
    reachability.setForcedStatus(false);
    screen->signInWithGoogleToken("id-token");
    loop.runUntilIdle();
    EXPECT_EQ(std::vector<std::string> { "Error" }, offlineAlerts);
    ASSERT_TRUE(alert());
    EXPECT_EQ("Google Login Error", alert()->alertTitle());
    EXPECT_TRUE(service.requestsTo("POST", "/apiv2/auth/google").empty());
}

// Without the web service or a Google client the screen says which is missing, and so does Google's button,
// which then starts nothing.
TEST_F(SignInScreenTest, SaysWhatIsNotSetUp)
{
    struct Case {
        const char* name;
        base::Json values;
        // A phrase of the note and of the button's alert; empty when sign-in can be tried.
        const char* missing;
    };
    // Each case adds settings to the one before, so the missing part moves from the web service to
    // the Google client and then to nothing. With neither set up, the phrase looked for is the web
    // service's.
    const Case cases[] = {
        { "nothing", base::Json::object(),
            "needs the Vantor web service, and none is set up. Set its address as "
            "\"api_base_url\" in remote-config.json in the Vantor data folder." },
        { "web service only", { { "api_base_url", service.baseUrl() + "/" } },
            "needs a Google client, and none is set up. Set \"google_client_id\", \"google_authorization_url\" and "
            "\"google_token_url\" in remote-config.json" },
        { "both",
            { { "api_base_url", service.baseUrl() + "/" }, { "google_client_id", "client" },
                { "google_authorization_url", service.baseUrl() + "/auth" },
                { "google_token_url", service.baseUrl() + "/token" } },
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so settings from one cannot leak into the next.
        remoteConfig = testing_support::remoteConfigWithDefaults(home.path() / c.name, c.values);
        installEnvironment(nullptr);
        cloud::GoogleSignIn google({ remoteConfig.get(), &credentials, session.get() });
        // Closes the previous screen, at first the fixture's, so the root can present a new one
        // made under this case's configuration.
        root->dismiss(false);
        screen = shell::screens::LMUserAuthVC::instantiate();
        screen->googleSignIn = &google;
        root->present(screen, false);
        loop.runUntilIdle();
        std::string missing = c.missing;
        auto& setup = viewById<ui::Label>(*screen, "lblSetup");
        EXPECT_EQ(missing.empty(), setup.isHidden());
        // Stops before the button here, since with everything set up a press would begin a
        // sign-in.
        if (missing.empty()) {
            EXPECT_FALSE(screen->setupProblem());
            continue;
        }
        EXPECT_NE(setup.text().find(missing), std::string::npos) << setup.text();
        screen->onGoogle();
        loop.runUntilIdle();
        ASSERT_TRUE(alert());
        EXPECT_EQ("Sign-in Not Set Up", alert()->alertTitle());
        EXPECT_NE(alert()->message().value_or("").find(missing), std::string::npos);
        // In the second case the service's address is known, so this shows that the button held
        // back, not that there was nowhere to send to.
        EXPECT_TRUE(service.requests().empty());
    }
}

} // namespace
