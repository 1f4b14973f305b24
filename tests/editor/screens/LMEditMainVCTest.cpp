/*
 * Exercises the main edit screen on a simulated phone or tablet: opening a canvas, fitting it
 * around the tool panels, undo, saving, export and leaving. Tests open the screen, act on it by
 * taps, keys or direct calls, and let settle() run pending work before they read the result from
 * the view tree, the panel stack in navBottomTool, the outer navigation stack or the presented
 * controller. The current canvas, the shared AppData and the projects folder live outside the
 * screen object, so the order in which screens are opened, popped and released matters.
 */
#include "editor/screens/LMEditMainVC.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

#include "controls/BundleImages.h"
#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/screens/LMCustomCanvasSizeVC.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "editor/screens/LMObjectUnlockVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/FreedMemory.h"

namespace editor_screens_test {
namespace {

    using LMEditMainVCTest = EditScreenTest;

    std::vector<std::string> gridTitles(LMEditMainVC& screen)
    {
        return shownToolTitles(toolGrid(screen));
    }

    TEST_F(LMEditMainVCTest, LoadingPublishesTheCanvasAndBuildsTheGrid)
    {
        auto screen = openBlankCanvas();
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        EXPECT_EQ(LMEditorView::current(), canvas);
        EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
        EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1080, 1080 }));
        EXPECT_EQ(canvas->superview(), &viewById(*screen, "viewMainEdit"));
        // Anchored at the middle of its top edge, the canvas shrinks towards the header when it is
        // scaled, so fitting it above a panel needs only a vertical move on top of the scale.
        EXPECT_EQ(canvas->layer().anchorPoint(), (gfx::Point { 0.5, 0 }));
        // A blank design opens on the canvas panel, over the grid: no top bar, the back button that closes it,
        // nothing to delete and no undo source.
        ASSERT_EQ(screen->navBottomTool()->viewControllers().size(), 2u);
        EXPECT_TRUE(dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController()));
        EXPECT_TRUE(screen->viewTopBar()->isHidden());
        EXPECT_FALSE(screen->btnEditBack()->isHidden());
        EXPECT_TRUE(screen->btnEditDelete()->isHidden());
        EXPECT_TRUE(screen->viewMenuUndoRedo()->isHidden());
        EXPECT_TRUE(viewById(*screen, "viewDrawMenu").isHidden());
        EXPECT_TRUE(viewById(*screen, "viewDropDownMenu").isHidden());
        EXPECT_EQ(screen->bottomMainHeight(), 120);
        // The canvas may take the phone's full width of 390, and 844 less 50 for the header and
        // 120 for the tool area, which leaves 674 of height.
        EXPECT_EQ(canvas->inputs().maxEditorSize, (gfx::Size { 390, 844 - 50 - 120 }));
        EXPECT_EQ(gridTitles(*screen),
            (std::vector<std::string> { "Background", "Text", "Stickers", "Images", "Cutouts", "Borders", "Resize",
                "Paint", "Draw", "Packs" }));
        auto& row = viewById<ui::CollectionView>(toolGrid(*screen), "toolCollectionView");
        // The content size is read after a forced layout pass, since the row sits under the canvas
        // panel at this point and may not have been laid out for display.
        row.layoutIfNeeded();
        EXPECT_EQ(row.contentSize().width, 770) << "the width the row of tools takes when nothing limits it";
        // The grid on screen serves the canvas's main undo manager: the menu shows, with nothing to undo.
        closeStartPanel(*screen);
        EXPECT_FALSE(screen->viewTopBar()->isHidden());
        EXPECT_TRUE(screen->btnEditBack()->isHidden());
        EXPECT_TRUE(screen->btnEditDelete()->isHidden());
        EXPECT_EQ(screen->activeBackupManager(), canvas->mainBackupManager());
        EXPECT_FALSE(screen->viewMenuUndoRedo()->isHidden());
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_EQ(viewById<ui::Button>(*screen, "btnUndo").alpha(), 0.5);
    }

    // A canvas as tall as the room allows fits between the header and the tool area, on a phone and a tablet and
    // for a photo and a video (whose tool area is taller): none of it is cut off by the edges of the room.
    TEST_F(LMEditMainVCTest, ATallCanvasFitsTheRoomBetweenTheHeaderAndTheTools)
    {
        struct Case {
            const char* name;
            bool pad;
            bool video;
        };
        const Case cases[] = {
            { "phone", false, false },
            { "tablet", true, false },
            { "phone, video", false, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The simulated screen is swapped before the editor is created, because the layout
            // under test is worked out from the screen's size.
            useScreen(c.pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            // The inputs have to be filled in before the push, which loads the screen and builds
            // the canvas from them.
            screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
            // Four times as tall as wide, so the height limits the fit and not the width: on the
            // phone a height of 674 needs a width of only about 169 of the 390 there are.
            screen->canvasInputs.image = makeImage(400, 1600);
            if (c.video)
                screen->canvasInputs.editSourceType = shell::LM_EDIT_SOURCE_TYPE::_VIDEO;
            push(screen);
            auto& room = viewById(*screen, "viewMainEdit");
            auto& container = *screen->editorView()->viewMainImageContainer();
            // Converted into the room's coordinates, so that the canvas's own offset and transform
            // count in the comparison with the room's edges.
            auto shown = container.convertRectToView(container.bounds(), &room);
            EXPECT_GE(shown.minY(), -0.5) << shown.toString() << " in " << room.bounds().toString();
            EXPECT_LE(shown.maxY(), room.bounds().height() + 0.5)
                << shown.toString() << " in " << room.bounds().toString();
            // The two edge checks alone would also pass for a canvas shrunk to almost nothing.
            // This one demands the room's height, with less than 20 points of slack in all.
            EXPECT_GT(shown.height(), room.bounds().height() - 20) << "the canvas takes the room's height";
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(LMEditMainVCTest, FrameBarsAndPanelsTakeTheNamedColoursOfTheAppearance)
    {
        auto screen = openBlankCanvas();
        // A plain reference is enough here: the panel stack keeps the canvas panel alive, as only
        // the colour panel above it is popped in this test.
        auto& canvasPanel = *screen->navBottomTool()->topViewController();
        host->tap(host->centerOf(*host->findView("#btnBgColor")));
        settle();
        auto* colorPanel = dynamic_cast<controls::LMMainColorPicker*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(colorPanel);
        struct Part {
            const char* name;
            ui::View& view;
            const char* color;
        };
        // The tool strip and the canvas panel are covered by the colour panel while the appearance changes.
        const Part parts[] = {
            { "frame", screen->view(), "app_black" },
            { "header", viewById(*screen, "viewMainHeader"), "app_black" },
            { "tool area", viewById(*screen, "viewToolsContainer"), "mainBackground" },
            { "tool strip", toolGrid(*screen).view(), "mainBackground" },
            { "canvas panel", canvasPanel.view(), "mainBackground" },
            { "colour panel", colorPanel->view(), "mainBackground" },
        };
        // Light has to come last. The override is still light when the uncovered panels are
        // checked after the pop, and that check compares with the light colours.
        for (auto style : { ui::InterfaceStyle::Dark, ui::InterfaceStyle::Light }) {
            host->window().setOverrideUserInterfaceStyle(style);
            for (const auto& part : parts) {
                SCOPED_TRACE(std::string(part.name) + (style == ui::InterfaceStyle::Dark ? " dark" : " light"));
                auto expected = ui::ColorCatalog::shared().color(part.color);
                ASSERT_TRUE(expected);
                ASSERT_TRUE(part.view.backgroundColor());
                EXPECT_EQ(part.view.backgroundColor()->toString(), expected->resolved(style).toString());
            }
        }
        // Kept alive: the loop below still tells the colour panel's view apart from the others.
        auto popped = screen->navBottomTool()->popViewController(false);
        ASSERT_EQ(popped.get(), colorPanel);
        settle();
        for (const auto& part : parts) {
            // The popped panel has left the stack and does not come back into view, so the second
            // round leaves it out.
            if (&part.view == &colorPanel->view())
                continue;
            SCOPED_TRACE(std::string(part.name) + " back in view");
            EXPECT_EQ(part.view.backgroundColor()->toString(),
                ui::ColorCatalog::shared().color(part.color)->resolved(ui::InterfaceStyle::Light).toString());
        }
        host->window().setOverrideUserInterfaceStyle(ui::InterfaceStyle::Unspecified);
    }

    TEST_F(LMEditMainVCTest, VideoCanvasRestsWithATallerBottomArea)
    {
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
        screen->canvasInputs.editSourceType = shell::LM_EDIT_SOURCE_TYPE::_VIDEO;
        push(screen);
        EXPECT_EQ(screen->bottomMainHeight(), 188);
        EXPECT_EQ(screen->layoutMainEditBottom(), 188);
        // With 188 for the tool area instead of the 120 of a photo, 606 of height is left for the
        // canvas, 68 less than the 674 of a photo.
        EXPECT_EQ(screen->editorView()->inputs().maxEditorSize.height, 844 - 50 - 188);
        EXPECT_FALSE(viewById(toolGrid(*screen), "viewVideoPlayButton").isHidden());
    }

    // A canvas taller than the room above the panel is scaled by room / canvas height; one that
    // fits keeps scale 1. The view is then moved up by half of what its scaled height E has over
    // the room, which centres it there. For the phone with a 600 canvas over a 300 panel: 494 /
    // 600 = 0.823, 0.823 * 674 = 554.9, and (554.9 - 494) / 2 is about 30.5 points up.
    TEST_F(LMEditMainVCTest, FittingTheCanvasAbovePanelsOnPhoneAndPad)
    {
        struct Case {
            const char* name;
            bool pad;
            // Height forced on the image container, which decides whether scaling is needed. The
            // view around the container keeps the height E, and the move is worked out from that.
            double canvasHeight;
            double panel;
            double scale;
            // Counted upwards, so the transform's ty is expected to be its negative.
            double moveUp;
        };
        // Phone: H 844, room above a 300 panel 844 - 50 - 300 = 494, E = 844 - 50 - 120 = 674.
        // Pad: H 1180, room 830, E = 1010.
        const Case cases[] = {
            { "phone, fits: moved only", false, 400, 300, 1, (674 - 494) / 2.0 },
            { "phone, too tall: scaled", false, 600, 300, 494 / 600.0, (494 / 600.0 * 674 - 494) / 2 },
            { "phone, default panel", false, 400, 188, 1, (674 - 606) / 2.0 },
            { "pad, fits", true, 600, 300, 1, (1010 - 830) / 2.0 },
            { "pad, too tall", true, 1000, 300, 0.83, (0.83 * 1010 - 830) / 2 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            useScreen(c.pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            auto screen = openBlankCanvas();
            auto canvas = screen->editorView();
            // The expected moves are computed from this height, the E of the table, so it is
            // asserted before anything is fitted.
            ASSERT_EQ(viewById(*screen, "viewMainEdit").bounds().size.height, c.pad ? 1010 : 674);
            auto container = canvas->viewMainImageContainer()->bounds();
            canvas->viewMainImageContainer()->setBounds({ container.origin, { container.size.width, c.canvasHeight } });
            // The fit has to replace the transform and not add to it: the canvas panel a blank
            // design opens with has fitted the canvas before this call, and the expected scale and
            // move still have to come out exact.
            screen->fitEditorAbovePanel(false, c.panel);
            auto t = canvas->transform();
            EXPECT_NEAR(t.a, c.scale, 1e-9);
            EXPECT_NEAR(t.d, c.scale, 1e-9);
            EXPECT_NEAR(t.ty, -c.moveUp, 1e-9);
            EXPECT_TRUE(screen->isUpdatedBottomHeight());
            // Raises the tool area to 188, so that the reset below has something to bring back to
            // 120 besides the transform and the flag.
            screen->setDefaultToolAreaHeight();
            EXPECT_EQ(viewById(*screen, "viewToolsContainer").frame().size.height, 188);
            screen->resetEditorPosition(false);
            settle(0.5);
            EXPECT_EQ(canvas->transform(), gfx::AffineTransform::identity());
            EXPECT_FALSE(screen->isUpdatedBottomHeight());
            EXPECT_EQ(viewById(*screen, "viewToolsContainer").frame().size.height, 120);
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(LMEditMainVCTest, FittingWithAnEmptyContainerChangesNothing)
    {
        auto screen = openBlankCanvas();
        auto canvas = screen->editorView();
        // With a height of 0 the scale, room / height, has no usable value. The fit is expected to
        // leave both the transform and the flag as they were.
        canvas->viewMainImageContainer()->setBounds({ 0, 0, 300, 0 });
        // The canvas panel the blank design opens on has already fitted the canvas once.
        screen->resetEditorPosition(false);
        // Taken after the reset, so the comparison starts from the resting position and the flag
        // from false; otherwise the flag set by the first fit would hide a wrong result.
        auto before = canvas->transform();
        screen->fitEditorAbovePanel(true, 300.0);
        EXPECT_EQ(canvas->transform(), before);
        EXPECT_FALSE(screen->isUpdatedBottomHeight());
    }

    TEST_F(LMEditMainVCTest, SettingsDropDownReadsAndStoresTheHints)
    {
        auto& appData = shell::AppData::shared();
        // Stored before the screen opens, since the switch is expected to show this value as soon
        // as the screen is up. The alignment hint is left on, so the two switches start out
        // different.
        appData.setEnableRotationHints(false);
        auto screen = openToolGrid();
        EXPECT_TRUE(viewById<ui::Switch>(*screen, "switchAlignmentHints").isOn());
        EXPECT_FALSE(viewById<ui::Switch>(*screen, "switchRotationHints").isOn());
        EXPECT_TRUE(screen->isAlignmentHintsOn());
        EXPECT_FALSE(screen->isRotationHintsOn());

        // The hit test proves first that nothing lies over the button. A tap swallowed by another
        // view would otherwise show only as a menu that stays closed, with no hint at the cause.
        auto* hit = host->window().hitTest(host->centerOf(viewById<ui::Button>(*screen, "btnSettings")), nullptr);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->accessibilityIdentifier(), "btnSettings");
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnSettings")));
        settle(0.3);
        EXPECT_FALSE(viewById(*screen, "viewDropDownMenu").isHidden());
        host->tap(host->centerOf(viewById<ui::Switch>(*screen, "switchAlignmentHints")));
        settle(0.3);
        EXPECT_FALSE(viewById<ui::Switch>(*screen, "switchAlignmentHints").isOn());
        EXPECT_FALSE(appData.isEnableAlignmentHints());
        // AppData may carry a defaults store of its own. The value is looked up in that one when
        // it is set, and in the standard store otherwise.
        auto defaults = appData.userDefaults ? appData.userDefaults : base::UserDefaults::standard();
        EXPECT_EQ(defaults->optionalBool("AppIsAlignmentHints"), false);
        viewById<ui::Switch>(*screen, "switchRotationHints").setOn(true);
        // The argument false selects the rotation hints, as the two checks below show. Here the
        // switch is set in code and the store is called directly, where the alignment switch above
        // went through a real tap.
        screen->storeHintSwitch(false);
        EXPECT_EQ(defaults->optionalBool("AppIsRotationHints"), true);
        EXPECT_TRUE(appData.isEnableRotationHints());
        EXPECT_FALSE(viewById(*screen, "viewAppearance").isHidden());
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "igvRadioboxAuto").image(),
            controls::bundledImage("radiobox_selected", 22));
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "igvRadioboxDark").image(), controls::bundledImage("radiobox", 22));
        // Both images are checked after the choice, because the mark has to move: a dark row that
        // is selected while the automatic row stays selected would be wrong too.
        screen->onAppearance(shell::LM_INTERFACE_STYLE::_DARK);
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "igvRadioboxDark").image(),
            controls::bundledImage("radiobox_selected", 22));
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "igvRadioboxAuto").image(), controls::bundledImage("radiobox", 22));
        // The style is kept in the shared AppData and not in the screen, so it would outlast this
        // screen; it is put back to automatic here.
        shell::AppData::shared().setInterfaceStyle(shell::LM_INTERFACE_STYLE::_AUTO);
    }

    TEST_F(LMEditMainVCTest, ATapOutsideTheSettingsDropDownClosesItAndDoesNothingElse)
    {
        struct Case {
            const char* name;
            const char* target;
        };
        // The tool grid's draw tool would start drawing under the open drop-down.
        const Case cases[] = {
            { "canvas", "#viewMainEdit" },
            { "draw tool", "#tool_Draw" },
            { "settings button again", "#btnSettings" },
        };
        auto screen = openToolGrid();
        // The draw tool is at the far end of the tool strip.
        auto* strip = dynamic_cast<ui::ScrollView*>(host->findView("#toolCollectionView"));
        ASSERT_TRUE(strip);
        // The furthest offset is the content width less the visible width: with 770 of content in
        // a strip 390 wide that is 380. Without the scroll, the centre of the draw tool could lie
        // outside the window and the tap would prove nothing.
        strip->setContentOffset({ strip->contentSize().width - strip->bounds().width(), 0 });
        settle(0.3);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto* target = host->findView(c.target);
            ASSERT_TRUE(target);
            host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnSettings")));
            settle(0.3);
            ASSERT_FALSE(viewById(*screen, "viewDropDownMenu").isHidden());
            // Counted before the tap, so that a panel opened by whatever lies under the drop-down
            // shows as a larger stack afterwards.
            size_t panels = screen->navBottomTool()->viewControllers().size();
            // For the settings button this also shows that one tap closes the menu and does not
            // open it again in the same go.
            host->tap(host->centerOf(*target));
            settle(0.5);
            EXPECT_TRUE(viewById(*screen, "viewDropDownMenu").isHidden());
            EXPECT_TRUE(viewById(*screen, "viewDrawMenu").isHidden()) << "the tap went no further";
            EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), panels);
            EXPECT_FALSE(screen->viewTopBar()->isHidden());
        }
        // Taps inside it leave it open.
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnSettings")));
        settle(0.3);
        host->tap(host->centerOf(viewById<ui::Switch>(*screen, "switchRotationHints")));
        settle(0.3);
        EXPECT_FALSE(viewById(*screen, "viewDropDownMenu").isHidden());
    }

    // With the settings drop-down open, Escape closes it as a tap outside does and nothing else; with it closed,
    // Escape goes the way Back goes.
    TEST_F(LMEditMainVCTest, EscapeClosesAnOpenDropDownBeforeBackTakesIt)
    {
        auto screen = openToolGrid();
        auto& dropDown = viewById(*screen, "viewDropDownMenu");
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnSettings")));
        settle(0.3);
        ASSERT_FALSE(dropDown.isHidden());

        EXPECT_TRUE(host->key(ui::Key::Escape));
        settle(0.3);
        EXPECT_TRUE(dropDown.isHidden());
        EXPECT_TRUE(viewById(*screen, "btnHideDropDown").isHidden());
        // Two controllers are the start screen and the editor. Had the first Escape also gone to
        // Back, only the start screen would be left.
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << "Back did not take the key";

        EXPECT_TRUE(host->key(ui::Key::Escape));
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "with the drop-down closed Escape is Back";
    }

    TEST_F(LMEditMainVCTest, EmojiEditionTurnsHintsOffAndHidesAppearance)
    {
        // Chosen before the screen opens, because the edit mode, both hint switches and the set of
        // tools are expected to follow it from the start.
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_Facette;
        auto screen = openBlankCanvas();
        EXPECT_TRUE(screen->canvasInputs.isEmojiEditMode);
        EXPECT_FALSE(viewById<ui::Switch>(*screen, "switchAlignmentHints").isOn());
        EXPECT_FALSE(viewById<ui::Switch>(*screen, "switchRotationHints").isOn());
        EXPECT_TRUE(viewById(*screen, "viewAppearance").isHidden());
        EXPECT_EQ(gridTitles(*screen).front(), "Bodies");
    }

    // An undo source of its own, as the brush panels are.
    class RecordingUndoSource final : public LMUndoRedoDelegate {
    public:
        bool canUndo() const override { return undoable; }
        bool canRedo() const override { return redoable; }
        void undo() override { ++undos; }
        void redo() override { ++redos; }
        // Undo is off here while the canvas's own manager still has a step to undo when this
        // source takes over, so the Undo button shows whose answer the menu uses.
        bool undoable { false };
        bool redoable { true };
        int undos { 0 };
        int redos { 0 };
    };

    TEST_F(LMEditMainVCTest, UndoRedoMenuFollowsTheActiveSourceOnly)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        ASSERT_EQ(screen->activeBackupManager(), canvas->mainBackupManager());

        // Another manager's records leave the menu as it is.
        auto other = LMBackupManager::create();
        other->addBackup(base::makeRef<LMBackupItem>(LMBackupType::frame, std::any(1), std::any(2)));
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());

        // The canvas's own: the addition and the deletion of an object are its steps.
        auto object = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
        canvas->deselectAll();
        // deleteActiveObject() takes no argument and works on the object made active here, so this
        // call has to come before it.
        screen->setActiveEdit(LM_ImageEdit_Mode::_STICKER, object);
        screen->deleteActiveObject();
        settle(0.3);
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_EQ(viewById<ui::Button>(*screen, "btnUndo").alpha(), 1.0);
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
        // Takes back only the deletion, the newer of the two steps: the object is in the canvas
        // again, one step is left to undo and one can be redone.
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnUndo")));
        settle(0.3);
        EXPECT_EQ(object->superview(), canvas->imgView().get());
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled()) << "the addition is left to undo";
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());

        // A brush panel's source takes precedence over the manager.
        auto source = base::makeRef<RecordingUndoSource>();
        screen->setUndoRedoDelegate(source);
        screen->refreshUndoRedoMenu();
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
        // The canvas manager has a redo waiting as well, the deletion. Had it been asked, the
        // object would have left the canvas again, which is what the check of its parent view
        // would catch.
        screen->redo();
        EXPECT_EQ(source->redos, 1);
        EXPECT_EQ(object->superview(), canvas->imgView().get()) << "the canvas manager was not asked";

        // With no source at all the menu hides and undo does nothing.
        screen->setUndoRedoDelegate({});
        screen->setActiveBackupManager(nullptr);
        screen->refreshUndoRedoMenu();
        EXPECT_TRUE(screen->viewMenuUndoRedo()->isHidden());
        // No check follows: the call only has to return normally when there is neither a delegate
        // nor a manager to pass it to.
        screen->undo();
    }

    TEST_F(LMEditMainVCTest, BackWithAndWithoutEdits)
    {
        // Unedited: back to the screen that opened the editor.
        auto screen = openToolGrid();
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnBack")));
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);

        // Edited: saved, then back to the start.
        auto middle = base::makeRef<ui::ViewController>();
        navigation->pushViewController(middle, false);
        screen = openPhoto(makeImage(400, 300));
        // Marks the canvas as edited without making an edit. This flag is what separates the two
        // halves of the test: leaving at once, or saving first and then going to the start.
        screen->editorView()->document().setHasEdits(true);
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnBack")));
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_FALSE(std::filesystem::is_empty(projectsFolder())) << "the project was saved";
        EXPECT_FALSE(LMProgressHUD::isShowing());
    }

    TEST_F(LMEditMainVCTest, FailedSaveKeepsTheEditorOpenAndOffersToLeave)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        canvas->document().setHasEdits(true);
        canvas->document().setOpenFailedForTesting(true); // the save refuses to write
        screen->goBack(false);
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the editor stays";
        auto* alert = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), std::string(LMCanvasDocument::kSaveFailedMessage));
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
        EXPECT_EQ(alert->actions()[1]->title(), LMEditMainVC::kLeaveWithoutSavingTitle);
        // The failure path has to take the progress display down too, or it would stay up together
        // with the alert that asks what to do.
        EXPECT_FALSE(LMProgressHUD::isShowing());
        // The edits are still unsaved and the save would still be refused, so this action has to
        // leave without trying to save again.
        alert->performAction(*alert->actions()[1]);
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }

    TEST_F(LMEditMainVCTest, AProjectThatCannotBeOpenedIsAnnouncedOnceAndLeft)
    {
        auto folder = projectFolder("1700000000123");
        std::filesystem::create_directories(folder / "data");
        // The file exists but its JSON breaks off after the second key, so the open fails on the
        // contents and not on a missing project. The stream is a temporary that closes at the end
        // of the statement, which puts the text on disk before the screen reads it.
        std::ofstream(folder / "project.lumetto") << "{\"mode\": \"edit\", \"stage\": ";
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        // The id is the name of the folder created above; that is how the screen finds the broken
        // project when it loads.
        screen->canvasInputs.localProjectId = "1700000000123";
        push(screen);
        auto* alert = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), std::string(LMCanvasDocument::kOpenFailedMessage));
        EXPECT_EQ(m_window->pendingAlertCount(), 0u) << "one alert, none waiting behind it";
        ASSERT_EQ(alert->actions().size(), 1u);
        alert->performAction(*alert->actions()[0]);
        settle();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the editor leaves";
    }

    TEST_F(LMEditMainVCTest, BackWithoutProjectExportAsksFirst)
    {
        shell::AppData::shared().enableExportProject = false;
        auto screen = openPhoto(makeImage(400, 300));
        screen->editorView()->document().setHasEdits(true);
        screen->goBack(false);
        settle();
        auto* alert = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), std::string(LMEditMainVC::kConfirmBackMessage));
        alert->performAction(*alert->actions()[0]);
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "Cancel keeps the editor";
        // Nothing was written either, neither before the question came up nor after Cancel.
        EXPECT_TRUE(std::filesystem::is_empty(projectsFolder()));
    }

    TEST_F(LMEditMainVCTest, ShareSavesThenExportsThenPresentsTheSaveScreen)
    {
        auto screen = openToolGrid(600, 400);
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnShare")));
        EXPECT_EQ(presented(), nullptr) << "the export waits for the save";
        settle();
        EXPECT_FALSE(std::filesystem::is_empty(projectsFolder())) << "the project was saved";
        auto* save = dynamic_cast<LMSaveVC*>(presented());
        ASSERT_TRUE(save);
        // The save screen refers to the editor through a weak reference, which does not keep it
        // alive, so it is locked for the comparison.
        EXPECT_EQ(save->mainEditor().lock(), screen);
        ASSERT_TRUE(save->editorResult() && save->editorResult()->image);
        // The canvas's export: the design's shape at the screen's scale (smaller than the screen shows it).
        auto canvas = screen->editorView();
        auto container = canvas->viewMainImageContainer()->bounds().size;
        double scale = ui::Screen::main().scale();
        // The size in points is multiplied by the screen's scale and rounded: a container of 390 x
        // 260 at a scale of 3 would give 1170 x 780. Rounding matters because a product that comes
        // out as 779.9999 would be cut to 779 by a plain conversion to int.
        EXPECT_EQ(save->editorResult()->image->pixelSize(),
            (gfx::IntSize { int(std::lround(container.width * scale)), int(std::lround(container.height * scale)) }));
        // Compared as a ratio, here 1.5, because the container holds the design fitted into the
        // room and not its 600 x 400 size.
        EXPECT_NEAR(container.width / container.height, 600.0 / 400.0, 1e-9);
        EXPECT_FALSE(viewById(*save, "viewSaveImage").isHidden());
        // The cover shown during the export has to be gone by now, or it would still lie over the
        // editor when the save screen closes.
        EXPECT_FALSE(screen->view().viewWithTag(LMEditMainVC::kExportCoverTag));

        // A save that fails does not stop the share: the picture is still exported to the save screen.
        save->dismiss(false);
        settle();
        screen->editorView()->document().setOpenFailedForTesting(true);
        screen->exportAndShare();
        settle();
        auto* shared = dynamic_cast<LMSaveVC*>(presented());
        ASSERT_TRUE(shared);
        EXPECT_TRUE(shared->editorResult() && shared->editorResult()->image);
    }

    // Share draws its picture while the project's thumbnail still encodes: it is the picture an export of the
    // canvas gives afterwards, pixel for pixel, drawn at the canvas's size or enlarged for a wide design.
    TEST_F(LMEditMainVCTest, SharedPictureIsTheCanvasExport)
    {
        struct Case {
            double width;
            double height;
            bool enlarged;
        };
        for (auto c : { Case { 600, 400, false }, Case { 4000, 2000, true } }) {
            SCOPED_TRACE(c.width);
            auto screen = openToolGrid(c.width, c.height);
            auto canvas = screen->editorView();
            for (int index = 0; index < 3; ++index) {
                // The object is put together by hand, so its links to the canvas are made one by
                // one: the delegate, the parent view and, at the end of the loop, the canvas's
                // list of objects.
                auto object = LMImageObjectView::create({ 0, 0, 90, 90 });
                object->setDelegate(canvas);
                canvas->imgView()->addSubview(object);
                object->setImage(makeImage(70 + 20 * index, 60), std::nullopt, false);
                // The centres come out at (50, 60), (90, 70) and (130, 80). The views are created
                // 90 wide and stand 40 apart, so position and stacking order both enter the
                // picture that is compared.
                object->setCenter({ 50.0 + 40 * index, 60.0 + 10 * index });
                canvas->objects().addToArrayObjects(object);
            }
            settle();
            screen->exportAndShare();
            settle();
            auto* shared = dynamic_cast<LMSaveVC*>(presented());
            ASSERT_TRUE(shared && shared->editorResult() && shared->editorResult()->image);
            // Held on to separately, because the save screen that delivered it is dismissed before
            // the second export is made and compared.
            auto sharedImage = shared->editorResult()->image;
            // Enlarged designs are exported 2000 pixels wide.
            EXPECT_EQ(sharedImage->pixelWidth() == 2000, c.enlarged);
            shared->dismiss(false);
            settle();
            canvas->exporter().exportContent();
            settle();
            auto* exported = dynamic_cast<LMSaveVC*>(presented());
            ASSERT_TRUE(exported && exported->editorResult() && exported->editorResult()->image);
            EXPECT_EQ(exported->editorResult()->image->pixelSize(), sharedImage->pixelSize());
            // Both pictures are converted to the same premultiplied RGBA form first, so the
            // comparison is about the pixels and not about how each image stores them.
            EXPECT_TRUE(exported->editorResult()->image->toRGBA(gfx::AlphaFormat::Premultiplied)
                == sharedImage->toRGBA(gfx::AlphaFormat::Premultiplied));
            exported->dismiss(false);
            settle();
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // The canvas's own export goes through the screen: the cover while it draws, then the save screen.
    TEST_F(LMEditMainVCTest, CanvasExportReachesTheSaveScreen)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        screen->showExportCover();
        // A second call must not stack a second cover, because the single removal below has to
        // leave no view with this tag.
        screen->showExportCover();
        ASSERT_TRUE(screen->view().viewWithTag(LMEditMainVC::kExportCoverTag));
        screen->removeExportCover();
        EXPECT_FALSE(screen->view().viewWithTag(LMEditMainVC::kExportCoverTag));

        canvas->exporter().exportContent();
        settle();
        EXPECT_FALSE(screen->view().viewWithTag(LMEditMainVC::kExportCoverTag));
        auto* save = dynamic_cast<LMSaveVC*>(presented());
        ASSERT_TRUE(save);
        EXPECT_EQ(save->mainEditor().lock(), screen);
        ASSERT_TRUE(save->editorResult() && save->editorResult()->image);
        EXPECT_EQ(save->editorResult()->type, LMEditorResultType::image);
        save->dismiss(false);
        settle();

        // An empty result is no export; an export error is an alert titled with it.
        screen->didFinishExport(std::shared_ptr<LMEditorResult>());
        settle();
        EXPECT_EQ(presented(), nullptr);
        screen->presentExportErrorAlert("Can not export");
        settle();
        auto* alert = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Can not export"));
        // The error text goes into the title and the message stays unset, unlike the alerts for a
        // failed save or open, which carry their text in the message.
        EXPECT_FALSE(alert->message());
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), "OK");
    }

    // The Share screen is built over the editor after the export's threads let their memory go: what they freed
    // is given back first, not kept resident under the new screen.
    TEST_F(LMEditMainVCTest, AFinishedExportGivesFreedMemoryBack)
    {
        // The measurement relies on glibc's allocator handing freed memory back to the system.
        // With another allocator the resident size says nothing about the export, so the test is
        // skipped and not failed.
        if (!test_support::kAllocatorIsGlibcs)
            GTEST_SKIP() << test_support::kSanitizerKeepsFreedMemory;
        auto screen = openPhoto(makeImage(400, 300));
        // Far more than the Share screen and the frames drawn meanwhile take, whether covered screens are painted.
        constexpr long kFreed = 96 << 20;
        // Bound to a name so that the returned value lives to the end of the test and is not
        // destroyed before the two measurements are taken.
        auto kept = test_support::leaveFreedMemoryInArenas(kFreed);
        long before = test_support::residentBytes();
        screen->editorView()->exporter().exportContent();
        settle();
        ASSERT_TRUE(dynamic_cast<LMSaveVC*>(presented()));
        // Only half of the 96 MiB has to be gone, 48 MiB, which leaves room for what the export
        // and the save screen take for themselves between the two readings.
        EXPECT_LT(test_support::residentBytes(), before - kFreed / 2);
    }

    TEST_F(LMEditMainVCTest, HeaderDeleteRemovesAnyEditedObject)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        auto object = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
        ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
        // The locked-object and GIF panels edit with mode _NONE: the object goes all the same.
        screen->setActiveEdit(LM_ImageEdit_Mode::_NONE, object);
        screen->updateObjectEditButtons();
        EXPECT_FALSE(screen->btnEditDelete()->isHidden());
        host->tap(host->centerOf(*screen->btnEditDelete()));
        settle();
        EXPECT_EQ(object->superview(), nullptr);
        EXPECT_TRUE(canvas->objects().arrayObjects().empty());
        EXPECT_TRUE(canvas->document().hasEdits());

        // The canvas photo has nothing to delete; the design background has.
        screen->setActiveEdit(LM_ImageEdit_Mode::_PHOTO, nullptr);
        screen->updateObjectEditButtons();
        EXPECT_TRUE(screen->btnEditDelete()->isHidden());
        // Neither this call nor the one for the photo passes an object, so the button follows the
        // mode here, whereas above an object was enough to show it even with mode _NONE.
        screen->setActiveEdit(LM_ImageEdit_Mode::_DESIGN_BG, nullptr);
        screen->updateObjectEditButtons();
        EXPECT_FALSE(screen->btnEditDelete()->isHidden());
    }

    TEST_F(LMEditMainVCTest, ClosingObjectEditorsPopsBackToBeforeTheFirst)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        auto object = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
        canvas->deselectAll();
        settle();
        screen->pushToolPanel({ LMToolPanelRequest::Kind::CanvasSettings, LM_ImageEdit_Mode::_NONE, nullptr });
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ObjectUnlock, LM_ImageEdit_Mode::_NONE, object.get() });
        // A plain controller on top plays a further panel opened from the object editor. Closing
        // has to take it along although it is no object editor itself.
        screen->navBottomTool()->pushViewController(base::makeRef<ui::ViewController>(), false);
        settle();
        ASSERT_EQ(screen->navBottomTool()->viewControllers().size(), 4u);
        // The stack holds the tool grid, the canvas panel, the unlock panel and the plain
        // controller. The unlock panel is the first object editor in it, so everything from there
        // up goes and two remain.
        screen->closeObjectEditors();
        settle();
        auto& stack = screen->navBottomTool()->viewControllers();
        ASSERT_EQ(stack.size(), 2u);
        EXPECT_TRUE(dynamic_cast<LMEditSubMenuMainVC*>(stack[0].get()));
        EXPECT_TRUE(dynamic_cast<LMEditCanvasVC*>(stack[1].get()));
        screen->closeCanvasPanel();
        settle();
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
    }

    TEST_F(LMEditMainVCTest, LockedObjectPanelUnlocksAppliesAndDeletes)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        auto object = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
        canvas->deselectAll();
        object->setLocked(true);
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ObjectUnlock, LM_ImageEdit_Mode::_NONE, object.get() });
        settle();
        // This shared pointer keeps the panel alive while onDelete() runs, since that call ends
        // with the panel taken off the stack.
        auto panel = std::dynamic_pointer_cast<LMObjectUnlockVC>(screen->navBottomTool()->viewControllers().back());
        ASSERT_TRUE(panel);
        EXPECT_EQ(screen->activeEditObject(), object);
        EXPECT_FALSE(screen->btnEditDelete()->isHidden());
        EXPECT_TRUE(object->isShowingEditingHandles());
        panel->onDelete();
        settle();
        EXPECT_EQ(object->superview(), nullptr);
        EXPECT_TRUE(canvas->document().hasEdits());
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u) << "the canvas closed the object editors";
        // The deletion is a step of the canvas's main undo manager, so a single undo puts the very
        // same object back into its parent view.
        canvas->mainBackupManager()->undo();
        EXPECT_EQ(object->superview(), canvas->imgView().get());

        // Unlocking: the object is free again and tells the canvas.
        object->setLocked(true);
        auto again = controls::LMToolBaseVC::instantiate<LMObjectUnlockVC>(LMObjectUnlockVC::kClassName);
        // This panel is created but not pushed, so the object is assigned by hand; for the panel
        // above it came with the request given to pushToolPanel().
        again->editObject = object;
        again->onUnlock();
        EXPECT_FALSE(object->isLocked());
    }

    TEST_F(LMEditMainVCTest, ClosingAScreenClearsOnlyItsOwnCanvas)
    {
        auto first = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        push(first);
        auto firstCanvas = first->editorView();
        // The pop takes the screen off the stack, but the references held by the test keep it
        // alive while the second screen opens. That gives the order this test needs: opened first,
        // released last.
        navigation->popViewController(false);
        settle();
        auto second = openBlankCanvas();
        auto secondCanvas = LMEditorView::current();
        ASSERT_NE(secondCanvas, firstCanvas);
        firstCanvas = nullptr;
        first = nullptr; // the first screen goes away while the second is open
        // If a screen that goes away reset the current canvas without checking whose it is, this
        // would be null while the second editor is still open.
        EXPECT_EQ(LMEditorView::current(), secondCanvas);
        navigation->popViewController(false);
        settle();
        // The test still has secondCanvas in hand here, so it is the screen going away that has to
        // clear the current canvas.
        second = nullptr;
        EXPECT_EQ(LMEditorView::current(), nullptr);
    }

    TEST_F(LMEditMainVCTest, ClosingTheNewerScreenMakesTheOlderCanvasCurrentAgain)
    {
        auto first = openPhoto(makeImage(400, 300));
        auto firstCanvas = first->editorView();
        // Unlike in the test before, the first screen stays on the navigation stack underneath, so
        // its canvas is still open when the second one closes and can become current again.
        auto second = openBlankCanvas();
        auto secondCanvas = second->editorView();
        ASSERT_TRUE(firstCanvas && secondCanvas);
        ASSERT_NE(firstCanvas, secondCanvas);
        EXPECT_EQ(LMEditorView::current(), secondCanvas);
        navigation->popViewController(false);
        settle();
        // Popping alone does not release the screen while the test refers to it. The older canvas
        // is expected back only after this last reference is dropped.
        second = nullptr;
        EXPECT_EQ(LMEditorView::current(), firstCanvas);
        navigation->popViewController(false);
        settle();
        first = nullptr;
        EXPECT_EQ(LMEditorView::current(), nullptr);
    }

} // namespace
} // namespace editor_screens_test
