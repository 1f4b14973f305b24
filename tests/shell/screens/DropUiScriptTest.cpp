// Files dropped on the window from the desktop, driven by UI scripts from the start page: a picture opens the
// image wizard as a hand-off does; on an open canvas a picture and a GIF join it and a video goes through the
// trim screen onto it; a folder, a missing, empty, damaged or foreign file each get an alert naming the file,
// and nothing else changes, and so does a picture claiming more than its size can need, refused early as too
// large. A file handed over by the hand-off tool while a canvas has changes saves them before it opens. A picture
// is read as far as its format says it ends: a JPEG whatever the blocks before its frame header, a tiny picture
// followed by hundreds of megabytes without reading them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/screens/LMImageWizardVC.h"
#include "editor/screens/LMPhotoPickDelegate.h"
#include "extensions/action/AEAppData.h"
#include "media/screens/LMVideoTrimVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/av/ExportSession.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/Semaphore.h"
#include "platform/base/Url.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/ProgressHud.h"
#include "platform/kit/VideoToGif.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/LMRater.h"
#include "shell/MiniAppDelegate.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/BytesRead.h"
#include "tests/support/GifMediaTestSupport.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

namespace {

class DropUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    DropUiScriptTest()
    {
        registerMediaScreens();
        shell::MiniAppDelegate::Environment environment;
        environment.appData = &shell::AppData::shared();
        delegate = base::makeRef<shell::MiniAppDelegate>(std::move(environment));
        delegate->setWindow(window);
        ui::Application::shared().setDelegate(delegate);
        std::filesystem::create_directories(desk);
    }

    static std::string quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

    // The alert in front, if any.
    ui::AlertController* alert() const
    {
        ui::ViewController* screen = window->rootViewController();
        while (screen && screen->presentedViewController())
            screen = screen->presentedViewController();
        return dynamic_cast<ui::AlertController*>(screen);
    }

    // The objects of a kind in the one stored project (its sticker layer), or 0 when there is not exactly one.
    static size_t savedObjects(std::string_view type)
    {
        auto listed = LMProjectManager::shared().listProjects();
        const auto& folder = LMProjectManager::shared().baseURL();
        if (!listed || listed->size() != 1u || !folder)
            return 0;
        auto text = base::readFile(*folder / listed->front() / LMProjectManager::kProjectFile);
        if (!text.hasValue())
            return 0;
        auto document = base::Json::parse(text.value(), nullptr, false);
        if (!document.is_object() || !document.contains("stage"))
            return 0;
        size_t count = 0;
        for (const auto& layer : document["stage"]["children"]) {
            if (!layer.is_object() || layer.value("knownObject", "") != "StickerContainer")
                continue;
            for (const auto& object : layer["children"]) {
                if (object.is_object() && object.value("type", "") == type)
                    ++count;
            }
        }
        return count;
    }
    static size_t savedGifObjects() { return savedObjects("GIF"); }
    static size_t savedImageObjects() { return savedObjects("Sprite"); }

    // The image wizard anywhere among the screens shown, or null.
    LMImageWizardVC* wizard() const { return findWizard(window->rootViewController()); }
    static LMImageWizardVC* findWizard(ui::ViewController* screen)
    {
        if (!screen)
            return nullptr;
        if (auto* found = dynamic_cast<LMImageWizardVC*>(screen))
            return found;
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(screen)) {
            for (auto& pushed : navigation->viewControllers()) {
                if (auto* found = findWizard(pushed.get()))
                    return found;
            }
        }
        for (auto& child : screen->children()) {
            if (auto* found = findWizard(child.get()))
                return found;
        }
        return findWizard(screen->presentedViewController());
    }

    std::filesystem::path onDesk(const std::string& name, std::span<const std::uint8_t> bytes)
    {
        auto file = desk / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    std::filesystem::path onDesk(const std::string& name, const std::string& bytes)
    {
        return onDesk(name, { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() });
    }

    struct Picture {
        const char* name;
        std::filesystem::path file;
        gfx::Size upright;
    };
    // Still pictures as cameras, phones and common tools write them, on the desk.
    std::vector<Picture> picturesOfEveryFormat()
    {
        auto source = gfx::decodeImageFile(addPhoto("source.png", 120, 80)).value();
        auto camera = base::readFile(testing_support::fixturePath("shell/camera-photo.jpg")).value();
        // Phones keep depth maps and edit histories in blocks before the frame header, megabytes of them.
        std::string blocks;
        for (int block = 0; block < 20; ++block)
            blocks += std::string("\xFF\xEB\xFF\xFF", 4) + std::string(0xFFFD, char('a' + block));
        auto heavy = camera.substr(0, 2) + blocks + camera.substr(2);
        return {
            { "PNG", onDesk("drawing.png", gfx::encodePng(*source).value()), { 120, 80 } },
            { "baseline JPEG", onDesk("exported.jpg", gfx::encodeJpeg(*source, 0.8).value()), { 120, 80 } },
            { "progressive camera JPEG with EXIF and ICC", onDesk("IMG_0001.JPG", camera), { 64, 96 } },
            { "JPEG with 1.3 MB of blocks before its frame", onDesk("portrait.jpg", heavy), { 64, 96 } },
            { "WebP", onDesk("download.webp", gfx::encodeLossyWebp(*source, 0.8).value()), { 120, 80 } },
        };
    }

    size_t objectCount() const
    {
        auto canvas = LMEditorView::current();
        return canvas ? canvas->objects().arrayObjects().size() : 0;
    }

    Ref<shell::MiniAppDelegate> delegate;
    std::filesystem::path desk { home.path() / "Desktop" };
};

TEST_P(DropUiScriptTest, APictureDroppedOnTheHomeOpensTheImageWizard)
{
    auto photo = addPhoto("dropped photo.png", 640, 480);
    auto dropped = desk / "dropped photo.png";
    std::filesystem::rename(photo, dropped);
    run("wait 1.5\ndrop " + quoted(dropped) + R"(
settle
wait 1.0
expect #wizardNext
screenshot 81-drop-on-home
)",
        "drop");
    EXPECT_TRUE(std::filesystem::exists(dropped)) << "the dropped file stays where it was";
    EXPECT_FALSE(LMEditorView::current());
}

// A prompt the app put over the home at its start (rating, notifications) is in front when the first picture is
// dropped: the prompt goes and the picture opens in the image wizard, though the home never left the screen.
TEST_P(DropUiScriptTest, APictureDroppedOverAPromptOnTheHomeOpensTheImageWizard)
{
    auto photo = addPhoto("over a prompt.png", 640, 480);
    struct Prompt {
        const char* name;
        std::function<void(ui::ViewController&)> show;
        const char* text;
    };
    const Prompt prompts[] = {
        { "rating", [](ui::ViewController& home) { shell::LMRater::shared().showRatingAlert(&home, false); },
            "No, Thanks" },
        { "notifications",
            [](ui::ViewController& home) {
                shell::AlertRequest alert;
                alert.title = "Get the most out of Vantor, turn on notifications";
                alert.actions.push_back({ "No thanks", shell::AlertRequest::Action::Style::Destructive, nullptr });
                shell::presentAlertController(&home, std::move(alert));
            },
            "No thanks" },
    };
    run("wait 1.5", "home");
    for (const auto& prompt : prompts) {
        SCOPED_TRACE(prompt.name);
        auto* home = homeNavigation();
        ASSERT_TRUE(home);
        prompt.show(*window->rootViewController());
        run(std::string("wait 0.5\nexpect \"") + prompt.text + "\"", "prompt");
        ASSERT_TRUE(alert());
        run("drop " + quoted(photo) + "\nsettle\nwait 1.0\nsettle\nexpect #wizardNext", "drop");
        EXPECT_FALSE(alert());
        ASSERT_TRUE(wizard() && wizard()->image);
        run("tap #wizardBack\nwait 1.0\nexpect #homeTool.home_tool_edit_photo", "back");
    }
}

TEST_P(DropUiScriptTest, PicturesOfEveryFormatDroppedOnTheHomeOpenTheImageWizard)
{
    auto pictures = picturesOfEveryFormat();
    run("wait 1.5", "home");
    bool first = true;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        run("drop " + quoted(picture.file) + "\nsettle\nwait 1.0\nsettle\nexpect #wizardNext", picture.name);
        ASSERT_TRUE(wizard() && wizard()->image);
        EXPECT_EQ(wizard()->image->size(), picture.upright);
        EXPECT_FALSE(alert());
        if (first)
            run("screenshot 87-drop-jpeg-on-home", "look");
        first = false;
        run("tap #wizardBack\nwait 1.0\nexpect #homeTool.home_tool_edit_photo", "back");
    }
}

TEST_P(DropUiScriptTest, PicturesOfEveryFormatDroppedOnACanvasJoinIt)
{
    auto pictures = picturesOfEveryFormat();
    run(blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    size_t before = objectCount();
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        run("drop " + quoted(picture.file) + "\nsettle\nwait 0.5", picture.name);
        EXPECT_FALSE(alert());
        EXPECT_EQ(objectCount(), ++before);
    }
    run("screenshot 88-drop-jpegs-on-canvas", "look");
}

// A 4 x 4 picture padded to hundreds of megabytes (sparse, so nothing is written) opens with a read of a few of
// them, on the home as on a canvas; the copy handed to the wizard is the picture alone.
TEST_P(DropUiScriptTest, ATinyPictureInAHugeFileOpensWithoutReadingTheRest)
{
    constexpr std::uintmax_t kPaddedBytes = 256u << 20;
    constexpr std::uint64_t kMostBytesRead = 16u << 20;
    auto padded = desk / "padded.png";
    std::filesystem::rename(addPhoto("padded.png", 4, 4), padded);
    std::filesystem::resize_file(padded, kPaddedBytes);
    run("wait 1.5", "home");

    auto readBefore = testing_support::bytesReadByThisProcess();
    run("drop " + quoted(padded) + "\nsettle\nwait 1.0\nsettle\nexpect #wizardNext", "home");
    EXPECT_LT(testing_support::bytesReadByThisProcess() - readBefore, kMostBytesRead);
    ASSERT_TRUE(wizard() && wizard()->image);
    EXPECT_EQ(wizard()->image->size(), (gfx::Size { 4, 4 }));
    ASSERT_TRUE(AEAppData::shared().baseURL());
    EXPECT_LT(std::filesystem::file_size(*AEAppData::shared().baseURL() / AEAppData::kSharedFileName), 4096u);

    run("tap #wizardBack\nwait 1.0\n" + blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    size_t before = objectCount();
    readBefore = testing_support::bytesReadByThisProcess();
    run("drop " + quoted(padded) + "\nsettle\nwait 0.5", "on canvas");
    EXPECT_LT(testing_support::bytesReadByThisProcess() - readBefore, kMostBytesRead);
    EXPECT_EQ(objectCount(), before + 1);
    EXPECT_EQ(std::filesystem::file_size(padded), kPaddedBytes) << "the dropped file stays as it was";
}

TEST_P(DropUiScriptTest, WhatCannotBeOpenedGetsAnAlertAndNothingElseChanges)
{
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* message;
        // How the alert is answered: a tap on its button, Return or Escape.
        const char* answer;
    };
    std::filesystem::create_directories(desk / "Holiday");
    std::ofstream(desk / "notes.txt") << "not a picture";
    std::ofstream(desk / "empty.png");
    // A PNG whose header promises a picture that is not there.
    auto whole = addPhoto("whole.png", 64, 64);
    auto bytes = base::readFile(whole).value();
    std::ofstream(desk / "damaged.png", std::ios::binary) << bytes.substr(0, 60);
    std::filesystem::create_symlink(desk / "gone.png", desk / "dangling.png");
    // A movie's first bytes and nothing that plays.
    std::ofstream(desk / "broken.mp4", std::ios::binary) << std::string("\0\0\0\x18", 4) << "ftypmp42 not a movie";
    // Pictures whose headers claim far more than their size can need, padded (sparsely) to match.
    auto small = gfx::decodeImageFile(addPhoto("small.png", 40, 30)).value();
    auto webp = gfx::encodeLosslessWebp(*small).value();
    std::ofstream(desk / "padded.webp", std::ios::binary)
        << testing_support::webpClaiming({ webp.begin(), webp.end() }, (1000u << 20) - 8);
    std::filesystem::resize_file(desk / "padded.webp", 1000u << 20);
    std::ofstream(desk / "lying.jpg", std::ios::binary) << testing_support::jpegHeadBeforeScanData(2000, 2000, 1);
    std::filesystem::resize_file(desk / "lying.jpg", 300u << 20);
    const Case cases[] = {
        { "folder", desk / "Holiday", "\"Holiday\" is a folder. Drop a photo, GIF or video file instead.",
            "tap \"OK\"" },
        { "missing", desk / "missing.png", "\"missing.png\" cannot be found.", "key return" },
        { "dangling link", desk / "dangling.png", "\"dangling.png\" cannot be found.", "key escape" },
        { "text", desk / "notes.txt", "\"notes.txt\" is not a photo, GIF or video that can be edited.", "tap \"OK\"" },
        { "empty", desk / "empty.png", "\"empty.png\" is empty.", "key return" },
        { "damaged", desk / "damaged.png", "\"damaged.png\" is not a photo, GIF or video that can be edited.",
            "key escape" },
        { "broken movie", desk / "broken.mp4", "\"broken.mp4\" is not a photo, GIF or video that can be edited.",
            "tap \"OK\"" },
        { "a WebP padded to 1000 MB", desk / "padded.webp", "\"padded.webp\" is too large to open.", "key return" },
        { "a JPEG whose scan runs 300 MB", desk / "lying.jpg", "\"lying.jpg\" is too large to open.", "tap \"OK\"" },
    };
    run("wait 1.5", "home");
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto readBefore = testing_support::bytesReadByThisProcess();
        run("drop " + quoted(c.file) + "\nsettle\nwait 0.5\nexpect \"Cannot Open File\"", c.name);
        // What is refused is refused early: no file here is read far.
        EXPECT_LT(testing_support::bytesReadByThisProcess() - readBefore, 32u << 20);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message().value_or(""), c.message);
        if (first)
            run("screenshot 82-drop-folder\nappearance dark\nscreenshot 82-drop-folder-dark\nappearance light", "look");
        first = false;
        run(std::string(c.answer)
                + "\nwait 0.5\nexpect-not \"Cannot Open File\"\nexpect #homeTool.home_tool_edit_photo",
            c.name);
        EXPECT_FALSE(LMEditorView::current());
    }
    EXPECT_TRUE(std::filesystem::is_directory(desk / "Holiday"));
    EXPECT_EQ(base::readFile(desk / "notes.txt").valueOr(""), "not a picture");
}

TEST_P(DropUiScriptTest, SeveralBadDropsStackAlertsThatEachKeyClosesInTurn)
{
    std::ofstream(desk / "a.txt") << "a";
    std::ofstream(desk / "b.txt") << "b";
    std::ofstream(desk / "c.txt") << "c";
    run("wait 1.5", "home");
    run("drop " + quoted(desk / "a.txt") + "\ndrop " + quoted(desk / "b.txt") + "\ndrop " + quoted(desk / "c.txt")
            + "\nsettle\nwait 0.5",
        "drops");
    for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(alert());
        EXPECT_NE(alert()->message().value_or("").find(name), std::string::npos) << alert()->message().value_or("");
        run("key escape\nwait 0.5", name);
    }
    run("expect-not \"Cannot Open File\"\nexpect #homeTool.home_tool_edit_photo", "all answered");
}

TEST_P(DropUiScriptTest, APictureAndAGifDroppedOnACanvasJoinIt)
{
    auto photo = addPhoto("sticker.png", 200, 120);
    auto gifBytes = gif_media_test::gifWithDelays({ 80, 60 }, std::vector<double>(4, 0.1));
    auto gif = desk / "dance.gif";
    std::ofstream(gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(gifBytes.data()), std::streamsize(gifBytes.size()));
    run(blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    size_t before = objectCount();
    run("drop " + quoted(photo) + "\nsettle\nwait 0.5", "picture");
    EXPECT_EQ(objectCount(), before + 1);
    run("drop " + quoted(gif) + "\nsettle\nwait 0.5\nscreenshot 83-drop-on-canvas", "gif");
    ASSERT_EQ(objectCount(), before + 2);
    auto& objects = LMEditorView::current()->objects().arrayObjects();
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
        [](auto& object) { return std::dynamic_pointer_cast<LMGIFObjectView>(object) != nullptr; }));
}

TEST_P(DropUiScriptTest, AVideoDroppedOnACanvasIsTrimmedOntoItAsAGifObjectAndSaved)
{
    auto clip = desk / "clip.mp4";
    av::testing::ClipSpec spec;
    spec.frameCount = 30;
    spec.framesPerSecond = 30;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    run(blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    size_t before = objectCount();
    run("drop " + quoted(clip) + "\nsettle\nwait 0.8\nexpect #trimmerView\nscreenshot 84-drop-video-trim", "video");
    ASSERT_TRUE(shownScreen<LMVideoTrimVC>()) << "the video goes through the trim screen";
    EXPECT_FALSE(alert());
    run("tap #btnDone\nwait 0.6\nsettle\nwait 0.8\nsettle\nwait 0.5\nscreenshot 85-drop-video-on-canvas", "done");
    EXPECT_FALSE(shownScreen<LMVideoTrimVC>()) << "Done closes the trim screen";
    ASSERT_EQ(objectCount(), before + 1);
    std::shared_ptr<LMGIFObjectView> added;
    for (auto& object : LMEditorView::current()->objects().arrayObjects()) {
        if (auto found = std::dynamic_pointer_cast<LMGIFObjectView>(object))
            added = found;
    }
    ASSERT_TRUE(added) << "the trimmed video is a moving object on the canvas";
    ASSERT_TRUE(added->gifImage);
    EXPECT_GT(added->gifImage->frameCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(clip)) << "the dropped file stays where it was";

    run("tap #btnApply\nwait 0.5\ntap #btnBack\nsettle\nwait 1.0\nexpect \"Auto-saved\"\ntap \"Got it\"\nwait 0.5",
        "back");
    EXPECT_FALSE(editor());
    EXPECT_EQ(savedGifObjects(), 1u) << "the project keeps the video's GIF object";
}

// The long work after Done on the trim screen (Return presses it) says what it does and offers a Cancel, first while
// the trim is exported, then while the clip is made a GIF: Cancel (a tap, or Escape) ends that work at once, the trim
// screen staying after the first, the canvas as it was after the second, and nothing of the work is left behind.
TEST_P(DropUiScriptTest, ADroppedVideosTrimAndGifSayWhatTheyDoAndAreCancelled)
{
    auto clip = desk / "clip.mp4";
    av::testing::ClipSpec spec;
    spec.frameCount = 30;
    spec.framesPerSecond = 30;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    run(blankSquareCanvas(), "canvas");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    size_t before = objectCount();
    run("drop " + quoted(clip) + "\nsettle\nwait 0.8\nexpect #trimmerView", "video");
    auto leftovers = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(base::Paths::tmp())) {
            if (entry.path().extension() == ".gif" || entry.path().extension() == ".part")
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto leftBefore = leftovers();

    struct Stage {
        const char* name;
        std::string status;
        bool byEscape;
        bool trimScreenStays;
    };
    const Stage stages[] = {
        { "the trim's export", LMVideoTrimVC::kExportStatus, false, true },
        { "the GIF's making", LMPhotoPickDelegate::kMakingGifStatus, true, false },
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.name);
        // The stage's work is held at its first frame (or batch of frames) until it is cancelled; the frames go on
        // meanwhile, as a window's do.
        base::Semaphore reached, resume;
        auto holdOnce = [reached, resume, first = std::make_shared<std::atomic<bool>>(true)](auto) mutable {
            if (first->exchange(false)) {
                reached.signal();
                resume.wait();
            }
        };
        auto heldExport = stage.trimScreenStays
            ? av::ExportSession::frameWrittenHook().install(holdOnce)
            : base::Installed<av::ExportSession::FrameWritten, std::mutex>::Registration {};
        auto heldGif = stage.trimScreenStays
            ? base::Installed<kit::VideoToGif::BatchWritten, std::mutex>::Registration {}
            : kit::VideoToGif::batchWrittenHook().install(holdOnce);
        struct Resumed {
            base::Semaphore resume;
            ~Resumed() { resume.signal(); }
        } resumedOnAnyExit { resume };
        host->setFramesWaitForWorkersForTesting(false);
        ASSERT_TRUE(host->key(ui::Key::Return)) << "Return presses Done";
        bool held = false;
        for (int frame = 0; frame < 1200 && !(held = reached.wait(0.05)); ++frame)
            host->advance(0.05);
        ASSERT_TRUE(held) << "the work started";
        host->advance(0.5);
        ASSERT_TRUE(kit::ProgressHud::isVisible());
        EXPECT_EQ(kit::ProgressHud::current()->kind(), kit::ProgressHud::Kind::Progress);
        EXPECT_EQ(kit::ProgressHud::current()->status(), stage.status);
        auto* words = host->findView(stage.status);
        EXPECT_TRUE(words && host->isVisible(*words)) << "the HUD says what is done";
        auto* cancel = host->findView("#progressHudCancel");
        ASSERT_TRUE(cancel && host->isVisible(*cancel));
        EXPECT_TRUE(
            host->screenshot(shots / (std::string("87-held-") + (stage.trimScreenStays ? "trim" : "gif") + ".png"))
                .hasValue());
        if (stage.byEscape)
            EXPECT_TRUE(host->key(ui::Key::Escape));
        else
            host->tap(host->centerOf(*cancel));
        EXPECT_FALSE(kit::ProgressHud::isVisible()) << "the HUD goes with the Cancel";
        resume.signal();
        ASSERT_TRUE(host->finishBackgroundWork().hasValue());
        host->setFramesWaitForWorkersForTesting(true);
        run("wait 1.0", "cancelled");
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        EXPECT_FALSE(alert()) << alert()->message().value_or("");
        EXPECT_EQ(shownScreen<LMVideoTrimVC>() != nullptr, stage.trimScreenStays);
        EXPECT_EQ(LMEditorView::current(), canvas) << "the editing screen stays";
        EXPECT_EQ(objectCount(), before) << "the canvas is as it was";
        EXPECT_EQ(leftovers(), leftBefore) << "nothing of the work is left";
    }
}

TEST_P(DropUiScriptTest, AVideoDroppedWhileTheEditorShowsAChooserIsTrimmedOverIt)
{
    auto clip = desk / "clip.mp4";
    av::testing::ClipSpec spec;
    spec.frameCount = 10;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    run(blankSquareCanvas() + "\ntap #tool_Images\nwait 0.8\nexpect #viewPhotos", "chooser");
    run("drop " + quoted(clip) + "\nsettle\nwait 0.8\nexpect #trimmerView", "video");
    ASSERT_TRUE(shownScreen<LMVideoTrimVC>());
    EXPECT_FALSE(alert());
    run("tap #btnCancel\nwait 0.8\nexpect #viewPhotos", "cancel");
    EXPECT_FALSE(shownScreen<LMVideoTrimVC>());
    EXPECT_TRUE(LMEditorView::current());
}

TEST_P(DropUiScriptTest, AFileHandedOverWhileACanvasHasChangesSavesThemThenOpens)
{
    auto photo = addPhoto("sticker.png", 200, 120);
    run(blankSquareCanvas(), "canvas");
    run("drop " + quoted(photo) + "\nsettle\nwait 0.5", "picture");
    ASSERT_EQ(objectCount(), 1u);
    ASSERT_TRUE(LMEditorView::current()->document().hasEdits());

    // What the hand-off tool leaves in the shared container and sends to the running app.
    auto& shared = AEAppData::shared();
    shared.setup(shell::VantorEdition::appGroupID);
    auto handed = addPhoto("handed.png", 320, 240);
    std::ifstream in(handed, std::ios::binary);
    ASSERT_TRUE(shared.writeSharedFile(in, "public.png"));
    ASSERT_TRUE(shared.baseURL());
    auto url = base::Url::fileUrl(*shared.baseURL() / AEAppData::kSharedFileName).absoluteString();
    // What the app's URL handler does with the tool's "edit" URL.
    shell::AppData::shared().handlePendingEditFile(url, std::string("public.png"));
    run("settle\nwait 1.0\nsettle\nwait 1.0\nexpect #wizardNext\nscreenshot 86-handed-over-after-save", "handed");
    EXPECT_FALSE(editor());
    EXPECT_EQ(savedImageObjects(), 1u) << "the open canvas's work was saved before the handed file opened";
}

INSTANTIATE_TEST_SUITE_P(Phone, DropUiScriptTest, ::testing::Values("iphone"));

} // namespace
