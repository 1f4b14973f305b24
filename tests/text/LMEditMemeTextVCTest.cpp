#include "text/LMEditMemeTextVC.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace {

struct RecordingCanvas {
    shell::MEME_STYLE style { shell::MEME_STYLE::_STANDARD };
    std::vector<std::pair<double, double>> sizes;
    std::vector<bool> shadows;
    std::optional<text::Font> topFont;
    std::optional<text::Font> bottomFont;

    void install()
    {
        LMMemeCanvasActions actions;
        actions.memeStyle = [this] { return std::optional(style); };
        actions.setMemeTextSizes = [this](double top, double bottom) { sizes.emplace_back(top, bottom); };
        actions.setKeepCalmDropShadow = [this](bool on) { shadows.push_back(on); };
        actions.setMemeTextFont = [this](auto top, auto bottom) {
            topFont = top;
            bottomFont = bottom;
        };
        registration = memeCanvasActions().install(std::move(actions));
    }
    base::Installed<LMMemeCanvasActions>::Registration registration;
};

Ref<LMEditMemeTextVC> panelFor(RecordingCanvas& canvas, shell::MEME_STYLE style)
{
    canvas.style = style;
    canvas.install();
    auto panel = base::makeRef<LMEditMemeTextVC>();
    panel->topTextSize = 40;
    panel->bottomTextSize = 30;
    panel->defaultTopTextSize = 40;
    panel->defaultBottomTextSize = 40;
    panel->isDropShadow = true;
    panel->loadViewIfNeeded();
    return panel;
}

TEST(LMEditMemeTextVCTest, RowsAndRangesFollowTheStyle)
{
    ui::testing::ManualMainLoop loop;
    RecordingCanvas canvas;
    auto standard = panelFor(canvas, shell::MEME_STYLE::_STANDARD);
    EXPECT_FALSE(standard->viewBottomSize->isHidden());
    EXPECT_EQ(standard->lblTopSize->text(), "Top Text Size");
    EXPECT_EQ(standard->topSizeSlider->maxValue(), 80);
    EXPECT_EQ(standard->topSizeSlider->minValue(), 5);
    auto line = panelFor(canvas, shell::MEME_STYLE::_BLACK_LINE);
    EXPECT_TRUE(line->viewBottomSize->isHidden());
    EXPECT_EQ(line->lblTopSize->text(), "MEME Text Size");
    EXPECT_EQ(line->topSizeSlider->maxValue(), 100);
    auto calm = panelFor(canvas, shell::MEME_STYLE::_KEEP_CALM);
    EXPECT_TRUE(calm->viewSize->isHidden());
    EXPECT_TRUE(calm->viewTextFont->isHidden());
    EXPECT_FALSE(calm->viewDropShadow->isHidden());
    EXPECT_TRUE(calm->shadowSwitch->isOn());
    auto quote = panelFor(canvas, shell::MEME_STYLE::_QUOTE);
    EXPECT_EQ(quote->lblBottomSize->text(), "Author Size");
}

TEST(LMEditMemeTextVCTest, SizesGoLiveAndCancelRestoresThem)
{
    ui::testing::ManualMainLoop loop;
    RecordingCanvas canvas;
    auto panel = panelFor(canvas, shell::MEME_STYLE::_STANDARD);
    panel->topSizeSlider->setSelectedMaximum(60);
    panel->rangeSliderDidChange(*panel->topSizeSlider, 5, 60);
    ASSERT_EQ(canvas.sizes.size(), 1u);
    EXPECT_EQ(canvas.sizes.back(), (std::pair<double, double> { 60, 30 }));
    text::testing::registerTestFonts();
    panel->updateEditTextFontName("VantorTest-Bold");
    ASSERT_TRUE(canvas.topFont && canvas.bottomFont);
    EXPECT_EQ(canvas.topFont->pointSize(), 60);
    EXPECT_EQ(canvas.bottomFont->pointSize(), 30);
    panel->clickOnCancel();
    EXPECT_EQ(canvas.sizes.back(), (std::pair<double, double> { 40, 30 }));
    EXPECT_EQ(canvas.shadows.back(), true);
}

} // namespace
