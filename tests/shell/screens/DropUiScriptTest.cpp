// Files dropped on the window from the desktop, driven by UI scripts from the start page: a picture opens the
// image wizard as a hand-off does; on an open canvas a picture and a GIF join it and a video goes through the
// trim screen onto it; a folder, a missing, empty, damaged or foreign file each get an alert naming the file,
// and nothing else changes. A file handed over by the hand-off tool while a canvas has changes saves them
// before it opens.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/screens/LMImageWizardVC.h"
#include "extensions/action/AEAppData.h"
#include "media/screens/LMVideoTrimVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/MiniAppDelegate.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/GifMediaTestSupport.h"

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

TEST_P(DropUiScriptTest, WhatCannotBeOpenedGetsAnAlertAndNothingElseChanges)
{
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* message;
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
    const Case cases[] = {
        { "folder", desk / "Holiday", "\"Holiday\" is a folder. Drop a photo, GIF or video file instead." },
        { "missing", desk / "missing.png", "\"missing.png\" cannot be found." },
        { "dangling link", desk / "dangling.png", "\"dangling.png\" cannot be found." },
        { "text", desk / "notes.txt", "\"notes.txt\" is not a photo, GIF or video that can be edited." },
        { "empty", desk / "empty.png", "\"empty.png\" is empty." },
        { "damaged", desk / "damaged.png", "\"damaged.png\" is not a photo, GIF or video that can be edited." },
        { "broken movie", desk / "broken.mp4", "\"broken.mp4\" is not a photo, GIF or video that can be edited." },
    };
    run("wait 1.5", "home");
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("drop " + quoted(c.file) + "\nsettle\nwait 0.5\nexpect \"Cannot Open File\"", c.name);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message().value_or(""), c.message);
        if (first)
            run("screenshot 82-drop-folder\nappearance dark\nscreenshot 82-drop-folder-dark\nappearance light", "look");
        first = false;
        run("tap \"OK\"\nwait 0.5\nexpect-not \"Cannot Open File\"\nexpect #homeTool.home_tool_edit_photo", c.name);
        EXPECT_FALSE(LMEditorView::current());
    }
    EXPECT_TRUE(std::filesystem::is_directory(desk / "Holiday"));
    EXPECT_EQ(base::readFile(desk / "notes.txt").valueOr(""), "not a picture");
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
