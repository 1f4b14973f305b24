// AI image creation driven by UI scripts over every screen the app registers, against the fake web service:
// from the home's AI tool through a style, a size and a generation to the result screen, a variation, the
// editor and a saved PNG; and the same request failing (an error answer, no web API base) into the guideline
// alert.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "cutout/LMAIGeneration.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/SubjectLifter.h"
#include "cutout/screens/LMAICreateStickerVC.h"
#include "cutout/screens/LMAICreateVC.h"
#include "cutout/screens/LMAICustomAlertVC.h"
#include "cutout/screens/LMAIPromptVC.h"
#include "cutout/screens/LMAIResultVC.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "projects/store/LMProjectManager.h"
#include "services/LMOpenAIEngine.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using testing_support::FakeRoute;

// Draws a 256 by 256 picture at scale 1: a two-colour gradient with a filled circle in the middle
// (78 + 100 / 2 = 128 on both axes). The fixture serves these same bytes as the generated picture
// and as the background removal's answer, so the tests tell the two apart by requests and stored
// files, not by pixels.
std::string pictureBytes()
{
    auto bitmap = gfx::BitmapContext::create({ 256, 256 }, 1).value();
    auto& context = bitmap->context();
    context.drawLinearGradient(
        gfx::Gradient({ gfx::Color::fromHSB(0.6, 0.7, 0.9), gfx::Color::fromHSB(0.9, 0.7, 0.9) }), { 0, 0 },
        { 256, 256 });
    context.setFillColor(gfx::Color::fromHSB(0.15, 0.9, 1));
    context.fillEllipseIn({ 78, 78, 100, 100 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

// Each test starts signed in, with a web API base, no removal key, an empty daily count and a
// fresh cutout store. Tests that need something else call configure again, or change the shared
// app data, before they open a screen.
class MagicAIUiScriptTest : public shell_ui_script_test::OnlineAppUiScriptTest {
protected:
    MagicAIUiScriptTest()
    {
        service.installWebApi();
        // A generation takes two routes: the POST further down answers with JSON whose src is the
        // address of this download, so the picture only arrives if both routes are there.
        service.addRoute(FakeRoute::bytes("/downloads/ai-picture.png", pictureBytes(), "image/png"));
        FakeRoute removal = FakeRoute::bytes("/api/v1/matting", pictureBytes(), "image/png");
        removal.method = "POST";
        service.addRoute(removal);
        // The registration is kept in a member, so it is released after the destructor's body has
        // run and before the base fixture is torn down.
        cutoutStore = LMCutoutManager::installFreshForTesting();
        service.addRoute(FakeRoute::json(
            "POST", "/apiv2/projectAssets/ai", "{\"src\":\"" + service.url("/downloads/ai-picture.png") + "\"}"));
        configure(true);
        EXPECT_TRUE(shell::AppData::shared().setAccessToken(std::string("token-1")).hasValue());
        // Both lists are reached without an object and outlive a test. They are emptied here and
        // again in the destructor, so a screen cannot show styles or suggestions left by an
        // earlier test, which matters most where no styles are expected.
        services::LMOpenAIEngine::suggestions().clear();
        services::LMOpenAIEngine::styles().clear();
        // The app state outlives each test's home.
        shell::AppData::shared().userDefaults->removeObject(shell::AppData::kAppDailyAIImageInfo);
    }

    ~MagicAIUiScriptTest() override
    {
        // The installed environment holds plain pointers to the fixture's remote config and
        // reachability. It is released first, while both still exist.
        installedEnvironment.reset();
        (void)shell::AppData::shared().setAccessToken(std::nullopt);
        shell::AppData::shared().userDefaults->removeObject(shell::AppData::kAppDailyAIImageInfo);
        services::LMOpenAIEngine::suggestions().clear();
        services::LMOpenAIEngine::styles().clear();
    }

    // The web API base is the fake's, or missing.
    void configure(bool withBase, bool withRemovalKey = false)
    {
        // A value that is switched off is left out altogether, not written as an empty string.
        // Without the removal key the removal host is still named, so only the key is missing.
        base::Json values = base::Json::object();
        if (withBase)
            values["api_base_url"] = service.baseUrl() + "/";
        values["cutoutpro_api_host"] = service.baseUrl();
        if (withRemovalKey)
            values["cutoutpro_api_key"] = "ui-key";
        // The qualifier is needed because the configure with the two flags hides the base class's
        // one. It runs before the environment is filled, so the remote config pointer taken below
        // is the one that this call leaves in place.
        OnlineAppUiScriptTest::configure(values);
        services::WebServiceEnvironment environment;
        environment.remoteConfig = remoteConfig.get();
        environment.reachability = &reachability;
        // May run again in the middle of a test: the new registration takes the place of the one
        // held before. The settings then stay until the next call, also for later cases of the
        // same loop.
        installedEnvironment = services::WebServiceEnvironment::install(environment);
    }

    // The screen whose view holds the view of that identifier.
    template<typename Screen> Screen* screenWith(const std::string& identifier) const
    {
        // Climbs from the found view through its superviews and returns the nearest view
        // controller of the asked type. Null means either that no view has the identifier or that
        // the view sits in another kind of screen, so callers check it before use.
        for (auto* view = host->findView(identifier); view; view = view->superview()) {
            if (auto* screen = dynamic_cast<Screen*>(view->viewController()))
                return screen;
        }
        return nullptr;
    }

    // Today's weighted count of AI images.
    static std::int64_t todayCount()
    {
        // A missing record, a missing count and a count that is not an integer all read as 0, so a
        // test that removed the record starts from 0.
        auto record = shell::AppData::shared().userDefaults->dictionary(shell::AppData::kAppDailyAIImageInfo);
        auto* count = record ? base::member(*record, shell::AppData::kAIImageCount) : nullptr;
        return count && count->is_number_integer() ? count->get<std::int64_t>() : 0;
    }

    // Counts every such POST since the fake service started, not since the last run. Loops
    // therefore compare with an earlier reading, unless no case may send anything.
    std::size_t aiRequests() { return service.requestsTo("POST", "/apiv2/projectAssets/ai").size(); }

    // The sticker catalogue's categories come from the fake service here; the later tests' bundle ones come back.
    shell_ui_script_test::KeptCategoryLists categoryLists;
    base::SharedInstance<LMCutoutManager>::Registration cutoutStore;
};

// Walks one creation from start to end in stages. The app keeps its screens between the runs, so
// each stage goes on where the last one stopped, and the C++ checks in between read the live
// screens and the fake's record of requests.
TEST_P(MagicAIUiScriptTest, ImageFromTheHomeThroughResultAndVariationIntoTheEditorAndSaved)
{
    run(R"vui(
wait 1.5
tap #homeTool.home_tool_magic_ai
wait 1.5
expect "1. Describe any image"
expect "See all (448)"
expect-not #lblStylesMessage
screenshot ai-01-create
tap #txtPrompt
type "a dog in outer space"
tap #btnLayoutLandscape
wait 0.3
)vui",
        "create");
    auto* create = screenWith<LMAICreateVC>("#txtPrompt");
    ASSERT_TRUE(create);
    // The styles must be there before the next script taps one by position; with an empty strip
    // that tap would choose nothing and the prompt check further down would fail for an unclear
    // reason.
    ASSERT_TRUE(create->mAIStyles && !create->mAIStyles->templates.empty()) << "the featured styles arrive";
    EXPECT_EQ(create->mSuggestions, (std::vector<std::string> { "Good morning", "Happy birthday" }));
    auto* strip = host->findView("#styleCollectionView");
    ASSERT_TRUE(strip);
    // Converting to no view gives window coordinates, which is what a scripted tap takes. The
    // offset adds up to 16 + 105 + 8 + 50 = 179 points from the strip's left edge, past the first
    // style and into the second.
    auto origin = strip->convertPointToView({ 0, 0 }, nullptr);
    // The first fixture style has no caption; the second has one.
    run("tap " + at({ origin.x + 16 + 105 + 8 + 50, origin.y + 50 }) + R"vui(
wait 0.5
screenshot ai-02-style-and-size
tap #btnStyleSeeAll
wait 1.0
expect "Cartoon & Anime"
screenshot ai-02-style-picker
tap #btnClose
wait 0.8
tap #btnCreate
wait 2.0
expect #resultImageView
screenshot ai-03-result
)vui",
        "generate");
    auto posts = service.requestsTo("POST", "/apiv2/projectAssets/ai");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(todayCount(), 2) << "a landscape picture counts 2";
    // Parsed into a value of its own, so it can still be compared after posts is filled again for
    // the variation.
    auto body = base::parseJson(posts[0].body).value();
    ASSERT_TRUE(create->mSelectedStyle);
    // The prompt sent is the typed text, then " in the style of ", then the chosen style's
    // caption. The caption is read from the screen, so the check holds whichever captioned style
    // the tap reached.
    EXPECT_EQ(body["prompt"], "a dog in outer space in the style of " + create->mSelectedStyle->caption);
    EXPECT_EQ(body["size"], "1792x1024");
    EXPECT_EQ(posts[0].header("Authorization").value_or(""), "Bearer token-1");
    auto* result = screenWith<LMAIResultVC>("#resultImageView");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->prompt, body["prompt"].get<std::string>());
    EXPECT_TRUE(result->isFromStartPage) << "the creation was opened from the start page";
    // Counted after the first generation and before the variation, so the later check sees only
    // what the variation adds. A listing that fails counts as no projects.
    auto projects = LMProjectManager::shared().listProjects().value_or(std::vector<std::string> {}).size();
    run(R"vui(
tap #btnMakeVariation
wait 2.0
screenshot ai-04-variation
)vui",
        "variation");
    posts = service.requestsTo("POST", "/apiv2/projectAssets/ai");
    ASSERT_EQ(posts.size(), 2u);
    // Compares the whole body, not just the prompt. A variation that added the style's words a
    // second time, or fell back to another size, would differ here.
    EXPECT_EQ(base::parseJson(posts[1].body).value(), body) << "the same prompt at the chosen size";
    EXPECT_EQ(todayCount(), 4) << "and counted at it";
    EXPECT_EQ(LMProjectManager::shared().listProjects().value_or(std::vector<std::string> {}).size(), projects + 1);
    run(R"vui(
tap #btnEdit
wait 1.0
expect #wizardNext
tap #wizardNext
wait 1.5
screenshot ai-05-editor
tap "Done"
wait 0.5
)vui",
        "edit");
    ASSERT_TRUE(LMEditorView::current());
    EXPECT_TRUE(shareAndSavePicture("share"));
}

// A tapped suggestion is the prompt when it is empty and joins it after a blank otherwise; Clear empties it.
TEST_P(MagicAIUiScriptTest, SuggestionsJoinThePromptAndClearEmptiesIt)
{
    // Both scenes are checked through LMAIPromptVC, the type they share, so the prompt and the
    // suggestion strip must behave alike in the two.
    for (const char* scene : { "LMAICreateVC", "LMAICreateStickerVC" }) {
        SCOPED_TRACE(scene);
        run(std::string("open MagicAI ") + scene + "\nwait 1.0", "open");
        auto* screen = screenWith<LMAIPromptVC>("#txtPrompt");
        ASSERT_TRUE(screen);
        auto* strip = &viewById<ui::CollectionView>(*screen, "suggestionCollectionView");
        ASSERT_TRUE(strip);
        // The fixture's styles carry the same captions, so the words are tapped where the strip shows them.
        auto word = [&](size_t item) {
            // A cell that is not on show gives a recorded failure and an empty script piece, so
            // the run goes on without a tap instead of reading a null cell.
            auto* cell = strip->cellForItem({ 0, item });
            EXPECT_TRUE(cell);
            return cell ? "tap " + at(host->centerOf(*cell)) + "\n" : std::string();
        };
        // Both tap positions are worked out before the script starts, so this relies on the strip
        // not moving its cells after the first tap. The same goes for the word tapped after Clear
        // below.
        run(word(0) + word(1), "suggestions");
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*screen, "txtPrompt").text(), "Good morning Happy birthday");
        run("tap #btnClearPrompt\n" + word(1), "clear");
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*screen, "txtPrompt").text(), "Happy birthday");
        run("tap #btnBack\nwait 0.8\nexpect-not #txtPrompt", "back");
    }
    EXPECT_EQ(aiRequests(), 0u);
}

TEST_P(MagicAIUiScriptTest, FailedGenerationsShowTheGuidelinesAndKeepThePrompt)
{
    // The requests field is how many POSTs the case adds, so a case that is stopped before sending
    // would have 0 and one that is refused by the service has 1.
    struct Case {
        const char* name;
        bool withBase;
        std::size_t requests;
    };
    // The other answers that bring no picture are the web client's own cases; with no web API base nothing is
    // sent (ChecksBeforeAGenerationSendNothing).
    const Case cases[] = { { "error answer", true, 1 } };
    // The failure covers the route that the constructor set up with a good answer, so the request
    // is sent and counted but brings no picture.
    service.injectFailure("POST", "/apiv2/projectAssets/ai",
        testing_support::WebFailure::of(testing_support::WebFailure::Kind::ErrorText));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.withBase);
        auto before = aiRequests();
        run(R"vui(
open MagicAI LMAICreateVC
wait 1.0
tap #txtPrompt
type "a cat"
tap #btnCreate
wait 1.5
expect #lblMessage
screenshot ai-06-guidelines
tap #btnClose
wait 0.8
expect-not #lblMessage
)vui",
            c.name);
        EXPECT_EQ(aiRequests(), before + c.requests);
        EXPECT_EQ(todayCount(), 0) << "only pictures that came back count";
        auto* create = screenWith<LMAICreateVC>("#txtPrompt");
        ASSERT_TRUE(create);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*create, "txtPrompt").text(), "a cat");
        run("tap #btnBack\nwait 0.8", "back");
    }
}

TEST_P(MagicAIUiScriptTest, ChecksBeforeAGenerationSendNothing)
{
    // A null typed leaves the prompt empty, and a null alert means that no alert has to be
    // dismissed before going back. Both are tested for null before a std::string is made from
    // them, since building one from null is undefined.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* typed;
        bool promptFocused;
        // The title of the alert that says why, if any.
        const char* alert;
    };
    // The case without a generation service comes last because nothing in the loop puts the web
    // API base back. The count and the access token, in contrast, are reset before every case.
    const Case cases[] = {
        { "empty prompt", [] {}, nullptr, true, nullptr },
        { "daily quota reached",
            [] {
                // Fills the day's count directly in the app data, so the quota is reached without
                // a single request.
                for (int i = 0; i < 15; ++i)
                    shell::AppData::shared().addAIImages(shell::OpenAI_SIZE_TYPE::square);
            },
            "a cat", false, "Sorry!" },
        { "signed out", [] { EXPECT_TRUE(shell::AppData::shared().setAccessToken(std::nullopt).hasValue()); }, "a cat",
            false, nullptr },
        // The content service inside the app stands in for the web API, but it creates no pictures.
        { "no generation service", [this] { configure(false); }, "a cat", false, "No AI Service" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell::AppData::shared().userDefaults->removeObject(shell::AppData::kAppDailyAIImageInfo);
        EXPECT_TRUE(shell::AppData::shared().setAccessToken(std::string("token-1")).hasValue());
        c.arrange();
        // Read after the case is arranged, so the images booked for the quota case belong to the
        // starting count and only a change made by the refused creation would show.
        auto count = todayCount();
        // Tapping Done takes the focus from the prompt. After that, a focused prompt can only come
        // from Create itself, which is what the empty prompt case expects and the others rule out.
        std::string typing = c.typed ? "tap #txtPrompt\ntype \"" + std::string(c.typed) + "\"\ntap #doneButton\n" : "";
        run("open MagicAI LMAICreateVC\nwait 1.0\n" + typing + "tap #btnCreate\nwait 1.0", c.name);
        EXPECT_EQ(aiRequests(), 0u);
        EXPECT_EQ(todayCount(), count);
        auto* create = screenWith<LMAICreateVC>("#txtPrompt");
        ASSERT_TRUE(create);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*create, "txtPrompt").isFirstResponder(), c.promptFocused);
        run(std::string(c.alert ? "expect \"" + std::string(c.alert) + "\"\ntap \"OK\"\nwait 0.5\n" : "")
                + "tap #btnBack\nwait 0.8\nexpect-not #txtPrompt",
            "back");
    }
}

TEST_P(MagicAIUiScriptTest, StickerIsStoredAsACutoutOnlyWhenItsBackgroundCameOff)
{
    // The stored field is the number of cutout files a case adds. It also picks the script: at 0
    // the alert has to be seen and closed before the prompt screen is expected to be gone.
    struct Case {
        const char* name;
        bool removalKey;
        bool modelOnThisComputer;
        std::size_t stored;
    };
    const Case cases[] = {
        { "background removed", true, false, 1 },
        { "removal failed", false, false, 0 },
        // No service needed: the stand-in model lifts the picture's reddish part.
        { "removed on this computer", false, true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(true, c.removalKey);
        // Lives for one pass of the loop, so a model installed for one case is not left for the
        // next. It stays empty in the cases that do not use a model.
        cutout::SubjectLifter::ModelPathRegistration model;
        if (c.modelOnThisComputer)
            model = cutout::SubjectLifter::shared().installModelPathForTesting(
                testing_support::fixturePath("cutout/subject-model.onnx"));
        auto removals = service.requestCount("/api/v1/matting");
        // A cutouts folder that cannot be listed, for instance because nothing was stored yet,
        // counts as empty.
        auto before = base::listDirectory(base::Paths::documents() / "cutouts").valueOr({}).size();
        run(std::string(R"vui(
open MagicAI LMAICreateStickerVC
wait 1.0
screenshot ai-07-sticker
tap #txtPrompt
type "a happy cat"
tap #doneButton
tap #btnCreate
wait 2.0
)vui") + (c.stored ? "" : "expect \"Sorry!\"\nscreenshot ai-08-sticker-not-stored\ntap \"OK\"\nwait 1.0\n")
                + "expect-not #txtPrompt",
            c.name);
        auto after = base::listDirectory(base::Paths::documents() / "cutouts").valueOr({}).size();
        EXPECT_EQ(after, before + c.stored);
        if (c.modelOnThisComputer) {
            // An unchanged number of matting requests shows that the cutout came from the local
            // model and not from the service.
            EXPECT_EQ(service.requestCount("/api/v1/matting"), removals);
        }
    }
    auto posts = service.requestsTo("POST", "/apiv2/projectAssets/ai");
    // All three cases generate a picture, the one whose removal fails included: 1 + 1 + 1 = 3
    // requests. Only the storing differs.
    ASSERT_EQ(posts.size(), 3u);
    auto body = base::parseJson(posts[0].body).value();
    EXPECT_EQ(body["prompt"], "a happy cat in the style of sticker style, white background, no background decor");
    EXPECT_EQ(body["size"], "1024x1024");
}

// The content service inside the app stands in for the web API but has no styles: the strip and the picker say
// what they need where the styles would be, and See all promises no count.
TEST_P(MagicAIUiScriptTest, WithoutAGenerationServiceTheStylePlacesSaySo)
{
    configure(false);
    for (const char* scene : { "LMAICreateVC", "LMAICreateStickerVC" }) {
        SCOPED_TRACE(scene);
        run(std::string("open MagicAI ") + scene + R"vui(
wait 1.0
expect #lblStylesMessage
screenshot ai-09-no-styles
)vui",
            "strip");
        // With styles at hand the same button carries their number, as in "See all (448)" in the
        // first test; here the bare title is required.
        auto* seeAll = dynamic_cast<ui::Button*>(host->findView("#btnStyleSeeAll"));
        ASSERT_TRUE(seeAll);
        EXPECT_EQ(seeAll->currentTitle(), "See all");
        auto* message = dynamic_cast<ui::Label*>(host->findView("#lblStylesMessage"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), cutout::stylesServiceMissingMessage());
        run(R"vui(
tap #btnStyleSeeAll
wait 1.0
expect #lblStylesMessage
screenshot ai-10-no-styles-picker
)vui",
            "picker");
        // The create screen uses the same identifier for its own message, so finding the label is
        // not enough. This asks that the label found lies inside the style picker.
        EXPECT_TRUE(screenWith<LMAIStyleListVC>("#lblStylesMessage")) << "the picker's grid says it too";
        run("tap #btnClose\nwait 0.8\ntap #btnBack\nwait 0.8\nexpect-not #txtPrompt", "back");
    }
}

TEST_P(MagicAIUiScriptTest, EmojiEditionLiftsTheBackgroundAndStoresTheCutout)
{
    // Must be set before the screen opens, as the script expects the emoji wording and no
    // landscape button from the start.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_Facette;
    configure(true, true);
    run(R"vui(
open MagicAI LMAICreateVC
wait 1.0
expect "1. Describe any emoji"
expect-not #btnLayoutLandscape
tap #txtPrompt
type "happy"
tap #doneButton
tap #btnCreate
wait 2.0
expect-not #txtPrompt
)vui",
        "emoji");
    // The target is part of the shared app data and the fixture's destructor does not touch it. It
    // is set here, ahead of the ASSERT checks, because a failing one leaves the test at once and
    // later tests would run as the emoji edition.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    EXPECT_EQ(base::listDirectory(base::Paths::documents() / "cutouts").valueOr({}).size(), 1u);
    auto posts = service.requestsTo("POST", "/apiv2/projectAssets/ai");
    ASSERT_EQ(posts.size(), 1u);
    auto body = base::parseJson(posts[0].body).value();
    // The typed "happy" is placed inside a fixed sentence, with no style caption added.
    EXPECT_EQ(body["prompt"], "a happy emoticon with a white background");
    EXPECT_EQ(body["size"], "1024x1024");
}

// A sticker made from the sticker catalogue's AI button lands on the canvas that opened the catalogue, the
// whole sticker stack closes, and the catalogue shows it among the saved cut-outs when opened again.
TEST_P(MagicAIUiScriptTest, StickerMadeFromTheStickerCatalogueLandsOnTheCanvas)
{
    // The removal key is needed here: without it, and with no local model, the background would
    // stay and no cutout would be stored.
    configure(true, true);
    auto canvas = canvasAfter(blankSquareCanvas() + testing_support::roads::stickersTool() + R"vui(
tap #btnMagicAI
wait 1.0
expect #txtPrompt
tap #txtPrompt
type "a happy cat"
tap #doneButton
tap #btnCreate
wait 2.0
expect-not #txtPrompt
expect-not #tblCategories
screenshot ai-09-catalogue-sticker-on-canvas
)vui",
        "catalogue sticker");
    ASSERT_TRUE(canvas);
    // The canvas starts blank, so exactly one object means that the sticker was added once.
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
    EXPECT_TRUE(dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().front().get()));
    EXPECT_EQ(base::listDirectory(base::Paths::documents() / "cutouts").valueOr({}).size(), 1u);
    run("tap \"Done\"\nwait 0.5" + testing_support::roads::stickersTool() + "expect \"Cutouts\"\n", "again");
}

// Every test above runs once per device name. Positions in the scripts are therefore worked out
// from the views on show, since the layouts of the two may differ.
INSTANTIATE_TEST_SUITE_P(Devices, MagicAIUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
