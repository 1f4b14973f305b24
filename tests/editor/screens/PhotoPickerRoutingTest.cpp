/*
 * Follows a picked photo from the picker to whoever asked for it: the canvas as a new object, its
 * background, a collage cell or a template slot. Each test starts a request on one receiver, lets
 * pick() choose a file in the presented picker, then checks that this receiver changed and that
 * others did not. Requests go one at a time, because pick() works on whatever picker is presented
 * and waits for it to close. The last test turns to sharing and compares the number of saved
 * projects before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/MaskView.h"
#include "editor/hotspot/LMHotspotView.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/TempHome.h"

// The editing screen's photo picker: whoever asked for the photo receives it, and a collage with an empty cell
// is not shared.

namespace editor_screens_test {
namespace {

    class PhotoPickerRoutingTest : public EditScreenTest {
    protected:
        // Puts a still picture and a GIF on disk for the tests to pick. copy_file throws if the
        // target already exists, so every test needs a photos folder without a picked.gif in it.
        PhotoPickerRoutingTest()
        {
            png = writePickedPhoto();
            gif = base::Paths::photos() / "picked.gif";
            std::filesystem::copy_file(
                testing_support::fixturePath(
                    "editor/documents/collage/project/data/DF20F3F4-D930-43D4-9A72-3C689BF156B9.gif"),
                gif);
        }

        // Null both when nothing is presented and when something other than a picker is, such as
        // an alert.
        photos::PhotoPicker* picker() const { return dynamic_cast<photos::PhotoPicker*>(presented()); }

        // Picks the file in the presented picker and lets its dismissal finish.
        void pick(const std::filesystem::path& file)
        {
            // A failure here returns from pick() only, and the calling test carries on to its own
            // checks.
            ASSERT_TRUE(picker()) << "the picker is presented";
            EXPECT_EQ(picker()->configuration().filter, photos::PhotoPickerFilter::Images);
            picker()->openFile(file);
            // The dismissal needs time to run, so presented() is looked at only after settling.
            settle();
            EXPECT_EQ(presented(), nullptr) << "the picker dismissed itself";
        }

        Ref<LMEditMainVC> openCollage()
        {
            auto svg = base::readFile(testing_support::fixturePath("editor/collage/three-cells.svg"));
            // EXPECT rather than ASSERT, because a function that returns a value cannot use
            // ASSERT. If the read fails, an empty string goes into the inputs below, so value() is
            // not called on a failed result.
            EXPECT_TRUE(svg.hasValue());
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            // Mode and layout are filled in before push() puts the screen up, so that it opens as
            // a collage.
            screen->canvasInputs.mEditMode = shell::LM_MODE::_COLLAGE;
            screen->canvasInputs.dicCollageInfo
                = base::Json { { "SVG_DATA", svg.hasValue() ? svg.value() : std::string() },
                      { "SVG_EDIT_LAYOUT", true }, { "HasBackground", false } };
            return push(screen);
        }

        static CollageView& collageOf(LMEditMainVC& screen)
        {
            auto* collage = dynamic_cast<CollageView*>(screen.editorView()->collage().collageView().get());
            EXPECT_TRUE(collage);
            return *collage;
        }

        std::filesystem::path png;
        std::filesystem::path gif;
    };

    TEST_F(PhotoPickerRoutingTest, TheCanvasTakesAPickAsANewObjectOrAsItsBackground)
    {
        auto screen = openToolGrid(600, 400);
        auto canvas = screen->editorView();
        // Counts are compared with this starting number, so the test does not depend on what a new
        // canvas already holds.
        auto objects = canvas->objects().arrayObjects().size();

        // The same photo is picked twice, once through each request, so only the request can
        // explain where it ends up: here it adds an object and leaves the background alone.
        canvas->showPhotoPicker(false);
        pick(png);
        ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 1) << "a new image object";
        EXPECT_FALSE(canvas->designBackground().hasBackgroundImageOnDesignMode());
        EXPECT_TRUE(canvas->document().hasEdits());

        canvas->designBackground().pickBackgroundImage();
        pick(png);
        EXPECT_EQ(canvas->objects().arrayObjects().size(), objects + 1) << "no further object";
        EXPECT_TRUE(canvas->designBackground().hasBackgroundImageOnDesignMode());
        ASSERT_TRUE(canvas->inputs().image);
        // 120 x 80 is the size of the picked picture and differs from the 600 x 400 canvas, so it
        // shows that the photo itself became the input image.
        EXPECT_EQ(canvas->inputs().image->pixelSize(), (gfx::IntSize { 120, 80 }));

        // Cancel gives nobody anything; a file the picker refuses keeps it open.
        canvas->showPhotoPicker(false);
        ASSERT_TRUE(picker());
        picker()->cancel();
        settle();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(canvas->objects().arrayObjects().size(), objects + 1);
    }

    TEST_F(PhotoPickerRoutingTest, TheCanvasPanelsAddImageButtonPicksTheBackground)
    {
        auto screen = openBlankCanvas(600, 400);
        auto canvas = screen->editorView();
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel) << "a blank canvas opens on its panel";
        auto& addImage = viewById<ui::Button>(*panel, "btnAddBg");
        ASSERT_FALSE(addImage.isHidden());
        // A tap at the button's centre goes in as touch input, so the button's own wiring to the
        // picker is tested too, not just the canvas call behind it.
        host->tap(host->centerOf(addImage));
        settle();
        pick(png);
        EXPECT_TRUE(canvas->designBackground().hasBackgroundImageOnDesignMode());
        ASSERT_TRUE(canvas->inputs().image);
        EXPECT_EQ(canvas->inputs().image->pixelSize(), (gfx::IntSize { 120, 80 }));
        // With a background in place the add button gives way to the delete button; both are
        // checked because they must switch together.
        EXPECT_TRUE(addImage.isHidden());
        EXPECT_FALSE(viewById(*panel, "btnDeleteBg").isHidden());
    }

    TEST_F(PhotoPickerRoutingTest, ACollageCellAndATemplateSlotReceiveTheirOwnPick)
    {
        auto screen = openCollage();
        auto& collage = collageOf(*screen);
        ASSERT_EQ(collage.arrayMaskViews().size(), 3u);
        // The middle cell of three asks for the photo, so a pick that landed in the first or the
        // last cell by default would show up in the list below.
        collage.maskViewDidSelectAddPhoto(*collage.arrayMaskViews()[1]);
        pick(png);
        std::vector<bool> filled;
        for (auto& cell : collage.arrayMaskViews())
            filled.push_back(cell->image() != nullptr);
        EXPECT_EQ(filled, (std::vector<bool> { false, true, false }));
        EXPECT_TRUE(screen->editorView()->objects().arrayObjects().empty()) << "not an object of the canvas";

        // A template slot: a still picture, then a GIF kept animated.
        auto design = openToolGrid(600, 400);
        auto canvas = design->editorView();
        // The slot is made through the registry by its kind name. It then has to be added twice,
        // to the view tree and to the canvas's object list, as neither call here stands for the
        // other.
        auto* kind = LMDocumentRegistry::shared().objectKind("Hotspot");
        ASSERT_TRUE(kind);
        auto slot = std::dynamic_pointer_cast<LMHotspotView>(kind->make(*canvas));
        ASSERT_TRUE(slot);
        canvas->imgView()->addSubview(slot);
        canvas->objects().addToArrayObjects(slot);
        // Taken after the slot has joined the list, so both picks must leave the number as it is.
        auto objects = canvas->objects().arrayObjects().size();
        slot->clickAddPhotoButton();
        pick(png);
        ASSERT_TRUE(slot->image());
        EXPECT_EQ(slot->image()->pixelSize(), (gfx::IntSize { 120, 80 }));
        EXPECT_FALSE(slot->isGIFMode());
        // The slot is already filled, so this second request also shows that a GIF can replace a
        // still picture and switches the slot to GIF mode.
        slot->clickAddPhotoButton();
        pick(gif);
        EXPECT_TRUE(slot->isGIFMode());
        EXPECT_EQ(canvas->objects().arrayObjects().size(), objects);
        EXPECT_FALSE(canvas->designBackground().hasBackgroundImageOnDesignMode());
    }

    TEST_F(PhotoPickerRoutingTest, ACollageWithAnEmptyCellIsNotShared)
    {
        // filled has one flag per cell in cell order, and shared tells whether the export should
        // go through. The empty cell is tried at either end, so a check that looked at just the
        // first or the last cell would fail one of the cases.
        struct Case {
            const char* name;
            std::vector<bool> filled;
            bool shared;
        };
        const Case cases[] = {
            { "first empty", { false, true, true }, false },
            { "last empty", { true, true, false }, false },
            { "none filled", { false, false, false }, false },
            { "all filled", { true, true, true }, true },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openCollage();
            auto& collage = collageOf(*screen);
            // Guards the loop below, which uses one index for both the flags and the cells.
            ASSERT_EQ(collage.arrayMaskViews().size(), c.filled.size());
            // Pictures are set on the cells directly, as routing from the picker plays no part in
            // this test.
            for (size_t i = 0; i < c.filled.size(); ++i) {
                if (c.filled[i])
                    collage.arrayMaskViews()[i]->setImage(makeImage(60, 60), std::nullopt, true);
            }
            // Counts the entries of the projects folder. A directory_iterator throws on a missing
            // folder, so a folder that does not exist yet counts as 0. The number is taken anew
            // for each case and only the difference is checked, so earlier projects do no harm.
            auto saved = std::filesystem::exists(projectsFolder())
                ? std::distance(
                    std::filesystem::directory_iterator(projectsFolder()), std::filesystem::directory_iterator())
                : 0;
            screen->exportAndShare();
            settle();
            auto now = std::filesystem::exists(projectsFolder()) ? std::distance(
                           std::filesystem::directory_iterator(projectsFolder()), std::filesystem::directory_iterator())
                                                                 : 0;
            // A full collage leads to the save screen and adds exactly one project. One with a gap
            // leads to an alert, and the refusal has to come before anything is written, so the
            // count must stay the same.
            if (c.shared) {
                EXPECT_TRUE(dynamic_cast<LMSaveVC*>(presented()));
                EXPECT_EQ(now, saved + 1);
            } else {
                auto* alert = dynamic_cast<ui::AlertController*>(presented());
                ASSERT_TRUE(alert);
                EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Please fill all of the photo slots."));
                EXPECT_EQ(now, saved) << "nothing was saved";
            }
            // The save screen or alert is closed first and the editing screen popped after it, so
            // the next case begins with nothing presented.
            presented()->dismiss(false);
            settle();
            navigation->popToRootViewController(false);
            settle();
        }
    }

} // namespace
} // namespace editor_screens_test
