/*
 * Runs five cases that flip a picture sideways, hand a finished tool result to the image edit
 * panel and check what the canvas then holds. The tools are not worked by hand: a ready-made
 * picture goes straight into the panel's finishing methods. A red band on a blue picture tells the
 * two orientations apart, so the picture checks come down to which side is red. Each case builds
 * its own screen and flips before the tool is used, since the flip has to be in place when the
 * tool takes its picture.
 */
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMTouchupItem.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// A flipped picture (an object's, the canvas photo, the design background) edited with crop, cut-out or
// touch-up: the tool works on the picture as the canvas shows it, and its result shows as the tool showed it,
// still flipped where it was.

namespace editor_screens_test::flipped_picture_edits {
namespace {

    using Mode = LM_ImageEdit_Mode;

    enum class Target { Object, CanvasPhoto, DesignBackground };
    enum class Tool { Crop, Cutout, Touchup };

    class FlippedPictureEditsTest : public EditScreenTest {
    protected:
        // Blue with a red band down its left side.
        static Ref<gfx::Image> redOnTheLeft(int width, int height)
        {
            auto bitmap = gfx::BitmapContext::createWithPixels({ width, height }, gfx::Opaque::Yes).value();
            bitmap->context().setFillColor({ 0.1, 0.2, 0.9, 1 });
            bitmap->context().fillRect({ 0, 0, double(width), double(height) });
            bitmap->context().setFillColor({ 0.9, 0.1, 0.1, 1 });
            // Painted last, so it covers the blue. It is a quarter of the width, 0 to 100 in a 400
            // wide picture, so the samples at a tenth (40) and nine tenths (360) fall well inside
            // red and blue.
            bitmap->context().fillRect({ 0, 0, width / 4.0, double(height) });
            return bitmap->makeImage();
        }
        static bool isRedOnTheLeft(const gfx::Image& picture)
        {
            auto left = picture.pixelAt(picture.pixelWidth() / 10, picture.pixelHeight() / 2);
            auto right = picture.pixelAt(picture.pixelWidth() * 9 / 10, picture.pixelHeight() / 2);
            // Both sides are tested, so a picture of one colour fails just as a mirrored one does.
            // The limits lie far from the painted 0.9 and 0.1, which leaves room for colours
            // shifted a little by redrawing.
            return left.r > 150 && left.b < 100 && right.b > 150 && right.r < 100;
        }
        static bool isRedOnTheRight(const gfx::Image& picture)
        {
            auto left = picture.pixelAt(picture.pixelWidth() / 10, picture.pixelHeight() / 2);
            auto right = picture.pixelAt(picture.pixelWidth() * 9 / 10, picture.pixelHeight() / 2);
            return right.r > 150 && right.b < 100 && left.b > 150 && left.r < 100;
        }
        static Ref<LMImageEditVC> panelOf(LMEditMainVC& screen)
        {
            // The newest controller on the bottom navigation's stack. The cast gives null when
            // that is another kind of panel, so the result has to be checked before use.
            return std::dynamic_pointer_cast<LMImageEditVC>(screen.navBottomTool()->viewControllers().back());
        }
    };

    TEST_F(FlippedPictureEditsTest, ToolsWorkOnThePictureAsShownAndKeepTheFlip)
    {
        struct Case {
            const char* name;
            Target target;
            Tool tool;
        };
        const Case cases[] = {
            { "object crop", Target::Object, Tool::Crop },
            { "object cut-out", Target::Object, Tool::Cutout },
            { "object touch-up", Target::Object, Tool::Touchup },
            { "canvas photo touch-up", Target::CanvasPhoto, Tool::Touchup },
            { "design background touch-up", Target::DesignBackground, Tool::Touchup },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Ref<LMEditMainVC> screen;
            Ref<LMImageObjectView> object;
            Ref<ui::View> flippedView;
            if (c.target == Target::Object) {
                screen = openPhoto(makeImage(400, 300, { 0.9, 0.9, 0.9, 1 }));
                // No panel is pushed for an object, unlike the other two targets: adding it must
                // bring up the image edit panel that panelOf looks for below.
                object = std::dynamic_pointer_cast<LMImageObjectView>(
                    screen->editorView()->objects().addGraphicImage(redOnTheLeft(120, 90), false, false, std::nullopt));
                ASSERT_TRUE(object);
                settle();
            } else if (c.target == Target::CanvasPhoto) {
                screen = openPhoto(redOnTheLeft(400, 300));
                screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_PHOTO, nullptr });
                settle();
                // Taken before the edit, so the flip is checked afterwards on the very view that
                // was flipped.
                flippedView = screen->editorView()->photoImageView();
            } else {
                screen = openToolGrid();
                screen->editorView()->designBackground().setDesignBackgroundImage(redOnTheLeft(400, 300), true);
                screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_DESIGN_BG, nullptr });
                settle();
                flippedView = screen->editorView()->designBackground().designImgView();
            }
            auto canvas = screen->editorView();
            auto panel = panelOf(*screen);
            ASSERT_TRUE(panel);
            panel->onFlip(true);
            settle();

            // What the tool is given: the picture as the canvas shows it, the red band on the right.
            if (c.tool == Tool::Touchup) {
                panel->selectTouchupItem(0);
                settle();
                ASSERT_TRUE(canvas->touchupToolView()->orgImage);
                EXPECT_TRUE(isRedOnTheRight(*canvas->touchupToolView()->orgImage)) << "the touch-up shows it flipped";
            }

            // The tool's result, as the tool showed it: the red band stays on the right on the canvas.
            auto result = c.target == Target::Object ? redOnTheLeft(90, 60) : redOnTheLeft(400, 300);
            // Mirrors the result as a tool working on the flipped picture would return it: a band
            // over 0 to 100 of 400 ends up over 300 to 400.
            auto shownRight = photoedit::imageShownThrough(result, gfx::AffineTransform::makeScale(-1, 1));
            switch (c.tool) {
            case Tool::Crop:
                panel->cropDidFinish(shownRight);
                break;
            case Tool::Cutout:
                panel->didFinishCutout(shownRight);
                break;
            case Tool::Touchup:
                panel->applyTouchupToolResultImage(shownRight);
                break;
            }
            settle();

            if (object) {
                EXPECT_TRUE(object->isFlipHorizontal()) << "the object is still flipped";
                ASSERT_TRUE(object->image());
                // The flag and the stored picture are checked together because they cancel out: a
                // picture stored with the band on the right would show it on the left under the
                // flip.
                EXPECT_TRUE(isRedOnTheLeft(*object->image())) << "kept unflipped under the flip, so shown as made";
            } else {
                ASSERT_TRUE(canvas->inputs().image);
                EXPECT_TRUE(isRedOnTheLeft(*canvas->inputs().image)) << "kept unflipped under the flip";
                ASSERT_TRUE(flippedView);
                // The x scale of the view's transform, -1 when mirrored sideways.
                EXPECT_EQ(flippedView->transform().a, -1) << "the background is still flipped";
            }
        }
    }

} // namespace
} // namespace editor_screens_test::flipped_picture_edits
