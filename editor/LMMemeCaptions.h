#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "shell/AppEnumerations.h"

class LMEditorView;
struct LMMemeExportGeometry;

namespace text {
class Font;
}
namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
class View;
} // namespace ui

// The meme captions of a canvas: views of the canvas itself laid over or around the photo by the meme style
// (never objects), the keep-calm block and the black line, and their "meme" and "keep_calm" records. The
// canvas owns it and hands it out as meme(); it keeps a reference to that canvas, which it cannot outlive.
// Main thread.
class LMMemeCaptions {
public:
    // The nib's constraints of the meme views, set by the meme style and read by layoutMemeViews.
    struct Layout {
        double layoutTopMemeTextHeight { 0 };
        double layoutBottomMemeTextHeight { 0 };
        double layoutMainImageViewRight { 0 };
        bool layoutMainImageViewRightActive { true };
        double layoutMemeWhiteModeTopTextLeading { 0 };
        double layoutMemeWhiteModeTopTextHeight { 0 };
        double layoutMemeBlackModeViewHeight { 0 };
        bool layoutMemeQuoteViewWidthActive { false };
        double layoutMemeTBModeTopTextHeight { 0 };
        double layoutMemeTBModeBottomTextHeight { 0 };
    };

    // The meme text dialog, the keep-calm text dialog and the meme text panel, shown by the text tools
    // (none installed: nothing is shown).
    using Presenter = base::Hook<void(LMEditorView&)>;
    static Presenter& memeTextDialogPresenter();
    static Presenter& keepCalmTextDialogPresenter();
    static Presenter& memeTextPanelPresenter();

    explicit LMMemeCaptions(LMEditorView& canvas);
    ~LMMemeCaptions();
    LMMemeCaptions(const LMMemeCaptions&) = delete;
    LMMemeCaptions& operator=(const LMMemeCaptions&) = delete;

    shell::MEME_STYLE memeStyle() const { return mMemeStyle; }
    void setMemeStyle(shell::MEME_STYLE style) { mMemeStyle = style; }
    // A style chosen on a canvas already set up: the captions of the style it had (their views, the
    // container's colour, the photo's border) give way to the new style's, which are made when missing.
    void changeMemeStyle(shell::MEME_STYLE style);
    // The texts as entered; the captions show them after refreshMemeTexts, cut to what a screen can show.
    const std::string& topMemeText() const { return mTopMemeText; }
    const std::string& bottomMemeText() const { return mBottomMemeText; }
    void setTopMemeTextForTesting(std::string text) { mTopMemeText = std::move(text); }
    void setBottomMemeTextForTesting(std::string text) { mBottomMemeText = std::move(text); }
    bool isKeepCalmDropShadow() const { return mIsKeepCalmDropShadow; }
    // The keep-calm text as entered or read; its label shows it cut to what a screen can show.
    const std::string& keepCalmText() const { return m_keepCalmText; }
    double defaultMemeTopTextSize() const { return m_defaultMemeTopTextSize; }
    double defaultMemeBottomTextSize() const { return m_defaultMemeBottomTextSize; }
    const Layout& layout() const { return m_layout; }
    // What the style's text areas add around the photo: on each side, and above and below it together.
    std::pair<double, double> textAreas() const;

    // The caption views (absent until their style or the canvas set-up makes them).
    const Ref<ui::Label>& lblTopMeme() const { return m_lblTopMeme; }
    const Ref<ui::Label>& lblBottomMeme() const { return m_lblBottomMeme; }
    const Ref<ui::View>& keepCalmView() const { return m_keepCalmView; }
    const Ref<ui::ImageView>& keepCalmImgView() const { return m_keepCalmImgView; }
    const Ref<ui::Label>& lblKeepCalm() const { return m_lblKeepCalm; }
    const Ref<ui::Label>& lblMemeBlackLine() const { return m_lblMemeBlackLine; }
    const Ref<ui::Label>& lblMemeWhiteModeTop() const { return m_lblMemeWhiteModeTop; }
    const Ref<ui::Label>& lblMemeBlackModeTop() const { return m_lblMemeBlackModeTop; }
    const Ref<ui::View>& viewMemeQuote() const { return m_viewMemeQuote; }
    const Ref<ui::Label>& lblMemeTextQuoteCaption() const { return m_lblMemeTextQuoteCaption; }
    const Ref<ui::Label>& lblMemeTBModeTop() const { return m_lblMemeTBModeTop; }
    const Ref<ui::Label>& lblMemeTBModeBottom() const { return m_lblMemeTBModeBottom; }

    // Set-up: the state a new set-up starts from, the style's layout, the style read from a document (then
    // applied), and the caption views of setupCanvasLayers.
    void resetForSetup(shell::MEME_STYLE style);
    void applyMemeStyle();
    void readMemeStyle(const base::Json& document);
    void setupMemeViews();
    // The captions of the style in force, made where missing and, when `shown`, unhidden; then their texts.
    void addStyleCaptions(bool shown);
    void addStandardMemeLabels();
    void relayoutMemeViews();

    void refreshMemeTexts();
    void setMemeTextSizes(double top, double bottom);
    void setMemeTextColor(std::optional<gfx::Color> top, std::optional<gfx::Color> bottom);
    void setMemeTextFont(const std::optional<text::Font>& top, const std::optional<text::Font>& bottom);
    std::pair<double, double> currentMemeTextSizes() const;
    std::pair<std::optional<text::Font>, std::optional<text::Font>> currentMemeTextFonts() const;
    std::pair<gfx::Color, gfx::Color> currentMemeTextColors() const;
    void memeTextClicked();
    void applyEnteredMemeTexts(const std::optional<std::string>& top, const std::optional<std::string>& bottom);

    void setKeepCalmDropShadow(bool on);
    void selectKeepCalm();
    void applyEnteredKeepCalmText(const std::optional<std::string>& top, const std::optional<std::string>& bottom);
    void fitBlackLineHeight();

    // Records: "meme" in its full (local) or web form, and "keep_calm" (none while the block is hidden or empty).
    base::Json memeDocument(bool full);
    std::optional<base::Json> keepCalmDocument();
    void loadMemeDocument(const base::Json& meme);
    void loadKeepCalmDocument(const base::Json& keepCalm);

    // An enlarged export: the geometry to save, the captions at the enlarged container (of the given size,
    // `factor` times the shown one), and the saved geometry put back.
    LMMemeExportGeometry exportGeometry() const;
    void enlargeForExport(const LMMemeExportGeometry& saved, double factor, gfx::Size enlarged);
    void restoreAfterExport(const LMMemeExportGeometry& saved);

private:
    void buildMemeOutlets();
    void layoutMemeViews();
    std::pair<gfx::Rect, gfx::Rect> memeTextFrames() const;
    void showMemeTextPanel();
    void addKeepCalmView();
    void layoutKeepCalmView(double topMargin);
    void addBlackLineLabel();
    void removeStyleCaptions();
    void setKeepCalmText(std::string);
    void moveBlackLine(ui::GestureRecognizer&);
    // The labels the sizes, colours and fonts reach (the keep-calm label only when not for the setters).
    std::pair<ui::Label*, ui::Label*> captionViews(bool forSetters) const;

    LMEditorView& m_canvas;

    bool mIsKeepCalmDropShadow { false };
    shell::MEME_STYLE mMemeStyle { shell::MEME_STYLE::_STANDARD };
    std::string mTopMemeText;
    std::string mBottomMemeText;
    std::string m_keepCalmText;
    double m_defaultMemeTopTextSize { 0 };
    double m_defaultMemeBottomTextSize { 0 };
    Layout m_layout;
    // Where a drag of the black line began.
    gfx::Point beginningPoint;
    gfx::Point beginningCenter;

    Ref<ui::Label> m_lblTopMeme;
    Ref<ui::Label> m_lblBottomMeme;
    Ref<ui::View> m_keepCalmView;
    Ref<ui::ImageView> m_keepCalmImgView;
    Ref<ui::Label> m_lblKeepCalm;
    Ref<ui::Label> m_lblMemeBlackLine;
    Ref<ui::Label> m_lblMemeWhiteModeTop;
    Ref<ui::View> m_viewMemeBlackModeText;
    Ref<ui::Label> m_lblMemeBlackModeTop;
    Ref<ui::Label> m_lblMemeBlackModeBottom;
    Ref<ui::View> m_viewMemeQuote;
    Ref<ui::Label> m_lblMemeTextQuoteCaption;
    Ref<ui::Label> m_lblMemeTextQuoteAuthor;
    Ref<ui::Label> m_lblMemeTBModeTop;
    Ref<ui::Label> m_lblMemeTBModeBottom;
};
