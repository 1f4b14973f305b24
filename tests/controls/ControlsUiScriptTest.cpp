/*
 * Drives the controls gallery with scripted taps and drags on a headless window, once as a phone
 * and once as a tablet, and saves screenshots along the way. The fixture's constructor prepares
 * the screen size, the scenes, a fake web service with drawn pictures and search answers, and a
 * simple photo chooser, then shows the gallery and creates the script runner. The tests alternate
 * between run, which plays a script and reports its error, and waitForNetwork, which lets answers
 * in before the next screenshot. Much of this setup is process-wide, so the destructor and the
 * registration members undo it after each test.
 */
#include <cstdlib>
#include <filesystem>

#include "ControlsGallery.h"
#include "ControlsTestSupport.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMMainCustomColorPicker.h"
#include "controls/TagLinkLabel.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessOtherWork.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/net/DataTask.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "tests/controls/SearchClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace controls::testing {
namespace {

    // Catalogue art for the searched tabs, drawn here so the screenshots show real thumbnails.
    std::string art(int kind, int index)
    {
        auto bitmap = gfx::BitmapContext::create({ 64, 64 }, 1).value();
        auto& context = bitmap->context();
        // The index shifts the hue by 0.1 and the kind by 0.2, so neighbouring pictures differ.
        // Subtracting the floor keeps only the fraction, which holds the hue between 0 and 1: kind
        // 3 with index 7 gives 1.3, which becomes 0.3.
        double hue = 0.1 * index + 0.2 * kind;
        auto a = gfx::Color::fromHSB(hue - std::floor(hue), 0.8, 0.95);
        auto b = gfx::Color::fromHSB(hue + 0.35 - std::floor(hue + 0.35), 0.7, 0.6);
        switch (kind) {
        case 0:
            context.drawLinearGradient(gfx::Gradient({ a, b }), { 0, 0 }, { 64, 64 });
            break;
        case 1:
            context.setFillColor(a);
            context.fillRect({ 0, 0, 64, 64 });
            context.setFillColor(b);
            for (int y = 0; y < 64; y += 16) {
                // Every second row of dots starts 8 further right: y = 16 gives 1 % 2 * 8 = 8, y =
                // 32 gives 0 again. The last dot of a shifted row starts at 56 and ends exactly at
                // the edge, 64.
                for (int x = (y / 16) % 2 * 8; x < 64; x += 16)
                    context.fillEllipseIn({ double(x), double(y), 8, 8 });
            }
            break;
        case 2:
            for (int y = 0; y < 64; y += 4) {
                // Stripes 4 high: y = 0, 8, 16 leave no remainder and take the second colour, y =
                // 4, 12, 20 take the first.
                context.setFillColor(y % 8 ? a : b.withAlpha(0.8));
                context.fillRect({ 0, double(y), 64, 4 });
            }
            break;
        default:
            context.setFillColor(b);
            context.fillRect({ 0, 0, 64, 64 });
            context.setFillColor(a);
            context.fillEllipseIn({ 12, 12, 40, 40 });
            break;
        }
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        // Built from the whole range, so the zero bytes inside a PNG are kept.
        return std::string(png.begin(), png.end());
    }

    class ControlsUiScriptTest : public ControlsTest, public ::testing::WithParamInterface<const char*> {
    protected:
        ControlsUiScriptTest()
        {
            // Any parameter other than "ipad" gives the phone screen. The screen is configured
            // before the gallery is shown, so the first layout already has the right size.
            bool pad = std::string(GetParam()) == "ipad";
            ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            const char* folder = std::getenv("VANTOR_CONTROLS_SCREENSHOTS");
            // Without the environment variable the pictures go into the temporary home. The
            // parameter is the last folder, so the phone and tablet runs, which use the same file
            // names, don't overwrite each other.
            shots = std::filesystem::path(folder ? folder : (home.path() / "screens").string()) / GetParam();
            std::filesystem::create_directories(shots);
            ui::Storyboard::removeAll();
            registerControlsScenes();
            searchClient = installSearchClient();
            webServiceBase = LMAPIHelperSeam::webServiceBaseUrl().install(service.baseUrl());
            // Search answers hold addresses of the fake service that gave them, and each test has
            // its own service, so answers kept from an earlier test must not be reused.
            LMMainCustomColorPicker::customColorSearchCache().clear();
            setenv("VANTOR_NETWORK", "online", 1);
            // The position in this list is the kind passed to art, so reordering the words changes
            // which drawing a tab shows.
            const char* keywords[] = { "gradient", "pattern", "texture", "background" };
            for (int kind = 0; kind < 4; ++kind) {
                // Builds a JSON array of eight objects whose thumbnail and full picture share one
                // address. The comma goes before each entry but the first, and the closing bracket
                // is added when the search route is registered.
                std::string body = "[";
                for (int index = 0; index < 8; ++index) {
                    auto path = "/art/" + std::string(keywords[kind]) + std::to_string(index) + ".png";
                    service.addRoute(testing_support::FakeRoute::bytes(path, art(kind, index), "image/png"));
                    body += std::string(index ? "," : "") + R"({"thumbnail":")" + service.url(path) + R"(","url":")"
                        + service.url(path) + R"("})";
                }
                service.addRoute(testing_support::FakeRoute::json(
                    "GET", std::string("/apiv2/lumettoAsset/search/") + keywords[kind], body + "]"));
            }
            // Replaces the photo picker with a plain screen holding one button, so a script can
            // choose a photo by tapping #usePhoto. The registration is kept in a member, which
            // holds the replacement for the length of the test.
            photoPicker = LMPhotoPickerSeam::factory().install([](LMPhotoPickerSeam::DidChoose choose) {
                auto chooser = base::makeRef<ui::ViewController>();
                auto use = ui::Button::create(ui::ButtonType::System, { 100, 300, 190, 44 });
                use->setTitle(std::string("Use this photo"));
                use->setAccessibilityIdentifier("usePhoto");
                // The action keeps a plain pointer: a counted reference would make the screen own
                // the button, the button its action and the action the screen, and none would be
                // freed. The button sits in the screen's view, so the screen is there when it is
                // tapped.
                auto* screen = chooser.get();
                use->addAction(
                    [screen, choose](ui::Control&) {
                        auto bitmap = gfx::BitmapContext::create({ 40, 40 }, 1).value();
                        bitmap->context().setFillColor(gfx::Color(0.2, 0.7, 0.4));
                        bitmap->context().fillRect({ 0, 0, 40, 40 });
                        choose(bitmap->makeImage(), "file:///photos/park.png");
                        screen->dismiss(true);
                    },
                    ui::ControlEvent::TouchUpInside);
                chooser->view().setBackgroundColor(gfx::Color::white());
                chooser->view().addSubview(use);
                return chooser;
            });
            gallery = base::makeRef<ControlsGallery>();
            // The addresses must be in place before show, because the gallery starts these loads
            // with its view. They reuse the first four background pictures registered above.
            for (int index = 0; index < 4; ++index)
                gallery->imageUrls.push_back(service.url("/art/background" + std::to_string(index) + ".png"));
            show(gallery);
            // The fake service answers in real time: a script's waits take its answers in.
            requestsInFlight
                = host::installHeadlessOtherUnfinishedWorkForTesting([] { return net::DataTask::unfinishedCount(); });
            runner = std::make_unique<host::UiScriptRunner>(*host, shots);
        }
        ~ControlsUiScriptTest() override
        {
            LMMainCustomColorPicker::customColorSearchCache().clear();
            unsetenv("VANTOR_NETWORK");
            ui::Storyboard::removeAll();
        }

        void run(const std::string& script, const char* name)
        {
            // A failed ASSERT leaves only this helper; the calling test carries on with its next
            // statement.
            auto result = runner->run(script, name);
            ASSERT_TRUE(result.hasValue()) << result.error().toString();
        }

        // Lets the fake service's answers and the thumbnails arrive, then settles the screen.
        void waitForNetwork(size_t requests)
        {
            // The request count comes first, since the loop can also be idle before a request has
            // gone out. Only then does idleness mean the answers were handled, and the manual
            // clock is moved on for the screen to catch up.
            ASSERT_TRUE(service.waitForRequests(requests, testing_support::kIdleTimeLimitSeconds));
            ASSERT_TRUE(testing_support::waitUntilIdle(m_loop));
            host->advance(0.2);
        }

        // Members are destroyed from the bottom up, so the seams are given back and the runner is
        // gone before the fake service and the temporary home they relied on.
        testing_support::TempHome home;
        testing_support::FakeWebService service;
        std::filesystem::path shots;
        Ref<ControlsGallery> gallery;
        std::unique_ptr<host::UiScriptRunner> runner;
        host::HeadlessOtherWorkRegistration requestsInFlight;
        LMAPIHelperSeam::SearchAssetList::Registration searchClient;
        LMAPIHelperSeam::WebServiceBaseUrl::Registration webServiceBase;
        LMPhotoPickerSeam::Factory::Registration photoPicker;
    };

    TEST_P(ControlsUiScriptTest, GalleryTagLineStripSliderAndDraggable)
    {
        // The image cells load their pictures from the web.
        waitForNetwork(4);
        // A hashtag of the tag line, found through the label's own hit test.
        auto* tags = dynamic_cast<TagLinkLabel*>(gallery->view().viewWithAccessibilityIdentifier("tagLine"));
        ASSERT_TRUE(tags);
        // The label lays its text out as it draws.
        host->snapshot();
        std::optional<gfx::Point> love;
        // Walks along the line in steps of 2, a little above its middle, until the hit test names
        // the tag. The tap goes 6 past that first hit, inside the word and not on its edge, and is
        // converted to window coordinates as the host expects.
        for (double x = 0; x < tags->bounds().size.width && !love; x += 2) {
            auto element = tags->elementAtPoint({ x, tags->bounds().midY() - 8 });
            if (element && element->element.text == "love")
                love = tags->convertPointToView({ x + 6, tags->bounds().midY() - 8 }, nullptr);
        }
        ASSERT_TRUE(love);
        host->tap(*love);
        run(R"(
expect "hashtag love"
screenshot 00-hashtag-tapped
wait 0.3
)",
            "tag");
        run(R"(
expect #tagLine
expect "TEXT"
screenshot 01-gallery
drag #toolStrip by -160 0 0.4
wait 1.5
screenshot 02-strip-dragged
drag #curveSlider by 40 0
expect-not "ready"
drag #draggable by 120 60
screenshot 03-slider-and-draggable
)",
            "gallery");
        EXPECT_NE(gallery->view().viewWithAccessibilityIdentifier("status"), nullptr);
    }

    TEST_P(ControlsUiScriptTest, PopoverFromEachSide)
    {
        // Each popover is closed before the next button is tapped. The last one stays open, as no
        // later step needs the buttons.
        run(R"(
tap #popoverUp
wait 0.8
screenshot 04-popover-up
# The overlay covers the buttons: a tap on it dismisses the popover shown before.
tap #popoverOverlay
wait 0.5
tap #popoverDown
wait 0.8
screenshot 05-popover-down
tap #popoverOverlay
wait 0.5
tap #popoverLeft
wait 0.8
screenshot 06-popover-left
tap #popoverOverlay
wait 0.5
tap #popoverRight
wait 0.8
screenshot 07-popover-right
)",
            "popover");
    }

    TEST_P(ControlsUiScriptTest, PresetPanelAndColourDialog)
    {
        run(R"(
tap #openPresetPanel
wait 0.4
expect #colorsCollectionView
screenshot 08-preset-panel
tap #btnMoreColors
wait 0.6
screenshot 09-colour-dialog
)",
            "preset");
        // The colour dialog is presented on the gallery, which names itself as presenting screen,
        // while the preset panel sits in the tool navigation below. The dialog is therefore closed
        // here in code, and the script then cancels the panel.
        auto* presented = gallery->presentedViewController();
        ASSERT_TRUE(presented);
        presented->dismiss(false);
        host->advance(0.5);
        run(R"(
tap #btnCancel
wait 0.3
expect #openPresetPanel
)",
            "preset-cancel");
    }

    TEST_P(ControlsUiScriptTest, FillPickerThroughEveryTab)
    {
        run(R"(
tap #openFillPicker
wait 0.4
expect "COLOR"
screenshot 10-fill-color
tap "GRADIENT"
wait 0.5
)",
            "fill-1");
        // The awaited counts rise by nine a tab, one search and eight thumbnails: 1, then 1 + 8 +
        // 1 = 10, then 19 and 28. Changing the number of pictures per keyword changes these too.
        waitForNetwork(1);
        // Each script first captures the tab opened by the one before it, now that its search was
        // answered, and then opens the next.
        run("wait 0.5\nscreenshot 11-fill-gradient\ntap \"PATTERN\"\nwait 0.5\n", "fill-2");
        waitForNetwork(10);
        run("wait 0.5\nscreenshot 12-fill-pattern\ntap \"TEXTURE\"\nwait 0.5\n", "fill-3");
        waitForNetwork(19);
        run("wait 0.5\nscreenshot 13-fill-texture\ntap \"BACKGROUND\"\nwait 0.5\n", "fill-4");
        waitForNetwork(28);
        // Back to the first tab: on the phone by dragging the tab strip; the tablet's strip shows every tab and
        // stays still, so there it is tapped.
        std::string backToColor = std::string(GetParam()) == "ipad" ? "tap \"COLOR\"\nwait 0.5\n"
                                                                    : "drag #toolPickerView by 330 0 0.4\nwait 2\n";
        // The device's own step is joined between two raw strings. Its neighbours end and begin
        // with a line break, so its commands stay on lines of their own.
        run(R"(
wait 0.5
screenshot 14-fill-background
tap "IMAGE"
wait 0.5
screenshot 15-fill-image
tap #btnSelectImage
wait 0.6
tap #usePhoto
wait 0.6
)" + backToColor + R"(
expect #viewColorList
screenshot 16-fill-back-to-color
tap #btnApply
wait 0.3
expect #openFillPicker
)",
            "fill-5");
    }

    TEST_P(ControlsUiScriptTest, ColourWheelInputBoxAndHexEntry)
    {
        // What is opened is closed again in turn: the hex entry by #btnCancel, the wheel by
        // #btnApply, the input box by #cancelButton. Seeing #openInputBox at the end shows the
        // gallery is reachable again.
        run(R"(
tap #openColourWheel
wait 0.5
expect #colorPicker
screenshot 17-colour-wheel
drag #colorPicker by 40 -30
wait 0.3
screenshot 18-colour-wheel-dragged
tap #btnColorHex
wait 0.6
expect #txfColorHex
screenshot 19-hex-entry
tap #btnCancel
wait 0.6
tap #btnApply
wait 0.3
tap #openInputBox
wait 0.3
screenshot 20-input-box
tap #cancelButton
wait 0.5
expect #openInputBox
)",
            "wheel");
    }

    // The parameter also becomes the test name's suffix, so it must be unique and hold only
    // letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(Devices, ControlsUiScriptTest, ::testing::Values("phone", "ipad"),
        [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace controls::testing
