/*
 * Puts windows, colours, the application and the main screen through their public calls and checks
 * what comes out. The WindowTest cases show a screen in the fixture's window, change the style or
 * send input, then read views and the shared event log. A style is either an override on the
 * window or the system's, and from there it travels to the current style, the screens, the
 * observing views and the dynamic backgrounds. Application, Screen::main(), TraitCollection and
 * ColorCatalog::shared() outlive a single test, so several tests set them back by hand, and that
 * clean-up has to stay.
 */
#include "platform/ui/window/Window.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Device.h"
#include "platform/ui/window/DynamicBackground.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/TempHome.h"

namespace ui::testing {
namespace {

    using WindowTest = ScreenTest;

    // A view that keeps a layer colour and resolves it again when the style changes.
    class StyledView final : public View, public InterfaceStyleObserver {
    public:
        // The stored background is a plain colour, so it goes stale at a style change and has to
        // be resolved again here. resolved() is given no style, so the black expected below comes
        // out only if the new current style is in force before observers are called.
        void interfaceStyleDidChange(InterfaceStyle previous) override
        {
            previousStyles.push_back(previous);
            setBackgroundColor(DynamicColor::systemBackground().resolved());
        }
        std::vector<InterfaceStyle> previousStyles;
    };

    TEST_F(WindowTest, OverrideStyleReachesScreensViewsAndDrawing)
    {
        auto screen = make("a");
        show(screen);
        auto styled = base::makeRef<StyledView>();
        screen->view().addSubview(styled);
        auto label = Label::create({ 0, 0, 40, 20 });
        label->setText("HIox");
        label->setTextColor(DynamicColor(gfx::Color(1, 0, 0), gfx::Color(0, 0, 1)));
        screen->view().addSubview(label);

        // One override has to reach three kinds of listener: the screen through its log, the
        // observing view through its callback, and the label, which is only marked for drawing.
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Dark);
        EXPECT_EQ(window->effectiveInterfaceStyle(), InterfaceStyle::Dark);
        EXPECT_EQ(TraitCollection::currentStyle(), InterfaceStyle::Dark) << "the key window sets the current style";
        // Comparing the whole log shows that the change was announced exactly once and that
        // showing the screen left no entry in it.
        EXPECT_EQ(*log, (EventLog { "a.styleChanged" }));
        EXPECT_EQ(screen->previousStyle, InterfaceStyle::Light);
        EXPECT_EQ(styled->backgroundColor(), gfx::Color::black());
        EXPECT_TRUE(label->layer().needsDisplay()) << "dynamic colours resolve on the next draw";

        window->setOverrideUserInterfaceStyle(InterfaceStyle::Dark);
        EXPECT_EQ(log->size(), 1u) << "no change, no calls";
    }

    TEST_F(WindowTest, DynamicBackgroundsFollowTheStyleUntilReplaced)
    {
        auto screen = make("a");
        show(screen);
        auto followed = View::create();
        auto replaced = View::create();
        screen->view().addSubview(followed);
        screen->view().addSubview(replaced);
        DynamicColor color(gfx::Color(1, 0, 0), gfx::Color(0, 0, 1));
        // set() paints at once and goes on following: both views are red in the light style before
        // anything changes.
        DynamicBackground::set(*followed, color);
        DynamicBackground::set(*replaced, color);
        EXPECT_EQ(followed->backgroundColor(), gfx::Color(1, 0, 0));
        // A plain colour set on the view ends the following, so this view has to stay white
        // through the changes below, while the other goes red, blue, red.
        replaced->setBackgroundColor(gfx::Color::white());
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Dark);
        EXPECT_EQ(followed->backgroundColor(), gfx::Color(0, 0, 1));
        EXPECT_EQ(replaced->backgroundColor(), gfx::Color::white()) << "a colour set directly since wins";
        // Changing back shows that following lasts longer than one change.
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Light);
        EXPECT_EQ(followed->backgroundColor(), gfx::Color(1, 0, 0));
    }

    TEST_F(WindowTest, ScreensCoveredDuringAStyleChangeComeBackInTheNewStyle)
    {
        auto covered = make("covered");
        auto navigation = base::makeRef<NavigationController>(covered);
        show(navigation);
        auto followed = View::create();
        covered->view().addSubview(followed);
        DynamicColor color(gfx::Color(1, 0, 0), gfx::Color(0, 0, 1));
        DynamicBackground::set(covered->view(), color);
        DynamicBackground::set(*followed, color);
        // Pushed without animation, so the covered view has left the window by the next line. The
        // style then changes while neither it nor its subview hangs in the window's tree, and both
        // have to catch up when the pop brings them back.
        navigation->pushViewController(make("top"), false);
        ASSERT_FALSE(covered->view().superview()) << "the covered screen's view is out of the window";
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Dark);
        navigation->popViewController(false);
        EXPECT_EQ(covered->view().backgroundColor()->toString(), gfx::Color(0, 0, 1).toString());
        EXPECT_EQ(followed->backgroundColor()->toString(), gfx::Color(0, 0, 1).toString());
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Light);
        EXPECT_EQ(followed->backgroundColor()->toString(), gfx::Color(1, 0, 0).toString())
            << "it still follows, once in the window again";
    }

    // A dark desktop: the first window's screens are built before it is shown, and their dynamic backgrounds
    // take the window's style then, and follow it afterwards.
    TEST(WindowFirstScreenTest, ScreensBuiltBeforeTheFirstWindowIsShownTakeItsStyle)
    {
        // Declared first and so destroyed last: the root controller is still alive at the end of
        // the test and is released while the loop exists.
        ManualMainLoop loop;
        // The current style and the system style differ on purpose. The root's background is set
        // while Light is current, so black in the first step shows that the window's own style was
        // taken over when it was shown.
        TraitCollection::setCurrentStyle(InterfaceStyle::Light);
        Screen::main().setSystemInterfaceStyle(InterfaceStyle::Dark);
        auto window = Window::create();
        auto root = base::makeRef<ViewController>();
        DynamicBackground::set(root->view(), DynamicColor::systemBackground());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        struct Step {
            InterfaceStyle override;
            gfx::Color background;
        };
        const Step steps[] = {
            { InterfaceStyle::Unspecified, gfx::Color::black() },
            { InterfaceStyle::Light, gfx::Color::white() },
            { InterfaceStyle::Dark, gfx::Color::black() },
        };
        for (const auto& step : steps) {
            // The trace carries the enum's number, which tells the failing step apart in the
            // output.
            SCOPED_TRACE(static_cast<int>(step.override));
            window->setOverrideUserInterfaceStyle(step.override);
            EXPECT_EQ(root->view().backgroundColor(), step.background);
        }
        // The window goes before the application is reset, and both styles return to Light, which
        // other tests here take as their starting point.
        window = nullptr;
        Application::shared().reset();
        Screen::main().setSystemInterfaceStyle(InterfaceStyle::Light);
        TraitCollection::setCurrentStyle(InterfaceStyle::Light);
    }

    TEST_F(WindowTest, UnspecifiedFollowsTheSystemStyleWhenTheAppBecomesActive)
    {
        auto screen = make("a");
        show(screen);
        EXPECT_EQ(window->effectiveInterfaceStyle(), InterfaceStyle::Light);
        // The variable matters only while becomeActive() runs: the style read then is still Dark
        // after the variable is removed. No override is set on the window at this point, so the
        // system's style shows through.
        setenv("VANTOR_INTERFACE_STYLE", "dark", 1);
        Application::shared().becomeActive();
        unsetenv("VANTOR_INTERFACE_STYLE");
        EXPECT_EQ(window->effectiveInterfaceStyle(), InterfaceStyle::Dark);
        EXPECT_EQ(*log, (EventLog { "a.styleChanged" }));
        window->setOverrideUserInterfaceStyle(InterfaceStyle::Light);
        EXPECT_EQ(window->effectiveInterfaceStyle(), InterfaceStyle::Light) << "an override wins over the system";
    }

    TEST_F(WindowTest, KeysAndTextGoToTheFirstResponderInThisWindowOnly)
    {
        auto field = TextField::create({ 0, 0, 100, 30 });
        // The field hangs directly in the window, as text input needs no screen. Being in the
        // window is not enough, though: text is refused until the field becomes first responder.
        window->addSubview(field);
        EXPECT_FALSE(window->sendText("x")) << "nothing takes text yet";
        field->becomeFirstResponder();
        EXPECT_EQ(window->activeTextInput(), field.get());
        EXPECT_TRUE(window->sendText("ab"));
        // Keys take the same path as text: "ab" less one backspace leaves "a".
        EXPECT_TRUE(window->sendKeyEvent({ Key::Backspace }));
        EXPECT_EQ(field->text(), "a");

        // The field is still first responder in the fixture's window, so a second window has to
        // answer with no input and refuse the text.
        auto other = Window::create();
        EXPECT_EQ(other->activeTextInput(), nullptr);
        EXPECT_FALSE(other->sendText("c"));
        field->resignFirstResponder();
    }

    TEST(WindowLifetimeTest, ATouchOnTheEmptyWindowDoesNotKeepItAlive)
    {
        ManualMainLoop loop;
        WeakRef<Window> weak;
        {
            auto window = Window::create();
            weak = window;
            // No subview lies under the touch, so only the window itself can take it. The same
            // touch id begins and ends, which makes a complete touch before the window is let go.
            window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, loop.now());
            window->sendTouches({ { 1, TouchPhase::Ended, { 10, 10 } } }, loop.now());
        }
        // The inner scope held the test's only strong reference. Anything that still kept the
        // touched window alive would stop the weak one from expiring.
        EXPECT_TRUE(weak.expired());
    }

    TEST(ColorCatalogTest, LoadsNamedColoursWithLightAndDarkValues)
    {
        testing_support::TempHome home;
        auto path = home.path() / "Colors.json";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before loadFile() reads it.
        std::ofstream(path)
            << R"({ "app_black": "#000000", "selected_border": { "light": "#04D9DE", "dark": "#FFFFFF80" },
        "short": "#fa0" })";
        auto& catalog = ColorCatalog::shared();
        // Emptied before and after, because the catalog is shared: names loaded elsewhere must not
        // count here, nor these later.
        catalog.reset();
        auto loaded = catalog.loadFile(path);
        ASSERT_TRUE(loaded.hasValue()) << loaded.error().toString();
        // Names are counted, not colours: the light and dark pair is one of the three.
        EXPECT_EQ(loaded.value(), 3u);
        // A single value serves both styles, the same as a DynamicColor made from one colour.
        EXPECT_EQ(catalog.color("app_black"), DynamicColor(gfx::Color::fromRGBA8(0, 0, 0)));
        auto border = catalog.color("selected_border");
        ASSERT_TRUE(border);
        // Hex pairs read as red, green, blue: 04, D9, DE give 4, 217, 222. A fourth pair is the
        // alpha, so the 80 of the dark value gives 128.
        EXPECT_EQ(border->resolved(InterfaceStyle::Light), gfx::Color::fromRGBA8(4, 217, 222));
        EXPECT_EQ(border->resolved(InterfaceStyle::Dark), gfx::Color::fromRGBA8(255, 255, 255, 128));
        // Each digit of the short form is doubled: fa0 stands for ffaa00, which is 255, 170, 0.
        EXPECT_EQ(catalog.color("short")->light, gfx::Color::fromRGBA8(255, 170, 0));
        EXPECT_FALSE(catalog.color("no_such_colour")) << "unknown names give none, for the caller's fallback";
        EXPECT_EQ(catalog.color("no_such_colour", gfx::Color::white()), DynamicColor(gfx::Color::white()));
        catalog.reset();
    }

    TEST(ColorCatalogTest, MalformedFilesAreRefusedWhole)
    {
        testing_support::TempHome home;
        struct Case {
            const char* name;
            const char* json;
            const char* message;
        };
        // The "bad hex" file holds a valid "good" beside its bad entry. The good one must not be
        // kept either, since a file is taken whole or not at all.
        const Case cases[] = {
            { "not an object", "[1, 2]", "must be an object" },
            { "bad hex", R"({ "good": "#fff", "bad": "#12" })", "\"bad\"" },
            { "dark not text", R"({ "bad": { "light": "#fff", "dark": 3 } })", "\"bad\"" },
            { "not json", "{", "" },
        };
        auto& catalog = ColorCatalog::shared();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            catalog.reset();
            auto path = home.path() / "Colors.json";
            std::ofstream(path, std::ios::trunc) << c.json;
            auto loaded = catalog.loadFile(path);
            // Stops the test if a file is accepted, as error() is read on the next line.
            ASSERT_FALSE(loaded.hasValue());
            EXPECT_NE(loaded.error().toString().find(c.message), std::string::npos) << loaded.error().toString();
            EXPECT_FALSE(catalog.color("good"));
        }
        catalog.reset();
    }

    // Writes each callback into one list, so a single comparison checks the order across different
    // callbacks as well as their number.
    class RecordingAppDelegate final : public ApplicationDelegate {
    public:
        std::vector<std::string> events;
        bool didFinishLaunching(Application&, const LaunchOptions& options) override
        {
            events.push_back(options.contains(Application::kLaunchOptionsUrlKey) ? "launch with url" : "launch");
            return true;
        }
        void didBecomeActive(Application&) override { events.push_back("active"); }
        void willResignActive(Application&) override { events.push_back("resign"); }
        bool openUrl(Application&, const std::string& url) override
        {
            events.push_back("open " + url);
            return true;
        }
        void didReceiveMemoryWarning(Application&) override { events.push_back("memory"); }
    };

    TEST_F(WindowTest, ApplicationLifeCycleReachesTheDelegateAndObservers)
    {
        auto delegate = base::makeRef<RecordingAppDelegate>();
        auto& application = Application::shared();
        application.setDelegate(delegate);
        int activations = 0;
        // The block refers to a local counter and the centre outlives the test, so the observer
        // has to be removed before the end.
        auto observer = base::NotificationCenter::defaultCenter().addObserver(
            Application::kDidBecomeActiveNotification, [&](const base::Notification&) { ++activations; });
        LaunchOptions options;
        options[Application::kLaunchOptionsUrlKey] = std::string("vantorphotoeditor://edit?url=a");
        // Launching with a URL gives three calls in this order: launch, active, then the opening
        // of the URL.
        EXPECT_TRUE(application.launch(options));
        application.resignActive();
        // The second call changes nothing: the delegate's list holds one "resign".
        application.resignActive();
        auto screen = make("a");
        show(screen);
        // Offscreen memory kept for reuse goes with a memory warning.
        gfx::BitmapContext::createWithPixels({ 256, 256 }).valueOrFixme();
        // Counting starts after the first bitmap was made and let go. Its memory could serve the
        // second one of the same size, so a count of 1 shows that the warning emptied the pool.
        auto fresh = gfx::BitmapPool::freshCount.watch();
        application.receiveMemoryWarning();
        gfx::BitmapContext::createWithPixels({ 256, 256 }).valueOrFixme();
        EXPECT_EQ(fresh.count(), 1u);
        EXPECT_EQ(delegate->events,
            (std::vector<std::string> {
                "launch with url", "active", "open vantorphotoeditor://edit?url=a", "resign", "memory" }));
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(application.keyWindow(), window.get());
        EXPECT_EQ(application.windows().size(), 1u);
        base::NotificationCenter::defaultCenter().removeObserver(observer);
    }

    TEST(MainScreenTest, ConfigurationDecidesBoundsScaleIdiomAndOrientation)
    {
        auto& screen = Screen::main();
        screen.configure(Screen::Configuration::pad());
        EXPECT_EQ(screen.bounds(), gfx::Rect(0, 0, 820, 1180));
        EXPECT_EQ(screen.scale(), 2);
        EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
        EXPECT_EQ(screen.orientation(), InterfaceOrientation::Portrait);
        // Only the size changes here; the orientation is derived from it, 1180 being wider than
        // 820 is tall.
        screen.setSize({ 1180, 820 });
        EXPECT_EQ(int(screen.orientation()), 3) << "wider than tall is landscape";
        EXPECT_FALSE(Device::current().model().starts_with("iPhone"));
        // configure() also replaces the size set above, so the bounds are a phone's again.
        screen.configure(Screen::Configuration::phone());
        EXPECT_EQ(screen.bounds().size, gfx::Size(390, 844));
        EXPECT_EQ(screen.scale(), 3);
    }

} // namespace
} // namespace ui::testing
