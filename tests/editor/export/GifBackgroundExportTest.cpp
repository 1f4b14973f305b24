/*
 * Sends numbered frames through the whole GIF path and checks that count, order and delays
 * survive. The fixture encodes a GIF, converts it to a video clip, opens the clip on a design
 * canvas and exports it. One test decodes the result with the project's own reader, the other with
 * an external probe, so an error shared by writer and reader would still show.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "editor/LMCanvasExporter.h"
#include "editor/LMVideoBackground.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/GifToVideo.h"
#include "tests/editor/export/ExportTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

namespace {

using namespace editor_canvas_test;

// Twelve frames of 8 cs and twelve of 9 cs make 96 + 108 = 204 cs, the length the probe test
// expects.
std::vector<int> alternatingDelays()
{
    std::vector<int> centiseconds;
    for (int i = 0; i < 24; ++i)
        centiseconds.push_back(i % 2 ? 9 : 8);
    return centiseconds;
}

// A GIF handed to the app becomes the clip of a design canvas (GifToVideo, as the hand-off converts it), and
// Share gives a GIF back.
class GifBackgroundExportTest : public CanvasTest {
protected:
    // Returns nullptr when no new result arrives, so callers must check it before reading data.
    // Frame i is drawn with number i, which lets a test recognise it after the export.
    std::shared_ptr<LMEditorResult> exportGifCanvas(const std::vector<int>& centiseconds)
    {
        gfx::GifWriter writer;
        for (size_t i = 0; i < centiseconds.size(); ++i) {
            auto added = writer.addFrame(av::testing::makeFrame({ 64, 48 }, int(i)), centiseconds[i] / 100.0);
            EXPECT_TRUE(added.hasValue());
        }
        auto gif = gfx::GifReader::create(writer.encode().value()).value();
        // A fresh number for each call keeps a second case in the same test from writing over the
        // clip of the first.
        auto clip = m_home.path() / ("handed-over-" + std::to_string(m_clipNumber++) + ".mp4");
        EXPECT_TRUE(kit::GifToVideo::writeVideo(*gif, clip).hasValue());

        m_canvas = makeClipCanvas(shell::LM_MODE::_DESIGN, shell::LM_EDIT_SOURCE_TYPE::_GIF, clip);
        EXPECT_TRUE(m_canvas->videoBackground().isEditableVideo());
        // The host keeps earlier results, so waiting for a larger count than this avoids taking
        // the previous case's result for the new one.
        size_t before = m_host->exportResults.size();
        m_canvas->exporter().exportContent();
        EXPECT_TRUE(m_loop.runUntil(
            [&] { return m_host->exportResults.size() > before || !m_host->exportAlerts.empty(); }, 120));
        // The message is evaluated only when the check fails, and then front() has an alert to
        // return.
        EXPECT_TRUE(m_host->exportAlerts.empty()) << m_host->exportAlerts.front();
        if (m_host->exportResults.size() <= before)
            return nullptr;
        return m_host->exportResults.back();
    }

    Ref<LMEditorView> m_canvas;
    int m_clipNumber { 0 };
};

TEST_F(GifBackgroundExportTest, GifFramesKeepTheirCountOrderAndDelays)
{
    struct Case {
        const char* name;
        std::vector<int> centiseconds;
    };
    const Case cases[] = {
        { "24 frames alternating 8 and 9 cs", alternatingDelays() },
        { "uneven delays", { 2, 10, 3, 50, 7, 25, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = exportGifCanvas(c.centiseconds);
        ASSERT_TRUE(result && result->data);
        EXPECT_EQ(result->type, LMEditorResultType::gif);
        auto gif = gfx::GifReader::create(*result->data).value();
        ASSERT_EQ(gif->frameCount(), c.centiseconds.size());
        // The clip fills the canvas area; its frames are read near the canvas's lower right corner.
        auto container = m_canvas->viewMainImageContainer()->bounds().size;
        auto canvasFrame = m_canvas->imgView()->frame();
        int total = 0;
        int written = 0;
        for (size_t i = 0; i < gif->frameCount(); ++i) {
            // Delays come back in seconds. Rounding is needed because a value such as 0.07 has no
            // exact binary form and truncation could lose a centisecond.
            int delay = int(std::lround(*gif->unclampedDelayTime(i) * 100));
            EXPECT_EQ(delay, c.centiseconds[i]) << "frame " << i;
            total += c.centiseconds[i];
            written += delay;
            auto frame = gif->frameAt(i).value();
            // The canvas frame is in container points while the GIF covers the container in
            // pixels, so each axis needs its own factor. The 4 points taken off below keep the
            // sample inside the canvas edge.
            double kx = frame->pixelWidth() / container.width;
            double ky = frame->pixelHeight() / container.height;
            EXPECT_EQ(av::testing::frameIndexAt(
                          *frame, int((canvasFrame.maxX() - 4) * kx), int((canvasFrame.maxY() - 4) * ky)),
                int(i));
        }
        EXPECT_NEAR(written, total, 1);
    }
}

TEST_F(GifBackgroundExportTest, AnotherDecoderReadsTheSameFramesAndLength)
{
    auto result = exportGifCanvas(alternatingDelays());
    ASSERT_TRUE(result && result->contentURL);
    auto probed = av::testing::probe(*result->contentURL);
    // Checked first because operator[] below would insert an empty string for a missing key, and
    // std::stod throws on that.
    ASSERT_TRUE(probed.count("nb_read_frames") && probed.count("duration")) << "ffprobe could not read the GIF";
    EXPECT_EQ(probed["nb_read_frames"], "24");
    // The allowance is one centisecond, the unit of GIF delays, plus a little for floating-point
    // rounding.
    EXPECT_NEAR(std::stod(probed["duration"]), 2.04, 0.01 + 1e-9);
}

} // namespace
