/*
 * Tests how a video clip serves as the canvas's background: the size and orientation read from its
 * track, the player placed under the canvas, and the loading from a project's entry. Small clips
 * are written by writeClip() into the test's home folder, some with a turned track. Playback is
 * judged by the player's rate after the application's activation notification is posted.
 */
#include <gtest/gtest.h>

#include "editor/LMVideoBackground.h"
#include "editor/LMVideoDisplayInfo.h"
#include "platform/av/Asset.h"
#include "platform/av/Player.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

namespace {

using namespace editor_canvas_test;

class VideoBackgroundTest : public CanvasTest {
protected:
    std::filesystem::path writeClip(const std::string& name, gfx::AffineTransform transform = {})
    {
        auto path = m_home.path() / name;
        av::testing::ClipSpec spec;
        spec.transform = transform;
        // An EXPECT and not an ASSERT, because gtest's ASSERT needs a function returning void. A
        // failed write is recorded, and the path is still returned.
        EXPECT_TRUE(av::testing::writeClip(path, spec).hasValue());
        return path;
    }
};

TEST_F(VideoBackgroundTest, DisplayInfoFollowsTheTrackTransform)
{
    struct Case {
        const char* name;
        gfx::AffineTransform transform;
        double width, height;
        bool portrait;
        int orientation;
    };
    // The clip is 64 by 48 before its transform. The quarter turn maps (x, y) to (48 - y, x), so
    // the corner (64, 48) lands on (0, 64) and the picture becomes 48 by 64. Its mirrored form has
    // the same size, and only the orientation, 7 against 3, tells them apart.
    const Case cases[] = {
        { "identity", {}, 64, 48, false, 0 },
        { "quarter turn", { 0, 1, -1, 0, 48, 0 }, 48, 64, true, 3 },
        { "quarter turn mirrored", { 0, 1, 1, 0, 0, 0 }, 48, 64, true, 7 },
        { "other way", { 0, -1, 1, 0, 0, 64 }, 48, 64, true, 2 },
        { "upside down", { -1, 0, 0, -1, 64, 48 }, 64, 48, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = av::Asset::open(writeClip("clip.mp4", c.transform)).value();
        auto info = videoDisplayInfo(*asset);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.isPortrait, c.portrait);
        EXPECT_EQ(info.orientation, c.orientation);
        // Each case writes to the same file name, so the clip is removed before the next one.
        std::filesystem::remove(m_home.path() / "clip.mp4");
    }
}

TEST_F(VideoBackgroundTest, ClipLoopsUnderTheCanvasAndResumesOnlyInPlayingMode)
{
    // The clip carries the quarter turn, so the real size checked below is 48 by 64 and not the
    // stored 64 by 48.
    auto canvas = makeClipCanvas(
        shell::LM_MODE::_PHOTO, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, writeClip("portrait.mp4", { 0, 1, -1, 0, 48, 0 }));
    EXPECT_TRUE(canvas->videoBackground().isEditableVideo());
    EXPECT_FALSE(canvas->giphyView()->isHidden());
    EXPECT_EQ(canvas->widthReal(), 48);
    EXPECT_EQ(canvas->heightReal(), 64);
    // These must exist before the lines below use them; an ASSERT ends the test here instead of
    // following a null pointer.
    ASSERT_TRUE(canvas->videoBackground().videoPlayerForTesting()
        && canvas->videoBackground().videoPlayerLooperForTesting()
        && canvas->videoBackground().videoPlayerLayerForTesting());
    EXPECT_EQ(canvas->videoBackground().videoPlayerLayerForTesting()->superlayer(), &canvas->giphyView()->layer());
    // The canvas view has to be clear, or it would hide the clip playing beneath it.
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
    EXPECT_TRUE(canvas->videoBackground().videoIsPlayingMode());
    EXPECT_EQ(canvas->videoBackground().videoPlayerForTesting()->rate(), 0); // the editing screen starts it

    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    // The rate is read right after the post, so the observer has to have run by then.
    EXPECT_EQ(canvas->videoBackground().videoPlayerForTesting()->rate(), 1);
    // Paused by hand first, so that a rate of 1 at the end could come only from the second
    // notification.
    canvas->videoBackground().videoPlayerForTesting()->pause();
    canvas->videoBackground().setVideoIsPlayingModeForTesting(false);
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    EXPECT_EQ(canvas->videoBackground().videoPlayerForTesting()->rate(), 0);
}

TEST_F(VideoBackgroundTest, ProjectEntriesRestoreTheClipAndItsKind)
{
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("v1"));
    std::filesystem::create_directories(projectFolder("v1") / "data");
    // The clip is stored under the name that the entries' url gives relative to the project
    // folder.
    std::filesystem::copy_file(writeClip("source.mp4"), projectFolder("v1") / "data" / "base_video.mp4");
    struct Case {
        const char* name;
        base::Json entry;
        shell::LM_EDIT_SOURCE_TYPE type;
        bool loaded;
    };
    // The first two entries are equal: whether the clip counts as a GIF or a video comes from the
    // type passed in. A url that is absent or a number must leave the canvas without a clip.
    const Case cases[] = {
        { "gif", { { "url", "data/base_video.mp4" } }, shell::LM_EDIT_SOURCE_TYPE::_GIF, true },
        { "video", { { "url", "data/base_video.mp4" } }, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, true },
        { "no url", base::Json::object(), shell::LM_EDIT_SOURCE_TYPE::_VIDEO, false },
        { "url not text", { { "url", 4 } }, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each entry, so that a clip loaded by an earlier case cannot pass for
        // this one's.
        auto canvas = makeCanvas();
        canvas->videoBackground().loadVideoBackground("v1", c.entry, c.type);
        EXPECT_EQ(canvas->videoBackground().isEditableVideo(), c.loaded);
        if (!c.loaded)
            continue;
        EXPECT_EQ(canvas->inputs().editSourceType, c.type);
        ASSERT_TRUE(canvas->inputs().editVideoURL);
        EXPECT_EQ(canvas->inputs().editVideoURL->filename(), "base_video.mp4");
        EXPECT_TRUE(canvas->videoBackground().videoPlayerForTesting());
    }
}

} // namespace
