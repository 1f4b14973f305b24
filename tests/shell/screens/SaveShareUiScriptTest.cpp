// The save screen's share on a desktop, driven by a UI script from the start page: besides saving a copy it
// offers the picture itself on the clipboard, another program to open it with, and its folder. Without a
// clipboard program the sheet stays and says what to install; with one the PNG goes to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/screens/ShareSheet.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using testing_support::ScopedEnvironment;

class SaveShareUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    ui::ShareSheet* sheet() const { return shownScreen<ui::ShareSheet>(); }
};

TEST_P(SaveShareUiScriptTest, ThePictureGoesToTheClipboardOrToAnotherProgram)
{
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment x11("DISPLAY", nullptr);
    run(blankSquareCanvas() + R"(
wait 0.3
tap #btnShare
wait 2
settle
expect #btnSaveImage
tap #btnShare
wait 0.5
expect #shareCopyPicture
expect #shareOpenWith
expect #shareShowInFolder
screenshot 85-save-share
tap #shareCopyPicture
settle
wait 0.2
expect #shareCopyPicture
screenshot 86-no-clipboard-program
)",
        "share");
    ASSERT_TRUE(saveScreen());
    ASSERT_TRUE(sheet()) << "a copy that could not be made keeps the sheet";

    // A Wayland session with wl-copy: the PNG itself goes to it.
    auto bin = home.path() / "bin";
    std::filesystem::create_directories(bin);
    auto received = home.path() / "clipboard.png";
    std::ofstream(bin / "wl-copy") << "#!/bin/sh\n/bin/cat > " << received.string() << "\n";
    std::filesystem::permissions(bin / "wl-copy", std::filesystem::perms::owner_all);
    ScopedEnvironment path("PATH", bin.c_str());
    ScopedEnvironment session("WAYLAND_DISPLAY", "wayland-test");
    run("tap #shareCopyPicture\nsettle\nwait 1\nexpect-not #shareCopyPicture\nscreenshot 87-picture-copied", "copy");
    auto bytes = base::readFile(received);
    ASSERT_TRUE(bytes.hasValue());
    auto image = gfx::decodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size()));
    ASSERT_TRUE(image.hasValue()) << "a PNG of the result";
    EXPECT_EQ(image.value()->pixelSize(), saveScreen()->editorResult()->image->pixelSize());

    // Open with: the desktop is asked with a PNG of the result in the scratch folder.
    run("tap #btnShare\nwait 0.5\nexpect #shareOpenWith", "again");
    ASSERT_TRUE(sheet());
    // The desktop's other ways stay; Open with is recorded.
    struct RecordedOpenWith final : ui::ShareSheet::DesktopActions {
        void openWith(std::filesystem::path file, Completion done) override
        {
            opened.push_back(file);
            done({});
        }
        std::vector<std::filesystem::path> opened;
    };
    auto actions = std::make_shared<RecordedOpenWith>();
    auto& opened = actions->opened;
    sheet()->setDesktopActionsForTesting(actions);
    run("tap #shareOpenWith\nwait 1\nexpect-not #shareOpenWith", "open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].extension(), ".png");
    EXPECT_TRUE(gfx::decodeImageFile(opened[0]).hasValue());
}

INSTANTIATE_TEST_SUITE_P(Phone, SaveShareUiScriptTest, ::testing::Values("iphone"));

} // namespace
