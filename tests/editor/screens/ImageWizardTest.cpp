#include <gtest/gtest.h>

#include <filesystem>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMImageWizardVC.h"
#include "photoedit/crop/LMCropViewController.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/CutoutInputs.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// A picked photo that asks for crop or cut-out passes through the image wizard; the canvas receives what the
// wizard prepared.

namespace editor_screens_test {
namespace {

    class ImageWizardTest : public EditScreenTest {
    protected:
        ImageWizardTest() { png = writePickedPhoto(); }

        // Picks the photo for the canvas's Images tool and returns the wizard it leads to.
        LMImageWizardVC* pickIntoWizard(LMEditorView& canvas)
        {
            canvas.showPhotoPicker(true);
            auto* picker = dynamic_cast<photos::PhotoPicker*>(presented());
            EXPECT_TRUE(picker);
            if (!picker)
                return nullptr;
            picker->openFile(png);
            settle();
            auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
            EXPECT_TRUE(navigation) << "the wizard comes in a navigation of its own";
            if (!navigation)
                return nullptr;
            return dynamic_cast<LMImageWizardVC*>(navigation->topViewController());
        }

        // What the wizard (through its navigation) presents.
        static ui::ViewController* overWizard(LMImageWizardVC& wizard)
        {
            auto* navigation = wizard.navigationController();
            return navigation ? navigation->presentedViewController() : wizard.presentedViewController();
        }

        std::filesystem::path png;
    };

    TEST_F(ImageWizardTest, TheChosenTileDecidesWhatTheCanvasReceives)
    {
        auto screen = openToolGrid(600, 400);
        auto canvas = screen->editorView();
        auto objects = canvas->objects().arrayObjects().size();

        // A fresh wizard has the original tile selected; next hands the picture on unchanged.
        auto* wizard = pickIntoWizard(*canvas);
        ASSERT_TRUE(wizard);
        EXPECT_EQ(wizard->mSelectMode, LM_Wizard_Item_Type::original);
        EXPECT_TRUE(wizard->itemView(LM_Wizard_Item_Type::original)->isSelected());
        EXPECT_FALSE(wizard->itemView(LM_Wizard_Item_Type::crop)->isSelected());
        EXPECT_FALSE(wizard->isFromStartPage);
        wizard->onNext();
        settle();
        EXPECT_EQ(presented(), nullptr) << "the wizard's navigation was dismissed";
        ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 1);

        // Crop, then original, then next behaves as original: only the last choice counts.
        wizard = pickIntoWizard(*canvas);
        ASSERT_TRUE(wizard);
        wizard->onCrop();
        wizard->onOriginal();
        EXPECT_EQ(wizard->mSelectMode, LM_Wizard_Item_Type::original);
        wizard->onBackAction();
        settle();
        EXPECT_EQ(presented(), nullptr) << "back leaves without handing anything on";
        EXPECT_EQ(canvas->objects().arrayObjects().size(), objects + 1);

        // Crop: the crop screen opens over the wizard; cancel returns to the wizard, done hands on the crop.
        wizard = pickIntoWizard(*canvas);
        ASSERT_TRUE(wizard);
        wizard->onCrop();
        EXPECT_TRUE(wizard->itemView(LM_Wizard_Item_Type::crop)->isSelected());
        wizard->onNext();
        settle();
        auto* crop = dynamic_cast<LMCropViewController*>(overWizard(*wizard));
        ASSERT_TRUE(crop) << "the crop screen is presented over the wizard";
        crop->cancelButtonTapped();
        settle();
        EXPECT_EQ(overWizard(*wizard), nullptr);
        EXPECT_EQ(wizard->mSelectMode, LM_Wizard_Item_Type::crop);

        wizard->onNext();
        settle();
        crop = dynamic_cast<LMCropViewController*>(overWizard(*wizard));
        ASSERT_TRUE(crop);
        crop->cropView().rotateImageNinetyDegreesAnimated(false, true);
        crop->doneButtonTapped();
        settle();
        EXPECT_EQ(presented(), nullptr) << "the crop screen and the wizard are gone";
        ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 2);
        auto* object = dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().back().get());
        ASSERT_TRUE(object && object->image());
        EXPECT_LT(object->image()->size().width, object->image()->size().height) << "the turned crop arrived";
    }

    TEST_F(ImageWizardTest, CutOutChoicesWaitForTheirScreens)
    {
        auto screen = openToolGrid(600, 400);
        auto canvas = screen->editorView();
        auto* wizard = pickIntoWizard(*canvas);
        ASSERT_TRUE(wizard);
        for (auto type : { LM_Wizard_Item_Type::cutout, LM_Wizard_Item_Type::shape }) {
            if (type == LM_Wizard_Item_Type::cutout)
                wizard->onCutout();
            else
                wizard->onShape();
            wizard->onNext();
            settle();
            EXPECT_EQ(wizard->navigationController()->viewControllers().size(), 1u);
            EXPECT_EQ(overWizard(*wizard), nullptr);
        }
        EXPECT_EQ(wizardItemTypeFromRawValue(3), LM_Wizard_Item_Type::shape);
        EXPECT_FALSE(wizardItemTypeFromRawValue(4).has_value());
    }

    // The subject model holds hundreds of MB: opening the wizard begins no load, nor do Original, Crop or Shape;
    // choosing Cut Out does, a tap before the method chooser whose Auto waits for it.
    TEST_F(ImageWizardTest, OnlyChoosingCutOutBeginsTheCutoutModelsLoad)
    {
        int prepared = 0;
        auto preparer = shell::installCutoutLiftingPreparer([&] { ++prepared; });
        auto screen = openToolGrid(600, 400);
        auto canvas = screen->editorView();
        auto* wizard = pickIntoWizard(*canvas);
        ASSERT_TRUE(wizard);
        EXPECT_EQ(prepared, 0) << "opening the wizard";
        struct Case {
            void (LMImageWizardVC::*choose)();
            const char* name;
            int prepared;
        };
        const Case cases[] = {
            { &LMImageWizardVC::onCrop, "Crop", 0 },
            { &LMImageWizardVC::onShape, "Shape", 0 },
            { &LMImageWizardVC::onOriginal, "Original", 0 },
            { &LMImageWizardVC::onCutout, "Cut Out", 1 },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            prepared = 0;
            (wizard->*testCase.choose)();
            EXPECT_EQ(prepared, testCase.prepared);
        }
        wizard->onBackAction();
        settle();
    }

} // namespace
} // namespace editor_screens_test
