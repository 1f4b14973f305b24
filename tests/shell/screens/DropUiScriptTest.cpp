// Files dropped on the window from the desktop, driven by UI scripts from the start page: a picture opens the
// image wizard as a hand-off does; on an open canvas a picture and a GIF join it; a folder, a missing,
// empty, damaged or foreign file, and a video on a canvas, each get an alert naming the file, and nothing
// else changes.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/screens/LMImageWizardVC.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"
#include "shell/MiniAppDelegate.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/GifMediaTestSupport.h"

namespace {

class DropUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    DropUiScriptTest()
    {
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
    const Case cases[] = {
        { "folder", desk / "Holiday", "\"Holiday\" is a folder. Drop a photo, GIF or video file instead." },
        { "missing", desk / "missing.png", "\"missing.png\" cannot be found." },
        { "dangling link", desk / "dangling.png", "\"dangling.png\" cannot be found." },
        { "text", desk / "notes.txt", "\"notes.txt\" is not a photo, GIF or video that can be edited." },
        { "empty", desk / "empty.png", "\"empty.png\" is empty." },
        { "damaged", desk / "damaged.png", "\"damaged.png\" is not a photo, GIF or video that can be edited." },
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

TEST_P(DropUiScriptTest, APictureAndAGifDroppedOnACanvasJoinItAndAVideoIsRefused)
{
    auto photo = addPhoto("sticker.png", 200, 120);
    auto gifBytes = gif_media_test::gifWithDelays({ 80, 60 }, std::vector<double>(4, 0.1));
    auto gif = desk / "dance.gif";
    std::ofstream(gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(gifBytes.data()), std::streamsize(gifBytes.size()));
    auto clip = desk / "clip.mp4";
    av::testing::ClipSpec spec;
    spec.frameCount = 3;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    run(R"(
wait 0.8
tap #homeTool.home_tool_blank_canvas
wait 0.6
tap #designCell_Square
wait 0.6
tap #btnOK
wait 0.8
)",
        "canvas");
    ASSERT_TRUE(LMEditorView::current());
    size_t before = objectCount();
    run("drop " + quoted(photo) + "\nsettle\nwait 0.5", "picture");
    EXPECT_EQ(objectCount(), before + 1);
    run("drop " + quoted(gif) + "\nsettle\nwait 0.5\nscreenshot 83-drop-on-canvas", "gif");
    ASSERT_EQ(objectCount(), before + 2);
    auto& objects = LMEditorView::current()->objects().arrayObjects();
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
        [](auto& object) { return std::dynamic_pointer_cast<LMGIFObjectView>(object) != nullptr; }));

    run("drop " + quoted(clip) + "\nsettle\nwait 0.5\nexpect \"Cannot Open File\"\nscreenshot 84-drop-video-on-canvas",
        "video");
    ASSERT_TRUE(alert());
    EXPECT_NE(alert()->message().value_or("").find("cannot be added to a canvas"), std::string::npos);
    run("tap \"OK\"\nwait 0.5", "ok");
    EXPECT_TRUE(LMEditorView::current()) << "the canvas stays open with its work";
    EXPECT_EQ(objectCount(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Phone, DropUiScriptTest, ::testing::Values("iphone"));

} // namespace
