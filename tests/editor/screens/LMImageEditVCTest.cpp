/*
 * Checks the photo editing panel against each thing it can edit: an image object, the canvas
 * photo, a design's background and a photo slot. The fixture's open helpers build a canvas, let
 * the panel open and hand it back; the tests then call the panel's handlers or fire its buttons
 * and compare the target, the controls and the undo records. Which undo manager receives a record
 * depends on the target, so tests take the manager from the object, the design background or the
 * canvas. Opening and closing screens takes time, so settle has to run between such a step and the
 * reading of its result.
 */
#include "editor/screens/imageedit/LMImageEditVC.h"

#include <gtest/gtest.h>

#include "photoedit/crop/LMCropViewController.h"

#include <functional>

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/hotspot/LMHotspotView.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "shell/CutoutInputs.h"
#include "shell/LMTapticEngine.h"
#include "tests/controls/ToolBarGridCheck.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    using Tool = LM_ImageEdit_Tool_Type;
    using Mode = LM_ImageEdit_Mode;

    // Fixture whose helpers open the panel on a given target. They return a null panel when
    // another screen is on top, which is why tests assert on the panel before using it.
    class LMImageEditVCTest : public EditScreenTest {
    protected:
        // Gives the tint a default, so tests that don't care about the colour can leave it out.
        static Ref<gfx::Image> makeImage(int width, int height, gfx::Color tint = { 0.2, 0.5, 0.9, 1 })
        {
            return editor_canvas_test::CanvasTest::makeImage(width, height, tint);
        }

        // The photo panel on top of the bottom tools, or null.
        static Ref<LMImageEditVC> panelOf(LMEditMainVC& screen)
        {
            // The last controller in the stack is the one on top; the cast yields null when it is
            // of another type.
            return std::dynamic_pointer_cast<LMImageEditVC>(screen.navBottomTool()->viewControllers().back());
        }

        // A photo canvas with one selected image object and the panel the selection opened.
        std::pair<Ref<LMImageObjectView>, Ref<LMImageEditVC>> openImageObject(Ref<LMEditMainVC>& screen)
        {
            // Handed back through the reference parameter, so the caller keeps the screen alive
            // along with the panel.
            screen = openPhoto(makeImage(400, 300, { 0.9, 0.9, 0.9, 1 }));
            auto canvas = screen->editorView();
            auto object = std::dynamic_pointer_cast<LMImageObjectView>(
                canvas->objects().addGraphicImage(makeImage(120, 90), false, false, std::nullopt));
            // Adding the image selects it and the selection opens the panel; that has to finish
            // before panelOf looks at the stack.
            settle();
            return { object, panelOf(*screen) };
        }

        // A blank design and the panel opened on its background.
        std::pair<Ref<LMEditMainVC>, Ref<LMImageEditVC>> openDesignBackground()
        {
            auto design = openToolGrid();
            // No view is passed for a background; a photo slot is the target that passes its own
            // view here.
            design->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_DESIGN_BG, nullptr });
            settle();
            return { design, panelOf(*design) };
        }

        // Edit Photo's canvas: a design of the photo's size with the photo as its background, opened on its panel.
        Ref<LMEditMainVC> openPhotoDesign(Ref<gfx::Image> image)
        {
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            // Copied before the image is moved into the inputs below, after which the pointer must
            // not be read.
            auto size = image->size();
            screen->canvasInputs.mEditMode = shell::LM_MODE::_DESIGN;
            screen->canvasInputs.canvasSize = size;
            screen->canvasInputs.designItem = shell::AppData::customCanvasSize(false, size.width, size.height);
            screen->canvasInputs.image = std::move(image);
            return push(screen);
        }

        // The panel's tools as their raw names, which keeps a failed comparison readable.
        static std::vector<std::string> titles(const LMImageEditVC& panel)
        {
            std::vector<std::string> result;
            for (auto tool : panel.tools())
                result.emplace_back(rawValue(tool));
            return result;
        }

        // The types of the recorded steps, oldest first, since new records go to the back of
        // pathArray.
        static std::vector<LMBackupType> kinds(const LMBackupManager& manager)
        {
            std::vector<LMBackupType> result;
            for (const auto& item : manager.pathArray)
                result.push_back(item->type);
            return result;
        }

        // A drag of a panel slider from its value to `to`, as the control reports it.
        static void drag(kit::RangeSlider& slider, double to)
        {
            // The calls go to the slider's delegate in the order of a real drag. The start and end
            // calls frame the change, which lets the panel turn the whole drag into a single undo
            // record. The upper handle carries the value; the lower one is passed on as it stands.
            auto* delegate = slider.delegate();
            delegate->rangeSliderDidStartTouches(slider);
            slider.setSelectedMaximum(to);
            delegate->rangeSliderDidChange(slider, slider.selectedMinimum(), to);
            delegate->rangeSliderDidEndTouches(slider);
        }
    };

    TEST(LMImageEditToolTest, ToolsAndFirstToolPerTarget)
    {
        // Shared by the targets that have no object of their own to nudge, duplicate or layer.
        // FILTERS is at index 2, which the tool strip test relies on.
        const std::vector<std::string> defaults
            = { "FLIP", "ADJUST", "FILTERS", "BACKGROUND ERASER", "CROP", "TOUCHUP", "TEXTURES", "LIGHT FX" };
        // The two flags narrow the list within a mode: a slot showing a GIF keeps just FLIP, and a
        // basic shape trades ADJUST for FILL and loses the tools after LAYER.
        struct Case {
            Mode mode;
            bool basicShape;
            bool gifSlot;
            std::vector<std::string> titles;
            std::string first;
        } cases[] = {
            { Mode::_PHOTO, false, false, defaults, "FILTERS" },
            { Mode::_DESIGN_BG, false, false, defaults, "FILTERS" },
            { Mode::_COLLAGE_MASK, false, false, defaults, "FILTERS" },
            { Mode::_HOTSPOT, false, false, defaults, "FILTERS" },
            { Mode::_HOTSPOT, false, true, { "FLIP" }, "FLIP" },
            { Mode::_STICKER, false, false,
                { "NUDGE", "DUPLICATE", "FLIP", "ADJUST", "STYLE", "LAYER", "FILTERS", "BACKGROUND ERASER", "CROP",
                    "TOUCHUP", "TEXTURES", "LIGHT FX" },
                "STYLE" },
            { Mode::_STICKER, true, false, { "NUDGE", "DUPLICATE", "FLIP", "FILL", "STYLE", "LAYER" }, "FILL" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.mode) << " basic " << c.basicShape << " gif " << c.gifSlot);
            // A static call, so the tool lists are checked without opening a screen.
            auto tools = LMImageEditVC::toolsFor(c.mode, c.basicShape, c.gifSlot);
            std::vector<std::string> shown;
            for (auto tool : tools) {
                shown.emplace_back(rawValue(tool));
                // Each raw name has to lead back to the tool it came from.
                EXPECT_EQ(imageEditToolFromRawValue(shown.back()), tool);
            }
            EXPECT_EQ(shown, c.titles);
            // The first tool is found by its place in this list, so the same tool can have another
            // index per target: FILTERS is 2 in the default list and 6 for an image object.
            EXPECT_EQ(rawValue(tools[LMImageEditVC::firstToolIndex(tools, c.basicShape)]), c.first);
        }
        // Names must match exactly: the raw value has a space, so the spelling with a hyphen finds
        // no tool.
        EXPECT_EQ(imageEditToolFromRawValue("LIGHT-FX"), std::nullopt);
        // The name is put in lower case, loses its spaces and the ampersand, and gets the filter
        // prefix.
        EXPECT_EQ(LMImageEditVC::thumbnailName("Black & White"), "filter-blackwhite");
        EXPECT_EQ(LMImageEditVC::thumbnailName("Old Reel"), "filter-oldreel");
    }

    TEST_F(LMImageEditVCTest, EachTargetOpensWithItsButtonsAndUndoManager)
    {
        // An image object: its own manager serves the header; delete shown, replace not.
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->editMode, Mode::_STICKER);
        EXPECT_EQ(panel->selectedTool(), Tool::_STYLE);
        // The same manager, not an equal one: what the panel records must be what the header
        // undoes.
        EXPECT_EQ(panel->backupManager(), object->backupManager());
        EXPECT_EQ(screen->activeBackupManager(), object->backupManager());
        EXPECT_FALSE(panel->btnDelete()->isHidden());
        EXPECT_TRUE(panel->btnReplace()->isHidden());
        EXPECT_FALSE(panel->viewRotation()->isHidden());
        EXPECT_EQ(titles(*panel).size(), 12u);

        // The canvas photo: no manager at all, no rotation, neither button; FILTERS first.
        auto canvas = screen->editorView();
        // Closes the object's panel first, so that the photo's panel does not open while the
        // object is still being edited.
        panel->onApply();
        settle();
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_PHOTO, nullptr });
        settle();
        auto photo = panelOf(*screen);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->backupManager(), nullptr);
        // The header asks the screen for its manager, and the screen must report none as well.
        EXPECT_EQ(screen->activeBackupManager(), nullptr);
        EXPECT_TRUE(photo->viewRotation()->isHidden());
        EXPECT_TRUE(photo->btnDelete()->isHidden());
        EXPECT_TRUE(photo->btnReplace()->isHidden());
        EXPECT_EQ(photo->selectedTool(), Tool::_FILTERS);
        EXPECT_FALSE(photo->viewFilter()->isHidden());

        // The design background: the design manager, replace shown.
        auto [design, background] = openDesignBackground();
        ASSERT_TRUE(background);
        auto designCanvas = design->editorView();
        // The background's steps belong to the design manager, which lives with the canvas and not
        // with this panel.
        EXPECT_EQ(background->backupManager(), designCanvas->designBackground().designBackupManager());
        EXPECT_FALSE(background->btnReplace()->isHidden());
        EXPECT_TRUE(background->btnDelete()->isHidden());
    }

    // Opened on a later tool, the phone-wide tool strip between the row's buttons shows the selected tool and the
    // tools just before it whole and unfaded: from the first tool when they fit (FILTERS, the third), else as
    // many as fit before the selected one and the one after it (STYLE, the fifth of an image object).
    TEST_F(LMImageEditVCTest, ToolStripShowsTheToolsBeforeTheSelectedOne)
    {
        // Takes the selected index and the items that must be fully readable. An ASSERT inside
        // leaves the lambda alone, not the test that called it.
        auto check = [](LMImageEditVC& panel, size_t selected, std::vector<size_t> whole) {
            auto& picker = *panel.toolPickerView();
            EXPECT_EQ(picker.selectedItem(), selected);
            auto& list = picker.collectionView();
            // The bounds of a scrolled list move with its content, so cell frames can be compared
            // with them directly.
            gfx::Rect visible = list.bounds();
            auto* mask = dynamic_cast<ui::GradientLayer*>(list.layer().mask().get());
            ASSERT_TRUE(mask);
            // The mask's inner stops are fractions of the visible width. On a strip 300 points
            // wide, stops at 0.1 and 0.9 would give a fade of 30 points at each end.
            double leadingFade = mask->locations().at(1) * visible.width();
            double trailingFade = (1 - mask->locations().at(2)) * visible.width();
            // Half the gap between items lies on each side of a title. That empty part of a cell
            // may fall under a fade; the title may not.
            double margin = picker.interitemSpacing() / 2;
            for (size_t item : whole) {
                // A null cell means the item is scrolled out of view, which fails the check before
                // any position is compared.
                auto* cell = list.cellForItem({ 0, item });
                ASSERT_TRUE(cell) << item;
                EXPECT_GE(cell->frame().minX() + margin, visible.minX() + leadingFade) << item;
                EXPECT_LE(cell->frame().maxX() - margin, visible.maxX() - trailingFade) << item;
            }
        };
        {
            SCOPED_TRACE("canvas photo");
            auto screen = openPhoto(makeImage(400, 300));
            screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_PHOTO, nullptr });
            settle();
            auto photo = panelOf(*screen);
            ASSERT_TRUE(photo);
            // FILTERS is item 2 here, so FLIP, ADJUST and FILTERS must all be readable.
            check(*photo, 2, { 0, 1, 2 });
            auto* mask
                = dynamic_cast<ui::GradientLayer*>(photo->toolPickerView()->collectionView().layer().mask().get());
            ASSERT_TRUE(mask);
            // A first stop at 0 leaves the leading fade no width, so the first title is not
            // dimmed.
            EXPECT_NEAR(mask->locations().at(1), 0, 1e-9) << "no fade before the first tool";
        }
        {
            SCOPED_TRACE("image object");
            Ref<LMEditMainVC> screen;
            auto [object, panel] = openImageObject(screen);
            ASSERT_TRUE(panel);
            // Pins the index used below: items 0 and 1, NUDGE and DUPLICATE, may be scrolled away,
            // while FLIP at 2 must be whole.
            ASSERT_EQ(rawValue(panel->tools().at(2)), "FLIP");
            check(*panel, 4, { 2, 3, 4 });
        }
        SCOPED_TRACE("design background");
        auto [design, background] = openDesignBackground();
        ASSERT_TRUE(background);
        check(*background, 2, { 0, 1, 2 });
    }

    // The adjustment, effect and touch-up lists are the panel's tool bars: their cells lie on the tool bar grid.
    TEST_F(LMImageEditVCTest, ListsLieOnTheToolBarGrid)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        // The tool called _ADVANCED is the one whose list holds the adjustments.
        const std::pair<Tool, const char*> cases[] = {
            { Tool::_ADVANCED, "adjustCollectionView" },
            { Tool::_FILTERS, "filterCollectionView" },
            { Tool::_TOUCHUP, "touchupCollectionView" },
        };
        for (const auto& [tool, identifier] : cases) {
            SCOPED_TRACE(identifier);
            panel->showTool(tool);
            // The list has to be laid out before its cells and frame are measured.
            settle();
            auto& list = viewById<ui::CollectionView>(*panel, identifier);
            controls::testing::expectOneRowToolBarGrid(list, 3);
            ASSERT_TRUE(list.superview());
            // The frame is in the superview's coordinates, so its lower edge is compared with the
            // superview's height.
            EXPECT_LE(list.frame().maxY(), list.superview()->bounds().height()) << "the bar stays inside its tool";
        }
    }

    // The Background Eraser's Cut out opens the method chooser, whose Auto waits for the subject model: showing that
    // tool, and no other, begins the model's load.
    TEST_F(LMImageEditVCTest, OnlyTheBackgroundEraserBeginsTheCutoutModelsLoad)
    {
        int prepared = 0;
        // Each request to prepare the model just adds to the counter. The handle is declared after
        // the counter and so is destroyed first, which keeps the captured reference valid for as
        // long as the handle exists.
        auto preparer = shell::installCutoutLiftingPreparer([&] { ++prepared; });
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        // Goes through the other tools of the list, those after the eraser included, so a load
        // started by a neighbour would show in the count.
        for (auto tool : panel->tools()) {
            if (tool != Tool::_BACKGROUND_ERASER)
                panel->showTool(tool);
        }
        settle();
        // Still zero also shows that opening the panel, which starts on STYLE, asked for nothing.
        EXPECT_EQ(prepared, 0);
        panel->showTool(Tool::_BACKGROUND_ERASER);
        // Read without settling: the request is made during showTool itself.
        EXPECT_EQ(prepared, 1);
    }

    TEST_F(LMImageEditVCTest, EffectsApplyWithStrengthAndUndoRedo)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        panel->showTool(Tool::_FILTERS);
        // With an empty list the loop below would pass without checking anything.
        ASSERT_GT(panel->filterCount(), 0u);
        auto& manager = *object->backupManager();
        // Cell 0 is Normal, so effects start at cell 1 and cell n shows effect n - 1.
        for (size_t cell = 1; cell <= panel->filterCount(); ++cell) {
            auto effect = panel->effectDescription(cell - 1);
            ASSERT_TRUE(effect);
            auto name = base::stringOr(*effect, "Name");
            SCOPED_TRACE(name);
            // Empty for the first effect. Each pass ends with a redo, so from the second on this
            // is the effect of the pass before.
            auto before = object->appliedEffect();
            size_t records = manager.pathArray.size();
            panel->collectionViewDidSelectItem(*panel->filterCollectionView(), { 0, cell });
            ASSERT_TRUE(object->appliedEffect());
            EXPECT_EQ(base::stringOr(*object->appliedEffect(), "Name"), name);
            // Choosing an effect sets the strength to one half, whatever the one before it had.
            EXPECT_EQ(object->mEffectStrength(), 0.5);
            EXPECT_EQ(panel->lblFilterTitle()->text(), name);
            // These two effects have no strength to set, so their row stays hidden.
            bool fixed = name == "Sepia" || name == "Black & White";
            EXPECT_EQ(panel->viewFilterStrength()->isHidden(), fixed);
            ASSERT_EQ(manager.pathArray.size(), records + 1);
            EXPECT_EQ(manager.pathArray.back()->type, LMBackupType::filters);

            manager.undo();
            // The undo goes back one choice: to the previous effect, or to none after the first.
            EXPECT_EQ(object->appliedEffect().has_value(), before.has_value());
            if (before) {
                EXPECT_EQ(base::stringOr(*object->appliedEffect(), "Name"), base::stringOr(*before, "Name"));
            }
            EXPECT_EQ(panel->selectedFilter().has_value(), before.has_value()) << "the panel follows the undo";
            manager.redo();
            ASSERT_TRUE(object->appliedEffect());
            // The redo must restore both the object's effect and the panel's selection, which are
            // stored apart.
            EXPECT_EQ(base::stringOr(*object->appliedEffect(), "Name"), name);
            EXPECT_EQ(base::stringOr(*panel->selectedFilter(), "Name"), name);
        }

        // One strength drag records one filter_strength with the strength it started from.
        panel->collectionViewDidSelectItem(*panel->filterCollectionView(), { 0, 3 });
        // Counted after the effect was chosen, so the record of that choice does not mix with the
        // one from the drag.
        size_t records = manager.pathArray.size();
        drag(*panel->filterSlider(), 0.8);
        EXPECT_DOUBLE_EQ(object->mEffectStrength(), 0.8);
        ASSERT_EQ(manager.pathArray.size(), records + 1);
        EXPECT_EQ(manager.pathArray.back()->type, LMBackupType::filter_strength);
        manager.undo();
        // Back to the strength the effect got when it was chosen, on the object and on the slider
        // alike.
        EXPECT_DOUBLE_EQ(object->mEffectStrength(), 0.5);
        EXPECT_DOUBLE_EQ(panel->filterSlider()->selectedMaximum(), 0.5);

        // Normal removes the effect and hides the strength row.
        panel->collectionViewDidSelectItem(*panel->filterCollectionView(), { 0, 0 });
        // Choosing Normal leaves no effect at all, not an effect with zero strength.
        EXPECT_FALSE(object->appliedEffect());
        EXPECT_EQ(panel->lblFilterTitle()->text(), "");
    }

    TEST_F(LMImageEditVCTest, EachAdjustmentRecordsOnceAndUndoesToItsStartValue)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        panel->showTool(Tool::_ADVANCED);
        auto& manager = *object->backupManager();
        ASSERT_EQ(panel->adjustItems().size(), LMAdjustItem::defaultList().size());
        // The items share one object and one manager, so each pass counts from its own starting
        // number of records and undoes its steps at the end.
        for (size_t index = 0; index < panel->adjustItems().size(); ++index) {
            auto item = panel->adjustItems()[index];
            SCOPED_TRACE(item->title.value_or("?"));
            double start = item->value;
            size_t records = manager.pathArray.size();
            panel->collectionViewDidSelectItem(*panel->adjustCollectionView(), { 0, index });
            EXPECT_TRUE(item->selected);
            EXPECT_FALSE(panel->viewAdjustStrength()->isHidden());
            EXPECT_EQ(panel->lblAdjustTitle()->text(), item->title.value_or(""));
            // Tapping an item already makes a record, of another type than the drag that follows.
            ASSERT_EQ(manager.pathArray.size(), records + 1);
            EXPECT_EQ(manager.pathArray.back()->type, LMBackupType::adjust);

            // The handle a step in from its end; Soften is shown mirrored.
            bool soften = item->type == LM_ADJUST_TYPE::_SOFTEN;
            // Mirroring swaps the ends of the range. With a range of 0 to 1, a stored value of 0
            // is shown at 1 and 0.25 at 0.75.
            double shown = soften ? item->maxValue - start + item->minValue : start;
            EXPECT_DOUBLE_EQ(panel->adjustSlider()->selectedMaximum(), shown);
            // A drag to the place where the handle already is would change nothing. The target is
            // therefore the upper end, or one step below it when the handle starts there.
            double target = shown == item->maxValue ? item->maxValue - item->step : item->maxValue;
            drag(*panel->adjustSlider(), target);
            // Mirroring twice gives the first value back, so the same formula turns the shown
            // target into the stored one.
            double expected = soften ? item->maxValue - target + item->minValue : target;
            EXPECT_DOUBLE_EQ(item->value, expected);
            // One record from the tap and one from the drag, however many changes the drag
            // reports.
            ASSERT_EQ(manager.pathArray.size(), records + 2) << "one record per drag";
            EXPECT_EQ(manager.pathArray.back()->type, LMBackupType::adjust_strength);
            // Opacity is the adjustment whose effect can be read straight from a view, so it is
            // followed down to the image.
            if (item->type == LM_ADJUST_TYPE::_OPACITY) {
                EXPECT_DOUBLE_EQ(object->imageView()->alpha(), expected);
            }

            manager.undo();
            EXPECT_DOUBLE_EQ(item->value, start);
            // The slider shows the mirrored value again after the undo, not the stored one.
            EXPECT_DOUBLE_EQ(panel->adjustSlider()->selectedMaximum(), shown);
            manager.redo();
            // Records keep values as stored settings do, in single precision.
            EXPECT_NEAR(item->value, expected, 1e-6);
            // Undoing the first tap deselects the item: the row goes.
            manager.undo();
            // The first undo takes back the drag that was just redone; this one reaches the record
            // of the tap.
            manager.undo();
            EXPECT_FALSE(item->selected);
            EXPECT_FALSE(panel->selectedAdjustItem());
            EXPECT_TRUE(panel->viewAdjustStrength()->isHidden());
        }
    }

    TEST_F(LMImageEditVCTest, StyleChangesRecordTheirKindsAndUndo)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->viewStyle()->isHidden());
        auto& manager = *object->backupManager();
        // No outline and no shadow: their colour buttons are greyed, the shadow details hidden.
        EXPECT_EQ(panel->btnOutlineColor()->alpha(), 0.5);
        EXPECT_EQ(panel->btnShadowColor()->alpha(), 0.5);
        EXPECT_TRUE(panel->viewEditShadow()->isHidden());

        // One change with the record it must leave and a way to read its value as a number, so a
        // single loop can check the change, its undo and its redo.
        struct Case {
            const char* name;
            std::function<void()> change;
            LMBackupType kind;
            std::function<double()> value;
        } cases[] = {
            { "outline", [&] { drag(*panel->outlineSlider(), 6); }, LMBackupType::graphic_outline_width,
                [&] { return object->outlineWidth(); } },
            { "shadow", [&] { drag(*panel->shadowSlider(), 9); }, LMBackupType::graphic_shadow_width,
                [&] { return object->shadowDistance(); } },
            { "opacity", [&] { drag(*panel->opacitySlider(), 0.4); }, LMBackupType::graphic_opacity,
                [&] { return object->contentView()->alpha(); } },
            { "outline colour",
                [&] {
                    // The mode says which colour a pick goes to: 1 for the outline, 2 for the
                    // shadow, 3 for the background.
                    panel->setColorPickerModeForTesting(1);
                    // Red has no green in it, so the case reads the green part and expects it to
                    // differ from the starting colour's.
                    panel->applyPickedColor(gfx::Color { 1, 0, 0, 1 });
                },
                LMBackupType::graphic_outline_color, [&] { return object->outlineColor()->green; } },
            { "shadow colour",
                [&] {
                    panel->setColorPickerModeForTesting(2);
                    panel->applyPickedColor(gfx::Color { 0, 0, 1, 1 });
                },
                LMBackupType::graphic_shadow_color, [&] { return object->shadowColor().blue; } },
            { "background colour",
                [&] {
                    // The value below is -1 while there is no background colour. That lies outside
                    // the 0 to 1 range of a colour part, so going from no colour to green counts
                    // as a change.
                    panel->setColorPickerModeForTesting(3);
                    panel->applyPickedColor(gfx::Color { 0, 1, 0, 1 });
                },
                LMBackupType::graphic_background_color,
                [&] { return object->objectBackgroundColor() ? object->objectBackgroundColor()->green : -1; } },
            { "background off",
                [&] {
                    // The switch is set without animation and its handler is called by hand, as a
                    // user's tap would do both.
                    panel->bgColorSwitch()->setOn(false, false);
                    panel->onChangeBackground();
                },
                LMBackupType::graphic_enable_background, [&] { return object->enableBackground() ? 1.0 : 0.0; } },
        };
        // The order matters: each case ends redone, so the next one starts from its result.
        // Switching the background off is a change because the case before it put a background
        // colour on.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            double before = c.value();
            size_t records = manager.pathArray.size();
            c.change();
            double after = c.value();
            // A change that did nothing would pass the undo and redo checks below, so it is caught
            // here.
            EXPECT_NE(after, before);
            ASSERT_EQ(manager.pathArray.size(), records + 1) << "one record, also when the switch came on";
            EXPECT_EQ(manager.pathArray.back()->type, c.kind);
            manager.undo();
            EXPECT_NEAR(c.value(), before, 1e-6);
            manager.redo();
            EXPECT_NEAR(c.value(), after, 1e-6);
        }
        // With an outline and a shadow their buttons are live again.
        EXPECT_EQ(panel->btnOutlineColor()->alpha(), 1.0);
        // The redone shadow distance of 9 brings the shadow details into view; they were hidden at
        // the start.
        EXPECT_FALSE(panel->viewEditShadow()->isHidden());
        // The last step was a redo on the manager, so the switch must have followed it.
        EXPECT_TRUE(panel->bgColorSwitch()->isOn() == object->enableBackground());
    }

    TEST_F(LMImageEditVCTest, PhotoSlotSwitchesItsToolsBetweenStillAndGif)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        auto slot = LMHotspotView::create({ 40, 40, 120, 120 });
        // The slot is put on the canvas by hand, so it has to be added both to the view tree and
        // to the list of objects.
        canvas->imgView()->addSubview(slot);
        canvas->objects().addToArrayObjects(slot);
        auto gifBytes = editor_export_test::makeGifBytes({ { 0, 20 }, { 1, 20 } });
        // Fills the slot with a moving or a still picture, in place of the choice a user would
        // make.
        auto showGif = [&](bool gif) {
            if (gif)
                slot->didChooseGIF(std::string(gifBytes.begin(), gifBytes.end()), std::nullopt);
            else
                slot->didChooseImage(makeImage(60, 60), std::nullopt);
        };
        // The slot must hold the GIF before the panel opens, because the first list of tools
        // depends on it.
        showGif(true);
        // The request takes a plain pointer; the local Ref keeps the slot alive while the panel
        // works on it.
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_HOTSPOT, slot.get() });
        settle();
        auto panel = panelOf(*screen);
        ASSERT_TRUE(panel);
        EXPECT_EQ(titles(*panel), (std::vector<std::string> { "FLIP" }));
        EXPECT_FALSE(panel->btnReplace()->isHidden());
        // Each replacement of the slot's picture is announced; the tools follow what it shows now.
        struct Step {
            bool gif;
            size_t tools;
            Tool selected;
        } steps[] = { { false, 8, Tool::_FILTERS }, { false, 8, Tool::_FILTERS }, { true, 1, Tool::_TRANSFORM } };
        // Still, still again, then GIF: the list has to change both ways and stay the same when
        // one photo replaces another.
        for (const auto& step : steps) {
            showGif(step.gif);
            // Sent by hand after the picture has changed. The panel reads the slot as it answers,
            // and the result is checked without settling.
            base::NotificationCenter::defaultCenter().post("LM_DidReplaceImageForHotspot");
            EXPECT_EQ(panel->tools().size(), step.tools);
            EXPECT_EQ(panel->selectedTool(), step.selected);
        }
    }

    TEST_F(LMImageEditVCTest, FlipsAndTurnsRecordOnTheTargetOnly)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        auto& manager = *object->backupManager();
        // Opening the object may have left records already, so the five made here are counted from
        // this point.
        size_t start = manager.pathArray.size();
        // The second flip cancels the first on screen but is still a step of its own that can be
        // undone.
        panel->onFlip(true);
        panel->onFlip(true);
        panel->onFlip(false);
        // True turns to the left and false to the right, as the recorded kinds below show.
        panel->onRotation(true);
        panel->onRotation(false);
        auto recorded = kinds(manager);
        // Drops the records from before the first flip.
        recorded.erase(recorded.begin(), recorded.begin() + long(start));
        EXPECT_EQ(recorded,
            (std::vector<LMBackupType> { LMBackupType::flip_horizontal, LMBackupType::flip_horizontal,
                LMBackupType::flip_vertical, LMBackupType::rotate_left, LMBackupType::rotate_right }));

        // The nudge moves by a point and records nothing.
        auto centre = object->center();
        // Directions 1 and 3 together move the centre one point right and one point down.
        panel->nudgeObject(1);
        panel->nudgeObject(3);
        EXPECT_EQ(object->center(), (gfx::Point { centre.x + 1, centre.y + 1 }));
        // Still the five flips and turns: the two nudges added nothing.
        EXPECT_EQ(manager.pathArray.size(), start + 5);

        // The design background's flips go to the design manager and undo.
        auto [design, background] = openDesignBackground();
        ASSERT_TRUE(background);
        auto& designBackground = design->editorView()->designBackground();
        // False asks for the vertical mirror, true for the horizontal one.
        background->onFlip(false);
        EXPECT_TRUE(designBackground.isFlipVertical());
        ASSERT_FALSE(designBackground.designBackupManager()->pathArray.empty());
        EXPECT_EQ(designBackground.designBackupManager()->pathArray.back()->type, LMBackupType::flip_vertical);
        // A copy of the mirrored transform, to compare with the one after the undo.
        auto flipped = designBackground.designImgView()->transform();
        designBackground.designBackupManager()->undo();
        EXPECT_NE(designBackground.designImgView()->transform(), flipped);
    }

    // Each nudge and the duplicate button tick the app's shared selection haptic.
    TEST_F(LMImageEditVCTest, NudgeAndDuplicateTickTheSelectionHaptic)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        // The generator is shared by the app and its count keeps growing, so each button is
        // measured against the count just before it.
        auto& generator = *shell::LMTapticEngine::selection().generator;
        // Duplicate comes last because it adds an object and so changes the canvas the nudges work
        // on.
        for (const char* button : { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown", "btnDuplicate" }) {
            SCOPED_TRACE(button);
            size_t before = generator.selectionCountForTesting();
            viewById<ui::Button>(panel->view(), button).sendActions(ui::ControlEvent::TouchUpInside);
            EXPECT_EQ(generator.selectionCountForTesting(), before + 1);
        }
    }

    // A flipped background replaced by a new photo: the new one shows unflipped and is recorded so, and so
    // reopens unflipped.
    TEST_F(LMImageEditVCTest, ReplacedBackgroundDropsTheOldFlip)
    {
        auto [design, background] = openDesignBackground();
        ASSERT_TRUE(background);
        auto canvas = design->editorView();
        // The design starts blank, so it needs a photo before a flip of its background means
        // anything.
        canvas->designBackground().setDesignBackgroundImage(makeImage(400, 300), true);
        background->onFlip(true);
        background->onFlip(false);
        // Replacing opens the photo picker over the editor and notes that the next photo is meant
        // for the background.
        background->onReplace();
        settle();
        if (auto* shown = presented())
            shown->dismiss(false);
        settle();
        // Closing the picker must leave that note standing, or the photo given next would not go
        // to the background.
        ASSERT_TRUE(canvas->designBackground().addBackgroundMode());
        // Hands over the new photo directly, in place of a choice in the picker.
        canvas->applyPickedPhoto(makeImage(300, 200, { 0.9, 0.1, 0.1, 1 }), std::nullopt);
        auto& replaced = canvas->designBackground();
        EXPECT_FALSE(replaced.isFlipHorizontal());
        EXPECT_FALSE(replaced.isFlipVertical());
        auto record = replaced.designItemDocument(true);
        auto sprite = record.dump();
        // Searching the written text finds a flag at whatever depth it is stored; a flag that is
        // false or left out passes alike.
        EXPECT_EQ(sprite.find("\"flipHorizontal\":true"), std::string::npos) << sprite;
        EXPECT_EQ(sprite.find("\"flipVertical\":true"), std::string::npos) << sprite;
    }

    // The LAYER buttons move the selected object among the canvas's objects, one place or to an end; at an end
    // the move towards it changes nothing.
    TEST_F(LMImageEditVCTest, LayerButtonsReorderTheSelectedObject)
    {
        auto screen = openPhoto(makeImage(400, 300, { 0.9, 0.9, 0.9, 1 }));
        auto canvas = screen->editorView();
        Ref<ui::View> moved;
        // Each image is added on top and becomes the selected one, so after the loop moved is the
        // front object and the one the panel edits.
        for (int i = 0; i < 3; ++i) {
            moved = canvas->objects().addGraphicImage(makeImage(60 + 10 * i, 40), false, false, std::nullopt);
            settle();
        }
        auto panel = panelOf(*screen);
        ASSERT_TRUE(panel);
        // Counts object views alone, so other subviews of the canvas don't shift the result. It
        // returns -1 if the object has left the canvas.
        auto place = [&] {
            int index = 0;
            for (const auto& view : canvas->imgView()->subviews()) {
                if (!dynamic_cast<LMObjectView*>(view.get()))
                    continue;
                if (view == moved)
                    return index;
                ++index;
            }
            return -1;
        };
        ASSERT_EQ(place(), 2);
        // Each case starts where the one before it ended. From place 2 the object goes to 2, 0, 0,
        // 1, 2 and 1; the first and third steps push against an end and change nothing.
        struct Case {
            const char* button;
            int expected;
        } cases[] = { { "btnBringForwardOne", 2 }, { "btnSendBack", 0 }, { "btnSendBackwardOne", 0 },
            { "btnBringForwardOne", 1 }, { "btnBringFront", 2 }, { "btnSendBackwardOne", 1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            viewById<ui::Button>(panel->view(), c.button).sendActions(ui::ControlEvent::TouchUpInside);
            EXPECT_EQ(place(), c.expected);
        }
    }

    // CROP opens the crop screen over the editor; its result replaces the object's picture.
    TEST_F(LMImageEditVCTest, CropHandsTheCroppedPictureToTheObject)
    {
        Ref<LMEditMainVC> screen;
        auto [object, panel] = openImageObject(screen);
        ASSERT_TRUE(panel);
        // The picture has to start wider than tall, or the turned result could not be told apart
        // at the end.
        ASSERT_GT(object->image()->size().width, object->image()->size().height);
        panel->onCropImage();
        settle();
        // Presented from the screen's presenting context (its navigation, when it has one).
        auto presented = [&]() -> ui::ViewController* {
            ui::ViewController* context = screen.get();
            // Climbs until a controller is found that presents something, or until the top is
            // reached; the result is null when nothing is presented.
            while (context->parent() && !context->presentedViewController())
                context = context->parent();
            return context->presentedViewController();
        };
        auto* crop = dynamic_cast<LMCropViewController*>(presented());
        ASSERT_TRUE(crop) << "the crop screen is presented";
        // A quarter turn swaps the sides, so a 120 by 90 picture comes back taller than wide.
        crop->cropView().rotateImageNinetyDegreesAnimated(false, true);
        crop->doneButtonTapped();
        settle();
        // Done must close the crop screen as well as deliver the picture.
        EXPECT_EQ(presented(), nullptr);
        ASSERT_TRUE(object->image());
        EXPECT_LT(object->image()->size().width, object->image()->size().height) << "the turned crop arrived";
    }

    // On a photo canvas the crop replaces the photo and the canvas takes the crop's shape (turned here), so
    // nothing of the crop is cut again; a cut-out leaves the canvas without a photo and joins the objects.
    TEST_F(LMImageEditVCTest, CanvasPhotoCropTakesTheCropShapeAndItsCutoutJoinsTheObjects)
    {
        auto screen = openPhoto(makeImage(400, 300));
        auto canvas = screen->editorView();
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_PHOTO, nullptr });
        settle();
        auto photo = panelOf(*screen);
        ASSERT_TRUE(photo);
        photo->onCropImage();
        settle();
        auto* crop = dynamic_cast<LMCropViewController*>(presented());
        ASSERT_TRUE(crop);
        // The 400 by 300 photo becomes 300 by 400, the 0.75 shape expected of the canvas below.
        crop->cropView().rotateImageNinetyDegreesAnimated(false, true);
        crop->doneButtonTapped();
        settle();
        ASSERT_TRUE(canvas->inputs().image);
        EXPECT_LT(canvas->inputs().image->size().width, canvas->inputs().image->size().height);
        auto shown = canvas->imgView()->bounds().size;
        // The tolerance leaves room for sizes rounded to whole points or pixels.
        EXPECT_NEAR(shown.width / shown.height, 300.0 / 400.0, 0.02) << "the canvas took the crop's shape";

        // Delivers a finished cut-out straight to the panel, without going through the eraser.
        photo->didFinishCutout(makeImage(120, 90, { 0.9, 0.1, 0.1, 1 }));
        EXPECT_FALSE(canvas->inputs().image) << "no photo left under the cut-out";
        EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u);
        // The cut-out is 4:3, but as an object it does not reshape the canvas, which keeps the
        // shape of the crop.
        EXPECT_NEAR(canvas->imgView()->bounds().size.width / canvas->imgView()->bounds().size.height, 0.75, 0.02);
    }

    // A crop's aspect holds in the picture as shown, whatever quarter turns and mirrors came before: the crop
    // of the photo's background, turned with its canvas, gives a canvas (and so a saved picture) of the crop's
    // shape; the crop of an image object gives a picture and an object of the crop's shape.
    TEST_F(LMImageEditVCTest, CropAspectHoldsAfterTurnsAndFlips)
    {
        enum class Flip { none, horizontal, vertical };
        struct Aspect {
            LMCropAspectPreset preset;
            const char* name;
        };
        const Aspect aspects[] = { { LMCropAspectPreset::LMCropAspectPresetSquare, "square" },
            { LMCropAspectPreset::LMCropAspectPreset4x3, "4:3" },
            { LMCropAspectPreset::LMCropAspectPreset16x9, "16:9" } };
        // Backgrounds run through 4 turns, 3 flips and 3 aspects, which is 36 passes; objects
        // through 2 turns, 2 flips and 3 aspects, which is 12.
        for (bool object : { false, true }) {
            // An object turns as a view, round its picture: the crop sees only its mirrors.
            for (int turns = 0; turns < (object ? 2 : 4); ++turns) {
                for (Flip flip : { Flip::none, Flip::horizontal, Flip::vertical }) {
                    if (object && flip == Flip::vertical)
                        continue;
                    for (const auto& aspect : aspects) {
                        SCOPED_TRACE(testing::Message() << (object ? "object" : "background") << ", " << turns
                                                        << " right turns, flip " << int(flip) << ", " << aspect.name);
                        // Declared inside the loops, so each pass begins with a new canvas and no
                        // turn or flip carries over.
                        Ref<LMEditMainVC> screen;
                        Ref<LMImageEditVC> panel;
                        Ref<LMImageObjectView> picture;
                        if (object) {
                            std::tie(picture, panel) = openImageObject(screen);
                        } else {
                            screen = openPhotoDesign(makeImage(480, 300));
                            panel = panelOf(*screen);
                        }
                        ASSERT_TRUE(panel);
                        ASSERT_EQ(panel->editMode, object ? Mode::_STICKER : Mode::_DESIGN_BG);
                        for (int k = 0; k < turns; ++k)
                            panel->onRotation(false);
                        // The mirror comes after the turns, so it acts on a picture that may
                        // already lie on its side.
                        if (flip != Flip::none)
                            panel->onFlip(flip == Flip::horizontal);
                        panel->onCropImage();
                        settle(0.05);
                        auto* crop = dynamic_cast<LMCropViewController*>(presented());
                        ASSERT_TRUE(crop);
                        // The size of the picture the crop screen was given, copied before Done
                        // closes that screen. It shows which way up the picture arrived.
                        auto offered = crop->cropView().image()->size();
                        crop->setAspectRatioPreset(aspect.preset, false);
                        crop->doneButtonTapped();
                        settle(0.6);
                        ASSERT_EQ(presented(), nullptr);

                        // The box keeps the offered picture's orientation.
                        auto ratio = LMCropViewController::aspectRatioForPreset(aspect.preset);
                        // An offered 480 by 300 cropped to 4:3 must give 4 / 3, about 1.33;
                        // offered as 300 by 480 it must give 3 / 4 = 0.75. For the square both
                        // ways give 1.
                        double expected
                            = offered.width >= offered.height ? ratio.width / ratio.height : ratio.height / ratio.width;
                        auto shape = [](gfx::Size size) { return size.width / size.height; };
                        auto canvas = screen->editorView();
                        if (object) {
                            ASSERT_TRUE(picture->image());
                            // The picture and the view that shows it are checked apart: a right
                            // crop in a box of the old shape would look stretched or cut.
                            EXPECT_NEAR(shape(picture->image()->size()), expected, 0.02);
                            EXPECT_NEAR(shape(picture->contentView()->bounds().size), expected, 0.02)
                                << "the object takes the crop's shape";
                        } else {
                            ASSERT_TRUE(canvas->inputs().image);
                            EXPECT_NEAR(shape(canvas->inputs().image->size()), expected, 0.02);
                            // The stored canvas size must change along with the view, since it is
                            // held apart from the view's bounds.
                            EXPECT_NEAR(shape(canvas->inputs().canvasSize), expected, 0.02)
                                << "the canvas takes the crop's shape";
                            EXPECT_NEAR(shape(canvas->imgView()->bounds().size), expected, 0.02);
                        }
                        // Clears the stack so that the screens of this pass do not lie under those
                        // of the next.
                        navigation->popToRootViewController(false);
                        settle(0.1);
                    }
                }
            }
        }
    }

    // A cut-out made from the design's background photo takes the background away and can be undone.
    TEST_F(LMImageEditVCTest, ACutoutOfTheBackgroundPhotoIsUndone)
    {
        // Opens the bare design and not the panel, because the photo has to be in place before the
        // panel starts on the background.
        auto design = openToolGrid();
        auto canvas = design->editorView();
        auto photo = makeImage(400, 300, { 0.2, 0.6, 0.9, 1 });
        canvas->designBackground().setDesignBackgroundImage(photo, true);
        // Compares pointers: the canvas holds this very image, which lets the last check tell that
        // the same photo came back.
        ASSERT_EQ(canvas->inputs().image, photo);
        design->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_DESIGN_BG, nullptr });
        settle();
        auto background = panelOf(*design);
        ASSERT_TRUE(background);
        background->didFinishCutout(makeImage(200, 150, { 0.9, 0.1, 0.1, 1 }));
        EXPECT_FALSE(canvas->inputs().image) << "the photo left the background";
        // These steps land in the canvas's main manager and not in the design background's own
        // one.
        auto& manager = *canvas->mainBackupManager();
        // Removing the photo is recorded before adding the cut-out. Undo runs backwards, so the
        // cut-out leaves first and the photo returns second.
        ASSERT_EQ(manager.pathArray.size(), 2u);
        EXPECT_EQ(manager.pathArray[0]->type, LMBackupType::delete_background_image);
        EXPECT_EQ(manager.pathArray[1]->type, LMBackupType::add_object);
        // Holds the cut-out, so its superview can still be read after the undo has taken it off
        // the canvas.
        auto cutout = canvas->objects().arrayObjects().back();
        manager.undo();
        EXPECT_EQ(cutout->superview(), nullptr) << "the first undo takes the cut-out away";
        manager.undo();
        EXPECT_EQ(canvas->inputs().image, photo) << "the second brings the background back";
    }

} // namespace
} // namespace editor_screens_test
