#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/collage/LMCollageListBaseVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Hook.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {

// Screens' outlets are found by identifier, as the UI scripts find them.
using testing_support::viewById;

// The editing screen as the app opens it: a start screen at the root of a navigation controller in a
// key window, and the editing screen pushed over it, on a headless host.
class EditScreenTest : public editor_canvas_test::CanvasTest {
protected:
    EditScreenTest();
    ~EditScreenTest() override;

    // A blank design canvas of the given size (the design item the custom size makes).
    Ref<LMEditMainVC> openBlankCanvas(double width = 1080, double height = 1080);
    // A blank design opens on the canvas panel: its back button brings the tool grid (and the top bar).
    void closeStartPanel(LMEditMainVC&);
    // A blank design canvas with its start panel closed: the tool grid shows.
    Ref<LMEditMainVC> openToolGrid(double width = 1080, double height = 1080);
    // A photo canvas.
    Ref<LMEditMainVC> openPhoto(Ref<gfx::Image>);
    // A collage list of the bundle's catalogue (its files where the web host would be), pushed; and the
    // editing screen its item opens (null when none opened).
    Ref<LMCollageListBaseVC> pushCollageList(int category = 0, bool fromChangeLayout = false);
    Ref<LMEditMainVC> openCollage(int item, int category = 0);
    static const base::Json& bundleCollageCategory(int category);
    // Pushes a screen whose inputs the caller set.
    Ref<LMEditMainVC> push(Ref<LMEditMainVC>);
    void settle(double seconds = 1.0);
    // A new window and navigation for the screen configuration.
    void useScreen(ui::Screen::Configuration);
    std::vector<std::filesystem::path> photoFiles() const;
    // A 120 x 80 red PNG in the photos folder, for a picker to open.
    static std::filesystem::path writePickedPhoto();
    ui::ViewController* presented() const;

    Ref<ui::NavigationController> navigation;
    Ref<ui::ViewController> start;
    std::unique_ptr<host::HeadlessHost> host;

private:
    // What registering the editor's screens connected (the collage editor, the progress HUD).
    base::HookRegistrations m_editorHooks;
};

// The editing screen driven by UI scripts. Screenshots go to $VANTOR_EDITOR_SCREENSHOTS/<folder> when set (to
// look at them), else into the test home.
class EditScreenScriptTest : public EditScreenTest {
protected:
    // From the derived constructor, once the screen is configured: the runner drives that screen's host.
    void startScripts(const std::string& folder);
    void run(const std::string& script, const char* name);
    static std::string at(gfx::Point);
    // Share runs the export on the worker queues: waits for the save screen with its result.
    LMSaveVC* waitForSaveScreen();

    std::filesystem::path shots;
    std::unique_ptr<host::UiScriptRunner> runner;
};

// The text module registered with the bundle's fonts, for editing screens that add text; the font picker is let
// go of when it goes. Inherited after the screen fixture, so it comes after the screen's set-up and goes before
// its take-down.
struct WithTextModule {
    WithTextModule();
    ~WithTextModule();
};

// The editing screen's tool grid, and its tools' titles as the grid's cells show them, in order.
LMEditSubMenuMainVC& toolGrid(LMEditMainVC&);
std::vector<std::string> shownToolTitles(LMEditSubMenuMainVC&);

} // namespace editor_screens_test
