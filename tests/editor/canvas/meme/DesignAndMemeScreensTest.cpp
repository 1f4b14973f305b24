/*
 * Builds editor canvases, puts them on a headless host and lets them settle, so that the few
 * checks and the optional pictures see a finished layout. The meme style reaches a canvas through
 * the shared AppData, so it is set before the canvas is built. The design test sends its gestures
 * through the host one after another and settles after each, then reads the resulting transform
 * and the backup entries.
 */
#include <cmath>
#include <cstdlib>

#include "editor/LMDesignBackground.h"
#include "editor/LMMemeCaptions.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/Label.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

// A design canvas with its background photo turned and moved by touches, and one canvas per meme style, on a
// headless screen. Screenshots go to $VANTOR_EDITOR_SCREENSHOTS when set (to look at them).

namespace {

using namespace editor_canvas_test;
using shell::MEME_STYLE;

class DesignAndMemeScreensTest : public CanvasTest {
protected:
    // AppData outlives the fixture, so a style left here would leak into the next canvas built in
    // this process.
    ~DesignAndMemeScreensTest() override { shell::AppData::shared().tempMemeStyle = MEME_STYLE::_NONE; }

    void shoot(const std::string& name)
    {
        if (const char* folder = std::getenv("VANTOR_EDITOR_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            // A failed ASSERT returns from this helper only; the calling test is marked as failed
            // but goes on.
            ASSERT_TRUE(host->screenshot(std::filesystem::path(folder) / name).hasValue());
        }
    }

    // Being a member of the derived class, the host is destroyed before the loop, clock and window
    // it was built on.
    std::unique_ptr<host::HeadlessHost> host;
};

TEST_F(DesignAndMemeScreensTest, DesignBackgroundTurnedAndMovedByTouches)
{
    auto canvas = makeCanvas({ 390, 600 });
    auto inputs = canvas->inputs();
    // `inputs` is a copy, so the changes count only once setInputs hands it back, ahead of
    // setupEditor.
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    inputs.canvasSize = { 1080, 1080 };
    canvas->setInputs(inputs);
    canvas->setupEditor();
    host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *m_window);
    canvas->designBackground().setDesignBackgroundImage(makeImage(600, 400, { 0.9, 0.4, 0.2, 1 }), true);
    host->settle();
    shoot("design-1-background.png");

    auto& design = *canvas->designBackground().designImgView();
    auto centre = host->centerOf(*canvas->imgView());
    host->rotate(centre, 0.6);
    host->settle();
    // Uniform scale cancels out in b / a, so this reads the turn alone. The bound below is half of
    // the 0.6 sent.
    double angle = std::atan2(design.transform().b, design.transform().a);
    EXPECT_GT(angle, 0.3);
    host->pinch(centre, 0.6);
    host->settle();
    host->drag(centre, { centre.x - 40, centre.y + 30 });
    host->settle();
    EXPECT_EQ(canvas->designBackground().designBackupManager()->pathArray.size(), 3u);
    canvas->deselectAll();
    host->settle();
    shoot("design-2-turned.png");
}

TEST_F(DesignAndMemeScreensTest, EachMemeStyle)
{
    struct Case {
        MEME_STYLE style;
        const char* top;
        const char* bottom;
    } cases[] = {
        { MEME_STYLE::_STANDARD, "when the build is green", "and it is friday" },
        { MEME_STYLE::_KEEP_CALM, "carry on", "" },
        { MEME_STYLE::_WHITE_BORDER, "Me explaining the plan", "" },
        { MEME_STYLE::_BLACK_BORDER, "PATIENCE", "Waiting for the tests to pass." },
        { MEME_STYLE::_BLACK_LINE, "This line moves up and down", "" },
        { MEME_STYLE::_QUOTE, "Simplicity is a great virtue.", "- someone wise" },
        { MEME_STYLE::_TOP_BOTTOM, "TOP TEXT", "BOTTOM TEXT" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)));
        shell::AppData::shared().tempMemeStyle = c.style;
        auto canvas = makeSetUpCanvas(shell::LM_MODE::_MEME, makeImage(400, 300));
        canvas->meme().applyEnteredMemeTexts(c.top, c.bottom);
        host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *m_window);
        host->settle();
        shoot("meme-" + std::string(shell::rawValue(c.style)) + ".png");
        EXPECT_FALSE(canvas->meme().memeDocument(true)["top"]["text"].get<std::string>().empty());
    }
}

} // namespace
