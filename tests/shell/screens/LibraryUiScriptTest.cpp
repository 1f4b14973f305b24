// The photo library from the start page, driven by UI scripts: the user's pictures folder (with its sub-folders)
// shows beside the app's own pictures, newest first; Browse on a desktop without a file chooser says so and
// leaves the grid; a picture from a sub-folder opens the editor with it.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/LMEditorView.h"
#include "platform/base/Paths.h"
#include "platform/desktop/FileChooser.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class LibraryUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    std::filesystem::path addPicture(const std::filesystem::path& file, gfx::Color color, int secondsAgo)
    {
        auto bitmap = gfx::BitmapContext::create({ 300, 200 }, 1).value();
        bitmap->context().setFillColor(color);
        bitmap->context().fillRect({ 0, 0, 300, 200 });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
        return file;
    }
};

TEST_P(LibraryUiScriptTest, ThePicturesFolderIsListedAndBrowseWithoutAChooserKeepsTheGrid)
{
    auto trip = addPicture(home.pictures() / "2024" / "Trip" / "trip.png", { 0.1, 0.6, 0.9, 1 }, 10);
    auto made = addPicture(base::Paths::photos() / "IMG_0001.png", { 0.9, 0.5, 0.1, 1 }, 100);
    auto old = addPicture(home.pictures() / "old.png", { 0.3, 0.8, 0.3, 1 }, 1000);
    run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
settle
wait 0.5
expect #browseButton
screenshot 91-library
appearance dark
screenshot 91-library-dark
appearance light
)",
        "library");
    auto* picker = shownScreen<photos::PhotoPicker>();
    ASSERT_TRUE(picker);
    std::vector<std::filesystem::path> files;
    for (auto& item : picker->items())
        files.push_back(item.file());
    EXPECT_EQ(files, (std::vector<std::filesystem::path> { trip, made, old }));

    // A desktop with neither a portal nor a dialog program, through the real chooser on its own thread.
    picker->setFileChooserForTesting([this](desktop::FileChooserRequest request, auto done) {
        return desktop::FileChooser::open(
            std::move(request), std::move(done), { "unix:path=" + (home.path() / "no-bus").string(), true, {} });
    });
    run("tap #browseButton", "browse");
    ASSERT_TRUE(loop.runUntil(
        [&] { return dynamic_cast<ui::AlertController*>(picker->presentedViewController()) != nullptr; }, 30));
    run(R"(
wait 0.5
expect "No file chooser"
screenshot 92-no-file-chooser
tap "OK"
wait 0.5
expect #browseButton
)",
        "alert");
    auto canvas = canvasAfter("tap " + pickerCell(trip) + R"(
tap "Add"
wait 1.0
expect #toolPickerView
screenshot 93-picked-from-pictures
)",
        "pick");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 300, 200 }));
}

INSTANTIATE_TEST_SUITE_P(Phone, LibraryUiScriptTest, ::testing::Values("iphone"));

} // namespace
