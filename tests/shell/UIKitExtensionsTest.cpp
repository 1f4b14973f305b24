/*
 * Checks the shell's view helpers, alerts, sharing and named colours against real toolkit objects.
 * The fixture tests put a root screen in a visible window on a manual clock, present or dismiss
 * something, call settle() and then read what is presented. The plain tests need no window. The
 * application, main screen and colour catalogue are shared across tests, so state left in them is
 * reset around the checks that depend on it.
 */
#include "shell/UIKitExtensions.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/text/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ShareSheet.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Window.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/AppDelegate.h"
#include "shell/EditionConstants.h"
#include "shell/LaunchServices.h"
#include "shell/MNAppData.h"
#include "shell/NamedColors.h"
#include "tests/support/TempHome.h"

namespace {

using namespace shell;

// A visible window with a root screen on a manual clock, and the application forgotten afterwards.
class ShellScreenTest : public testing::Test {
protected:
    // The window gets its root before it becomes key and visible, and the loop is then drained, so
    // a test body starts with no start-up work still waiting.
    ShellScreenTest()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        loop.runUntilIdle();
    }
    // This body runs before the members are destroyed, so the window, root and loop still exist
    // while the application lets go of them. The screen goes back to the phone configuration
    // because a test may have switched it to the pad.
    ~ShellScreenTest() override
    {
        ui::Application::shared().reset();
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
    }

    // Moves the manual clock on by 2 without any real waiting, letting work queued or timed on the
    // loop run. Call it after presenting, dismissing or tapping and before checking the outcome.
    void settle() { loop.advance(2); }

    // The app's data over a bundle of the test's own, with no fonts and no remote values.
    AppData::Environment appEnvironment()
    {
        // Creates the folder and its Info.json. The returned path is not kept, so bundlePath below
        // has to spell out the same "bundle" folder under the home.
        shell_testing::makeBundle(home.path());
        AppData::Environment environment;
        environment.bundlePath = home.path() / "bundle";
        // The environment points at the fixture's own stores. An AppData local to a test body is
        // destroyed before the fixture, so these pointers stay valid for its whole life.
        environment.credentials = &credentials;
        environment.remoteConfig = &remoteConfig;
        // No installed font: the groups hold only the bundle's.
        struct NoInstalledFonts final : AppData::Fonts {
            std::vector<std::string> fontFamilyNames() override { return {}; }
        };
        environment.fonts = std::make_shared<NoInstalledFonts>();
        return environment;
    }

    // Declaration order matters here: the loop is built on the clock, scopedLoop on the loop, and
    // both stores take their paths from home. Destruction runs in reverse, so the window and root
    // go while the loop is still in place.
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    cloud::Credentials credentials { home.path() / "credentials.json" };
    // The fixture never writes none.json, so this configuration starts without default values.
    cloud::RemoteConfig remoteConfig { { home.path() / "none.json", home.path() / "remote-config.json" } };
    Ref<ui::Window> window = ui::Window::create();
    Ref<ui::ViewController> root = base::makeRef<ui::ViewController>();
};

TEST(UIKitExtensionsTest, Nudge)
{
    struct Case {
        LMNudgeDirection direction;
        gfx::Point expected;
    };
    // The y axis grows downwards: from (100, 100) a nudge of 1 up gives (100, 99) and one down
    // gives (100, 101). The other coordinate must not change.
    const Case cases[] = {
        { LMNudgeDirection::left, { 99, 100 } },
        { LMNudgeDirection::right, { 101, 100 } },
        { LMNudgeDirection::up, { 100, 99 } },
        { LMNudgeDirection::down, { 100, 101 } },
    };
    for (auto& c : cases) {
        // A fresh view for each case keeps one nudge from adding to the previous one.
        ui::View view;
        view.setCenter({ 100, 100 });
        nudge(view, c.direction, 1);
        EXPECT_EQ(c.expected, view.center()) << view.center().toString();
    }
}

TEST(UIKitExtensionsTest, EmptyMessageIsTheBackgroundLabel)
{
    auto list = ui::CollectionView::create({ 0, 0, 300, 500 }, ui::CollectionViewFlowLayout::create());
    setEmptyMessage(*list, "Sorry, No results found.\n\nRefine your search and try again.");
    // The message is looked up as the list's background view; the cast gives null if that is
    // missing or is some other kind of view.
    auto* label = dynamic_cast<ui::Label*>(list->backgroundView());
    ASSERT_TRUE(label);
    EXPECT_EQ("Sorry, No results found.\n\nRefine your search and try again.", label->text());
    // By the UIKit convention zero lines means no limit, which this message needs because it holds
    // a blank line and two sentences.
    EXPECT_EQ(0u, label->numberOfLines());
    EXPECT_EQ(text::TextAlignment::Center, label->textAlignment());
    EXPECT_EQ(18, label->font().pointSize());
    EXPECT_EQ(NamedColors::app_white(), label->textColor());
    // The label may not be wider than the 300 wide list it sits behind.
    EXPECT_LE(label->frame().size.width, 300);
}

TEST(UIKitExtensionsTest, NoWindowMeansZeroInsetsAndPortrait)
{
    // Forgets windows registered by earlier tests, so both functions have to take their no-window
    // path.
    ui::Application::shared().reset();
    EXPECT_EQ(gfx::EdgeInsets {}, applicationSafeAreaInsets());
    EXPECT_EQ(ui::InterfaceOrientation::Portrait, currentInterfaceOrientation());
}

TEST_F(ShellScreenTest, DismissAllClosesTheChainFromTheTop)
{
    auto first = base::makeRef<ui::ViewController>();
    auto second = base::makeRef<ui::ViewController>();
    root->present(first, false);
    first->present(second, false);
    settle();
    // Confirms the chain root, first, second really stands; otherwise the checks after dismissAll
    // would pass without anything having been closed.
    ASSERT_EQ(second.get(), first->presentedViewController());

    dismissAll(*root, false);
    settle();
    EXPECT_FALSE(root->presentedViewController());
    // Checking first as well as root shows that the inner link was undone too, not just the outer
    // one.
    EXPECT_FALSE(first->presentedViewController());
}

TEST_F(ShellScreenTest, TopViewController)
{
    // A null start gives null, and a screen that presents nothing is its own top.
    EXPECT_EQ(nullptr, MiniAppDelegate::topViewController(nullptr));
    EXPECT_EQ(root.get(), MiniAppDelegate::topViewController(root.get()));

    auto inner = base::makeRef<ui::ViewController>();
    auto pushed = base::makeRef<ui::ViewController>();
    auto navigation = base::makeRef<ui::NavigationController>(inner);
    navigation->pushViewController(pushed, false);
    root->present(navigation, false);
    settle();
    // The search passes through both kinds of nesting: from root to the navigation controller it
    // presents, then to that controller's last pushed screen. Neither the navigation controller
    // nor inner is the answer.
    EXPECT_EQ(pushed.get(), MiniAppDelegate::topViewController(root.get()));
}

TEST_F(ShellScreenTest, PresentAdaptively)
{
    auto onPhone = base::makeRef<ui::ViewController>();
    presentAdaptively(*root, onPhone);
    settle();
    EXPECT_EQ(onPhone.get(), root->presentedViewController());
    // On a phone the helper leaves the presentation style at Automatic; only the pad half below
    // expects a changed style.
    EXPECT_EQ(ui::ModalPresentationStyle::Automatic, onPhone->modalPresentationStyle());
    // Root has to be free again before the second presentation, or onPad would meet a screen that
    // is still presenting onPhone.
    root->dismiss(false);
    settle();

    // The screen is switched before the call so that the helper sees a pad; the fixture's
    // destructor switches it back.
    ui::Screen::main().configure(ui::Screen::Configuration::pad());
    auto onPad = base::makeRef<ui::ViewController>();
    presentAdaptively(*root, onPad);
    settle();
    EXPECT_EQ(ui::ModalPresentationStyle::OverCurrentContext, onPad->modalPresentationStyle());
    EXPECT_EQ(ui::ModalTransitionStyle::CrossDissolve, onPad->modalTransitionStyle());
}

TEST_F(ShellScreenTest, AlertRequestsBecomeToolkitAlerts)
{
    int okTaps = 0;
    AlertRequest request;
    request.title = "Title";
    request.message = "Message";
    // An action may come without a handler. This one is checked only for its title and style and
    // is not performed.
    request.actions.push_back({ "No", AlertRequest::Action::Style::Destructive, nullptr });
    // The handler captures okTaps by reference, so the counter must outlive the alert; it is
    // declared first for that reason.
    request.actions.push_back({ "OK", AlertRequest::Action::Style::Default, [&] { ++okTaps; } });
    // Without a presenting screen the call reports false. The request is passed as it stands and
    // is used again for the successful call on the next line.
    EXPECT_FALSE(presentAlertController(nullptr, request));
    ASSERT_TRUE(presentAlertController(root.get(), request));
    settle();

    auto* alert = dynamic_cast<ui::AlertController*>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Title", alert->alertTitle());
    EXPECT_EQ("Message", alert->message());
    ASSERT_EQ(2u, alert->actions().size());
    // Actions keep the order of the request, so index 0 is "No" and index 1 is "OK".
    EXPECT_EQ("No", alert->actions()[0]->title());
    EXPECT_EQ(ui::AlertActionStyle::Destructive, alert->actions()[0]->style());
    alert->performAction(*alert->actions()[1]);
    // The tap's handler is counted only after the loop has run, so a handler called late is still
    // seen, and one called twice would fail the check.
    settle();
    EXPECT_EQ(1, okTaps);
}

TEST_F(ShellScreenTest, InterfaceStyleReachesTheApplicationsWindows)
{
    // Set before the AppData is built: its construction alone must carry the system's dark style
    // into the window's override.
    ui::Screen::main().setSystemInterfaceStyle(ui::InterfaceStyle::Dark);
    AppData appData(appEnvironment());
    EXPECT_EQ(ui::InterfaceStyle::Dark, window->overrideUserInterfaceStyle());

    EXPECT_TRUE(appData.setInterfaceStyle(LM_INTERFACE_STYLE::_LIGHT));
    // The system style is still dark at this point, so a light effective style proves that the
    // chosen style wins over it.
    EXPECT_EQ(ui::InterfaceStyle::Light, window->effectiveInterfaceStyle());
    // The system style belongs to the shared screen, so it is put back to light for the tests that
    // follow.
    ui::Screen::main().setSystemInterfaceStyle(ui::InterfaceStyle::Light);
}

TEST_F(ShellScreenTest, PermissionAlertShowsOnTheWindowsTopScreen)
{
    AppData appData(appEnvironment());

    MiniAppDelegate::Environment delegateEnvironment;
    // The delegate gets a plain pointer. appData is declared earlier in this body, so it is
    // destroyed after the local delegate reference.
    delegateEnvironment.appData = &appData;
    auto delegate = std::make_shared<AppDelegate>(std::move(delegateEnvironment));
    delegate->setupAppConstants();
    delegate->showNotificationPermissionAlert(cloud::AuthorizationStatus::Denied);
    // The delegate has no window yet, so the first request must leave root presenting nothing.
    EXPECT_FALSE(root->presentedViewController());

    auto top = base::makeRef<ui::ViewController>();
    root->present(top, false);
    settle();
    delegate->setWindow(window);
    delegate->showNotificationPermissionAlert(cloud::AuthorizationStatus::Denied);
    settle();
    // The alert is expected on top, the screen root is already presenting, which shows that the
    // delegate starts at the window's root and goes to the uppermost screen.
    auto* alert = dynamic_cast<ui::AlertController*>(top->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Get the most out of Vantor, turn on notifications", alert->alertTitle());
}

TEST_F(ShellScreenTest, ShareAppLinks)
{
    // The defaults file is written before the configuration that names it is built. That local
    // configuration hides the fixture's member of the same name, which has no store host.
    shell_testing::writeJson(home.path() / "defaults.json.in", { { "app_store_host", "apps.example.com" } });
    cloud::RemoteConfig remoteConfig({ home.path() / "defaults.json.in", home.path() / "remote-config.json" });
    // mAppStoreID outlives this test, so its value is saved before being replaced.
    auto previousStoreId = mAppStoreID;
    mAppStoreID = "6449031562";
    EXPECT_EQ("https://apps.example.com/us/app/id6449031562", MNAppData::appLink(LM_APP_TARGET::_VANTOR, remoteConfig));
    EXPECT_EQ("https://orvane.com", MNAppData::appLink(LM_APP_TARGET::_LUMETTO, remoteConfig));
    EXPECT_EQ("https://orvane.com/meme", MNAppData::appLink(LM_APP_TARGET::_Jestora, remoteConfig));

    auto anchor = base::makeRef<ui::View>();
    MNAppData::shareApp(*root, anchor, LM_APP_TARGET::_VANTOR, remoteConfig);
    settle();
    auto* sheet = dynamic_cast<ui::ShareSheet*>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(1u, sheet->items().size());
    EXPECT_EQ(ui::ShareItem::Kind::Link, sheet->items()[0].kind);
    EXPECT_EQ("https://apps.example.com/us/app/id6449031562", sheet->items()[0].text);
    // The sheet is dismissed first so that root can present again and the alert read further down
    // cannot be confused with it.
    root->dismiss(false);
    settle();

    // Without a store host there is no link to share, and the user is told where it is set.
    cloud::RemoteConfig unconfigured({ home.path() / "none.json", home.path() / "remote-config.json" });
    // The store id is still set here, so the missing host alone is enough to leave the result
    // empty.
    EXPECT_FALSE(MNAppData::appLink(LM_APP_TARGET::_VANTOR, unconfigured));
    MNAppData::shareApp(*root, anchor, LM_APP_TARGET::_VANTOR, unconfigured);
    settle();
    auto* alert = dynamic_cast<ui::AlertController*>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Store Not Set Up", alert->alertTitle());
    mAppStoreID = previousStoreId;
}

TEST(NamedColorsTest, CatalogueColoursAndFallbacks)
{
    // Clears colours set by other tests; the same call at the end removes the one set here.
    ui::ColorCatalog::shared().reset();
    ui::ColorCatalog::shared().setColor("catalogued", ui::DynamicColor(gfx::Color(1, 0, 0), gfx::Color(0, 0, 1)));
    // The catalogue wins over the fallback: the red and blue pair comes back, not white.
    EXPECT_EQ(ui::DynamicColor(gfx::Color(1, 0, 0), gfx::Color(0, 0, 1)),
        NamedColors::resolve("catalogued", ui::DynamicColor(gfx::Color::white())));
    EXPECT_EQ(ui::DynamicColor(gfx::Color::white()), NamedColors::resolve("missing", gfx::Color::white()));
    // With neither a catalogue entry nor a fallback the result is empty, so callers have to handle
    // a colour that is not there.
    EXPECT_FALSE(NamedColors::resolve("missing", std::nullopt));
    ui::ColorCatalog::shared().reset();
}

// Every named colour the screens use is in the bundle, with a light and a dark value.
TEST(NamedColorsTest, BundleCatalogueHasEveryNamedColour)
{
    ui::ColorCatalog::shared().reset();
    // Each row pairs a catalogue name with the address of the accessor that should return it. The
    // names are matched as strings, so odd spellings have to agree with the bundle exactly. A new
    // named colour is covered only once it has a row here.
    const std::pair<const char*, const std::optional<ui::DynamicColor>& (*)()> colours[] = {
        { "mainBackground", &NamedColors::mainBackground },
        { "graphicBackground", &NamedColors::graphicBackground },
        { "app_white", &NamedColors::app_white },
        { "app_black", &NamedColors::app_black },
        { "app_bright_gree", &NamedColors::app_bright_gree },
        { "textWhite", &NamedColors::textWhite },
        { "text_subtool_highlight", &NamedColors::text_subtool_highlight },
        { "text_subtool_default", &NamedColors::text_subtool_default },
        { "textLightWhite", &NamedColors::textLightWhite },
        { "text_alignment_background", &NamedColors::text_alignment_background },
        { "selected_border", &NamedColors::selected_border },
        { "edit_text_tool_default", &NamedColors::edit_text_tool_default },
        { "edit_text_tool_highlight", &NamedColors::edit_text_tool_highlight },
        { "ai_text_placholder", &NamedColors::ai_text_placholder },
        { "borderBlue", &NamedColors::borderBlue },
        { "borderGray", &NamedColors::borderGray },
    };
    for (auto& [name, constant] : colours) {
        SCOPED_TRACE(name);
        auto catalogued = ui::ColorCatalog::shared().color(name);
        ASSERT_TRUE(catalogued);
        // A fixed colour would have no separate dark value, so it fails even though the name was
        // found.
        EXPECT_FALSE(catalogued->isFixed());
        // Ties the accessor to its name: one that looked up another entry or fell back to a
        // different colour would not match.
        EXPECT_EQ(catalogued, constant());
    }
}

} // namespace

// Rows over the graphic background title themselves in plain white, so that background stays dark in both
// appearances.
TEST(NamedColorsTest, GraphicBackgroundCarriesWhiteTitles)
{
    ui::ColorCatalog::shared().reset();
    // NamedColors needs no qualifier here although the unnamed namespace is closed, because its
    // using-directive also reaches the enclosing scope.
    auto background = NamedColors::graphicBackground();
    ASSERT_TRUE(background);
    for (auto colour : { background->light, background->dark }) {
        // The Rec. 709 weights add up to 1, so white gives 1 and black 0, with green counting
        // most. A grey of 0.2 in every channel gives 0.2 and passes, while one of 0.3 gives 0.3
        // and fails the limit below.
        double luminance = 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
        EXPECT_LT(luminance, 0.25) << colour.red << " " << colour.green << " " << colour.blue;
    }
}
