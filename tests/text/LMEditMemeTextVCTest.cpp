/*
 * Checks the meme text panel through a canvas that only records what it is told. The panel asks
 * the installed canvas actions for the meme style and sends sizes, fonts and the shadow switch
 * back through them, so the tests compare the recorded calls with the slider moves. panelFor sets
 * the style and installs the canvas before the view loads, because the rows and slider ranges
 * depend on that style.
 */
#include "text/LMEditMemeTextVC.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "tests/text/TextTestSupport.h"

namespace {

using testing_support::viewById;

// Stands in for the canvas: style is what the panel reads, the other fields keep what it sends.
// Sizes and shadows are lists, so a test can count the calls; for fonts only the last pair is
// kept.
struct RecordingCanvas {
    shell::MEME_STYLE style { shell::MEME_STYLE::_STANDARD };
    std::vector<std::pair<double, double>> sizes;
    std::vector<bool> shadows;
    std::optional<text::Font> topFont;
    std::optional<text::Font> bottomFont;

    // The actions the panel sees, recording into this canvas.
    class Actions final : public LMMemeCanvasActions {
    public:
        explicit Actions(RecordingCanvas& canvas)
            : m_canvas(canvas)
        {
        }
        std::optional<shell::MEME_STYLE> memeStyle() const override { return m_canvas.style; }
        void setMemeTextSizes(double top, double bottom) override { m_canvas.sizes.emplace_back(top, bottom); }
        void setKeepCalmDropShadow(bool on) override { m_canvas.shadows.push_back(on); }
        void setMemeTextFont(std::optional<text::Font> top, std::optional<text::Font> bottom) override
        {
            m_canvas.topFont = top;
            m_canvas.bottomFont = bottom;
        }

    private:
        // A plain reference, so the canvas must outlive the installed actions.
        RecordingCanvas& m_canvas;
    };

    // Installing again on the same canvas replaces the registration held here. The member is
    // declared last and so is destroyed before the fields the actions write to.
    void install() { registration = memeCanvasActions().install(std::make_shared<Actions>(*this)); }
    base::Installed<std::shared_ptr<LMMemeCanvasActions>>::Registration registration;
};

// Opens a panel with different top and bottom sizes, 40 and 30, so that a mix-up of the two would
// show. Panels made from one canvas share its style, so the checks on one are done before the next
// is made.
Ref<LMEditMemeTextVC> panelFor(RecordingCanvas& canvas, shell::MEME_STYLE style)
{
    canvas.style = style;
    canvas.install();
    auto panel = base::makeRef<LMEditMemeTextVC>();
    panel->setInputs({ .topTextSize = 40,
        .bottomTextSize = 30,
        .defaultTopTextSize = 40,
        .defaultBottomTextSize = 40,
        .isDropShadow = true });
    panel->loadViewIfNeeded();
    return panel;
}

TEST(LMEditMemeTextVCTest, RowsAndRangesFollowTheStyle)
{
    ui::testing::ManualMainLoop loop;
    RecordingCanvas canvas;
    auto hidden
        = [](LMEditMemeTextVC& panel, std::string_view identifier) { return viewById(panel, identifier).isHidden(); };
    auto label = [](LMEditMemeTextVC& panel, std::string_view identifier) {
        return viewById<ui::Label>(panel, identifier).text();
    };
    auto slider = [](LMEditMemeTextVC& panel) -> kit::RangeSlider& {
        return viewById<kit::RangeSlider>(panel, "topSizeSlider");
    };
    auto standard = panelFor(canvas, shell::MEME_STYLE::_STANDARD);
    EXPECT_FALSE(hidden(*standard, "viewBottomSize"));
    EXPECT_EQ(label(*standard, "lblTopSize"), "Top Text Size");
    EXPECT_EQ(slider(*standard).maxValue(), 80);
    EXPECT_EQ(slider(*standard).minValue(), 5);
    auto line = panelFor(canvas, shell::MEME_STYLE::_BLACK_LINE);
    EXPECT_TRUE(hidden(*line, "viewBottomSize"));
    EXPECT_EQ(label(*line, "lblTopSize"), "MEME Text Size");
    EXPECT_EQ(slider(*line).maxValue(), 100);
    auto calm = panelFor(canvas, shell::MEME_STYLE::_KEEP_CALM);
    EXPECT_TRUE(hidden(*calm, "viewSize"));
    EXPECT_TRUE(hidden(*calm, "viewTextFont"));
    EXPECT_FALSE(hidden(*calm, "viewDropShadow"));
    EXPECT_TRUE(viewById<ui::Switch>(*calm, "shadowSwitch").isOn());
    auto quote = panelFor(canvas, shell::MEME_STYLE::_QUOTE);
    EXPECT_EQ(label(*quote, "lblBottomSize"), "Author Size");
}

TEST(LMEditMemeTextVCTest, SizesGoLiveAndCancelRestoresThem)
{
    ui::testing::ManualMainLoop loop;
    RecordingCanvas canvas;
    auto panel = panelFor(canvas, shell::MEME_STYLE::_STANDARD);
    auto& topSlider = viewById<kit::RangeSlider>(*panel, "topSizeSlider");
    topSlider.setSelectedMaximum(60);
    panel->rangeSliderDidChange(topSlider, 5, 60);
    ASSERT_EQ(canvas.sizes.size(), 1u);
    // Moving the top slider sends both sizes: the new 60 and the untouched 30.
    EXPECT_EQ(canvas.sizes.back(), (std::pair<double, double> { 60, 30 }));
    text::testing::registerTestFonts();
    panel->updateEditTextFontName("VantorTest-Bold");
    ASSERT_TRUE(canvas.topFont && canvas.bottomFont);
    // The chosen font takes the sizes as they stand now, 60 after the drag, not the 40 the panel
    // opened with.
    EXPECT_EQ(canvas.topFont->pointSize(), 60);
    EXPECT_EQ(canvas.bottomFont->pointSize(), 30);
    panel->clickOnCancel();
    // Cancel sends the opening inputs back to the canvas, the shadow included, although nothing
    // here changed it.
    EXPECT_EQ(canvas.sizes.back(), (std::pair<double, double> { 40, 30 }));
    EXPECT_EQ(canvas.shadows.back(), true);
}

} // namespace
