/*
 * Runs the canvas export end to end and checks what it hands back. Tests build a canvas, add
 * moving or still objects, start the exporter and pump the main loop until the host receives a
 * result or an alert. The written file is then opened again, and its length, tracks and decoded
 * pixels are compared with known colours or with the canvas drawn directly. Results and alerts
 * pile up in the shared host, so tests that export more than once count or clear them. Canvas
 * changes that affect pictures need a settle before they are drawn for comparison.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/LMAnimatedContent.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMVideoBackground.h"
#include "editor/hotspot/LMHotspotView.h"
#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/base/FileSystem.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/Idle.h"

namespace {

using namespace editor_canvas_test;
using namespace editor_export_test;

// Four flat frames of half a second: red, green, blue, white.
std::vector<uint8_t> fourColourGif()
{
    // Each pair is a colour index and a delay in centiseconds, so four delays of 50 make the two
    // seconds that the tests below expect.
    return makeGifBytes({ { 0, 50 }, { 1, 50 }, { 2, 50 }, { 3, 50 } });
}

// Mean difference per channel (0..255) of two pictures of the same pixel size.
double meanDifference(const gfx::Image& a, const gfx::Image& b)
{
    // A size mismatch returns the largest possible difference, so a threshold check fails and the
    // loop below can index both buffers by the length of the first.
    if (a.pixelSize() != b.pixelSize())
        return 255;
    auto pa = a.toRGBA(gfx::AlphaFormat::Premultiplied);
    auto pb = b.toRGBA(gfx::AlphaFormat::Premultiplied);
    double total = 0;
    size_t count = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        // Only the three colour bytes count; the fourth byte of each pixel, alpha, is skipped.
        for (size_t c = 0; c < 3; ++c)
            total += std::abs(int(pa[i + c]) - int(pb[i + c]));
        count += 3;
    }
    // Two empty pictures also give 255, so a comparison of nothing cannot pass as a match.
    return count ? total / double(count) : 255;
}

// With VANTOR_EXPORT_SAMPLES set to a folder, the written files are copied there to be looked at.
void keepSample(const std::filesystem::path& file, const std::string& name)
{
    // Without the variable nothing is written. Existing copies are overwritten, so repeated runs
    // into the same folder do not fail.
    if (const char* folder = std::getenv("VANTOR_EXPORT_SAMPLES")) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(
            file, std::filesystem::path(folder) / name, std::filesystem::copy_options::overwrite_existing);
    }
}

class AnimatedExportTest : public CanvasTest {
protected:
    // The HUD's counts are static and outlive a test, so they are reset here to keep a show() in
    // one test from affecting isShowing() in the next.
    AnimatedExportTest() { LMProgressHUD::resetCountsForTesting(); }

    Ref<LMEditorView> photoCanvas(gfx::Size photo = { 400, 300 })
    {
        // The canvas is returned only after settling, so callers start from a photo that has
        // already been drawn.
        auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(int(photo.width), int(photo.height)));
        settle();
        return canvas;
    }
    Ref<TestGifObject> addGif(LMEditorView& canvas, std::vector<uint8_t> gif, gfx::Point center = { 200, 150 })
    {
        // The frame only gives the size, 130 by 130; setCenter then places the object in the
        // coordinates of imgView. It joins both the view tree and the object array, as the other
        // objects in these tests do.
        auto object = TestGifObject::make({ 0, 0, 130, 130 }, std::move(gif));
        object->setCenter(center);
        canvas.imgView()->addSubview(object);
        canvas.objects().addToArrayObjects(object);
        return object;
    }
    // Pictures reach the screen through the GPU chains' frames, made on the worker queues.
    void settle() { testing_support::waitUntilIdle(m_loop); }
    // Runs the export to its end (the result or the alert on the main queue).
    void exportAndWait(LMEditorView& canvas)
    {
        // The count is taken before the start because the host keeps earlier outcomes. Results and
        // alerts are added together so that a failed export also ends the wait. An ASSERT in a
        // helper leaves only the helper, so callers still check the outcome themselves.
        size_t before = m_host->exportResults.size() + m_host->exportAlerts.size();
        canvas.exporter().exportContent();
        ASSERT_TRUE(
            m_loop.runUntil([&] { return m_host->exportResults.size() + m_host->exportAlerts.size() > before; }, 120));
    }
    // The container as the canvas shows it, one pixel per point, over black (as the video is drawn).
    static Ref<gfx::Image> containerAtScaleOne(LMEditorView& canvas, gfx::IntSize size)
    {
        // The bitmap is opaque and filled with black first, so areas the container leaves
        // uncovered or translucent compare equal to the same areas of the video.
        auto bitmap = gfx::BitmapContext::createWithPixels(size, gfx::Opaque::Yes).value();
        bitmap->context().setFillColor(gfx::Color::black());
        bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
        canvas.viewMainImageContainer()->layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
        return bitmap->makeImage();
    }
    static Ref<gfx::Image> frameAt(av::ImageGenerator& generator, double seconds)
    {
        // Zero tolerance on both sides asks for the frame at exactly this time; a looser request
        // could return a neighbour that shows another GIF colour.
        generator.setRequestedTimeToleranceBefore(av::Time::zero());
        generator.setRequestedTimeToleranceAfter(av::Time::zero());
        return generator.copyImage(av::Time::fromSeconds(seconds)).value();
    }
};

// The expected lengths are whole seconds because the test objects round up. A GIF of 2 x 1.15 s is
// 2.3 s and gives 3; text of 1.0 s gets half a second more and gives 2. In the last row the
// candidates are 1, 3 and 2, so 3 wins.
TEST_F(AnimatedExportTest, PlaybackFollowsTheMovingObjects)
{
    struct Case {
        const char* name;
        std::vector<double> labels; // text animations (seconds); negative: type none
        std::vector<int> gifCentiseconds; // one GIF per entry, of two frames of that delay
        bool playButton;
        double duration;
    };
    const Case cases[] = {
        { "empty canvas", {}, {}, false, 0 },
        { "a GIF alone shows no play button", {}, { 115 }, false, 3 },
        { "text of 1 s lasts 2 s", { 1.0 }, {}, true, 2 },
        { "animation none counts for nothing", { -1 }, {}, false, 0 },
        { "the longest wins", { 0.4, 1.6 }, { 100 }, true, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makeCanvas();
        for (double seconds : c.labels) {
            // The sign only carries the effect flag: -1 becomes a label of length 1 without an
            // effect, which must add neither a duration nor a play button.
            auto label = TestAnimatedLabel::make(std::abs(seconds), seconds >= 0);
            canvas->imgView()->addSubview(label);
            canvas->objects().addToArrayObjects(label);
        }
        for (int delay : c.gifCentiseconds)
            addGif(*canvas, makeGifBytes({ { 0, delay }, { 1, delay } }));
        EXPECT_EQ(canvas->objects().hasAnimatedObjects(), c.playButton);
        EXPECT_DOUBLE_EQ(canvas->objects().animationDuration(), c.duration);
    }
}

// The GIF object logs each call it receives, so the order and number of calls can be compared
// exactly.
TEST_F(AnimatedExportTest, PlayDeselectsFirstAndStopAndResumeReachEveryMovingObject)
{
    auto canvas = photoCanvas();
    auto gif = addGif(*canvas, fourColourGif());
    // The handles are shown first so that the check after playAnimations() proves they were taken
    // away, not that they were never there.
    gif->showEditingHandles(true);
    canvas->objects().stopAnimations();
    canvas->objects().resumeAnimations();
    canvas->objects().playAnimations();
    EXPECT_FALSE(gif->isShowingEditingHandles());
    EXPECT_EQ(gif->events, (std::vector<std::string> { "stop", "resume", "play" }));
    // A failed save stops the export, shows its message and resumes the objects.
    canvas->exporter().completeSaveForExport(false, false, std::string("No room left"));
    EXPECT_EQ(m_host->exportAlerts, std::vector<std::string> { "No room left" });
    // The last event before the failed save was "play", so a "resume" at the end can only come
    // from that save.
    EXPECT_EQ(gif->events.back(), "resume");
}

TEST_F(AnimatedExportTest, AnimatedExportDrawsTheCanvasAtEachFrameTime)
{
    auto canvas = photoCanvas();
    auto gif = addGif(*canvas, fourColourGif());
    // A still object above the GIF, turned, stays where it is on the canvas.
    auto still = LMImageObjectView::create({ 0, 0, 90, 60 });
    still->setImage(makeImage(60, 30, { 0.1, 0.8, 0.3, 1 }), std::nullopt, false);
    still->setCenter({ 300, 220 });
    still->setTransform(gfx::AffineTransform::makeRotation(0.4));
    canvas->imgView()->addSubview(still);
    canvas->objects().addToArrayObjects(still);
    settle();
    // The subview count before the export is compared afterwards to show that the export leaves no
    // extra views behind and removes none.
    auto source = canvas->imgView()->subviews().size();
    // The HUD is put up by the test itself, so finding it gone later shows that a finished export
    // dismisses it.
    LMProgressHUD::show();

    exportAndWait(*canvas);
    ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    auto result = m_host->exportResults.front();
    EXPECT_EQ(result->type, LMEditorResultType::video);
    ASSERT_TRUE(result->contentURL);
    ASSERT_TRUE(result->data);
    // The result carries the video both in memory and as a file; equal sizes guard against reading
    // the data before the file is complete.
    EXPECT_EQ(result->data->size(), std::filesystem::file_size(*result->contentURL));
    EXPECT_FALSE(LMProgressHUD::isShowing());
    // The cover must go up once and come down once; a missing removal would leave it over the
    // editor.
    EXPECT_EQ(m_host->exportCoverCount, 1);
    EXPECT_EQ(m_host->exportCoverRemovals, 1);
    EXPECT_EQ(canvas->imgView()->subviews().size(), source);
    EXPECT_FALSE(canvas->imgView()->isHidden());
    // The exporter's own working file must be gone by the end, while the file named by the result
    // still exists.
    EXPECT_FALSE(std::filesystem::exists(canvas->exporter().videoExportURL()));

    auto asset = av::Asset::open(*result->contentURL).value();
    auto videoTracks = asset->tracksWithMediaType(av::MediaType::Video);
    ASSERT_EQ(videoTracks.size(), 1u);
    EXPECT_TRUE(asset->tracksWithMediaType(av::MediaType::Audio).empty());
    EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
    EXPECT_NEAR(videoTracks.front().nominalFrameRate, 30, 0.5);
    auto container = canvas->viewMainImageContainer()->bounds().size;
    // Integer division followed by doubling rounds each side down to an even number, so 375
    // becomes 374.
    gfx::IntSize even { int(container.width) / 2 * 2, int(container.height) / 2 * 2 };
    EXPECT_EQ(int(videoTracks.front().naturalSize.width), even.width);
    EXPECT_EQ(int(videoTracks.front().naturalSize.height), even.height);

    auto generator = av::ImageGenerator::create(asset);
    // One time falls inside each GIF frame (0 to 0.5, 0.5 to 1, 1 to 1.5 and 1.5 to 2), well away
    // from the changes, so rounding to a video frame cannot pick the neighbouring colour.
    for (double seconds : { 0.2, 0.7, 1.3, 1.8 }) {
        SCOPED_TRACE(seconds);
        auto frame = frameAt(*generator, seconds);
        // The canvas is moved to the same GIF frame as the video and settled before drawing, or
        // the reference would still show the previous picture.
        gif->showFrameAt(seconds);
        settle();
        auto expected = containerAtScaleOne(*canvas, frame->pixelSize());
        if (const char* folder = std::getenv("VANTOR_EXPORT_SAMPLES"))
            av::testing::writeBytes(std::string(folder) + "/expected-" + std::to_string(int(seconds * 10)) + ".png",
                std::string(reinterpret_cast<const char*>(gfx::encodePng(*expected).value().data()),
                    gfx::encodePng(*expected).value().size()));
        // The limit leaves room for lossy video coding. A mean over the whole picture can hide an
        // error in a small area, so a single pixel is also compared below.
        EXPECT_LT(meanDifference(*frame, *expected), 6.0);
        auto centre = gif->center();
        EXPECT_TRUE(av::testing::channelsNear(
            frame->pixelAt(int(centre.x), int(centre.y)), expected->pixelAt(int(centre.x), int(centre.y)), 24));
    }
    keepSample(*result->contentURL, "animated.mp4");
}

TEST_F(AnimatedExportTest, HotspotGifPlaysInsideItsOutline)
{
    struct Case {
        const char* name;
        bool gif;
        LMEditorResultType expected;
    };
    const Case cases[] = {
        { "slot showing a GIF makes a video", true, LMEditorResultType::video },
        { "slot showing a photo stays still", false, LMEditorResultType::image },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by both cases; without clearing, the second would find two results
        // and read the first one.
        m_host->exportResults.clear();
        m_host->exportAlerts.clear();
        auto canvas = photoCanvas();
        auto slot = LMHotspotView::create({ 100, 60, 200, 160 });
        // The ellipse touches all four sides of the 200 by 160 slot, so the slot's centre is
        // inside the outline and its corners are outside.
        slot->setMaskSVG("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='160'>"
                         "<ellipse cx='100' cy='80' rx='100' ry='80'/></svg>");
        canvas->imgView()->addSubview(slot);
        canvas->objects().addToArrayObjects(slot);
        slot->layoutIfNeeded();
        auto gif = fourColourGif();
        if (c.gif)
            slot->didChooseGIF(std::string(gif.begin(), gif.end()), std::nullopt);
        else
            slot->didChooseImage(makeImage(300, 200, { 0.9, 0.9, 0.1, 1 }), std::nullopt);
        EXPECT_EQ(slot->isAnimatedForExport(), c.gif);
        // The GIF has four frames of half a second, which gives 2; a photo adds no length, and
        // that is what leads to a still image.
        EXPECT_EQ(canvas->objects().animationDuration(), c.gif ? 2 : 0);
        settle();

        exportAndWait(*canvas);
        ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
        ASSERT_EQ(m_host->exportResults.size(), 1u);
        auto result = m_host->exportResults.front();
        EXPECT_EQ(result->type, c.expected);
        // The still case is finished here, since the checks that follow need a video to open.
        if (!c.gif)
            continue;
        auto asset = av::Asset::open(*result->contentURL).value();
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
        auto generator = av::ImageGenerator::create(asset);
        // Red, green, blue, white for half a second each, inside the outline only.
        const std::array<std::array<uint8_t, 3>, 4> colours { { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 },
            { 255, 255, 255 } } };
        // Pixels of the video are in container coordinates while the slot is placed in imgView, so
        // the origin of imgView is added to each sampled point.
        auto photoFrame = canvas->imgView()->frame();
        for (int step = 0; step < 4; ++step) {
            // This gives 0.2, 0.7, 1.2 and 1.7 s, each inside a different GIF frame.
            double seconds = 0.2 + 0.5 * step;
            SCOPED_TRACE(seconds);
            auto frame = frameAt(*generator, seconds);
            // The slot starts at (100, 60) and measures 200 by 160, so its centre is (200, 140).
            auto inside = frame->pixelAt(int(photoFrame.minX() + 200), int(photoFrame.minY() + 140));
            EXPECT_TRUE(
                av::testing::channelsNear(inside, { colours[step][0], colours[step][1], colours[step][2], 255 }, 40))
                << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
            // The slot's corner lies outside the ellipse: the photo shows there, whatever the GIF shows.
            auto corner = frame->pixelAt(int(photoFrame.minX() + 104), int(photoFrame.minY() + 64));
            // Hiding the slot gives a reference with the photo alone. The sampled point is 4
            // points in from the slot's corner: (96/100)² + (76/80)² is about 1.82, and above 1
            // means outside the ellipse. The slot is shown again for the next step.
            slot->setHidden(true);
            auto expected = containerAtScaleOne(*canvas, frame->pixelSize());
            slot->setHidden(false);
            auto photo = expected->pixelAt(int(photoFrame.minX() + 104), int(photoFrame.minY() + 64));
            EXPECT_TRUE(av::testing::channelsNear(corner, photo, 24));
        }
        keepSample(*result->contentURL, "hotspot-gif.mp4");
    }
}

TEST_F(AnimatedExportTest, GifObjectPlaysMirroredInTheVideo)
{
    // Two frames of half a second, each with a left and a right colour.
    gfx::GifWriter writer;
    // The first index is the frame and the second the side: red then blue in the first frame,
    // green then white in the second.
    const gfx::Color halves[2][2] = { { { 1, 0, 0, 1 }, { 0, 0, 1, 1 } }, { { 0, 1, 0, 1 }, { 1, 1, 1, 1 } } };
    for (const auto& frame : halves) {
        auto bitmap = gfx::BitmapContext::create({ 40, 20 }, 1).value();
        bitmap->context().setFillColor(frame[0]);
        bitmap->context().fillRect({ 0, 0, 20, 20 });
        bitmap->context().setFillColor(frame[1]);
        bitmap->context().fillRect({ 20, 0, 20, 20 });
        ASSERT_TRUE(writer.addFrame(bitmap->makeImage(), 0.5).hasValue());
    }
    auto bytes = writer.encode().value();
    auto canvas = photoCanvas();
    canvas->objects().addGIFObject(std::string(bytes.begin(), bytes.end()), std::nullopt, false);
    // A newly added object is expected last in the array. The cast gives null for another type,
    // which the assertion catches before the pointer is used.
    auto* object = dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get());
    ASSERT_TRUE(object);
    object->flipHorizontal();
    settle();
    exportAndWait(*canvas);
    ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    auto result = m_host->exportResults.front();
    ASSERT_EQ(result->type, LMEditorResultType::video);
    auto asset = av::Asset::open(*result->contentURL).value();
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
    auto generator = av::ImageGenerator::create(asset);
    auto photoFrame = canvas->imgView()->frame();
    auto centre = object->center();
    // A quarter of the content's width left of the centre is the middle of its left half, far from
    // the edge between the two colours. The width comes from the content view, because the
    // object's own frame may include a margin for its handles.
    double quarter = object->contentView()->bounds().width() / 4;
    // Mirrored: the GIF's right colour shows on the object's left.
    struct Sample {
        double seconds;
        gfx::Color left;
    };
    // The right colours are expected on the left: blue at 0.2 s and white at 0.7 s. An export that
    // ignored the flip would show red and green there.
    for (const Sample& sample : { Sample { 0.2, halves[0][1] }, Sample { 0.7, halves[1][1] } }) {
        SCOPED_TRACE(sample.seconds);
        auto frame = frameAt(*generator, sample.seconds);
        auto left = frame->pixelAt(int(photoFrame.minX() + centre.x - quarter), int(photoFrame.minY() + centre.y));
        // The components are all 0 or 1, so they scale to exactly 0 or 255.
        gfx::Pixel expected { uint8_t(sample.left.red * 255), uint8_t(sample.left.green * 255),
            uint8_t(sample.left.blue * 255), 255 };
        EXPECT_TRUE(av::testing::channelsNear(left, expected, 40))
            << int(left.r) << "," << int(left.g) << "," << int(left.b);
    }
    keepSample(*result->contentURL, "gif-object.mp4");
}

// The four bytes are no GIF, so the test object gets no reader and reports no length. With nothing
// moving, the export must fall back to a picture instead of failing or writing an empty video.
TEST_F(AnimatedExportTest, FramelessGifObjectExportsAStill)
{
    auto canvas = photoCanvas();
    auto object = addGif(*canvas, { 'n', 'o', 'p', 'e' });
    EXPECT_EQ(canvas->objects().animationDuration(), 0);
    exportAndWait(*canvas);
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    EXPECT_EQ(m_host->exportResults.front()->type, LMEditorResultType::image);
}

// The object rounds its length up to whole seconds, so any shorter loop gives 1 and the GIF
// repeats to fill it.
TEST_F(AnimatedExportTest, ShortAnimationLastsOneSecond)
{
    auto canvas = photoCanvas();
    // A GIF of a tenth of a second: the video still lasts a second.
    addGif(*canvas, makeGifBytes({ { 0, 5 }, { 1, 5 } }));
    exportAndWait(*canvas);
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    auto asset = av::Asset::open(*m_host->exportResults.front()->contentURL).value();
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
}

TEST_F(AnimatedExportTest, CanvasStartedFromAGifExportsAGif)
{
    auto canvas = photoCanvas();
    auto inputs = canvas->inputs();
    // The source type alone changes the output here: the same photo and GIF object give a video in
    // the earlier test. It has to be set before the export starts.
    inputs.editSourceType = shell::LM_EDIT_SOURCE_TYPE::_GIF;
    canvas->setInputs(inputs);
    addGif(*canvas, fourColourGif());
    exportAndWait(*canvas);
    ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
    auto result = m_host->exportResults.front();
    EXPECT_EQ(result->type, LMEditorResultType::gif);
    ASSERT_TRUE(result->data && result->contentURL);
    auto reader = gfx::GifReader::create(*result->data).value();
    // Two seconds at 30 frames a second, each shown 1/30 s: 3 or 4 centiseconds that add up to two seconds.
    EXPECT_EQ(reader->frameCount(), 60u);
    double total = 0;
    for (size_t i = 0; i < reader->frameCount(); ++i) {
        double delay = *reader->unclampedDelayTime(i);
        // GIF delays are whole centiseconds, and 1/30 s is 3.33 of them. Forty frames of 3 and
        // twenty of 4, for example, make 120 + 80 = 200, whereas 3 for each frame would play the
        // loop in 1.8 s.
        EXPECT_TRUE(std::abs(delay - 0.03) < 1e-9 || std::abs(delay - 0.04) < 1e-9) << "frame " << i << ": " << delay;
        total += delay;
    }
    EXPECT_NEAR(total, 2.0, 0.01 + 1e-9);
    // A loop count of zero means the GIF repeats forever.
    EXPECT_EQ(reader->loopCount(), 0);
    auto size = canvas->viewMainImageContainer()->bounds().size;
    EXPECT_EQ(reader->canvasSize().width, int(size.width) / 2 * 2);
    keepSample(*result->contentURL, "animated.gif");
}

TEST_F(AnimatedExportTest, VideoCanvasExportKeepsClipSoundAndSource)
{
    auto clip = m_home.path() / "clip.mp4";
    av::testing::ClipSpec spec;
    // Thirty frames and one second of sound, so the export should again last one second and keep
    // one audio track.
    spec.size = { 320, 240 };
    spec.frameCount = 30;
    spec.audioSeconds = 1;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    // The clip's bytes are kept to show later that the export only reads its source.
    auto original = av::testing::readBytes(clip);

    auto canvas = makeClipCanvas(shell::LM_MODE::_PHOTO, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, clip);
    ASSERT_TRUE(canvas->videoBackground().isEditableVideo());
    ASSERT_TRUE(canvas->videoBackground().videoPlayerForTesting());
    auto sticker = LMImageObjectView::create({ 0, 0, 100, 100 });
    sticker->setImage(makeImage(70, 70, { 0.9, 0.9, 0.1, 1 }), std::nullopt, false);
    sticker->setCenter({ 100, 100 });
    canvas->imgView()->addSubview(sticker);
    canvas->objects().addToArrayObjects(sticker);

    // Exporting twice checks that the canvas stays usable and that the second file neither reuses
    // the first one's name nor removes it. The second file is the one examined below.
    exportAndWait(*canvas);
    exportAndWait(*canvas);
    ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
    ASSERT_EQ(m_host->exportResults.size(), 2u);
    auto first = *m_host->exportResults[0]->contentURL;
    auto second = *m_host->exportResults[1]->contentURL;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(av::testing::readBytes(clip), original);

    auto asset = av::Asset::open(second).value();
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
    EXPECT_EQ(asset->tracksWithMediaType(av::MediaType::Audio).size(), 1u);
    auto video = asset->tracksWithMediaType(av::MediaType::Video).front();
    EXPECT_NEAR(video.nominalFrameRate, 30, 0.5);
    auto imgFrame = canvas->imgView()->frame();
    // The scale brings the canvas up to the clip's 320 pixels but never goes below 1: an image
    // view 160 points wide would give 2, one 400 wide gives 1.
    double s = std::max(320 / imgFrame.size.width, 1.0);
    auto container = canvas->viewMainImageContainer()->bounds().size;
    EXPECT_EQ(int(video.naturalSize.width), int(s * container.width) / 2 * 2);
    // The clip's frame 15 shows under the sticker-free part of the canvas; the sticker over it.
    auto generator = av::ImageGenerator::create(asset);
    auto frame = frameAt(*generator, 0.5);
    // These turn container points into video pixels. Each axis has its own factor because rounding
    // to even sizes can change width and height by different proportions.
    double kx = frame->pixelWidth() / container.width;
    double ky = frame->pixelHeight() / container.height;
    // The sticker covers 50 to 150 on both axes of the image view, so a point 10 in from the far
    // corner shows the clip itself. At 30 frames a second, 0.5 s is frame 15.
    auto clipPoint = gfx::Point { imgFrame.maxX() - 10, imgFrame.maxY() - 10 };
    EXPECT_EQ(av::testing::frameIndexAt(*frame, int(clipPoint.x * kx), int(clipPoint.y * ky)), 15);
    auto stickerPixel = frame->pixelAt(int((imgFrame.origin.x + 100) * kx), int((imgFrame.origin.y + 100) * ky));
    // The sticker's colour is about (230, 230, 26); the wide limits allow for lossy coding yet
    // still tell yellow from the clip.
    EXPECT_GT(stickerPixel.r, 150);
    EXPECT_GT(stickerPixel.g, 150);
    EXPECT_LT(stickerPixel.b, 120);
    keepSample(second, "video-canvas.mp4");
}

TEST_F(AnimatedExportTest, ExportThatCannotBeSetUpShowsItsErrorAndDismissesTheHud)
{
    auto notVideo = m_home.path() / "not-a-video.mp4";
    av::testing::writeBytes(notVideo, "plain text");
    struct Case {
        const char* name;
        bool animated;
    };
    for (const auto& c : { Case { "video canvas", false }, Case { "animated over a clip", true } }) {
        SCOPED_TRACE(c.name);
        auto canvas = photoCanvas();
        // The canvas was opened with a photo, so the flag and the URL are set by hand to make the
        // export take this file as its clip.
        canvas->videoBackground().setEditableVideo(true);
        auto inputs = canvas->inputs();
        inputs.editVideoURL = notVideo;
        canvas->setInputs(inputs);
        if (c.animated)
            addGif(*canvas, fourColourGif());
        LMProgressHUD::show();
        m_host->exportAlerts.clear();
        canvas->exporter().exportContent();
        // The loop is not run in between, so the alert must arrive before exportContent() returns.
        // Comparing the whole list also rules out a second message.
        EXPECT_EQ(m_host->exportAlerts, std::vector<std::string> { LMCanvasExporter::kExportSetupError });
        EXPECT_FALSE(LMProgressHUD::isShowing());
        // Cleaning up after the failure must not delete the user's source file.
        EXPECT_TRUE(std::filesystem::exists(notVideo));
    }
}

} // namespace

namespace {

using namespace editor_canvas_test;

class ExportStillPictureTest : public CanvasTest { };

// An image object whose content may fill the whole frame, as a collage cell's or a template slot's does.
class ContentInsetObject final : public LMImageObjectView {
public:
    static Ref<LMImageObjectView> make(gfx::Rect frame, bool inset)
    {
        auto object = Ref<ContentInsetObject>(new ContentInsetObject(frame));
        object->initWithFrame();
        object->setHasContentInset(inset);
        return object;
    }

private:
    using LMImageObjectView::LMImageObjectView;
};

// With an inset the picture loses globalInset on both sides of each axis, so the width is 130 - 2
// x margin. Without one the content fills the frame and the full 130 by 100 must remain, or its
// edges would be cut off.
TEST_F(ExportStillPictureTest, PictureLeavesTheHandleMarginOut)
{
    for (bool inset : { true, false }) {
        SCOPED_TRACE(inset);
        auto object = ContentInsetObject::make({ 0, 0, 130, 100 }, inset);
        object->setImage(makeImage(100, 70, { 0.9, 0.1, 0.1, 1 }), std::nullopt, false);
        auto layer = ui::Layer::create();
        setExportStillContents(*layer, *object, 1);
        auto picture = layer->contents();
        ASSERT_TRUE(picture);
        double margin = inset ? object->globalInset : 0;
        EXPECT_NEAR(picture->size().width, 130 - 2 * margin, 1e-6);
        EXPECT_NEAR(picture->size().height, 100 - 2 * margin, 1e-6);
    }
}

} // namespace
