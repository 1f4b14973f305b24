// The ways from the start page into the editor, driven by UI scripts over every screen the app registers, on a
// phone and a pad: a blank canvas, a photo from the library, a video; each shared and saved to the photo
// library. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set (to look at them), else into the test home.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>

#include <gtest/gtest.h>

#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/av/Asset.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GifReader.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AppData.h"
#include "shell/screens/SavePopups.h"
#include "shell/screens/ShellScenes.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"
#include "text/TextModule.h"

namespace {

gfx::Pixel pixelOf(const gfx::Image& image, int x, int y)
{
    auto size = image.pixelSize();
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
    image.copyRGBA(rgba.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
    x = std::clamp(x, 0, size.width - 1);
    y = std::clamp(y, 0, size.height - 1);
    auto* p = &rgba[(size_t(y) * size_t(size.width) + size_t(x)) * 4];
    return gfx::Pixel { p[0], p[1], p[2], p[3] };
}

class AppWaysInUiScriptTest : public testing::TestWithParam<const char*> {
protected:
    AppWaysInUiScriptTest()
    {
        bool pad = std::string(GetParam()) == "ipad";
        ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
        auto& app = shell::AppData::shared();
        app.appTarget = shell::LM_APP_TARGET::_VANTOR;
        app.iphoneFlag = !pad;
        app.enableExportProject = true;
        LMProjectFolderManager::resetShared();
        LMRecentManager::resetShared();
        LMProjectManager::resetShared();
        LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
        LMProjectManager::shared().setup();
        // As the program registers them.
        ui::Storyboard::removeAll();
        controls::registerControlsScenes();
        editorHooks = registerEditorScreens();
        registerProjectsScenes();
        registerTextModule();
        shell::screens::registerShellScenes();

        window = ui::Window::create();
        window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
        host->settle();
        const char* folder = std::getenv("VANTOR_SCREENSHOTS");
        shots = std::filesystem::path(folder ? folder : (home.path() / "screens").string()) / GetParam();
        std::filesystem::create_directories(shots);
        runner = std::make_unique<host::UiScriptRunner>(*host, shots);
        std::filesystem::create_directories(base::Paths::photos());
        for (auto* key : { shell::screens::SavePopups::kFeedbackShown, shell::screens::SavePopups::kShareShown,
                 shell::screens::SavePopups::kRateShown })
            base::UserDefaults::standard()->set(key, false);
    }

    ~AppWaysInUiScriptTest() override
    {
        runner.reset();
        host.reset();
        window->setRootViewController(nullptr);
        window = nullptr;
        ui::Application::shared().reset();
        loop.advance(1.0);
        editorHooks.clear();
        ui::Storyboard::removeAll();
        LMProjectFolderManager::resetShared();
        LMRecentManager::resetShared();
        LMProjectManager::resetShared();
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        shell::AppData::shared().iphoneFlag = true;
    }

    void run(const std::string& script, const char* name)
    {
        auto result = runner->run(script, name);
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
    }

    static std::string at(gfx::Point point)
    {
        return std::to_string(int(point.x)) + " " + std::to_string(int(point.y));
    }

    std::vector<std::filesystem::path> savedFiles(const std::set<std::string>& extensions) const
    {
        std::vector<std::filesystem::path> files;
        for (auto& entry : std::filesystem::directory_iterator(base::Paths::photos())) {
            if (extensions.count(entry.path().extension().string()) && !inputs.count(entry.path()))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Waits (real time) for the photo library's queue.
    void waitForSaved(size_t count)
    {
        ASSERT_TRUE(loop.runUntil([&] { return savedFiles({ ".png", ".gif", ".mp4" }).size() >= count; }, 60));
        host->advance(0.5);
        host->settle();
    }

    // A picture with a stripe, so a turn shows.
    std::filesystem::path addPhoto(const std::string& name, int width, int height)
    {
        auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.95, 0.15, 0.1, 1 });
        bitmap->context().fillRect({ 0, 0, double(width), double(height) });
        bitmap->context().setFillColor(gfx::Color { 0.1, 0.3, 0.95, 1 });
        bitmap->context().fillRect({ 0, height * 0.4, double(width), height * 0.2 });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        auto file = base::Paths::photos() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        inputs.insert(file);
        return file;
    }

    // The grid cell of the presented library picker that shows the file.
    std::string pickerCell(const std::filesystem::path& file)
    {
        auto* picker = dynamic_cast<photos::PhotoPicker*>(window->rootViewController()->presentedViewController());
        EXPECT_TRUE(picker) << "the library picker is presented";
        if (!picker)
            return "0 0";
        auto& items = picker->items();
        auto found = std::find_if(items.begin(), items.end(), [&](auto& item) { return item.file() == file; });
        EXPECT_NE(found, items.end());
        auto* cell = picker->collectionView().cellForItem({ 0, size_t(found - items.begin()) });
        EXPECT_TRUE(cell);
        return cell ? at(host->centerOf(*cell)) : "0 0";
    }

    LMEditMainVC* editor() const
    {
        auto canvas = LMEditorView::current();
        auto host = canvas ? canvas->inputs().mEditMainVC.lock() : nullptr;
        return dynamic_cast<LMEditMainVC*>(host.get());
    }

    // A screen of that class among those presented over the root.
    template<typename Screen> Screen* shownScreen() const
    {
        for (auto* shown = window->rootViewController()->presentedViewController(); shown;
             shown = shown->presentedViewController()) {
            if (auto* screen = dynamic_cast<Screen*>(shown))
                return screen;
        }
        return nullptr;
    }

    LMSaveVC* saveScreen() const { return shownScreen<LMSaveVC>(); }

    testing_support::TempHome home;
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    base::HookRegistrations editorHooks;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::unique_ptr<host::UiScriptRunner> runner;
    std::filesystem::path shots;
    std::set<std::filesystem::path> inputs;
};

TEST_P(AppWaysInUiScriptTest, BlankCanvasColouredResizedSharedAndSavedAsPng)
{
    run(R"(
wait 1.5
expect "Create"
screenshot 01-home
tap #homeTool.home_tool_blank_canvas
wait 1.0
expect #transparentSwitch
screenshot 02-blank-canvas
tap #btnChangeSize
wait 0.5
expect #txfWidth
tap #txfWidth
type "1200"
tap #txfHeight
type "800"
screenshot 03-size-dialog
tap #btnOk
wait 0.8
expect-not #txfWidth
screenshot 04-resized
tap #btnBgColor
wait 0.5
expect #colorsCollectionView
)",
        "blank");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1200, 800 }));
    auto shown = canvas->viewMainImageContainer()->bounds().size;
    EXPECT_NEAR(shown.width / shown.height, 1.5, 0.01) << "the canvas takes the new shape";
    auto* grid = host->findView("#colorsCollectionView");
    ASSERT_TRUE(grid);
    auto origin = grid->convertPointToView({ 0, 0 }, nullptr);
    run("tap " + at({ origin.x + 140, origin.y + 20 }) + R"(
wait 0.4
tap #btnApply
wait 0.4
tap #btnOK
wait 0.5
screenshot 05-coloured
tap #btnShare
wait 1.5
expect #btnSaveImage
screenshot 06-save-screen
tap #btnSaveImage
)",
        "share");
    auto colour = canvas->imgView()->backgroundColor();
    ASSERT_TRUE(colour);
    EXPECT_NE(*colour, gfx::Color::white());
    waitForSaved(1);
    run("screenshot 07-saved-with-feedback-popup", "saved");
    auto files = savedFiles({ ".png" });
    ASSERT_EQ(files.size(), 1u);
    auto saved = gfx::decodeImageFile(files[0]);
    ASSERT_TRUE(saved.hasValue());
    auto size = saved.value()->pixelSize();
    EXPECT_NEAR(double(size.width) / size.height, 1.5, 0.01);
    // The middle of the picture has the picked colour.
    auto middle = pixelOf(*saved.value(), size.width / 2, size.height / 2);
    EXPECT_NEAR(middle.r, colour->red * 255, 6);
    EXPECT_NEAR(middle.g, colour->green * 255, 6);
    EXPECT_NEAR(middle.b, colour->blue * 255, 6);
    // The first save to the device brings the feedback pop-up, once.
    auto* save = saveScreen();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->lblAlert->text(), "😎 Saved to device!");
    EXPECT_TRUE(shownScreen<shell::screens::LMFeedbackVC>());
    EXPECT_EQ(shell::screens::SavePopups::next(), std::optional<std::string>("LMShareAppPopupVC"));
}

TEST_P(AppWaysInUiScriptTest, PhotoFromTheLibraryMovedTurnedUndoneSavedAndStoredOnBack)
{
    auto photo = addPhoto("photo.png", 900, 600);
    run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
screenshot 11-library-picker
)",
        "picker");
    run("tap " + pickerCell(photo) + R"(
tap "Add"
wait 1.0
expect #btnShare
screenshot 12-photo-design
)",
        "pick");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 900, 600 }));
    ASSERT_TRUE(canvas->inputs().image);
    auto container = canvas->viewMainImageContainer();
    auto middle = at(host->centerOf(*container));
    const auto& designView = canvas->designBackground().designImgView();
    auto frameOf = [&] { return std::pair { designView->center(), designView->transform() }; };
    ASSERT_TRUE(designView);
    auto before = frameOf();
    run("tap " + middle + "\nwait 0.5\npinch " + middle + " 1.5\nwait 0.3\ndrag " + middle + R"( by 40 25
wait 0.3
rotate )" + middle
            + R"( 35
wait 0.5
screenshot 13-moved-and-turned
)",
        "turn");
    auto turned = frameOf();
    EXPECT_NE(before.first, turned.first) << "the background moved";
    EXPECT_NE(before.second, turned.second) << "the background turned";

    // The turned picture stays inside the canvas: just outside its edges is the screen, not the picture.
    auto frame = host->screenshot(shots / "13-moved-and-turned-check.png");
    ASSERT_TRUE(frame.hasValue());
    auto shot = gfx::decodeImageFile(shots / "13-moved-and-turned-check.png");
    ASSERT_TRUE(shot.hasValue());
    auto box = container->convertRectToView(container->bounds(), nullptr);
    double scale = double(shot.value()->pixelSize().width) / ui::Screen::main().bounds().width();
    auto sample = [&](double x, double y) { return pixelOf(*shot.value(), int(x * scale), int(y * scale)); };
    auto screenColour = sample(2, box.minY() - 6);
    for (auto point : { gfx::Point { box.midX(), box.minY() - 3 }, gfx::Point { box.midX(), box.maxY() + 3 },
             gfx::Point { box.minX() + 20, box.minY() - 3 }, gfx::Point { box.maxX() - 20, box.maxY() + 3 } }) {
        auto outside = sample(point.x, point.y);
        EXPECT_NEAR(outside.r, screenColour.r, 12) << point.x << "," << point.y;
        EXPECT_NEAR(outside.b, screenColour.b, 12) << point.x << "," << point.y;
    }
    // The frame is a neutral grey in either appearance, the picture red.
    EXPECT_LT(std::abs(int(screenColour.r) - int(screenColour.b)), 40) << "not the red picture";

    run(R"(
tap #btnUndo
wait 0.5
screenshot 14-undone
)",
        "undo");
    auto undone = frameOf();
    EXPECT_NE(undone.second, turned.second) << "undo took the turn back";
    run(R"(
tap #btnRedo
wait 0.5
screenshot 15-redone
)",
        "redo");
    auto redone = frameOf();
    EXPECT_EQ(redone.first, turned.first);
    for (auto [got, want] :
        { std::pair { redone.second.a, turned.second.a }, std::pair { redone.second.b, turned.second.b },
            std::pair { redone.second.c, turned.second.c }, std::pair { redone.second.d, turned.second.d } })
        EXPECT_NEAR(got, want, 1e-9) << "redo turned it again";
    EXPECT_TRUE(canvas->document().hasEdits());

    run(R"(
tap #btnShare
wait 1.5
expect #btnSaveImage
tap #btnSaveImage
)",
        "share");
    waitForSaved(1);
    run("screenshot 16-saved", "saved");
    ASSERT_EQ(savedFiles({ ".png" }).size(), 1u);

    // Back to the editor, and back from it: the project is stored and listed.
    run(R"(
tap #btnClose
wait 0.5
tap #btnBack
wait 0.8
expect-not #btnSaveImage
)",
        "close-save");
    ASSERT_TRUE(editor());
    canvas->document().setHasEdits(true);
    run(R"(
tap #btnBack
wait 1.5
screenshot 17-back
)",
        "back");
    ASSERT_TRUE(loop.runUntil([&] { return !editor(); }, 30)) << "the editor closed";
    run(R"(
wait 0.5
expect "Auto-saved"
screenshot 18-home-after-back
tap "Got it"
wait 0.5
expect "Create"
tap #viewTabProjects
wait 0.5
screenshot 19-projects
)",
        "projects");
    auto recent = LMRecentManager::shared().getRecentProjects(std::nullopt);
    ASSERT_FALSE(recent.empty());
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed);
    EXPECT_NE(std::find(listed->begin(), listed->end(), recent.front()->projectId), listed->end());
}

TEST_P(AppWaysInUiScriptTest, VideoFromTheLibrarySavedAsGifAndMp4)
{
    auto clip = base::Paths::photos() / "clip.mp4";
    av::testing::ClipSpec spec;
    spec.size = { 320, 240 };
    spec.frameCount = 20;
    spec.framesPerSecond = 10;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    inputs.insert(clip);
    run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
)",
        "picker");
    run("tap " + pickerCell(clip) + R"(
tap "Add"
wait 1.5
expect #btnShare
screenshot 21-video-editor
tap #btnShare
wait 3
expect #btnSaveGIF
expect #btnSaveVideo
screenshot 22-video-save-screen
tap #btnSaveGIF
)",
        "video");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    waitForSaved(1);
    // The first save brought the feedback pop-up over the save screen.
    run(R"(
screenshot 23-gif-saved
tap #btnClose
wait 0.5
tap #btnSaveVideo
)",
        "mp4");
    waitForSaved(2);
    run("screenshot 24-video-saved", "saved");
    auto gifs = savedFiles({ ".gif" });
    auto movies = savedFiles({ ".mp4" });
    ASSERT_EQ(gifs.size(), 1u);
    ASSERT_EQ(movies.size(), 1u);
    auto bytes = base::readFile(gifs[0]);
    ASSERT_TRUE(bytes.hasValue());
    auto reader = gfx::GifReader::create(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.value().data()), bytes.value().size()));
    ASSERT_TRUE(reader.hasValue());
    EXPECT_GT(reader.value()->frameCount(), 1u);
    auto asset = av::Asset::open(movies[0]);
    ASSERT_TRUE(asset.hasValue());
    EXPECT_GT(asset.value()->duration().seconds(), 1.0);
    if (std::getenv("VANTOR_SCREENSHOTS")) {
        for (auto& file : { gifs[0], movies[0] })
            std::filesystem::copy_file(
                file, shots / ("saved" + file.extension().string()), std::filesystem::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AppWaysInUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
