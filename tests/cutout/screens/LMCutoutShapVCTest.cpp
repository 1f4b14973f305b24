/*
 * Drives the shape cut-out from its list of files to the finished cut. Free tests check the
 * numbered addresses of the shapes and the overlay view on its own, where a shape gets its
 * starting frame and the mask has to follow that frame. The fixture then opens the whole screen
 * with a photo and a receiver, chooses or sets a shape, and reads the result from the mask, the
 * saved cut-outs and the receiver. Screen actions are followed by settle() where a test looks at
 * what they leave behind.
 */
#include <gtest/gtest.h>

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "cutout/screens/LMCutoutShapeFiles.h"
#include "cutout/screens/LMShapeCutoutView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/Url.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "tests/cutout/screens/CutoutScreenTestSupport.h"
#include "tests/support/ViewById.h"

// The shape cut-out: the photo is cut along the chosen shape wherever its handles put it.

namespace cutout_screens_test {
namespace {

    using testing_support::viewById;

    // The shape the photo is cut along: the mask of the overlay, which is no subview.
    ui::ImageView& maskOf(LMShapeCutoutView& view)
    {
        // The cast gives null both when the overlay has no mask and when the mask is no image
        // view, so either case ends in the exception. Throwing lets the tests work with a
        // reference and stops them before they read through a null pointer.
        auto* mask = dynamic_cast<ui::ImageView*>(viewById(view, "shapeOverlay").mask().get());
        if (!mask)
            throw std::runtime_error("the overlay has no mask");
        return *mask;
    }

    // Items count from 0 and file names from 1, so item 0 is shape 1 and item 62, the last of 63,
    // is shape 63. The name holds a space, which has to appear as %20 for the address to parse as
    // a URL.
    TEST(CutoutShapeFilesTest, ListItemsNameTheShapesFromOneWithTheSpaceEscaped)
    {
        struct Case {
            size_t item;
            bool full;
            const char* ending;
        } cases[] = {
            { 0, false, "/cutout%20shapes_1.svg" },
            { 62, false, "/cutout%20shapes_63.svg" },
            { 4, true, "/cutout%20shapes_5.svg?full=true" },
        };
        for (const auto& c : cases) {
            auto address
                = cutoutshapes::shapeAddress("https://cdn.example/html5/resources/clipart/shapes/", c.item, c.full);
            // Only the ending is compared, which leaves the base free to differ; the search for a
            // space then covers the base as well.
            EXPECT_TRUE(address.ends_with(c.ending)) << address;
            EXPECT_EQ(address.find(' '), std::string::npos);
        }
        // Every shape of the list is in the bundle.
        for (size_t item = 0; item < cutoutshapes::kItemCount; ++item) {
            // basePath() has to yield a file URL here, unlike the web address above, because the
            // loop looks the path up on disk.
            auto url = base::Url::parse(cutoutshapes::shapeAddress(cutoutshapes::basePath(), item, false));
            ASSERT_TRUE(url && url->isFileUrl());
            EXPECT_TRUE(std::filesystem::is_regular_file(url->path())) << url->path();
        }
    }

    // The shape keeps its proportions and takes two thirds of the view's width, unless the height
    // that follows does not fit; then two thirds of the view's height decide. A square in 300 x
    // 400 gets 300 * 2 / 3 = 200 each way. In 300 x 150 those 200 are too high, so 150 * 2 / 3 =
    // 100 is used for both sides. A 100 x 50 shape in 300 x 400 becomes 200 wide and, at half of
    // that, 100 high.
    TEST(LMShapeCutoutViewTest, ShapeStartsCentredAtTwoThirdsOfTheViewThatHoldsIt)
    {
        struct Case {
            gfx::Size view;
            gfx::IntSize shape;
            gfx::Size start;
        } cases[] = {
            { { 300, 400 }, { 50, 50 }, { 200, 200 } },
            // 200 high would not fit in 150.
            { { 300, 150 }, { 50, 50 }, { 100, 100 } },
            { { 300, 400 }, { 100, 50 }, { 200, 100 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.view.width << "x" << c.view.height);
            auto view = LMShapeCutoutView::create({ 0, 0, c.view.width, c.view.height });
            // The photo goes in before the shape, and by itself it must leave the dimming hidden;
            // the same view is checked again below, once setShape() has brought the dimming up.
            view->setEditImage(solidImage({ 30, 40 }, { 1, 2, 3, 255 }));
            EXPECT_TRUE(viewById<ui::View>(*view, "mOverlayBackgroundView").isHidden()) << "no dimming before a shape";
            view->setShape(solidImage(c.shape, { 0, 0, 0, 255 }));
            EXPECT_TRUE(view->isSetShape);
            // Its bounds: selecting it plays a short scale animation.
            auto& frame = viewById<LMImageObjectView>(*view, "shapeFrame");
            auto size = frame.bounds().size;
            EXPECT_NEAR(size.width, c.start.width, 0.01);
            EXPECT_NEAR(size.height, c.start.height, 0.01);
            EXPECT_NEAR(frame.center().x, c.view.width / 2, 0.01);
            EXPECT_NEAR(frame.center().y, c.view.height / 2, 0.01);
            EXPECT_FALSE(viewById<ui::View>(*view, "mOverlayBackgroundView").isHidden());
            EXPECT_FALSE(frame.isHidden());
            EXPECT_TRUE(frame.isShowingEditingHandles());
            EXPECT_FALSE(frame.igvDelete()) << "a shape cannot be deleted";

            // The mask follows the frame wherever it goes.
            frame.setCenter({ 40, 50 });
            // The frame was moved by code and not by a gesture, so the test reports the end of the
            // edit itself. This callback is the view's cue to bring the mask to the new place.
            view->objectViewDidEndEditing(frame);
            auto& content = *frame.contentView();
            // The content's centre is given in the frame's coordinates and the mask's is compared
            // in the view's, so the point has to be converted first. Without that step the two
            // would differ by the frame's own offset.
            auto center = frame.convertPointToView(content.center(), view.get());
            EXPECT_NEAR(maskOf(*view).center().x, center.x, 0.01);
            EXPECT_NEAR(maskOf(*view).center().y, center.y, 0.01);
            EXPECT_EQ(maskOf(*view).bounds().size, content.bounds().size);
        }
    }

    // Adds the shape screen to the shared fixture, which supplies the navigation, its root screen
    // and the receiver that collects what the screen hands back.
    class LMCutoutShapVCTest : public CutoutScreenTest {
    protected:
        // The default photo is 300 x 200 in one colour. The cutting test relies on both: the size
        // gives the scale between screen and photo, and the colour shows that the cut holds the
        // photo's own pixels.
        Ref<LMCutoutShapVC> open(Ref<gfx::Image> photo = solidImage({ 300, 200 }, { 30, 160, 90, 255 }))
        {
            return push<LMCutoutShapVC>({ photo, false, receiver });
        }
    };

    // The shape is drawn as a square whose side is the photo's longer side, so 300 x 200 gives 300
    // x 300. Without a photo there is no side to take, and the drawing falls back to 1000 x 1000.
    TEST_F(LMCutoutShapVCTest, ChosenShapeIsDrawnAtThePhotosLongerSide)
    {
        struct Case {
            Ref<gfx::Image> photo;
            gfx::IntSize drawn;
        } cases[] = {
            { solidImage({ 300, 200 }, { 1, 2, 3, 255 }), { 300, 300 } },
            { nullptr, { 1000, 1000 } },
        };
        for (const auto& c : cases) {
            auto screen = open(c.photo);
            EXPECT_EQ(screen->itemCount, 63);
            EXPECT_TRUE(viewById<ui::PageControl>(*screen, "pageControl").isHidden());
            // The page count is filled in even though the control stays hidden.
            EXPECT_EQ(viewById<ui::PageControl>(*screen, "pageControl").numberOfPages(), 7u);
            screen->selectShape(0);
            // The shape is looked for only after settle(), so the test does not depend on
            // selectShape() having it ready on return.
            settle();
            ASSERT_TRUE(viewById<LMShapeCutoutView>(*screen, "shapeCutoutView").isSetShape);
            auto shape = maskOf(viewById<LMShapeCutoutView>(*screen, "shapeCutoutView")).image();
            ASSERT_TRUE(shape);
            EXPECT_EQ(shape->pixelSize(), c.drawn);
            // Back to the root, so that the next photo opens on the same stack as the first one
            // did.
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(LMCutoutShapVCTest, OkCutsThePhotoAlongTheShapeStoresAndHandsItBack)
    {
        auto screen = open();
        auto& view = viewById<LMShapeCutoutView>(*screen, "shapeCutoutView");
        // Shown at 390 x 260: a square of 260 in the middle, that is 200 of the photo's 300.
        EXPECT_EQ(view.frame().size, (gfx::Size { 390, 260 }));
        view.setShape(solidImage({ 40, 40 }, { 0, 0, 0, 255 }));
        settle();
        screen->clickOnOKButton();
        settle();
        // Both counts are asserted before front() is called, which would be undefined on an empty
        // list. They also show that one press of OK stores once and hands back once.
        ASSERT_EQ(savedCutouts().size(), 1u);
        ASSERT_EQ(receiver->received.size(), 1u);
        auto& cutout = *receiver->received.front();
        auto content = viewById<LMImageObjectView>(view, "shapeFrame").contentView()->bounds().size;
        // Photo pixels per point on screen: 300 / 390 is about 0.77, so 260 points of shape cover
        // 200 pixels of the photo.
        double scale = 300.0 / 390;
        EXPECT_NEAR(cutout.size().width, content.width * scale, 2);
        // The cut cannot be higher than the photo, hence the limit of 200. The tolerance of 2
        // pixels leaves room for rounding at the edges.
        EXPECT_NEAR(cutout.size().height, std::min(content.height * scale, 200.0), 2);
        // The middle has the photo's colour and full alpha. Had the black shape itself been handed
        // back, this pixel would be black.
        EXPECT_EQ(cutout.pixelAt(int(cutout.pixelWidth() / 2), int(cutout.pixelHeight() / 2)),
            (gfx::Pixel { 30, 160, 90, 255 }));
        EXPECT_EQ(navigation->topViewController(), root.get()) << "the screen went back";
    }

    TEST_F(LMCutoutShapVCTest, OkWithoutAShapeStoresAndReturnsThePhotoAsItCame)
    {
        // Kept in a variable because the same image is handed to the check at the end.
        auto photo = solidImage({ 300, 200 }, { 9, 8, 7, 255 });
        auto screen = open(photo);
        screen->clickOnOKButton();
        expectStoredAsItCame(photo);
    }

    // The four cases pair each button with each way of showing the screen, and all must end at the
    // same place: nothing presented and the root on top.
    TEST_F(LMCutoutShapVCTest, OkAndCancelPopFromANavigationAndDismissWithoutOne)
    {
        struct Case {
            bool presented;
            void (LMCutoutShapVC::*action)();
        } cases[] = {
            { false, &LMCutoutShapVC::clickOnCancelButton },
            { false, &LMCutoutShapVC::clickOnOKButton },
            { true, &LMCutoutShapVC::clickOnCancelButton },
            { true, &LMCutoutShapVC::clickOnOKButton },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "presented " << c.presented);
            Ref<LMCutoutShapVC> screen;
            if (c.presented) {
                // Built by hand because open() pushes onto the navigation. The inputs are applied
                // before the screen is presented, so it has its photo and receiver by the time it
                // appears.
                screen = LMCutoutBaseVC::instantiate<LMCutoutShapVC>(LMCutoutShapVC::kClassName);
                screen->applyCutoutToolInputs({ solidImage({ 30, 20 }, { 1, 1, 1, 255 }), false, receiver });
                root->present(screen, false);
                settle();
                // Makes sure the screen is really up; otherwise the final check for no presented
                // screen would pass without any dismissal.
                ASSERT_EQ(presented(), screen.get());
            } else {
                screen = open();
            }
            ((*screen).*c.action)();
            settle();
            EXPECT_EQ(presented(), nullptr);
            EXPECT_EQ(navigation->topViewController(), root.get());
        }
    }

} // namespace
} // namespace cutout_screens_test
