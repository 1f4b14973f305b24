/*
 * Puts text objects on a photo canvas, gives them animations and checks the flags and length the
 * canvas's objects report, the layer's state through stop, resume and play, and what an export
 * delivers. Tests build the canvas with photoCanvas(), add red-plated text with addText() and then
 * attach an effect with animate(). The export tests run the loop until m_host holds a result or an
 * alert. The video tests then decode single frames, and judge them either against a picture drawn
 * from the live views through meanDifference() or by the colour of sampled pixels.
 */
#include <gtest/gtest.h>

#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/Idle.h"
#include "text/LMTextObjectView.h"

// Text objects with an animation on the canvas: the play button, playback around Share, and the text moving
// in the animated export.

namespace {

using namespace editor_canvas_test;
using namespace editor_export_test;
using T = LM_Text_EFFECT_Type;

// Mean difference per channel (0..255) of two pictures of the same pixel size, inside `area` (pixels).
double meanDifference(const gfx::Image& a, const gfx::Image& b, gfx::Rect area)
{
    // 255 is the largest mean two pictures can have, so a size mismatch fails the callers' upper
    // limits instead of reading outside the shorter buffer.
    if (a.pixelSize() != b.pixelSize())
        return 255;
    auto pa = a.toRGBA(gfx::AlphaFormat::Premultiplied);
    auto pb = b.toRGBA(gfx::AlphaFormat::Premultiplied);
    int width = a.pixelWidth();
    double total = 0;
    size_t count = 0;
    // The area is clamped to the picture, which lets a caller pass a rectangle of 1e6 by 1e6 for
    // the whole frame. Fractions are cut off: an area from 10.7 to 20.2 covers the pixels 10 to
    // 19.
    for (int y = std::max(0, int(area.minY())); y < std::min(a.pixelHeight(), int(area.maxY())); ++y) {
        for (int x = std::max(0, int(area.minX())); x < std::min(width, int(area.maxX())); ++x) {
            // Rows lie one after the other with four bytes to a pixel: at width 100, the pixel x
            // 3, y 2 starts at (200 + 3) * 4 = 812.
            size_t i = (size_t(y) * width + x) * 4;
            // Alpha, the fourth byte, is left out, and the count grows by three per pixel to
            // match.
            for (size_t c = 0; c < 3; ++c)
                total += std::abs(int(pa[i + c]) - int(pb[i + c]));
            count += 3;
        }
    }
    // An area that misses the picture counts nothing. Returning 255 makes such a check fail, where
    // 0 would let it pass unnoticed.
    return count ? total / double(count) : 255;
}

class TextAnimationTest : public CanvasTest {
protected:
    // Pictures reach the screen once the worker queues are done with them.
    void settle() { testing_support::waitUntilIdle(m_loop); }

    Ref<LMEditorView> photoCanvas()
    {
        auto canvas = makePhotoCanvas();
        settle();
        return canvas;
    }
    // White text on a red plate, so that where it is shows plainly.
    Ref<LMTextObjectView> addText(LMEditorView& canvas, gfx::Point center = { 200, 150 }, std::string words = "HHHH")
    {
        auto text = LMTextObjectView::create({ 0, 0, 300, 300 });
        text->setSuperViewSize(canvas.imgView()->bounds().size);
        text->setText(std::move(words));
        text->setFillColor(gfx::Color::white());
        text->updateFill();
        text->layoutTextContent();
        text->setEnableBackground(true);
        text->setTextBackgroundColor(gfx::Color(0.9, 0.1, 0.1));
        text->setCenter(center);
        // The text goes in two places: under imgView(), so that it is part of the layer tree that
        // gets drawn, and into the array of objects(), on which the tests call stop, resume and
        // play.
        canvas.imgView()->addSubview(text);
        canvas.objects().addToArrayObjects(text);
        return text;
    }
    // Gives the text an animation of the kind, attached at once as the text object attaches it.
    static void animate(LMTextObjectView& text, T type, bool loop, double seconds)
    {
        // The content view's layer must already be owned by a shared pointer, because
        // shared_from_this() is called on it. The text object keeps the animation afterwards, and
        // the tests read it back through textAnimation().
        auto animation = std::make_shared<LMTextAnimation>(type, loop, seconds);
        animation->apply(text.contentView()->layer().shared_from_this(), false, false);
        text.setTextAnimation(animation);
    }
    static bool hasGroup(const LMTextObjectView& text)
    {
        // Looks for the one animation stored under kAnimationName, while hasAnimations() on the
        // layer asks for any. Neither pointer is checked, so call this only after animate().
        return text.textAnimation()->contentLayer->animation(LMTextAnimation::kAnimationName) != nullptr;
    }
};

TEST_F(TextAnimationTest, AnimatedTextsShowThePlayButtonAndSetTheLength)
{
    struct Animated {
        T type;
        bool loop;
        double seconds;
    };
    struct Case {
        const char* name;
        std::vector<std::optional<Animated>> texts; // none: a text without an animation
        bool playButton;
        double duration;
    };
    // The expected lengths fit half a second added and the sum rounded up to a whole second: 1
    // gives 1.5 and so 2, 1.5 gives exactly 2, 1.6 gives 2.1 and so 3. In the last case 2.7 gives
    // 3.2 and so 4, which outlasts the 0.4 s text.
    const Case cases[] = {
        { "plain text", { std::nullopt }, false, 0 },
        { "animation none", { Animated { T::_none, false, 1 } }, false, 0 },
        { "an effect of 1 s lasts 2 s", { Animated { T::_slide, false, 1 } }, true, 2 },
        { "half a second more fills a whole second", { Animated { T::_rotate, false, 1.5 } }, true, 2 },
        { "a loop counts one pass", { Animated { T::_drop, true, 1.6 } }, true, 3 },
        { "the longest text wins",
            { Animated { T::_scale, false, 0.4 }, std::nullopt, Animated { T::_hang, false, 2.7 } }, true, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = photoCanvas();
        for (const auto& animated : c.texts) {
            auto text = addText(*canvas);
            if (animated)
                animate(*text, animated->type, animated->loop, animated->seconds);
        }
        // Both questions share one expected value. An attached animation of kind none must answer
        // like no animation at all, although the text does hold an animation object.
        EXPECT_EQ(canvas->objects().hasAnimatedObjects(), c.playButton);
        EXPECT_EQ(canvas->objects().hasAnimatedExportContent(), c.playButton);
        EXPECT_DOUBLE_EQ(canvas->objects().animationDuration(), c.duration);
    }
}

TEST_F(TextAnimationTest, StopRestsTheTextWhereItIsAndResumeAndPlayFollowTheLoop)
{
    struct Case {
        const char* name;
        T type;
        bool loop;
        gfx::Point anchor; // where the kind turns the text about
        bool resumed;
    };
    const Case cases[] = {
        { "one-shot kicker stays at rest after Share", T::_chain, false, { 0, 0 }, false },
        { "looping teeter plays on after Share", T::_spring, true, { 0.5, 1 }, true },
        { "animation none is cleared too", T::_none, false, { 0.5, 0.5 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = photoCanvas();
        auto text = addText(*canvas);
        auto& layer = text->contentView()->layer();
        // Taken before animate(), which may move the anchor point, so that the check after the
        // stop compares with the place the text had before any animation touched it.
        auto restingFrame = layer.frame();
        animate(*text, c.type, c.loop, 1);
        EXPECT_NEAR(layer.anchorPoint().x, c.anchor.x, 1e-9);
        EXPECT_NEAR(layer.anchorPoint().y, c.anchor.y, 1e-9);
        // This holds for the kind none as well: it leaves something on the layer, which is why the
        // stop below has to clear it too.
        EXPECT_TRUE(layer.hasAnimations());

        canvas->objects().stopAnimations();
        EXPECT_FALSE(layer.hasAnimations());
        // Whatever anchor the kind chose, stopping must bring it back to the middle without
        // shifting the frame. For the one-shot case that means from (0, 0) to (0.5, 0.5) with the
        // same corner position.
        EXPECT_NEAR(layer.anchorPoint().x, 0.5, 1e-9);
        EXPECT_NEAR(layer.anchorPoint().y, 0.5, 1e-9);
        EXPECT_NEAR(layer.frame().minX(), restingFrame.minX(), 1e-6);
        EXPECT_NEAR(layer.frame().minY(), restingFrame.minY(), 1e-6);

        // Only the loop gets its group back here. The one-shot text and the kind none stay at rest
        // until they are played.
        canvas->objects().resumeAnimations();
        EXPECT_EQ(hasGroup(*text), c.resumed);

        // Play restarts every text from its start, loop or not, with nothing selected.
        text->showEditingHandles(true);
        // The handles were switched on just before, so finding them hidden afterwards shows that
        // playing did it.
        canvas->objects().playAnimations();
        EXPECT_FALSE(text->isShowingEditingHandles());
        EXPECT_TRUE(hasGroup(*text));
    }
}

TEST_F(TextAnimationTest, TextWithoutAnimationKeepsTheExportStill)
{
    struct Case {
        const char* name;
        bool noneAnimation;
    };
    const Case cases[] = { { "no animation", false }, { "animation none", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by both passes, and a result left from the first would end the wait
        // at once and spoil the count of one.
        m_host->exportResults.clear();
        auto canvas = photoCanvas();
        auto text = addText(*canvas);
        if (c.noneAnimation)
            animate(*text, T::_none, false, 1);
        settle();
        canvas->exporter().exportContent();
        // The wait also ends on an alert, so a failed export shows up in the next check instead of
        // using up the time limit.
        ASSERT_TRUE(
            m_loop.runUntil([&] { return !m_host->exportResults.empty() || !m_host->exportAlerts.empty(); }, 60));
        ASSERT_EQ(m_host->exportResults.size(), 1u);
        EXPECT_EQ(m_host->exportResults.front()->type, LMEditorResultType::image);
    }
}

TEST_F(TextAnimationTest, ExportedVideoMovesTheTextAsItsAnimationSays)
{
    // The text slides in from one text width to the right while it fades in (both eased, so half way at
    // half time); a loop goes back and forth.
    struct Moment {
        double seconds;
        double progress; // 0: at its start (invisible, one width away), 1: at rest
    };
    struct Case {
        const char* name;
        bool loop;
        double seconds;
        double videoLength;
        std::vector<Moment> moments;
    };
    // The slide takes 1 s of a 2 s video. Played once, it is half way at 0.5 s, arrives at 1 s and
    // still rests at 1.8 s. Looping, it spends the second half going back, so 1.5 s is half way
    // again and 1.96 s, just inside the end of the video, counts as the start position.
    const Case cases[] = {
        { "once", false, 1, 2, { { 0, 0 }, { 0.5, 0.5 }, { 1.0, 1 }, { 1.8, 1 } } },
        { "looping", true, 1, 2, { { 0.5, 0.5 }, { 1.0, 1 }, { 1.5, 0.5 }, { 1.96, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Results and alerts are both cleared because either one ends the wait below.
        m_host->exportResults.clear();
        m_host->exportAlerts.clear();
        auto canvas = photoCanvas();
        auto text = addText(*canvas);
        animate(*text, T::_slide, c.loop, c.seconds);
        settle();
        // The on-screen layer is left as it was: the export animates a copy.
        auto onScreen = text->textAnimation()->animation;

        // Share stops the canvas's animations before it exports.
        canvas->objects().stopAnimations();
        canvas->exporter().exportContent();
        ASSERT_TRUE(
            m_loop.runUntil([&] { return !m_host->exportResults.empty() || !m_host->exportAlerts.empty(); }, 120));
        ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
        ASSERT_EQ(m_host->exportResults.size(), 1u);
        auto result = m_host->exportResults.front();
        ASSERT_EQ(result->type, LMEditorResultType::video);
        // The text must still hold the same animation and content layer as before the export.
        EXPECT_EQ(text->textAnimation()->animation, onScreen);
        EXPECT_EQ(text->textAnimation()->contentLayer.get(), &text->contentView()->layer());

        auto asset = av::Asset::open(*result->contentURL).value();
        EXPECT_NEAR(asset->duration().seconds(), c.videoLength, 0.05);
        auto generator = av::ImageGenerator::create(asset);
        // With zero tolerance on both sides the generator has to decode the frame at the asked
        // time. A neighbouring frame would show the text at another point of its slide.
        generator->setRequestedTimeToleranceBefore(av::Time::zero());
        generator->setRequestedTimeToleranceAfter(av::Time::zero());

        // Centre and width are read once, before the loop below starts moving the text itself.
        auto center = text->center();
        // The distance of the slide is the width without globalInset on either side, not the full
        // width of the view.
        double width = text->bounds().insetBy(text->globalInset, text->globalInset).width();
        for (const auto& moment : c.moments) {
            SCOPED_TRACE(moment.seconds);
            auto frame = generator->copyImage(av::Time::fromSeconds(moment.seconds)).value();
            // The canvas as it would look with the text where the animation puts it.
            text->setCenter({ center.x + width * (1 - moment.progress), center.y });
            text->setAlpha(moment.progress);
            // The picture gets the frame's pixel size and no scaling is applied, so the comparison
            // relies on one canvas point being one video pixel.
            auto bitmap = gfx::BitmapContext::createWithPixels(frame->pixelSize(), gfx::Opaque::Yes).value();
            // Black goes underneath first, so that parts the canvas leaves uncovered compare as
            // black.
            bitmap->context().setFillColor(gfx::Color::black());
            bitmap->context().fillRect({ 0, 0, double(frame->pixelWidth()), double(frame->pixelHeight()) });
            canvas->viewMainImageContainer()->layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
            auto expected = bitmap->makeImage();
            // The text goes back to rest before its frame is used for the band below and before
            // the next moment moves it again.
            text->setCenter(center);
            text->setAlpha(1);
            auto origin = canvas->imgView()->frame().origin;
            // The whole frame, and closely the band the text moves along.
            EXPECT_LT(meanDifference(*frame, *expected, { 0, 0, 1e6, 1e6 }), 4.0);
            // The resting frame, made one slide width longer to the right, covers the way from the
            // start position to rest.
            auto band = text->frame().offsetBy(origin.x, origin.y);
            band.size.width += width;
            // Over the whole frame a misplaced text is averaged away by the unchanged photo; in
            // the band it weighs much more. The limits stay above zero because video compression
            // changes colours a little.
            double near = meanDifference(*frame, *expected, band);
            EXPECT_LT(near, 6.0);
            // The plate's middle, where the text is expected.
            int x = int(origin.x + center.x + width * (1 - moment.progress));
            // With a width of 100 and a progress of 0.5, the sampled point lies 50 to the right of
            // the resting centre. At progress 0 the text is invisible there, so both pictures
            // should show the canvas behind it.
            int y = int(origin.y + center.y);
            EXPECT_TRUE(av::testing::channelsNear(frame->pixelAt(x, y), expected->pixelAt(x, y), 30))
                << int(frame->pixelAt(x, y).r) << "," << int(frame->pixelAt(x, y).g) << " vs "
                << int(expected->pixelAt(x, y).r) << "," << int(expected->pixelAt(x, y).g);
        }
        // Setting the variable to a folder keeps each case's video for viewing, replacing an
        // earlier copy. A failed EXPECT above still gets here, a failed ASSERT does not.
        if (const char* folder = std::getenv("VANTOR_EXPORT_SAMPLES")) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(*result->contentURL,
                std::filesystem::path(folder) / (std::string("text-") + (c.loop ? "loop" : "once") + ".mp4"),
                std::filesystem::copy_options::overwrite_existing);
        }
    }
}

TEST_F(TextAnimationTest, ATextTooTallForOnePictureStillMovesInTheVideo)
{
    // Taller than the largest picture at any scale, as a text of thousands of letters is: the plate's part
    // over the canvas shows at rest once the text has faded in.
    auto canvas = photoCanvas();
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "HHHH\n";
    // With the last line this makes 3001 lines, centred at y 150, so the plate runs far beyond the
    // canvas both above and below.
    auto text = addText(*canvas, { 200, 150 }, lines + "HHHH");
    animate(*text, T::_opacity, false, 0.5);
    settle();
    canvas->objects().stopAnimations();
    canvas->exporter().exportContent();
    ASSERT_TRUE(m_loop.runUntil([&] { return !m_host->exportResults.empty() || !m_host->exportAlerts.empty(); }, 120));
    ASSERT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    auto asset = av::Asset::open(*m_host->exportResults.front()->contentURL).value();
    auto generator = av::ImageGenerator::create(asset);
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    // By the lengths in the first test, a fade of 0.5 s gives a video of 1 s, so 0.9 s is after
    // the fade and before the end.
    auto frame = generator->copyImage(av::Time::fromSeconds(0.9)).value();
    auto origin = canvas->imgView()->frame().origin;
    // The middle and two points 130 above and below it, so that a plate drawn only near the text's
    // centre would fail.
    for (double y : { 20.0, 150.0, 280.0 }) {
        SCOPED_TRACE(y);
        auto pixel = frame->pixelAt(int(origin.x + 200), int(origin.y + y));
        // The plate's 0.9 red and 0.1 green come to about 230 and 26, and the limits leave room
        // for compression. White letters would break the green limit: x 200 is the text's centre,
        // between the second and third of four equal letters, so other words may need another
        // column.
        EXPECT_GT(int(pixel.r), 180);
        EXPECT_LT(int(pixel.g), 80);
    }
}

} // namespace
