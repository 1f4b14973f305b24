// The cut-out road over every screen the app registers, against the fake background-removal service: the
// editing screen's Cutouts tool, a photo, the image wizard's cut-out tile, the method chooser in automatic
// mode, the cut-out placed on the canvas and shared as PNG; the same road without a service key and with the
// service out of reach; on this computer with a stand-in model, whose load the screens before the chooser begin; and
// the saved cut-out grid with a deletion. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "cutout/LMCutoutManager.h"
#include "cutout/SubjectLifter.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "cutout/screens/LMNewCutoutToolVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Session.h"
#include "platform/ui/Control.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

// What the service sends back: a yellow disc on a transparent ground.
std::string cutoutPng()
{
    auto bitmap = gfx::BitmapContext::create({ 240, 180 }, 1).value();
    bitmap->context().setFillColor(gfx::Color { 1, 0.8, 0, 1 });
    bitmap->context().fillEllipseIn({ 40, 20, 160, 140 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

class CutoutUiScriptTest : public shell_ui_script_test::OnlineAppUiScriptTest {
protected:
    CutoutUiScriptTest()
    {
        cutoutStore = LMCutoutManager::installFreshForTesting();
        testing_support::FakeRoute route;
        route.method = "POST";
        route.path = "/api/v1/matting";
        route.body = cutoutPng();
        route.contentType = "image/png";
        service.addRoute(route);
        install(base::Json { { "cutoutpro_api_key", "ui-key" }, { "cutoutpro_api_host", service.baseUrl() } });
        // The intro was seen: the Cutouts tool goes straight to the photo picker.
        m_introShown = shell::AppData::shared().isDisplayedCutoutIntro();
        shell::AppData::shared().setDisplayedCutoutIntro(true);
    }
    ~CutoutUiScriptTest() override
    {
        shell::AppData::shared().setDisplayedCutoutIntro(m_introShown);
        installedEnvironment.reset();
        cutoutStore.reset();
    }

    void install(const base::Json& values)
    {
        configure(values);
        services::WebServiceEnvironment environment;
        environment.remoteConfig = remoteConfig.get();
        environment.session = &session;
        environment.timeoutSeconds = 5;
        installedEnvironment = services::WebServiceEnvironment::install(environment);
    }

    // From the start page to the method chooser with the photo, through the Cutouts tool and the wizard.
    void openChooser(const std::filesystem::path& photo, const char* name)
    {
        run(blankSquareCanvas() + R"(
tap #tool_Cutouts
wait 1.0
)",
            name);
        run(testing_support::roads::addPicked(pickerCell(photo)) + R"(
tap #wizardCutout
tap #wizardNext
wait 1.0
expect #cutoutNext
)",
            name);
    }

    // Runs the chooser's automatic mode and waits for the answer to be handled.
    void runAuto(const char* name)
    {
        run("tap #cutoutAuto\ntap #cutoutNext", name);
        ASSERT_TRUE(loop.runUntil(
            [&] {
                auto* next = dynamic_cast<ui::Control*>(host->findView("#cutoutNext"));
                return !next || next->isEnabled();
            },
            10));
        run("wait 1.0", name);
    }

    std::vector<std::string> savedCutouts() const
    {
        return base::listDirectory(base::Paths::documents() / "cutouts").valueOr({});
    }

    net::Session session;
    base::SharedInstance<LMCutoutManager>::Registration cutoutStore;
    bool m_introShown { false };
};

TEST_P(CutoutUiScriptTest, AutomaticCutoutFromTheCutoutsToolToASharedPng)
{
    auto photo = addPhoto("portrait.png", 300, 400);
    openChooser(photo, "cutouts-tool");
    auto canvas = canvasAfter(
        "screenshot 81-cutout-chooser\nappearance dark\nwait 0.3\nscreenshot 81-cutout-chooser-dark\nappearance "
        "light",
        "chooser");
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects().size();
    runAuto("auto");
    EXPECT_EQ(service.requestCount("/api/v1/matting"), 1u);
    ASSERT_TRUE(loop.runUntil([&] { return savedCutouts().size() == 1; }, 60)) << "the cut-out is in the store";
    ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 1);
    auto placed = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(placed && placed->image());
    EXPECT_EQ(placed->image()->pixelSize(), (gfx::IntSize { 240, 180 }));
    run(R"(
screenshot 82-cutout-on-canvas
tap "Done"
wait 0.5
)" + testing_support::roads::shareThenSave(),
        "share");
    waitForSaved(1);
    EXPECT_TRUE(onlySavedPicture());
}

TEST_P(CutoutUiScriptTest, WithoutKeyOrServiceTheChooserSaysSorry)
{
    auto photo = addPhoto("portrait.png", 300, 400);
    openChooser(photo, "no-key");
    struct Case {
        const char* name;
        base::Json config;
        std::string message;
    };
    testing_support::ClosedLoopbackPort closed;
    const Case cases[] = {
        // Neither the model nor a usable service: the chooser says what is missing.
        { "no-key", base::Json { { "cutoutpro_api_host", service.baseUrl() } },
            LMNewCutoutToolVC::notAvailableMessage() },
        { "unreachable", base::Json { { "cutoutpro_api_key", "ui-key" }, { "cutoutpro_api_host", closed.url("") } },
            LMNewCutoutToolVC::kFailureMessage },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        install(testCase.config);
        runAuto(testCase.name);
        run("expect \"" + testCase.message + "\"\nscreenshot 83-sorry-" + testCase.name
                + "\ntap \"OK\"\nwait 0.5\nexpect #cutoutNext",
            testCase.name);
    }
    EXPECT_EQ(service.requestCount("/api/v1/matting"), 0u);
    EXPECT_TRUE(savedCutouts().empty());
}

// With the model on this computer, Auto needs no service: the cut-out keeps its transparency on the canvas and in
// the saved PNG.
TEST_P(CutoutUiScriptTest, OnDeviceAutomaticCutoutToASavedPng)
{
    auto model = cutout::SubjectLifter::shared().installModelPathForTesting(
        testing_support::fixturePath("cutout/subject-model.onnx"));
    install(base::Json::object());
    // Red, the test model's subject, with a blue band across the middle.
    auto photo = addPhoto("banded.png", 300, 400);
    openChooser(photo, "on-device");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects().size();
    runAuto("on-device");
    ASSERT_TRUE(loop.runUntil([&] { return savedCutouts().size() == 1; }, 60));
    ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 1);
    auto placed = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(placed && placed->image());
    EXPECT_EQ(placed->image()->pixelSize(), (gfx::IntSize { 300, 400 }));
    EXPECT_EQ(placed->image()->pixelAt(150, 200).a, 0) << "the band is gone";
    EXPECT_EQ(placed->image()->pixelAt(150, 40).a, 255);
    auto stored = gfx::decodeImageFile(base::Paths::documents() / "cutouts" / savedCutouts()[0]);
    ASSERT_TRUE(stored.hasValue());
    EXPECT_EQ(stored.value()->pixelAt(150, 200).a, 0) << "the store keeps the transparency";
    run("screenshot 85-on-device-cutout", "on-device");
    EXPECT_EQ(service.requestCount(), 0u);
}

// A cut-out placed from the Cutouts tool is kept by its project: back to the start saves it, the projects tab
// opens it again with the same transparent picture, and the PNG shared from the reopened canvas is the one shared
// before.
TEST_P(CutoutUiScriptTest, OnDeviceCutoutKeptByItsProjectThroughReopen)
{
    auto model = cutout::SubjectLifter::shared().installModelPathForTesting(
        testing_support::fixturePath("cutout/subject-model.onnx"));
    install(base::Json::object());
    auto photo = addPhoto("banded.png", 300, 400);
    openChooser(photo, "kept-cutout");
    runAuto("kept-cutout");
    ASSERT_TRUE(loop.runUntil([&] { return savedCutouts().size() == 1; }, 60));
    run("tap \"Done\"\nwait 0.5\nscreenshot 88-cutout-placed", "placed");
    auto before = shareAndSavePicture("before");
    ASSERT_TRUE(before);
    // From the save screen to the editor, the canvas's size and the start, which says the project is saved.
    run(R"(
wait 1.0
tap #btnBack
wait 1.0
tap #btnBack
settle
wait 1.0
tap #btnBack
settle
wait 1.0
expect "Auto-saved"
tap "Got it"
wait 0.5
tap #viewTabProjects
wait 0.8
)",
        "save");
    ASSERT_FALSE(editor());
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
    auto* cell = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
    ASSERT_TRUE(cell);
    auto canvas = canvasAfter(
        "tap " + at(host->centerOf(*cell)) + "\nwait 1.0\nexpect #btnShare\nscreenshot 89-cutout-reopened", "reopen");
    ASSERT_TRUE(canvas);
    auto placed = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(placed && placed->image());
    EXPECT_EQ(placed->image()->pixelAt(150, 200).a, 0) << "the band stays cut out";
    EXPECT_EQ(placed->image()->pixelAt(150, 40).a, 255);
    for (const auto& saved : savedFiles({ ".png" }))
        std::filesystem::remove(saved);
    auto after = shareAndSavePicture("after");
    ASSERT_TRUE(after);
    ASSERT_EQ(after->pixelSize(), before->pixelSize());
    size_t differing = 0;
    for (int y = 0; y < before->pixelSize().height; y += 4) {
        for (int x = 0; x < before->pixelSize().width; x += 4) {
            auto a = before->pixelAt(x, y);
            auto b = after->pixelAt(x, y);
            differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8
                || std::abs(a.a - b.a) > 8;
        }
    }
    EXPECT_EQ(differing, 0u) << "the PNG shared after reopening is the one shared before";
}

// The model starts loading a tap or two before the method chooser, on each road from the home to it: the Background
// Eraser's intro, Cut Out chosen on the image wizard reached from the Images tool (not that tool's photo picker nor
// the wizard's opening, where a person may not cut out) and the editor's Cutouts tool before a photo is picked.
// Leaving the intro and the wizard without cutting out keeps the load, and the chooser opened later reads the model
// no more, says nothing of a load and cuts out.
TEST_P(CutoutUiScriptTest, TheModelLoadsOnTheRoadsToTheChooser)
{
    install(base::Json::object());
    auto& lifter = cutout::SubjectLifter::shared();
    std::atomic<int> loads { 0 };
    auto observer = lifter.observeLoadsForTesting([&](const cutout::SubjectLifter::LoadStep& step) {
        if (step.done == 0)
            ++loads;
    });
    // The test model under a name of its own, which the lifter has not loaded yet.
    auto freshModel = [&](const std::string& name) {
        auto path = home.path() / (name + ".onnx");
        std::filesystem::copy_file(testing_support::fixturePath("cutout/subject-model.onnx"), path,
            std::filesystem::copy_options::overwrite_existing);
        return lifter.installModelPathForTesting(path);
    };
    auto photo = addPhoto("banded.png", 300, 400);

    auto model = freshModel("intro");
    run("wait 1.5\ntap #homeTool.home_tool_background_eraser\nwait 1.0\nexpect #cutoutIntroSelectPhoto", "intro");
    EXPECT_EQ(loads.load(), 1) << "the Background Eraser's intro";
    run("tap #cutoutIntroBack\nwait 1.0\nexpect #homeTool.home_tool_background_eraser", "intro");

    model = freshModel("wizard");
    run(blankSquareCanvas() + "tap #tool_Images\nwait 1.0\n", "wizard");
    EXPECT_EQ(loads.load(), 1) << "the Images tool's photo picker";
    run(testing_support::roads::addPicked(pickerCell(photo)) + "expect #wizardCutout", "wizard");
    EXPECT_EQ(loads.load(), 1) << "the image wizard's opening";
    run("tap #wizardCutout\nwait 1.0\nscreenshot 87-wizard-loads", "wizard");
    EXPECT_EQ(loads.load(), 2) << "Cut Out chosen on the image wizard";
    EXPECT_TRUE(lifter.isModelLoadedForTesting());
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects().size();
    run("tap #wizardBack\nwait 1.0\nexpect #tool_Cutouts", "wizard");
    EXPECT_EQ(canvas->objects().arrayObjects().size(), objects) << "the wizard left without a picture";

    model = freshModel("tool");
    run("tap #tool_Cutouts\nwait 1.0\n", "tool");
    EXPECT_EQ(loads.load(), 3) << "the Cutouts tool, before a photo is picked";
    run(testing_support::roads::addPicked(pickerCell(photo))
            + "tap #wizardCutout\ntap #wizardNext\nwait 1.0\nexpect #cutoutNext\nexpect-not #cutoutAutoLoading",
        "tool");
    runAuto("tool");
    ASSERT_TRUE(loop.runUntil([&] { return savedCutouts().size() == 1; }, 60));
    EXPECT_EQ(canvas->objects().arrayObjects().size(), objects + 1);
    EXPECT_EQ(loads.load(), 3) << "the chooser and its Auto read the model no more";
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_P(CutoutUiScriptTest, SavedCutoutGridDeletesOne)
{
    for (int i = 0; i < 3; ++i) {
        auto bytes = cutoutPng();
        auto image = gfx::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_FALSE(LMCutoutManager::shared().saveCutout(image.value()).empty());
    }
    run(R"(
wait 1.5
open SelectPhoto LMCutoutListVC
wait 1.0
expect #btnMore2
screenshot 84-saved-cutouts
tap #btnMore1
wait 0.5
screenshot 85-delete-sheet
tap "Delete"
wait 0.5
expect-not #btnMore2
appearance dark
wait 0.3
screenshot 86-after-delete-dark
)",
        "grid");
    EXPECT_EQ(savedCutouts().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Devices, CutoutUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
