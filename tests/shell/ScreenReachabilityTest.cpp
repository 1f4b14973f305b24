// Every screen the program can make is one a person can reach from the home. Each road below is driven as a
// person drives it, from the start page, with every screen the program registers; after each step the screens on
// show are noted, and a road fails when a screen it should lead to never came. A registered screen on no road
// fails too, unless the design leaves it unreached on purpose, which the last table says with its reason.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/screens/AppScreens.h"
#include "cutout/LMCutoutManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/StoryboardInstantiations.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/MiniAppDelegate.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiScriptRoads.h"
#include "tests/support/ViewById.h"

namespace {

using shell_ui_script_test::AppUiScriptTest;
using shell_ui_script_test::OnlineAppUiScriptTest;
using testing_support::FakeRoute;
namespace roads = testing_support::roads;

// clang-format off
// The screens each road leads to, by the name they are registered under.
const std::map<std::string, std::set<std::string>> kRoads = {
    { "Launch", { "LaunchScreenVC" } },
    { "Home", { "MNSideBaseVC", "MNSideMenuVC", "MNStartVC", "MNHomeVC", "LMProjectsContainerVC", "LMProjectListVC" } },
    { "DesignAndText", { "LMDesignNavigationVC", "LMDesignTemplateListVC", "LMCustomCanvasSizeVC", "LMEditMainVC",
        "LMEditSubMenuMainVC", "LMNewAddTextVC", "LMEnterTextVC", "LMEditTextVC", "LMFontPickerVC",
        "LMEditShadowVC" } },
    { "TextColour", { "LMMainCustomColorPicker" } },
    { "BubbleAndMemeText", { "LMEditTextBubblesVC", "LMEditBubbleTextVC", "LMEnterMemeTextVC", "LMEditMemeTextVC" } },
    { "BordersPaintPacks", { "LMBordersSubMenuVC", "LMBorderDetailsSubmenuVC", "LMEditCustomBorderVC", "LMEditPaintVC",
        "LMStickerSubMenuVC", "LMStickerDetailsSubmenuVC", "LMStickerSearchVC" } },
    { "Stickers", { "LMGraphicNavigationVC", "LMGraphicCategoryListVC", "LMSelectGiphyGifVC", "LMGraphicListVC",
        "LMGIFObjectEditVC" } },
    { "Meme", { "LMHomeToolSourceVC", "LMMemeStyleListVC", "LMMemeMenuVC", "LMLocalStickerVC" } },
    { "PhotoChooser", { "LMPhotoPickerVC", "LMSelectPhotoVC", "LMImageListVC", "LMBackgroundImagesVC",
        "LMImageWizardVC", "LMImageEditVC", "LMRecentImageListVC", "LMCutoutShapVC" } },
    { "Cutout", { "LMCutoutNavigationVC", "LMNewCutoutIntroVC", "LMNewCutoutToolVC", "LMCutoutMainVC",
        "LMCutoutListVC" } },
    { "Video", { "LMVideoTrimVC" } },
    { "Resize", { "LMDesignPerviewVC" } },
    { "Collage", { "LMCollageNavigationVC", "LMCollageCategoryVC", "LMCollageListVC", "LMEditCollageVC",
        "LMEditTextMainMenuVC" } },
    { "HomeRows", { "LMTemplatesVC", "LMSelectTenorGifVC", "LMMemeCollageNavigationVC", "LMMemeCollageListVC" } },
    { "Save", { "LMSaveVC", "LMFeedbackVC", "LMShareAppPopupVC", "LMRateAppPopupVC" } },
    { "Projects", { "LMSavePopupVC", "LMRecentProjectListVC", "LMFolderListVC", "LMFolderProjectsVC",
        "LMProjectSelectVC" } },
    { "CanvasColourAndLock", { "LMEditCanvasVC", "LMMainColorPicker", "LMObjectUnlockVC" } },
    { "RecentStickers", { "LMRecentStickerListVC" } },
    { "MagicAI", { "LMAICreateVC", "LMAIStyleListVC", "LMAIResultVC", "LMAICustomAlertVC", "LMUserAuthVC" } },
};

// Registered screens the design leaves without a way in.
const std::map<std::string, std::string> kUnreached = {
    { "LMColorPicker", "the older colour picker: present, never created by the app" },
    { "LMEnterColorHexVC", "the hex entry of that older colour picker, its only opener" },
    { "LMSVGColorVC", "no screen opens the SVG recolouring panel: no canvas object receives SVG text to recolour" },
    { "LMTemplatesOldVC", "the earlier template chooser: only a storyboard scene could show it" },
    { "LMSelectGIFVC", "the combined GIF picker: no operation of the app opens it" },
    { "LMCutoutIntroVC", "a cut-out intro scene that no operation of the app opens" },
    { "LMCutoutToolVC", "a cut-out method scene that no operation of the app opens" },
    { "LMEditTouchupVC", "only a project kept in the touch-up mode opens it, and no screen makes one" },
    { "LMEditTouchupAutoVC", "a panel of the touch-up mode, which no screen makes" },
    { "LMEditTouchupBrushVC", "a panel of the touch-up mode, which no screen makes" },
    { "MNEmojiHomeVC", "the start page of the emoji edition, not this one" },
    { "LMOnboardingVC", "shown only at the first start of the two other editions" },
    { "LMAICreateStickerVC", "the AI tool of the sticker edition, not this one" },
};
// clang-format on

// The class name without its namespaces.
std::string classNameOf(const ui::ViewController& screen)
{
    int status = 0;
    // __cxa_demangle hands back a malloc'd buffer, so it's released with std::free and not delete.
    // typeid looks through the reference to the object's real class, not ui::ViewController.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status), &std::free);
    // When demangling fails, the raw type name is used, so a failure message still has something
    // to show.
    std::string name = status == 0 && demangled ? demangled.get() : typeid(screen).name();
    auto colons = name.rfind("::");
    // Cuts after the last "::", so a name like "app::LMSaveVC" gives "LMSaveVC", the form used in
    // kRoads.
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Puts a set of names on one line for the failure messages, sorted as the set keeps them; an empty
// set gives an empty text.
std::string joined(const std::set<std::string>& names)
{
    std::ostringstream out;
    for (auto& name : names)
        out << name << ' ';
    return out.str();
}

// Every screen the storyboards made, with the name it was made by, as long as it lives.
struct MadeScreen {
    // Weak, so that noting a screen doesn't keep it alive: once the app lets it go, lock() gives
    // null and the entry is passed over.
    std::weak_ptr<ui::ViewController> screen;
    std::string identifier;
};

// The list the storyboard hook writes and the fixture reads. The hook is installed from a static
// function, which has no fixture to store in, so the list is shared by the whole process and has
// to be cleared between tests.
std::vector<MadeScreen>& madeScreens()
{
    static std::vector<MadeScreen> made;
    return made;
}

// A fixture of the app (with every screen the program registers) that drives roads and notes the screens on show
// after each line of their scripts.
template<typename App> class ScreensAlongRoads : public App {
protected:
    // The base fixture is handed the function that registers the screens, so the hook that follows
    // them can be in place before the app makes its first one.
    ScreensAlongRoads()
        : App(&registerAndFollow)
    {
    }
    ~ScreensAlongRoads() override { madeScreens().clear(); }

    // Every screen of the program, and each one a storyboard makes noted from the first (the app opens after).
    static base::HookRegistrations registerAndFollow()
    {
        // Entries of an earlier test would otherwise be looked at along with this one's.
        madeScreens().clear();
        auto hooks = registerAppScreens();
        // The hook joins the registrations of the screens, so whoever holds the returned value
        // holds both together. weak_from_this() needs a screen that a shared_ptr already owns when
        // the hook is called; without an owner the entry would be empty and the screen would never
        // be found by its identifier.
        hooks.add(ui::storyboardInstantiations().install([](ui::ViewController& screen, std::string_view identifier) {
            madeScreens().push_back({ screen.weak_from_this(), std::string(identifier) });
        }));
        return hooks;
    }

    // Runs the script a line at a time, looking at the window after each.
    void walk(const std::string& script)
    {
        std::istringstream lines(script);
        std::string line;
        // Blank lines are skipped because joined scripts contain them: heading() starts with a
        // line break, which leaves an empty line when the text before it has ended its own.
        while (std::getline(lines, line)) {
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            // A line that fails ends this walk only, since ASSERT returns from the function it
            // stands in. The caller goes on, so expectRoad then also reports the screens that were
            // not reached.
            auto result = this->runner->run(line, "road");
            ASSERT_TRUE(result.hasValue()) << line << ": " << result.error().toString();
            // Looking after each line catches a screen that a later line closes again. One that
            // opens and closes within a single line is missed, so a road must stop while the
            // screen is up.
            look();
        }
    }

    // The road's screens all came on show (the script, when given, is walked first).
    void expectRoad(const std::string& road, const std::string& script = {})
    {
        // With no script the road is judged by what earlier walks of the same test have gathered
        // in seen, as the test of the save screen does.
        if (!script.empty())
            walk(script);
        // A road name missing from kRoads stops here, before the iterator is used.
        auto wanted = kRoads.find(road);
        ASSERT_NE(wanted, kRoads.end()) << road;
        std::set<std::string> missing;
        // Only missing screens fail a road. Others met on the way are allowed, so roads may pass
        // through each other's screens.
        for (auto& screen : wanted->second) {
            if (!seen.contains(screen))
                missing.insert(screen);
        }
        EXPECT_TRUE(missing.empty()) << road << " never showed " << joined(missing) << "; it showed " << joined(seen);
    }

    // Adds to seen what is on show now, in two passes. The first goes through the screens made by
    // storyboards, wherever they hang; the second goes down the controllers from the window's
    // root, which also finds screens that no storyboard made. Nothing is taken out of seen, so it
    // holds what was met since the test began.
    void look()
    {
        auto& window = *this->window;
        for (auto& made : madeScreens()) {
            auto screen = made.screen.lock();
            if (screen && onShow(*screen, window))
                seen.insert(made.identifier);
        }
        lookUnder(window.rootViewController(), window);
    }

    std::set<std::string> seen;

private:
    // A screen counts as on show when its view is loaded, hangs in this window and neither it nor
    // a view above it is hidden. Alpha, position and covering views are not considered, so a page
    // under a presented screen still counts when it stays in the window unhidden.
    static bool onShow(ui::ViewController& screen, ui::Window& window)
    {
        // Asked first, so that view() is called only on a screen that already has its view.
        if (!screen.isViewLoaded())
            return false;
        auto& view = screen.view();
        // A view taken out of the window, or never put in, has another root at the top of its
        // tree.
        if (&view.rootView() != &window)
            return false;
        for (const ui::View* step = &view; step; step = step->superview()) {
            if (step->isHidden())
                return false;
        }
        return true;
    }

    // Screens made without a storyboard are named by their class.
    void lookUnder(ui::ViewController* screen, ui::Window& window)
    {
        // The recursion ends here: a screen that presents nothing passes null.
        if (!screen)
            return;
        if (onShow(*screen, window))
            seen.insert(nameOf(*screen));
        // The children are visited even when their parent is not on show, because each is judged
        // by its own view. The presented screen is followed too, since it need not be among the
        // children.
        for (auto& child : screen->children())
            lookUnder(child.get(), window);
        lookUnder(screen->presentedViewController(), window);
    }

    // The identifier from the storyboard goes before the class name, so a screen found by both
    // passes of look() enters seen under one name, the one kRoads uses. Entries of screens already
    // gone lock to null and can't match.
    static std::string nameOf(ui::ViewController& screen)
    {
        for (auto& made : madeScreens()) {
            if (made.screen.lock().get() == &screen)
                return made.identifier;
        }
        return classNameOf(screen);
    }
};

using ScreenReachabilityTest = ScreensAlongRoads<AppUiScriptTest>;

// Script lines written on one line, " / " between them.
std::string steps(std::string_view line)
{
    // Each " / " becomes a line break: "wait 1 / tap 3 4" has its first separator at 6, so the
    // first line is "wait 1", the next search starts at 9, and the rest, "tap 3 4", ends the
    // script. The spaces belong to the separator, so a slash without them stays in its step.
    std::string script;
    for (size_t start = 0;;) {
        auto end = line.find(" / ", start);
        // At the last step end is npos, and substr cuts the overlong length down to what is left
        // of the line.
        script += line.substr(start, end - start);
        script += '\n';
        if (end == std::string_view::npos)
            return script;
        start = end + 3;
    }
}

// Steps are appended straight after this script, so the shared road has to end its own last line.
std::string blankCanvas()
{
    return roads::blankSquareCanvas();
}

// A heading typed on the open canvas.
std::string heading(const std::string& words)
{
    // The leading line break lets this follow a script whether or not that one ended its last
    // line. The words go between the quotes as they are, so a line break in them would split the
    // step in two.
    return "\ntap #tool_Text\nwait 1.0\ntap #btnAddHeading\nwait 1.0\ntype \"" + words + "\"\ntap #btnOk\nwait 1.0\n";
}

TEST_P(ScreenReachabilityTest, TheStartPageItsMenuAndItsProjectsTab)
{
    // The menu is closed with escape before the projects tab is tapped. The screens of the start
    // page itself are noted along the way and need no step.
    expectRoad("Home", "wait 1.5\ntap #btnMenu\nwait 0.8\nkey escape\nwait 0.8\ntap #viewTabProjects\nwait 1.0\n");
}

TEST_P(ScreenReachabilityTest, ADesignIntoTheTextPanelsFontAndShadow)
{
    // Two drags of 500 up the design list bring the custom size within reach, and two of 500 down
    // bring the square design back. After the heading, the font list is opened and closed first,
    // then the shadow slider is moved before its editor is opened.
    expectRoad("DesignAndText",
        steps("wait 1.5 / tap #homeTool.home_tool_blank_canvas / wait 1.0 / drag #designCollectionView by 0 -500 0.6 / "
              "wait 1.0 / drag #designCollectionView by 0 -500 0.6 / wait 1.0 / tap #designCell_Custom / wait 1.0 / "
              "key escape / wait 1.0 / drag #designCollectionView by 0 500 0.6 / wait 1.0 / drag #designCollectionView "
              "by 0 500 0.6 / wait 1.0 / tap #designCell_Square / wait 1.0 / tap #btnOK / wait 0.5")
            + heading("Road")
            + steps("tap #btnFont / wait 1.0 / key escape / wait 1.0 / tap \"STYLE\" / wait 0.5 / drag #shadowSlider "
                    "by 100 0 / wait 0.5 / tap #btnEditShadow / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, TheTextColourPicker)
{
    // The heading's text panel is still open when its colour button is tapped, so nothing has to
    // be selected again.
    expectRoad("TextColour", blankCanvas() + heading("Colour") + "tap #btnTextColor\nwait 1.0\n");
}

TEST_P(ScreenReachabilityTest, ABubbleAndAMemeCaption)
{
    // Both captions go onto one canvas. The bubble is finished with "Done" before the text tool is
    // tapped again for the meme caption.
    expectRoad("BubbleAndMemeText",
        blankCanvas()
            + steps("tap #tool_Text / wait 1.0 / tap #templateCell1 / wait 1.0 / tap #btnBubbleThought / wait 0.5 / "
                    "type \"Bubble\" / tap #btnOk / wait 1.0 / tap \"Done\" / wait 1.0 / tap #tool_Text / wait 1.0 / "
                    "tap #templateCell0 / wait 1.0 / tap #topTextView / type \"Top\" / tap #btnOk / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, BordersPaintAndThePacks)
{
    // Three tools on one canvas, each left again before the next. The tool bar is dragged by 300
    // to reach the borders and by 1600 to reach the packs; inside the packs, two taps on the back
    // button lead out of the nested category to where the search is.
    expectRoad("BordersPaintPacks",
        blankCanvas()
            + steps("drag #toolCollectionView by -300 0 / wait 0.5 / settle / tap #tool_Borders / wait 1.0 / tap "
                    "#borderPack_Classic / wait 1.0 / tap #btnBack / wait 1.0 / tap #borderPack_Custom / wait 1.0 / "
                    "tap #btnCancel / wait 1.0 / tap #btnBack / wait 1.0 / tap #tool_Paint / wait 1.0 / tap #btnDone / "
                    "wait 1.0 / drag #toolCollectionView by -1600 0 0.3 / wait 0.5 / settle / tap #tool_Packs / wait "
                    "1.0 / tap #stickerCategory_Faces / wait 1.0 / tap #stickerCategory_Happy / wait 1.0 / tap "
                    "#btnBack / wait 1.0 / tap #btnBack / wait 1.0 / tap #stickerSearch / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, TheStickerCatalogueItsRowsAndAPlacedGif)
{
    // The taps at plain coordinates hit parts of the page that are not named here, so they hold
    // only for this layout: moving a row or changing the device means finding new points. The
    // settle before the first one lets the page come to rest.
    expectRoad("Stickers",
        blankCanvas()
            + steps("tap #tool_Stickers / wait 1.5 / settle / tap 333 209 / wait 1.5 / tap #btnBack / wait 1.0 / tap "
                    "333 360 / wait 1.5 / tap #btnBack / wait 1.0 / tap 65 287 / wait 1.5 / settle"));
}

TEST_P(ScreenReachabilityTest, AMemeFromTheHomeIntoTheMemeTool)
{
    // Goes through the meme chooser to a finished meme on the canvas, then opens the meme tool
    // there for its menu and its own sticker list.
    expectRoad("Meme",
        steps("wait 1.5 / drag #toolCollectionView by -300 0 0.4 / wait 0.5 / tap #homeTool.home_tool_jestora / wait "
              "1.0 / tap #memeCell0 / wait 1.5 / settle / tap #styleCell3 / wait 1.0 / tap #topTextView / type "
              "\"Meme\" / tap #btnOk / wait 1.0 / tap #btnApply / wait 1.5 / tap #tool_Meme / wait 1.0 / tap "
              "#memeMenu.sub_memes / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, ThePhotoChooserItsRowsTheWizardAndAShape)
{
    // The photo is added before the app's picker is opened, and its cell is asked for only after
    // the first walk has brought the picker up. That is why the road is split into two scripts;
    // seen carries the screens of both.
    auto photo = addPhoto("road.png", 400, 300);
    walk(steps("wait 1.5 / tap #homeTool.home_tool_edit_photo / wait 1.5 / settle / tap #searchBar / type \"cat\" / "
               "key return / wait 1.5 / tap #btnBack / wait 1.0 / tap #btnSeeAll / wait 1.5 / settle / tap 100 200 / "
               "wait 1.5 / tap #wizardNext / wait 1.0 / tap #btnApply / wait 1.5 / tap #tool_Images / wait 1.5 / "
               "settle / tap 333 278 / wait 1.5 / tap #btnBack / wait 1.0 / tap #viewPhotos / wait 1.0"));
    expectRoad("PhotoChooser",
        roads::addPicked(pickerCell(photo))
            + "tap #wizardShape\nwait 1.0\ntap #wizardNext\nwait 1.0\ntap #shape_1\nwait "
              "1.0\ntap #shapeOK\nwait 1.0\n");
}

TEST_P(ScreenReachabilityTest, ACutOutFromTheHomeAndTheCutOutsRow)
{
    // A fresh cut-out manager, held until the test ends, so the cut-outs other tests made play no
    // part.
    auto cutouts = LMCutoutManager::installFreshForTesting();
    auto photo = addPhoto("cutout.png", 400, 300);
    walk(steps("wait 1.5 / tap #homeTool.home_tool_background_eraser / wait 1.0 / tap #cutoutIntroSelectPhoto / wait "
               "1.0 / tap #viewPhotos / wait 1.0"));
    // The second half makes a cut-out by hand with one stroke of 100 across the drawing board,
    // then goes back to the image tool, where the last tap opens a list from its rows.
    expectRoad("Cutout",
        roads::addPicked(pickerCell(photo))
            + steps("tap #wizardCutout / wait 1.0 / tap #wizardNext / wait 1.0 / tap #cutoutCustom / wait 1.0 / tap "
                    "#cutoutNext / wait 1.0 / drag #cutoutDrawingBoard by 100 0 / wait 0.5 / tap #cutoutOK / wait 1.5 "
                    "/ settle / tap #tool_Images / wait 1.5 / settle / tap 333 278 / wait 1.5"));
}

TEST_P(ScreenReachabilityTest, AClipIntoTheTrimmer)
{
    auto clip = addClip("road.mp4", 10);
    walk(roads::editPhotoTool() + "settle\ntap #viewVideos\nwait 1.0\n");
    // The clip's cell is looked up once the walk above has switched the picker to videos.
    expectRoad("Video", roads::addPicked(pickerCell(clip)));
}

TEST_P(ScreenReachabilityTest, TheResizeTool)
{
    // The tool bar has to be dragged by 600 before the resize tool can be tapped. Choosing another
    // design, here the story, brings up the preview that the road is for.
    expectRoad("Resize",
        blankCanvas()
            + "drag #toolCollectionView by -600 0 0.5\nwait 0.5\ntap #tool_Resize\nwait 1.0\ntap "
              "#designCell_Story\nwait "
              "1.0\n");
}

TEST_P(ScreenReachabilityTest, ACollageAndItsTextTool)
{
    // Two settles let the lists come to rest before a collage is tapped by its place, 68 103. The
    // text tool is then opened on the collage and not on a blank canvas.
    expectRoad("Collage",
        steps("wait 1.5 / tap #homeTool.home_tool_collage_maker / wait 1.5 / settle / tap #btnSeeAllCollage / wait 1.5 "
              "/ settle / tap 68 103 / wait 1.5 / settle / tap #btnBack / wait 1.0 / tap #tool_Text / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, TheStartPagesSearchAndRows)
{
    // The search for "cat" is left with escape, then the meme tool is visited, and last the home's
    // list is dragged up by 600 to bring its lower rows to the points tapped.
    expectRoad("HomeRows",
        roads::homeSearch("cat")
            + steps("wait 1.5 / settle / key escape / wait 1.0 / drag #toolCollectionView by -300 0 0.4 / wait 0.5 / "
                    "tap #homeTool.home_tool_jestora / wait 1.5 / settle / tap 333 458 / wait 1.5 / tap #btnBack / "
                    "wait 1.0 / drag #tblHome by 0 -600 0.5 / wait 1.0 / settle / tap 333 100 / wait 1.5"));
}

TEST_P(ScreenReachabilityTest, TheSaveScreenAndThePromptsAfterSaves)
{
    // The prompts come up after repeated saves, so the picture is saved three times. This walk
    // makes the first save and the loop the others.
    walk(blankCanvas() + roads::shareThenSave());
    for (size_t saves = 1; saves <= 3; ++saves) {
        // Waits until as many saves as the loop has reached are done. With saves at 1 and 2 the
        // script then closes what is open and saves again, which makes the second and third; at 3
        // it only waits for what the last one brings up.
        waitForSaved(saves);
        walk(saves < 3 ? "wait 3\nkey escape\nwait 1\ntap #btnSaveImage\n" : "wait 3\n");
    }
    expectRoad("Save");
}

TEST_P(ScreenReachabilityTest, TheProjectsTheirFoldersAndAProjectsChoice)
{
    // The heading gives the canvas something to keep before it is left. The folder steps tap by
    // place, so they follow this layout as the sticker rows do.
    expectRoad("Projects",
        blankCanvas() + heading("Kept")
            + steps("tap #btnEditBack / wait 1.0 / tap #btnBack / wait 1.5 / settle / tap #btnClose / wait 1.0 / tap "
                    "333 190 / wait 1.5 / tap #btnBack / wait 1.0 / tap #viewTabProjects / wait 1.0 / tap 245 27 / "
                    "wait 1.0 / tap 286 149 / wait 1.0 / tap #btnAddProjects / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, TheCanvasColourAndALockedObject)
{
    // The long press and the last tap hit the same point, 195 352, where the heading lies. The
    // first opens the menu that locks it; the second then meets a locked object, which brings up
    // the unlock screen.
    expectRoad("CanvasColourAndLock",
        steps("wait 1.5 / tap #homeTool.home_tool_blank_canvas / wait 1.0 / tap #designCell_Square / wait 1.0 / tap "
              "#btnBgColor / wait 1.0 / tap #btnEditBack / wait 1.0 / tap #btnOK / wait 0.5")
            + heading("Hello")
            + steps("tap #btnEditBack / wait 1.0 / longpress 195 352 / wait 1.0 / tap \"Lock\" / wait 1.0 / tap 195 "
                    "352 / wait 1.0"));
}

TEST_P(ScreenReachabilityTest, TheRecentStickers)
{
    // A sticker from the packs is placed and confirmed first, so that there is a recent one to
    // list. The tool bar then goes back by the same 1600, and the last tap hits the point that the
    // catalogue's test taps on a canvas where none was placed.
    expectRoad("RecentStickers",
        blankCanvas()
            + steps("drag #toolCollectionView by -1600 0 0.3 / wait 0.5 / settle / tap #tool_Packs / wait 1.0 / tap "
                    "#stickerCategory_Faces / wait 1.0 / tap #stickerCategory_Happy / wait 1.0 / tap #sticker_0_1 / "
                    "wait 1.0 / tap \"Done\" / wait 1.0 / tap #btnOK / wait 1.0 / drag #toolCollectionView by 1600 0 "
                    "0.3 / wait 0.5 / settle / tap #tool_Stickers / wait 1.5 / settle / tap 333 209 / wait 1.5"));
}

// The coordinates in the scripts fit this one device; another value here would need points of its
// own.
INSTANTIATE_TEST_SUITE_P(Devices, ScreenReachabilityTest, ::testing::Values("iphone"));

// The AI tool against the fake web service: a picture made, an error answered, and a request without a sign-in.
class OnlineScreenReachabilityTest : public ScreensAlongRoads<OnlineAppUiScriptTest> {
protected:
    OnlineScreenReachabilityTest()
    {
        service.installWebApi();
        // The answer of the AI route below names this address, so a request for a picture and its
        // download both stay with the fake service.
        service.addRoute(FakeRoute::bytes("/downloads/ai-picture.png", picture(), "image/png"));
        service.addRoute(FakeRoute::json(
            "POST", "/apiv2/projectAssets/ai", "{\"src\":\"" + service.url("/downloads/ai-picture.png") + "\"}"));
        base::Json values = base::Json::object();
        values["api_base_url"] = service.baseUrl() + "/";
        configure(values);
        services::WebServiceEnvironment environment;
        environment.remoteConfig = remoteConfig.get();
        environment.reachability = &reachability;
        // The environment holds plain pointers to the configuration and the reachability, so it
        // must be taken down before they go.
        installedEnvironment = services::WebServiceEnvironment::install(environment);
        // Signed in from the start, so that the first picture can be asked for without meeting the
        // sign-in.
        EXPECT_TRUE(shell::AppData::shared().setAccessToken(std::string("token-1")).hasValue());
        // The app state outlives each test's home.
        shell::AppData::shared().userDefaults->removeObject(shell::AppData::kAppDailyAIImageInfo);
    }
    ~OnlineScreenReachabilityTest() override
    {
        // This runs before the base fixture is destroyed, while what the environment points to
        // still exists. The token, the day's record of AI pictures and the delegate live in the
        // shared app data, so they are cleared by hand or the next test would inherit them.
        installedEnvironment.reset();
        (void)shell::AppData::shared().setAccessToken(std::nullopt);
        shell::AppData::shared().userDefaults->removeObject(shell::AppData::kAppDailyAIImageInfo);
        shell::AppData::shared().delegate.reset();
    }

    // The bytes of a 64 by 64 picture in one colour, as a real PNG that the app can decode. They
    // travel in a std::string, which may hold zero bytes.
    static std::string picture()
    {
        auto bitmap = gfx::BitmapContext::create({ 64, 64 }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.2, 0.6, 0.9, 1 });
        bitmap->context().fillRect({ 0, 0, 64, 64 });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        return std::string(png.begin(), png.end());
    }
};

TEST_P(OnlineScreenReachabilityTest, TheAIToolItsStylesAResultAnErrorAndTheSignIn)
{
    walk(steps("wait 1.5 / tap #homeTool.home_tool_magic_ai / wait 1.5 / tap #btnStyleSeeAll / wait 1.0 / tap "
               "#btnClose / wait 0.8 / tap #txtPrompt / type \"a dog in outer space\" / tap #doneButton / wait 0.5 / "
               "tap #btnCreate / wait 2.0 / settle / expect #resultImageView / tap #btnBack / wait 1.0"));
    // Put in only after the first picture has been made, so the same button now leads to the error
    // message.
    service.injectFailure("POST", "/apiv2/projectAssets/ai", testing_support::WebFailure {});
    walk("tap #btnCreate\nwait 1.5\nexpect #lblMessage\ntap #btnClose\nwait 1.0\n");
    // Without a sign-in the app delegate asks for one.
    shell::MiniAppDelegate::Environment environment;
    environment.appData = &shell::AppData::shared();
    auto delegate = std::make_shared<shell::MiniAppDelegate>(std::move(environment));
    // The delegate is given the window before the token is removed, so that the next tap on create
    // finds it ready to show the sign-in.
    delegate->setWindow(window);
    shell::AppData::shared().delegate = std::static_pointer_cast<shell::AppDataDelegate>(delegate);
    EXPECT_TRUE(shell::AppData::shared().setAccessToken(std::nullopt).hasValue());
    expectRoad("MagicAI", "tap #btnCreate\nwait 1.0\n");
}

INSTANTIATE_TEST_SUITE_P(Devices, OnlineScreenReachabilityTest, ::testing::Values("iphone"));

// Every screen the program registers, under the manual main loop, without a window.
class ScreenReachabilityRegistry : public testing::Test {
protected:
    // The storyboards' registrations are shared by the process. They are emptied before and after,
    // so the tests see exactly what registerAppScreens() adds.
    ScreenReachabilityRegistry()
    {
        ui::Storyboard::removeAll();
        screens = registerAppScreens();
    }
    ~ScreenReachabilityRegistry() override
    {
        screens.clear();
        ui::Storyboard::removeAll();
    }

    testing_support::TempHome home;
    // The order of these members matters: the loop uses the clock and the scope uses the loop, and
    // they are destroyed in reverse.
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
    base::HookRegistrations screens;
};

// The first frame of the program shows the launch cover over the start page.
TEST_F(ScreenReachabilityRegistry, TheFirstFrameShowsTheLaunchCover)
{
    // Declared before the hook that writes to it by reference, so the hook is gone first.
    std::set<std::string> made;
    auto told = ui::storyboardInstantiations().install(
        [&](ui::ViewController&, std::string_view identifier) { made.insert(std::string(identifier)); });

    auto window = ui::Window::create();
    // The loop is not advanced between here and the checks, which is what makes this the first
    // frame.
    window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
    window->makeKeyAndVisible();
    EXPECT_TRUE(made.contains("LaunchScreenVC")) << joined(made);
    // Its alpha is already fading out in the model: what shows is the first frame.
    EXPECT_FALSE(testing_support::viewById(*window, "launchCover").isHidden());

    // The screens and the window go first, then the application's state. The loop is moved on
    // last, so that work still queued has its turn while the fixture stands.
    window->setRootViewController(nullptr);
    window = nullptr;
    ui::Application::shared().reset();
    loop.advance(1);
}

// Keeps the two tables and the registered screens in step. A new screen needs a place in kRoads,
// or in kUnreached with a reason; an entry in kUnreached must be dropped once its screen is no
// longer registered or a road reaches it.
TEST_F(ScreenReachabilityRegistry, EveryScreenHasARoadOrAReasonItHasNone)
{
    std::set<std::string> registered;
    // The scenes come as pairs of storyboard and identifier, so an identifier used in two
    // storyboards counts once.
    for (auto& [storyboard, identifier] : ui::Storyboard::registeredScenesForTesting())
        registered.insert(identifier);

    std::set<std::string> reached;
    for (auto& [road, names] : kRoads)
        reached.insert(names.begin(), names.end());
    // The reverse is not asked: a name in kRoads may belong to a screen known only by its class,
    // which is not registered.
    for (auto& screen : registered) {
        EXPECT_TRUE(reached.contains(screen) || kUnreached.contains(screen))
            << screen << " can be made but no road leads a person to it";
    }
    for (auto& [screen, reason] : kUnreached) {
        EXPECT_TRUE(registered.contains(screen)) << screen << " is no registered screen";
        EXPECT_FALSE(reached.contains(screen)) << screen << " is both reached and unreached";
    }
}

} // namespace
