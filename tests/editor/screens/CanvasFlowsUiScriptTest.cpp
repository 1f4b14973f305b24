/*
 * Takes designs from the editing screen to a written GIF, MP4 or picture and compares the decoded
 * file with the canvas or with known colours. Scripts do the taps and drags; the photo chooser is
 * dismissed, and its answer is handed straight to the collage or the slot. containerPicture draws
 * the live canvas at one pixel per point, so the design must not change between sharing and
 * comparing. Positions start in the picture view's coordinates: its origin is added for the
 * container, and the screen scale is applied for a saved picture.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/collage/MaskView.h"
#include "editor/hotspot/LMHotspotView.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

// Whole roads through the editing screen driven by UI scripts: a collage filled and shared as a GIF, one of
// the bundle's collages filled with its stock pictures and saved, a drawing and paint shared as a PNG, a GIF in
// a photo slot shared as an MP4. The files written are decoded and compared with the canvas. Screenshots and the files
// go to $VANTOR_EDITOR_SCREENSHOTS/flows when set.

namespace editor_screens_test {
namespace {

    using editor_export_test::GifFrameSpec;
    using editor_export_test::makeGifBytes;

    class CanvasFlowsUiScriptTest : public EditScreenScriptTest {
    protected:
        CanvasFlowsUiScriptTest() { startScripts("flows"); }

        // A file left by an earlier run is replaced; without the option the copy would throw.
        void keep(const std::filesystem::path& file, const std::string& name)
        {
            std::filesystem::copy_file(file, shots / name, std::filesystem::copy_options::overwrite_existing);
        }
        // The result saved as a picture from the save screen (a screenshot of the screen first): the one file the
        // photo library received.
        void savePicture(LMSaveVC& save, const std::string& screenshot, const char* name, std::filesystem::path& file)
        {
            // The path comes back through a parameter because the ASSERT macros need a function
            // that returns void. They end only this function, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop as well.
            run("expect #btnSaveImage\nscreenshot " + screenshot + "\ntap #btnSaveImage", name);
            ASSERT_EQ(save.editorResult()->type, LMEditorResultType::image);
            // Saving goes on after the tap, so the loop runs until the library has received
            // something.
            ASSERT_TRUE(m_loop.runUntil([&] { return !photoFiles().empty(); }, 60));
            auto files = photoFiles();
            ASSERT_EQ(files.size(), 1u);
            file = files[0];
        }
        // The canvas container as the canvas draws it, one pixel per point.
        static Ref<gfx::Image> containerPicture(LMEditorView& canvas, gfx::IntSize size)
        {
            // The bitmap is opaque and filled with black first, so places the canvas leaves
            // uncovered have a defined colour to compare with.
            auto bitmap = gfx::BitmapContext::createWithPixels(size, gfx::Opaque::Yes).value();
            bitmap->context().setFillColor(gfx::Color::black());
            bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
            canvas.viewMainImageContainer()->layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
            return bitmap->makeImage();
        }
        // The tolerance is there because the files went through scaling or a lossy encoding and do
        // not match the canvas exactly.
        static bool near(gfx::Pixel a, gfx::Pixel b, int tolerance)
        {
            return av::testing::channelsNear(a, b, tolerance);
        }
    };

    TEST_F(CanvasFlowsUiScriptTest, CollageFilledAndSharedAsGif)
    {
        // Grid item 3: four square cells.
        auto screen = openCollage(3);
        ASSERT_TRUE(screen);
        auto canvas = screen->editorView();
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_TRUE(collage);
        ASSERT_EQ(collage->arrayMaskViews().size(), 4u);
        run("expect #toolCollectionView\nscreenshot 31-collage-empty", "collage-empty");

        const gfx::Color tints[]
            = { { 0.9, 0.2, 0.2, 1 }, { 0.2, 0.7, 0.3, 1 }, { 0.2, 0.3, 0.9, 1 }, { 0.9, 0.8, 0.1, 1 } };
        for (size_t i = 0; i < 4; ++i) {
            // A tap on the empty cell selects it and reaches its add-photo button, which asks for a photo; the
            // chooser's pick comes back to the collage for that cell.
            run("tap " + at(host->centerOf(*collage->arrayMaskViews()[i])) + "\nwait 0.3", "collage-cell");
            // The pick below names no cell, so the cell selected by this tap is what ties the
            // photo to its place.
            EXPECT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[i]);
            // A chooser left open would lie over the canvas and take the next tap. It is dismissed
            // without animation.
            if (auto* chooser = presented())
                chooser->dismiss(false);
            // Each photo has its own tint and height, from 300 up to 420, so photos that changed
            // places would show in the colours compared later.
            collage->didChooseImage(makeImage(400, 300 + int(i) * 40, tints[i]), std::nullopt);
            settle(0.3);
            // The photo went into the tapped cell and no other.
            EXPECT_TRUE(collage->arrayMaskViews()[i]->image());
            // The cells are filled in order, so those after the current one must still be empty.
            // For the last cell there is nothing left to check.
            for (size_t later = i + 1; later < 4; ++later)
                EXPECT_FALSE(collage->arrayMaskViews()[later]->image()) << "cell " << later;
        }
        // The moving part: a GIF on the collage (as a GIF sticker would be), from a canvas that is a GIF.
        auto gif = editor_export_test::TestGifObject::make(
            { 0, 0, 120, 120 }, makeGifBytes({ GifFrameSpec { 0, 50 }, { 1, 50 }, { 2, 50 }, { 3, 50 } }));
        // The GIF sits in the middle of the picture, which leaves the centres of the cells free
        // for the probes below.
        gif->setCenter({ canvas->imgView()->bounds().width() / 2, canvas->imgView()->bounds().height() / 2 });
        // The object is added twice over: as a subview so that it is drawn, and to the object list
        // so that the canvas counts it among its objects.
        canvas->imgView()->addSubview(gif);
        canvas->objects().addToArrayObjects(gif);
        // This is a copy, so the changed source type reaches the canvas only through setInputs.
        auto inputs = canvas->inputs();
        inputs.editSourceType = shell::LM_EDIT_SOURCE_TYPE::_GIF;
        canvas->setInputs(inputs);
        canvas->deselectAll();
        run(R"(
wait 0.5
screenshot 32-collage-filled
tap #btnShare
)",
            "collage-share");
        auto* save = waitForSaveScreen();
        ASSERT_TRUE(save);
        run("expect #btnSaveGIF\nscreenshot 33-collage-gif-result", "collage-result");
        ASSERT_EQ(save->editorResult()->type, LMEditorResultType::gif);
        // Both forms of the result are needed: the data is decoded below and the file is kept with
        // the screenshots.
        ASSERT_TRUE(save->editorResult()->data && save->editorResult()->contentURL);
        keep(*save->editorResult()->contentURL, "collage.gif");

        auto reader = gfx::GifReader::create(*save->editorResult()->data).value();
        // Four GIF frames of 50 hundredths of a second make two seconds, which is 60 frames at 30
        // a second.
        EXPECT_EQ(reader->frameCount(), 60u) << "two seconds at 30 frames a second";
        auto container = canvas->viewMainImageContainer()->bounds().size;
        // The width is rounded down to an even number: 375 points would give 374 pixels.
        EXPECT_EQ(reader->canvasSize().width, int(container.width) / 2 * 2);
        // The GIF shows the whole container, so the picture's place in it has to be added to each
        // probe.
        auto origin = canvas->imgView()->frame().origin;
        const std::array<gfx::Pixel, 4> gifColours { { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 },
            { 255, 255, 255, 255 } } };
        // Each frame of the source lasts 15 exported frames. 6, 21, 36 and 51 lie well inside the
        // four spans, and divided by 15 they give colours 0 to 3.
        for (size_t index : { 6u, 21u, 36u, 51u }) {
            SCOPED_TRACE(index);
            auto frame = reader->frameAt(index).value();
            // Each cell shows its photo where the GIF does not cover it.
            for (size_t i = 0; i < 4; ++i) {
                auto cell = collage->arrayMaskViews()[i]->frame();
                gfx::Point probe { origin.x + cell.midX(), origin.y + cell.midY() };
                // The live canvas may be showing another GIF frame at this moment, which does no
                // harm, as the probes lie beside the GIF.
                auto expected = containerPicture(*canvas, frame->pixelSize())->pixelAt(int(probe.x), int(probe.y));
                auto shown = frame->pixelAt(int(probe.x), int(probe.y));
                EXPECT_TRUE(near(shown, expected, 40))
                    << "cell " << i << ": " << int(shown.r) << "," << int(shown.g) << "," << int(shown.b) << ","
                    << int(shown.a) << " for " << int(expected.r) << "," << int(expected.g) << "," << int(expected.b);
            }
            // At the GIF's own centre the colour must follow time, so it is compared with the
            // source frame due at this index and not with the canvas.
            auto centre = gif->center();
            auto shown = frame->pixelAt(int(origin.x + centre.x), int(origin.y + centre.y));
            EXPECT_TRUE(near(shown, gifColours[index / 15], 40))
                << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
        }
    }

    // A grid of the bundle changed, as the collage panel's layout list does, to a shaped layout (three
    // circles under the picture it brings), filled with the bundle's stock pictures and saved: each circle
    // shows its photo, the layout's picture shows around them.
    TEST_F(CanvasFlowsUiScriptTest, BundleCollageFilledWithStockPicturesAndSaved)
    {
        auto screen = openCollage(2);
        ASSERT_TRUE(screen);
        auto canvas = screen->editorView();
        run("expect #toolCollectionView\nscreenshot 61-bundle-grid", "bundle-grid");
        auto list = pushCollageList(1, true);
        list->openCollage(6, &bundleCollageCategory(1));
        // The list loads the layout and then leaves the stack; the editing screen back on top is
        // the sign that the change is through.
        ASSERT_TRUE(m_loop.runUntil([&] { return navigation->topViewController() == screen.get(); }, 60));
        settle(0.5);
        // Looked up only after the change, so that the cells are those of the new layout: three,
        // where a stale collage could have another number.
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_TRUE(collage);
        ASSERT_EQ(collage->arrayMaskViews().size(), 3u);
        ASSERT_TRUE(canvas->collage().collageOverlayImageView());
        // The layout's picture arrives later than its cells. Sharing before it is there would
        // leave it out of the result.
        ASSERT_TRUE(
            m_loop.runUntil([&] { return canvas->collage().collageOverlayImageView()->image() != nullptr; }, 60));
        run("wait 0.3\nscreenshot 62-bundle-collage-empty", "bundle-collage-empty");
        const char* pictures[] = { "stock_1.jpg", "stock_4.jpg", "stock_17.jpg" };
        for (size_t i = 0; i < 3; ++i) {
            run("tap " + at(host->centerOf(*collage->arrayMaskViews()[i])) + "\nwait 0.3", "bundle-collage-cell");
            if (auto* chooser = presented())
                chooser->dismiss(false);
            auto picture = gfx::decodeImageFile(testing_support::bundlePath() / "content" / "stock" / pictures[i]);
            ASSERT_TRUE(picture.hasValue()) << pictures[i];
            collage->didChooseImage(picture.value(), std::nullopt);
            settle(0.3);
            // An assertion rather than an expectation: with a photo in the wrong cell the later
            // taps and colours would mean nothing.
            ASSERT_TRUE(collage->arrayMaskViews()[i]->image()) << "the photo goes into the tapped cell";
            for (size_t later = i + 1; later < 3; ++later)
                ASSERT_FALSE(collage->arrayMaskViews()[later]->image()) << "cell " << later;
        }
        canvas->deselectAll();
        run("wait 0.5\nscreenshot 63-bundle-collage-filled\ntap #btnShare", "bundle-collage-share");
        auto* save = waitForSaveScreen();
        ASSERT_TRUE(save);
        std::filesystem::path file;
        ASSERT_NO_FATAL_FAILURE(savePicture(*save, "64-bundle-collage-result", "bundle-collage-save", file));
        // This test does not fix the file type, so the copy takes the extension of whatever was
        // written.
        keep(file, "bundle-collage" + file.extension().string());
        auto saved = gfx::decodeImageFile(file).value();
        double scale = ui::Screen::main().scale();
        // Drawn once and used for all the points below, since nothing on the canvas changes
        // between them.
        auto container = containerPicture(*canvas,
            gfx::IntSize { int(canvas->viewMainImageContainer()->bounds().width()),
                int(canvas->viewMainImageContainer()->bounds().height()) });
        auto origin = canvas->imgView()->frame().origin;
        // One point is read in two pictures. At scale 3 and with the picture at (0, 50) in the
        // container, point (100, 40) is pixel (100, 90) of the container and pixel (300, 120) of
        // the saved file, which begins at the picture's own corner.
        auto expectShown = [&](gfx::Point point, const char* what) {
            auto expected = container->pixelAt(int(origin.x + point.x), int(origin.y + point.y));
            auto shown = saved->pixelAt(int(point.x * scale), int(point.y * scale));
            EXPECT_TRUE(near(shown, expected, 40))
                << what << ": " << int(shown.r) << "," << int(shown.g) << "," << int(shown.b) << " for "
                << int(expected.r) << "," << int(expected.g) << "," << int(expected.b);
        };
        for (auto& cell : collage->arrayMaskViews()) {
            EXPECT_TRUE(cell->image());
            auto frame = cell->frame();
            // A cell's frame is given in the collage's coordinates, so its centre is converted to
            // the picture view's before it is compared.
            expectShown(collage->convertPointToView({ frame.midX(), frame.midY() }, canvas->imgView().get()), "cell");
        }
        // Six points in from the top right corner, outside the circles, where only the layout's
        // picture can give the colour.
        gfx::Point corner { canvas->imgView()->bounds().width() - 6, 6 };
        expectShown(corner, "the layout's picture");
        // Matching the canvas is not enough here: a layout picture missing from both would still
        // agree. So the corner must also not be near white, that is, not above 240 in all three
        // channels.
        auto around = saved->pixelAt(int(corner.x * scale), int(corner.y * scale));
        EXPECT_FALSE(around.r > 240 && around.g > 240 && around.b > 240) << "the layout's picture is missing";
    }

    TEST_F(CanvasFlowsUiScriptTest, DrawingAndPaintSharedAsPng)
    {
        auto screen = openPhoto(makeImage(1200, 900, { 0.3, 0.8, 0.9, 1 }));
        auto canvas = screen->editorView();
        // This is a point on the screen for the scripts to touch. Places in the saved file are
        // worked out separately, in the picture view's coordinates.
        auto middle = host->centerOf(*canvas->imgView());
        // Draw is the grid's last tool: the grid is scrolled to it.
        run(R"(
drag #toolCollectionView by -600 0
wait 0.5
expect #tool_Draw
tap #tool_Draw
wait 0.5
expect #btnDrawDone
expect #drawingToolPicker
screenshot 41-drawing-mode
)",
            "draw-open");
        // The drawing canvas exists only while the drawing mode is on; it is there now and gone
        // after Done.
        ASSERT_TRUE(canvas->pkCanvasView());
        // The drawing comes back as a selected image object: its photo panel's Done brings the header back.
        run("tap #drawColor2\ntap #drawWidth20\ndrag " + at({ middle.x - 80, middle.y - 30 }) + " to "
                + at({ middle.x + 70, middle.y - 30 }) + "\nwait 0.3\nscreenshot 42-drawn\ntap #btnDrawDone\nwait 0.5\n"
                + "expect-not #drawingToolPicker\ntap #btnApply\nwait 0.3\nexpect #btnShare\nscreenshot "
                  "43-drawing-kept",
            "draw");
        ASSERT_FALSE(canvas->pkCanvasView());
        // A new object goes to the end of the list, so the finished drawing is the last one.
        auto* drawing = dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().back().get());
        ASSERT_TRUE(drawing);
        // The stroke was drawn level, so the centre of the image around it lies on the stroke and
        // can be probed for its colour.
        auto drawnAt = drawing->center();
        canvas->deselectAll();

        // Paint on the paint board, as the paint panel turns it on.
        canvas->paintLayer().setPaintMode(true);
        // The board is fetched after paint mode is turned on, then given its colour and width
        // before the drag, so the stroke is made with them.
        auto* board = dynamic_cast<kit::DrawingView*>(canvas->paintLayer().imgPaintBoard().get());
        ASSERT_TRUE(board);
        board->setLineColor(gfx::Color::black());
        board->setLineWidth(12);
        // The paint runs 60 points below the middle and the drawn stroke 30 above it, so the two
        // do not touch.
        run("drag " + at({ middle.x - 60, middle.y + 60 }) + " to " + at({ middle.x + 60, middle.y + 60 })
                + "\nwait 0.3\nscreenshot 44-painted",
            "paint");
        canvas->paintLayer().setPaintMode(false);
        // The stroke has to stay on the board after paint mode ends, or there would be nothing to
        // share.
        ASSERT_TRUE(board->holdsAnything());
        // The drag was given in screen coordinates; the saved file needs the same point in the
        // picture view's.
        auto paintedAt = canvas->imgView()->convertPointFromView({ middle.x, middle.y + 60 }, nullptr);

        run(R"(
tap #btnShare
)",
            "draw-share");
        auto* save = waitForSaveScreen();
        ASSERT_TRUE(save);
        std::filesystem::path file;
        ASSERT_NO_FATAL_FAILURE(savePicture(*save, "45-png-result", "draw-save", file));
        EXPECT_EQ(file.extension(), ".png");
        keep(file, "drawing.png");
        auto saved = gfx::decodeImageFile(file).value();
        double scale = ui::Screen::main().scale();
        // The drawn stroke in the palette's red, the paint stroke in black, the photo elsewhere.
        auto red = gfx::Color { 0.93, 0.20, 0.22, 1 };
        auto stroke = saved->pixelAt(int(drawnAt.x * scale), int(drawnAt.y * scale));
        // As bytes the red is 237, 51, 56. The tolerance of 30 on each channel keeps it well apart
        // from the photo and the black paint.
        EXPECT_TRUE(
            near(stroke, { uint8_t(red.red * 255), uint8_t(red.green * 255), uint8_t(red.blue * 255), 255 }, 30))
            << int(stroke.r) << "," << int(stroke.g) << "," << int(stroke.b);
        auto paint = saved->pixelAt(int(paintedAt.x * scale), int(paintedAt.y * scale));
        EXPECT_TRUE(near(paint, { 0, 0, 0, 255 }, 30)) << int(paint.r) << "," << int(paint.g) << "," << int(paint.b);
        // The paint is 12 points wide, so 40 points below its middle the photo is clear of it. The
        // photo's green of 0.8 is 204, above the limit of 180.
        auto photo = saved->pixelAt(int(paintedAt.x * scale), int((paintedAt.y + 40) * scale));
        EXPECT_GT(photo.g, 180) << "the photo shows beside the strokes";
    }

    TEST_F(CanvasFlowsUiScriptTest, GifInAPhotoSlotSharedAsMp4)
    {
        auto screen = openPhoto(makeImage(1200, 900, { 0.85, 0.45, 0.2, 1 }));
        auto canvas = screen->editorView();
        auto size = canvas->imgView()->bounds().size;
        // The slot leaves a fifth of the picture free on each side, so the photo shows around it
        // as well as through its corners.
        auto slot = LMHotspotView::create({ size.width * 0.2, size.height * 0.2, size.width * 0.6, size.height * 0.6 });
        // The mask is a triangle with its point at the top and its base near the bottom, which
        // leaves both top corners of the slot outside it.
        slot->setMaskSVG("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                         "<path d='M50 5 L95 95 L5 95 Z'/></svg>");
        canvas->imgView()->addSubview(slot);
        canvas->objects().addToArrayObjects(slot);
        settle();
        run("screenshot 51-empty-slot\ntap " + at(host->centerOf(*slot)) + "\nwait 0.3", "slot-tap");
        if (auto* chooser = presented())
            chooser->dismiss(false);
        // The chooser's GIF goes to the slot.
        auto bytes = makeGifBytes({ GifFrameSpec { 0, 40 }, { 1, 40 }, { 2, 40 } });
        // The slot takes the GIF as a string of raw bytes. Building it from both iterators keeps
        // zero bytes, at which a C string would end.
        slot->didChooseGIF(std::string(bytes.begin(), bytes.end()), std::nullopt);
        ASSERT_TRUE(slot->isGIFMode());
        canvas->deselectAll();
        run(R"(
wait 0.5
screenshot 52-gif-in-slot
tap #btnShare
)",
            "slot-share");
        auto* save = waitForSaveScreen();
        ASSERT_TRUE(save);
        // The result is a video, yet the screen must offer saving as a GIF too.
        run("expect #btnSaveVideo\nexpect #btnSaveGIF\nscreenshot 53-mp4-result", "slot-result");
        ASSERT_EQ(save->editorResult()->type, LMEditorResultType::video);
        ASSERT_TRUE(save->editorResult()->contentURL);
        keep(*save->editorResult()->contentURL, "slot.mp4");

        auto asset = av::Asset::open(*save->editorResult()->contentURL).value();
        // Three frames of 0.4 s make 1.2 s, rounded up to 2, so the GIF starts again within the
        // video.
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05) << "1.2 s of GIF rounds up to 2 s";
        auto generator = av::ImageGenerator::create(asset);
        // With zero tolerance on both sides the generator gives the frame at the exact time asked
        // for, instead of one near it that may show another colour.
        generator->setRequestedTimeToleranceBefore(av::Time::zero());
        generator->setRequestedTimeToleranceAfter(av::Time::zero());
        auto origin = canvas->imgView()->frame().origin;
        auto slotFrame = slot->frame();
        // Inside the triangle near its base, and a top corner of the slot outside it.
        gfx::Point inside { origin.x + slotFrame.midX(), origin.y + slotFrame.minY() + slotFrame.height() * 0.8 };
        gfx::Point outside { origin.x + slotFrame.minX() + 6, origin.y + slotFrame.minY() + 6 };
        const std::array<gfx::Pixel, 3> colours { { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } } };
        // Hidden so that containerPicture gives the photo alone, which is what the video has to
        // show outside the triangle. The video is already written and is not affected.
        slot->setHidden(true);
        for (double seconds : { 0.2, 0.6, 1.0, 1.4 }) {
            SCOPED_TRACE(seconds);
            auto frame = generator->copyImage(av::Time::fromSeconds(seconds)).value();
            auto shown = frame->pixelAt(int(inside.x), int(inside.y));
            // The time is taken round the 1.2 s loop and divided by the 0.4 s of a frame: 0.2, 0.6
            // and 1.0 give colours 0, 1 and 2, and 1.4 wraps to 0.2 and gives 0 again. These times
            // fall in the middle of a frame, away from the changes.
            auto expected = colours[size_t(std::fmod(seconds, 1.2) / 0.4)];
            EXPECT_TRUE(near(shown, expected, 40)) << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
            auto photo = containerPicture(*canvas, frame->pixelSize())->pixelAt(int(outside.x), int(outside.y));
            EXPECT_TRUE(near(frame->pixelAt(int(outside.x), int(outside.y)), photo, 24));
        }
        slot->setHidden(false);
    }

} // namespace
} // namespace editor_screens_test
