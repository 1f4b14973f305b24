/*
 * Keeps the entered caption texts and the meme style, and pushes them into the labels that the
 * style uses. captionViews maps the style to a pair of labels for sizes, colours and fonts;
 * refreshMemeTexts writes the texts and then lays the views out again, because a caption's height
 * follows its text. Labels are made only when needed, so a missing one is a normal case. The
 * applyEntered methods store a dialog's texts, show them and mark the canvas edited. An export
 * calls exportGeometry first, then enlargeForExport, then restoreAfterExport with the same saved
 * values.
 */
#include "editor/LMMemeCaptions.h"

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeExportGeometry.h"
#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

using shell::MEME_STYLE;

namespace {

// More characters than a caption band shows even at the smallest text size on a phone. Layout of one long word
// grows with the square of its length (a one-word caption of 64 KB took minutes), so captions are cut here
// before any label lays them out; the stored text stays whole.
constexpr size_t kMostShownCaptionCharacters = 3000;

std::string shownCaption(std::string_view caption)
{
    return std::string(base::leadingGraphemes(caption, kMostShownCaptionCharacters));
}

} // namespace

// One hook serves every canvas and is made at the first call, so the canvas to act on is passed to
// the presenter rather than stored with it.
LMMemeCaptions::Presenter& LMMemeCaptions::memeTextDialogPresenter()
{
    static Presenter hook;
    return hook;
}

LMMemeCaptions::Presenter& LMMemeCaptions::keepCalmTextDialogPresenter()
{
    static Presenter hook;
    return hook;
}

LMMemeCaptions::Presenter& LMMemeCaptions::memeTextPanelPresenter()
{
    static Presenter hook;
    return hook;
}

LMMemeCaptions::LMMemeCaptions(LMEditorView& canvas)
    : m_canvas(canvas)
{
}

LMMemeCaptions::~LMMemeCaptions() = default;

// The views, the layout measures and the keep-calm text are not touched here; the new style takes
// effect on the views once applyMemeStyle has run.
void LMMemeCaptions::resetForSetup(MEME_STYLE style)
{
    mMemeStyle = style;
    mTopMemeText.clear();
    mBottomMemeText.clear();
    mIsKeepCalmDropShadow = false;
}

// A missing record, one that is not an object, a type that is not a string and a value that names
// no style all leave the style in force. applyMemeStyle runs in each of these cases too, so the
// views match mMemeStyle whatever the document held.
void LMMemeCaptions::readMemeStyle(const base::Json& document)
{
    if (const auto* meme = base::member(document, "meme"); meme && meme->is_object()) {
        if (const auto* type = base::member(*meme, "type"); type && type->is_string()) {
            if (auto style = shell::memeStyleFromRawValue(type->get<std::string>()))
                mMemeStyle = *style;
        }
    }
    applyMemeStyle();
}

void LMMemeCaptions::setupMemeViews()
{
    // Outside meme mode the standard captions and the keep-calm block are made in advance and kept
    // hidden, whatever the style.
    if (m_canvas.inputs().mEditMode != shell::LM_MODE::_MEME) {
        addStandardMemeLabels();
        // addStandardMemeLabels hides only labels it has just made and returns early when they
        // exist, so labels from an earlier set-up are hidden here.
        if (m_lblTopMeme)
            m_lblTopMeme->setHidden(true);
        if (m_lblBottomMeme)
            m_lblBottomMeme->setHidden(true);
        addKeepCalmView();
        return;
    }
    addStyleCaptions(false);
}

void LMMemeCaptions::addStyleCaptions(bool shown)
{
    // `shown` matters for views that outlast their style: removeStyleCaptions hides the standard
    // labels and the keep-calm block but keeps them, so a return to the style must unhide them.
    // The black line is dropped and made afresh instead, and applyMemeStyle unhides the nib views
    // itself.
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        addStandardMemeLabels();
        if (shown && m_lblTopMeme && m_lblBottomMeme) {
            m_lblTopMeme->setHidden(false);
            m_lblBottomMeme->setHidden(false);
        }
        break;
    case MEME_STYLE::_KEEP_CALM:
        addKeepCalmView();
        if (shown && m_keepCalmView)
            m_keepCalmView->setHidden(false);
        break;
    case MEME_STYLE::_BLACK_LINE:
        // addBlackLineLabel does not look for an existing line, so a second call would lay another
        // one over the photo.
        if (!m_lblMemeBlackLine)
            addBlackLineLabel();
        break;
    default:
        break;
    }
    // Comes last, because labels made above have no text yet. Outside meme mode it also hides a
    // standard caption again when its text is empty.
    refreshMemeTexts();
}

std::pair<ui::Label*, ui::Label*> LMMemeCaptions::captionViews(bool forSetters) const
{
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        return { m_lblTopMeme.get(), m_lblBottomMeme.get() };
    case MEME_STYLE::_KEEP_CALM:
        // The keep-calm label is withheld from the setters, as its font follows the height of the
        // block and the next layoutKeepCalmView would overwrite it. The size, font and colour
        // getters pass true as well, so in this style they report 0, no font and white.
        return { forSetters ? nullptr : m_lblKeepCalm.get(), nullptr };
    case MEME_STYLE::_WHITE_BORDER:
        return { m_lblMemeWhiteModeTop.get(), nullptr };
    case MEME_STYLE::_BLACK_BORDER:
        return { m_lblMemeBlackModeTop.get(), m_lblMemeBlackModeBottom.get() };
    case MEME_STYLE::_BLACK_LINE:
        return { m_lblMemeBlackLine.get(), nullptr };
    case MEME_STYLE::_QUOTE:
        return { m_lblMemeTextQuoteCaption.get(), m_lblMemeTextQuoteAuthor.get() };
    case MEME_STYLE::_TOP_BOTTOM:
        return { m_lblMemeTBModeTop.get(), m_lblMemeTBModeBottom.get() };
    case MEME_STYLE::_NONE:
    case MEME_STYLE::_FREE:
        return {};
    }
    return {};
}

void LMMemeCaptions::refreshMemeTexts()
{
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD: {
        auto outlined = [](const std::string& caption) {
            text::TextAttributes attributes;
            attributes.strokeWidth = -3.0;
            attributes.strokeColor = gfx::Color::black();
            attributes.foregroundColor = gfx::Color::white();
            // Upper-casing comes before the cut, so the limit counts the characters that are
            // shown.
            return text::AttributedString(shownCaption(base::uppercased(caption)), attributes);
        };
        if (m_lblTopMeme)
            m_lblTopMeme->setAttributedText(outlined(mTopMemeText));
        if (m_lblBottomMeme)
            m_lblBottomMeme->setAttributedText(outlined(mBottomMemeText));
        break;
    }
    case MEME_STYLE::_KEEP_CALM:
        // The text is stored in upper case and uncut; setKeepCalmText cuts only what the label
        // gets.
        setKeepCalmText(base::uppercased(mTopMemeText));
        break;
    case MEME_STYLE::_WHITE_BORDER:
        m_lblMemeWhiteModeTop->setText(shownCaption(mTopMemeText));
        break;
    case MEME_STYLE::_BLACK_BORDER:
    case MEME_STYLE::_QUOTE:
    case MEME_STYLE::_TOP_BOTTOM: {
        auto [top, bottom] = captionViews(true);
        if (top)
            top->setText(shownCaption(mTopMemeText));
        if (bottom)
            bottom->setText(shownCaption(mBottomMemeText));
        break;
    }
    case MEME_STYLE::_BLACK_LINE:
        if (m_lblMemeBlackLine) {
            m_lblMemeBlackLine->setText(shownCaption(mTopMemeText));
            // The new text may wrap to another number of lines, so the height is measured again.
            fitBlackLineHeight();
        }
        break;
    case MEME_STYLE::_NONE:
    case MEME_STYLE::_FREE:
        break;
    }
    // In other modes a standard caption is visible only while it has text. In meme mode an empty
    // one stays, so that it can be tapped to enter a text.
    if (m_canvas.inputs().mEditMode != shell::LM_MODE::_MEME && mMemeStyle == MEME_STYLE::_STANDARD) {
        if (m_lblTopMeme)
            m_lblTopMeme->setHidden(mTopMemeText.empty());
        if (m_lblBottomMeme)
            m_lblBottomMeme->setHidden(mBottomMemeText.empty());
    }
    layoutMemeViews();
}

void LMMemeCaptions::setMemeTextColor(std::optional<gfx::Color> top, std::optional<gfx::Color> bottom)
{
    auto [topLabel, bottomLabel] = captionViews(true);
    // No colour puts the label's own default back.
    if (topLabel)
        topLabel->setTextColor(ui::DynamicColor(top.value_or(gfx::Color::black())));
    if (bottomLabel)
        bottomLabel->setTextColor(ui::DynamicColor(bottom.value_or(gfx::Color::black())));
}

std::pair<double, double> LMMemeCaptions::currentMemeTextSizes() const
{
    // A size of 0 stands for a caption that the style does not have or has not made yet.
    auto [top, bottom] = captionViews(true);
    return { top ? top->font().pointSize() : 0, bottom ? bottom->font().pointSize() : 0 };
}

std::pair<std::optional<text::Font>, std::optional<text::Font>> LMMemeCaptions::currentMemeTextFonts() const
{
    auto [topLabel, bottomLabel] = captionViews(true);
    std::optional<text::Font> top;
    std::optional<text::Font> bottom;
    if (topLabel)
        top = topLabel->font();
    if (bottomLabel)
        bottom = bottomLabel->font();
    return { top, bottom };
}

std::pair<gfx::Color, gfx::Color> LMMemeCaptions::currentMemeTextColors() const
{
    auto [top, bottom] = captionViews(true);
    // A missing label reports white, the colour makeCaption gives a new caption.
    auto colour = [](ui::Label* label) { return label ? label->textColor().resolved() : gfx::Color::white(); };
    return { colour(top), colour(bottom) };
}

// The dialogs and the panel need the editing screen: without one nothing is shown.

void LMMemeCaptions::memeTextClicked()
{
    if (memeTextDialogPresenter() && m_canvas.host())
        memeTextDialogPresenter()(m_canvas);
}

void LMMemeCaptions::showMemeTextPanel()
{
    if (memeTextPanelPresenter() && m_canvas.host())
        memeTextPanelPresenter()(m_canvas);
}

void LMMemeCaptions::applyEnteredMemeTexts(
    const std::optional<std::string>& top, const std::optional<std::string>& bottom)
{
    // A missing text clears the caption instead of keeping the old one. The labels are refreshed
    // before the panel opens, so it comes up over captions that already show the new texts.
    mTopMemeText = top.value_or("");
    mBottomMemeText = bottom.value_or("");
    refreshMemeTexts();
    showMemeTextPanel();
    markCanvasEdited(m_canvas);
}

void LMMemeCaptions::setKeepCalmDropShadow(bool on)
{
    // The flag is kept even while there is no block to draw the shadow on.
    mIsKeepCalmDropShadow = on;
    if (!m_keepCalmView)
        return;
    auto& layer = m_keepCalmView->layer();
    if (on) {
        layer.setShadowColor(gfx::Color::black());
        layer.setShadowOpacity(0.7);
        layer.setShadowRadius(4);
        layer.setShadowOffset({ 3, 3 });
    } else {
        layer.setShadowColor(std::nullopt);
        layer.setShadowOpacity(0);
        layer.setShadowRadius(0);
        layer.setShadowOffset({ 0, 0 });
    }
}

void LMMemeCaptions::setKeepCalmText(std::string text)
{
    // Without a label the text is neither shown nor stored.
    if (!m_lblKeepCalm)
        return;
    // The label gets its cut copy first, because the move below leaves `text` with no value to
    // rely on.
    m_lblKeepCalm->setText(shownCaption(text));
    m_keepCalmText = std::move(text);
}

void LMMemeCaptions::selectKeepCalm()
{
    if (keepCalmTextDialogPresenter() && m_canvas.host())
        keepCalmTextDialogPresenter()(m_canvas);
}

void LMMemeCaptions::applyEnteredKeepCalmText(const std::optional<std::string>& top, const std::optional<std::string>&)
{
    // Only the first text is used. An empty or missing one hides the block and clears its text;
    // the canvas is marked edited even when there is no block.
    if (m_keepCalmView && m_lblKeepCalm) {
        bool empty = !top || top->empty();
        m_keepCalmView->setHidden(empty);
        setKeepCalmText(empty ? std::string() : *top);
    }
    markCanvasEdited(m_canvas);
}

// An enlarged export.

LMMemeExportGeometry LMMemeCaptions::exportGeometry() const
{
    // Only views that exist are read. A font left unset here makes restoreAfterExport leave that
    // label's font alone.
    LMMemeExportGeometry saved;
    saved.topMemeHeight = m_layout.layoutTopMemeTextHeight;
    saved.bottomMemeHeight = m_layout.layoutBottomMemeTextHeight;
    if (m_lblTopMeme)
        saved.topMemeFont = m_lblTopMeme->font();
    if (m_lblBottomMeme)
        saved.bottomMemeFont = m_lblBottomMeme->font();
    if (m_lblKeepCalm) {
        saved.keepCalmFont = m_lblKeepCalm->font();
        saved.keepCalmLabelFrame = m_lblKeepCalm->frame();
    }
    if (m_keepCalmImgView)
        saved.keepCalmImageFrame = m_keepCalmImgView->frame();
    if (m_keepCalmView)
        saved.keepCalmBounds = m_keepCalmView->bounds();
    return saved;
}

void LMMemeCaptions::enlargeForExport(const LMMemeExportGeometry& saved, double f, gfx::Size enlarged)
{
    double newW = enlarged.width;
    double newH = enlarged.height;
    // The same sevenths as in relayoutMemeViews, taken from the enlarged height: 1400 gives t =
    // 200 and a limit of 600 for each standard caption.
    double t = newH / 7;
    m_layout.layoutTopMemeTextHeight = 3 * t;
    m_layout.layoutBottomMemeTextHeight = 3 * t;
    // Scaling starts from the saved font, not from the label's present one, so a repeated call
    // does not enlarge it twice. At f = 2, 75 points become 150.
    if (m_lblTopMeme && saved.topMemeFont)
        m_lblTopMeme->setFont(text::Font(saved.topMemeFont->faceRef(), saved.topMemeFont->pointSize() * f));
    if (m_lblBottomMeme && saved.bottomMemeFont)
        m_lblBottomMeme->setFont(text::Font(saved.bottomMemeFont->faceRef(), saved.bottomMemeFont->pointSize() * f));
    // Reads the container's bounds, so the container must already have its enlarged size.
    if (m_keepCalmView)
        m_keepCalmView->setBounds(m_canvas.viewMainImageContainer()->bounds());
    // The split of layoutKeepCalmView with a margin of t: for a height of 1400, rest is 1000, the
    // picture 630 high and the label 370 high at y 830. The font is worked out anew from the
    // label, 370 / 3 - 5 = 118.3; the fixed 5 points mean this is not exactly f times the shown
    // size.
    double rest = newH - 2 * t;
    if (m_keepCalmImgView)
        m_keepCalmImgView->setFrame({ 0, t, newW, 0.63 * rest });
    if (m_lblKeepCalm) {
        m_lblKeepCalm->setFrame({ 0, t + 0.63 * rest, newW, 0.37 * rest });
        double size = std::max(1.0, 0.37 * rest / 3 - 5);
        m_lblKeepCalm->setFont(text::Font::named("Arial-BoldMT", size).value_or(text::Font::boldSystemFont(size)));
    }
}

void LMMemeCaptions::restoreAfterExport(const LMMemeExportGeometry& saved)
{
    // Saved values are put back as they were, not divided by the factor, so repeated exports cause
    // no drift.
    m_layout.layoutTopMemeTextHeight = saved.topMemeHeight;
    m_layout.layoutBottomMemeTextHeight = saved.bottomMemeHeight;
    if (m_lblTopMeme && saved.topMemeFont)
        m_lblTopMeme->setFont(*saved.topMemeFont);
    if (m_lblBottomMeme && saved.bottomMemeFont)
        m_lblBottomMeme->setFont(*saved.bottomMemeFont);
    if (m_keepCalmView && saved.keepCalmBounds)
        m_keepCalmView->setBounds(*saved.keepCalmBounds);
    if (m_keepCalmImgView)
        m_keepCalmImgView->setFrame(saved.keepCalmImageFrame);
    if (m_lblKeepCalm) {
        m_lblKeepCalm->setFrame(saved.keepCalmLabelFrame);
        if (saved.keepCalmFont)
            m_lblKeepCalm->setFont(*saved.keepCalmFont);
    }
}
