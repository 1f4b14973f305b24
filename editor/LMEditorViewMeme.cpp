/*
 * Builds, lays out and fills the caption views of the meme styles, together with the keep-calm
 * block and the black line over the photo. mMemeStyle picks the labels in use, while mTopMemeText
 * and mBottomMemeText hold the texts apart from the labels. A style change runs through
 * applyMemeStyleLayout, which resets the bands, sets the sizes for the new style, copies the texts
 * in and then has layoutMemeViews turn the stored numbers into frames. Taps on captions go out
 * through the static presenters, and the typed text comes back through applyEnteredMemeTexts or
 * applyEnteredKeepCalmText.
 */
#include "editor/LMEditorView.h"

#include <cmath>
#include <span>

#include "controls/LMDraggableView.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasFrameLayers.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"

// The presenters are shared by all canvases, which is why each takes the canvas it should act for.
// They start out empty, and calling an empty std::function throws, so the methods below test the
// presenter, and that there is a host, before calling.
std::function<void(LMEditorView&)> LMEditorView::memeTextDialogPresenter;
std::function<void(LMEditorView&)> LMEditorView::keepCalmTextDialogPresenter;
std::function<void(LMEditorView&)> LMEditorView::memeTextPanelPresenter;

namespace {

using shell::MEME_STYLE;

bool isPhone()
{
    return shell::AppData::shared().iphoneFlag;
}

double byDevice(double phone, double tablet)
{
    return isPhone() ? phone : tablet;
}

// An unknown font name falls back to the default font at the same size, so callers get a usable
// font and the size they worked out still holds.
text::Font namedFont(std::string_view name, double size)
{
    auto font = text::Font::named(name, size);
    return font ? *font : text::Font::defaultFont().withSize(size);
}

// The 10 by 10 frame is only a start value, replaced when the caption is laid out. Interaction is
// switched on because the tap recognisers added later sit on the label itself.
Ref<ui::Label> makeCaption(std::string identifier)
{
    auto label = ui::Label::create({ 0, 0, 10, 10 });
    label->setAccessibilityIdentifier(std::move(identifier));
    label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    label->setTextAlignment(text::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setUserInteractionEnabled(true);
    return label;
}

// The single tap waits for the double tap to fail, and by then the canvas's own tap (which deselects) has
// been recognised: recognising together keeps the caption's tap from being prevented by it.
class CaptionTapDelegate final : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }
};

// One tap and a double tap, both with the same action; the single one waits for the double to fail.
void addTapPair(ui::View& view, LMEditorView& canvas, std::function<void(LMEditorView&)> action)
{
    // The recognisers get a plain pointer to the delegate, so it has to outlive them; being static
    // it does, and having no state it can serve every caption.
    static CaptionTapDelegate captionTaps;
    auto single = base::makeRef<ui::TapGestureRecognizer>();
    auto twice = base::makeRef<ui::TapGestureRecognizer>();
    single->setDelegate(&captionTaps);
    twice->setDelegate(&captionTaps);
    twice->setNumberOfTapsRequired(2);
    single->requireToFail(*twice);
    // The actions hold the canvas by plain pointer. The canvas owns the labels and they hold the
    // recognisers, so an owning reference here would close a cycle; in return, no recogniser may
    // fire once the canvas is gone.
    auto* target = &canvas;
    single->addTarget(target, [target, action](ui::GestureRecognizer&) { action(*target); });
    twice->addTarget(target, [target, action](ui::GestureRecognizer&) { action(*target); });
    view.addGestureRecognizer(single);
    view.addGestureRecognizer(twice);
}

void resize(ui::Label* label, double size)
{
    if (label)
        label->setFont(label->font().withSize(size));
}

// The keep-calm picture, drawn at the size it is shown at.
Ref<gfx::Image> keepCalmPicture(gfx::Size size)
{
    auto path = base::Bundle::main().pathForResource("keep_calm_bg", "svg", "images");
    // layoutKeepCalmView can ask for a height of zero or less when the margins use up the whole
    // block, so such sizes end here, before the file is read.
    if (!path || size.width <= 0 || size.height <= 0)
        return nullptr;
    auto bytes = base::readFile(*path, 1 << 20);
    if (!bytes.hasValue())
        return nullptr;
    // Rendering is done in pixels and the result is tagged with the same scale, which brings it
    // back to points. A space of 300 by 189 points on a screen of scale 2 gives 378 by 378 pixels,
    // shown as 189 by 189 points.
    double scale = ui::Screen::main().scale();
    // The picture is square and drawn aspect-fit.
    double side = std::min(size.width, size.height) * scale;
    auto rendered
        = gfx::renderSvg(std::span(reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size()),
            { side, side }, 4096 * 4096);
    return rendered.hasValue() ? rendered.value()->withScaleAndOrientation(scale, gfx::ImageOrientation::Up) : nullptr;
}

} // namespace

// The caption views of each style.
namespace {

struct CaptionViews {
    ui::Label* top { nullptr };
    ui::Label* bottom { nullptr };
};

// Maps the current style to its labels. A style with one caption has a null bottom, _NONE and
// _FREE have two nulls, and a label that is not built yet is null too, so callers test each
// pointer. With forSetters the keep-calm label is left out, which keeps the size, colour and font
// methods away from it: layoutKeepCalmView works out its font from the block's height.
CaptionViews captionViews(const LMEditorView& canvas, bool forSetters)
{
    switch (canvas.mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        return { canvas.lblTopMeme.get(), canvas.lblBottomMeme.get() };
    case MEME_STYLE::_KEEP_CALM:
        return forSetters ? CaptionViews {} : CaptionViews { canvas.lblKeepCalm.get(), nullptr };
    case MEME_STYLE::_WHITE_BORDER:
        return { canvas.lblMemeWhiteModeTop.get(), nullptr };
    case MEME_STYLE::_BLACK_BORDER:
        return { canvas.lblMemeBlackModeTop.get(), canvas.lblMemeBlackModeBottom.get() };
    case MEME_STYLE::_BLACK_LINE:
        return { canvas.lblMemeBlackLine.get(), nullptr };
    case MEME_STYLE::_QUOTE:
        return { canvas.lblMemeTextQuoteCaption.get(), canvas.lblMemeTextQuoteAuthor.get() };
    case MEME_STYLE::_TOP_BOTTOM:
        return { canvas.lblMemeTBModeTop.get(), canvas.lblMemeTBModeBottom.get() };
    case MEME_STYLE::_NONE:
    case MEME_STYLE::_FREE:
        return {};
    }
    return {};
}

} // namespace

void LMEditorView::addStandardMemeLabels()
{
    // An existing top label means the pair is already there, so a second call changes nothing.
    if (lblTopMeme || !viewMainImageContainer())
        return;
    double h = viewMainImageContainer()->frame().height();
    // Each caption may take three sevenths of the height and the font is a quarter of that. For a
    // height of 700 the limits are 300 each and the font size is 75, which leaves room between the
    // two captions even when both are full.
    double s = h / 7 * 3 * 0.25;
    layoutTopMemeTextHeight = h / 7 * 3;
    layoutBottomMemeTextHeight = h / 7 * 3;
    auto font = namedFont("IMPACT", s);
    defaultMemeTopTextSize = s;
    defaultMemeBottomTextSize = s;
    lblTopMeme = makeCaption("lblTopMeme");
    lblBottomMeme = makeCaption("lblBottomMeme");
    for (auto* label : { lblTopMeme.get(), lblBottomMeme.get() }) {
        label->setFont(font);
        label->setAdjustsFontSizeToFitWidth(false);
        viewMainImageContainer()->addSubview(std::static_pointer_cast<ui::View>(label->shared_from_this()));
        addTapPair(*label, *this, [](LMEditorView& canvas) { canvas.memeTextClicked(); });
        // Outside meme mode the captions start hidden; refreshMemeTexts shows each one once it has
        // text.
        if (m_inputs.mEditMode != shell::LM_MODE::_MEME)
            label->setHidden(true);
    }
    layoutMemeViews();
}

// The nib's meme views, made once.
static void buildMemeOutlets(LMEditorView& canvas)
{
    // The white-mode label is the first one made and stands for the whole set: if it exists, so do
    // the others. The black-border and quote captions are put in a parent view of their own, so
    // hiding the parent hides both and their frames count from its corner.
    if (canvas.lblMemeWhiteModeTop || !canvas.viewMainImageContainer())
        return;
    auto& container = *canvas.viewMainImageContainer();
    canvas.lblMemeWhiteModeTop = makeCaption("lblMemeWhiteModeTop");
    canvas.lblMemeWhiteModeTop->setTextColor(ui::DynamicColor(gfx::Color::black()));
    canvas.lblMemeWhiteModeTop->setFont(namedFont("Arial-BoldMT", 22));
    container.addSubview(canvas.lblMemeWhiteModeTop);

    canvas.viewMemeBlackModeText = ui::View::create({ 0, 0, 10, 10 });
    canvas.viewMemeBlackModeText->setAccessibilityIdentifier("viewMemeBlackModeText");
    canvas.lblMemeBlackModeTop = makeCaption("lblMemeBlackModeTop");
    canvas.lblMemeBlackModeTop->setFont(namedFont("Times New Roman", 26));
    canvas.lblMemeBlackModeBottom = makeCaption("lblMemeBlackModeBottom");
    canvas.lblMemeBlackModeBottom->setFont(namedFont("Arial", 18));
    canvas.viewMemeBlackModeText->addSubview(canvas.lblMemeBlackModeTop);
    canvas.viewMemeBlackModeText->addSubview(canvas.lblMemeBlackModeBottom);
    container.addSubview(canvas.viewMemeBlackModeText);

    canvas.viewMemeQuote = ui::View::create({ 0, 0, 10, 10 });
    canvas.viewMemeQuote->setAccessibilityIdentifier("viewMemeQuote");
    canvas.viewMemeQuote->setBackgroundColor(gfx::Color::black());
    canvas.lblMemeTextQuoteCaption = makeCaption("lblMemeTextQuoteCaption");
    canvas.lblMemeTextQuoteCaption->setFont(namedFont("Times New Roman", 20));
    canvas.lblMemeTextQuoteAuthor = makeCaption("lblMemeTextQuoteAuthor");
    canvas.lblMemeTextQuoteAuthor->setFont(namedFont("Arial", 14));
    canvas.viewMemeQuote->addSubview(canvas.lblMemeTextQuoteCaption);
    canvas.viewMemeQuote->addSubview(canvas.lblMemeTextQuoteAuthor);
    container.addSubview(canvas.viewMemeQuote);

    canvas.lblMemeTBModeTop = makeCaption("lblMemeTBModeTop");
    canvas.lblMemeTBModeTop->setFont(namedFont("IMPACT", 40));
    canvas.lblMemeTBModeBottom = makeCaption("lblMemeTBModeBottom");
    canvas.lblMemeTBModeBottom->setFont(namedFont("IMPACT", 40));
    container.addSubview(canvas.lblMemeTBModeTop);
    container.addSubview(canvas.lblMemeTBModeBottom);

    for (auto* label : { canvas.lblMemeWhiteModeTop.get(), canvas.lblMemeBlackModeTop.get(),
             canvas.lblMemeBlackModeBottom.get(), canvas.lblMemeTextQuoteCaption.get(),
             canvas.lblMemeTextQuoteAuthor.get(), canvas.lblMemeTBModeTop.get(), canvas.lblMemeTBModeBottom.get() })
        addTapPair(*label, canvas, [](LMEditorView& c) { c.memeTextClicked(); });
}

// Hides the views, empties the labels and zeroes the bands of the styles built here, then fills in
// only what the current style needs. The outlets must be built first, since the lines after that
// use them without a test. Outside meme mode only the reset and the layout run.
void LMEditorView::applyMemeStyleLayout()
{
    buildMemeOutlets(*this);
    layoutMainImageViewRight = 0;
    // The two Active flags switch their numbers on and off: layoutMemeViews counts an inactive
    // side margin or quote width as 0.
    layoutMainImageViewRightActive = true;
    lblMemeWhiteModeTop->setHidden(true);
    lblMemeWhiteModeTop->setText("");
    layoutMemeWhiteModeTopTextHeight = 0;
    layoutMemeWhiteModeTopTextLeading = 0;
    viewMemeBlackModeText->setHidden(true);
    lblMemeBlackModeTop->setText("");
    lblMemeBlackModeBottom->setText("");
    layoutMemeBlackModeViewHeight = 0;
    viewMemeQuote->setHidden(true);
    lblMemeTextQuoteCaption->setText("");
    lblMemeTextQuoteAuthor->setText("");
    layoutMemeQuoteViewWidthActive = false;
    for (auto* label : { lblMemeTBModeTop.get(), lblMemeTBModeBottom.get() }) {
        label->setHidden(true);
        label->setText("");
        label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    }
    layoutMemeTBModeTopTextHeight = 0;
    layoutMemeTBModeBottomTextHeight = 0;

    if (m_inputs.mEditMode == shell::LM_MODE::_MEME) {
        switch (mMemeStyle) {
        case MEME_STYLE::_WHITE_BORDER:
            viewMainImageContainer()->setBackgroundColor(gfx::Color::white());
            // The black-mode height serves as the margin under the photo here, while its view
            // stays hidden. On a phone with a container of 400 by 500 the photo gets the room from
            // (8, 50), 384 wide and 500 - 50 - 5 = 445 high.
            layoutMemeWhiteModeTopTextLeading = byDevice(8, 12);
            layoutMemeWhiteModeTopTextHeight = byDevice(50, 100);
            layoutMemeBlackModeViewHeight = byDevice(5, 10);
            layoutMainImageViewRight = byDevice(8, 12);
            defaultMemeTopTextSize = byDevice(22, 34);
            m_frameLayers->setBorderCornerRadius(byDevice(6, 12));
            imgView()->setClipsToBounds(true);
            lblMemeWhiteModeTop->setHidden(false);
            resize(lblMemeWhiteModeTop.get(), defaultMemeTopTextSize);
            break;
        case MEME_STYLE::_BLACK_BORDER:
            viewMainImageContainer()->setBackgroundColor(gfx::Color::black());
            // Here it is the white-mode height that acts as a margin, above the photo. On a phone,
            // 400 by 500 leaves a room of 360 by 390 at (20, 20), and the band of 90 below is
            // split into 54 for the top text and 36 for the bottom one.
            layoutMemeWhiteModeTopTextLeading = byDevice(20, 30);
            layoutMemeWhiteModeTopTextHeight = byDevice(20, 30);
            layoutMemeBlackModeViewHeight = byDevice(90, 150);
            layoutMainImageViewRight = byDevice(20, 30);
            defaultMemeTopTextSize = byDevice(26, 42);
            defaultMemeBottomTextSize = byDevice(18, 26);
            imgView()->layer().setBorderWidth(1.5);
            imgView()->layer().setBorderColor(gfx::Color::white());
            viewMemeBlackModeText->setHidden(false);
            resize(lblMemeBlackModeTop.get(), defaultMemeTopTextSize);
            resize(lblMemeBlackModeBottom.get(), defaultMemeBottomTextSize);
            break;
        case MEME_STYLE::_QUOTE:
            // The quote view takes half the width instead of a side margin. In a container 400
            // wide the photo has the left 200 points and the quote the right 200, with its labels
            // 176 wide after 12 points of inset on each side.
            layoutMainImageViewRightActive = false;
            layoutMemeQuoteViewWidthActive = true;
            defaultMemeTopTextSize = byDevice(20, 36);
            defaultMemeBottomTextSize = byDevice(14, 22);
            viewMemeQuote->setHidden(false);
            resize(lblMemeTextQuoteCaption.get(), defaultMemeTopTextSize);
            resize(lblMemeTextQuoteAuthor.get(), defaultMemeBottomTextSize);
            break;
        case MEME_STYLE::_TOP_BOTTOM: {
            viewMainImageContainer()->setBackgroundColor(gfx::Color::black());
            layoutMemeTBModeTopTextHeight = byDevice(70, 90);
            layoutMemeTBModeBottomTextHeight = byDevice(70, 90);
            defaultMemeTopTextSize = byDevice(40, 50);
            defaultMemeBottomTextSize = byDevice(40, 50);
            // Both labels take the face of the top one, so a different face set on the bottom
            // label is replaced when this style is applied again.
            auto face = lblMemeTBModeTop->font().withSize(defaultMemeTopTextSize);
            lblMemeTBModeTop->setFont(face);
            lblMemeTBModeBottom->setFont(face);
            lblMemeTBModeTop->setHidden(false);
            lblMemeTBModeBottom->setHidden(false);
            break;
        }
        // The remaining styles draw over the photo and need no band, so the zeros from the reset
        // let it use the whole container.
        default:
            break;
        }
        // The reset emptied the labels; this puts the stored texts back, so changing the style
        // does not lose what was typed.
        refreshMemeTexts();
    }
    layoutMemeViews();
    viewMainImageContainer()->layoutIfNeeded();
}

// Works out frames from the stored numbers, texts and fonts without changing any of them, so
// callers change those first and then call this. The photo and the bands are placed only in meme
// mode with the outlets built; the standard captions are placed in either mode. The black line and
// the keep-calm block are not placed here.
void LMEditorView::layoutMemeViews()
{
    if (!viewMainImageContainer())
        return;
    auto box = viewMainImageContainer()->bounds();
    double W = box.width();
    double H = box.height();
    if (m_inputs.mEditMode == shell::LM_MODE::_MEME && lblMemeWhiteModeTop) {
        double side = layoutMainImageViewRightActive ? layoutMainImageViewRight : 0;
        double quoteWidth = layoutMemeQuoteViewWidthActive ? W / 2 : 0;
        double top = layoutMemeWhiteModeTopTextHeight + layoutMemeTBModeTopTextHeight;
        double bottom = layoutMemeBlackModeViewHeight + layoutMemeTBModeBottomTextHeight;
        // The photo keeps its aspect inside what the bands leave; the container's colour fills the rest.
        gfx::Rect room { side, top, std::max(0.0, W - 2 * side - quoteWidth), std::max(0.0, H - top - bottom) };
        gfx::Rect photo = room;
        // The smaller of the two ratios makes the whole photo fit. A photo of 1600 by 1200 in a
        // room of 384 by 445 at (8, 50) gets scale 0.24, so it is 384 by 288 and starts at y = 50
        // + 157 / 2 = 128.5. If a size is zero the test avoids the division and the photo takes
        // the room as it is.
        if (widthReal() > 0 && heightReal() > 0 && room.width() > 0 && room.height() > 0) {
            double scale = std::min(room.width() / widthReal(), room.height() / heightReal());
            double w = widthReal() * scale;
            double h = heightReal() * scale;
            photo = { room.origin.x + (room.width() - w) / 2, room.origin.y + (room.height() - h) / 2, w, h };
        }
        imgView()->setFrame(photo);
        lblMemeWhiteModeTop->setFrame({ layoutMemeWhiteModeTopTextLeading, 0,
            std::max(0.0, W - 2 * layoutMemeWhiteModeTopTextLeading), layoutMemeWhiteModeTopTextHeight });
        double band = layoutMemeBlackModeViewHeight;
        viewMemeBlackModeText->setFrame({ side, H - band, std::max(0.0, W - 2 * side), band });
        lblMemeBlackModeTop->setFrame({ 0, 0, std::max(0.0, W - 2 * side), band * 0.6 });
        lblMemeBlackModeBottom->setFrame({ 0, band * 0.6, std::max(0.0, W - 2 * side), band * 0.4 });
        viewMemeQuote->setFrame({ W - quoteWidth, 0, quoteWidth, H });
        lblMemeTextQuoteCaption->setFrame({ 12, 0, std::max(0.0, quoteWidth - 24), H * 0.75 });
        lblMemeTextQuoteAuthor->setFrame({ 12, H * 0.75, std::max(0.0, quoteWidth - 24), H * 0.25 });
        lblMemeTBModeTop->setFrame({ 0, 0, W, layoutMemeTBModeTopTextHeight });
        lblMemeTBModeBottom->setFrame({ 0, H - layoutMemeTBModeBottomTextHeight, W, layoutMemeTBModeBottomTextHeight });
    }
    // Standard captions: 5 points in from the edges, as high as their text up to the limit.
    auto captionHeight = [&](ui::Label& label, double limit) {
        text::TextAttributes attributes;
        attributes.font = label.font();
        auto shown = label.attributedText();
        // An empty caption is measured as one space in the label's font. It keeps a line's height
        // that way and can still be tapped; with no height there would be nothing to hit.
        if (shown.length() == 0)
            shown = text::AttributedString(" ", attributes);
        auto measured = text::TextLayout::boundingRect(shown, { W, limit });
        // Rounding up keeps a fraction of a point from cutting off the last line: a measured 41.3
        // becomes 42, unless the limit is lower.
        return std::min(limit, std::ceil(measured.height()));
    };
    if (lblTopMeme)
        lblTopMeme->setFrame({ 0, 5, W, captionHeight(*lblTopMeme, layoutTopMemeTextHeight) });
    if (lblBottomMeme) {
        // The height must be known before the position, because the bottom caption hangs from the
        // lower edge and grows upwards. With H = 500 and a height of 42 it starts at 453.
        double height = captionHeight(*lblBottomMeme, layoutBottomMemeTextHeight);
        lblBottomMeme->setFrame({ 0, H - 5 - height, W, height });
    }
}

// For a container whose size has changed. The limits and the keep-calm block depend on the
// container's height, so they are worked out again before layoutMemeViews, which reads the limits.
// The font sizes of the standard captions stay as they are.
void LMEditorView::relayoutMemeViews()
{
    if (!viewMainImageContainer())
        return;
    double h = viewMainImageContainer()->bounds().height();
    if (lblTopMeme)
        layoutTopMemeTextHeight = h / 7 * 3;
    if (lblBottomMeme)
        layoutBottomMemeTextHeight = h / 7 * 3;
    if (keepCalmView) {
        keepCalmView->setFrame(viewMainImageContainer()->bounds());
        layoutKeepCalmView(h / 7);
    }
    layoutMemeViews();
}

// Copies the stored texts into the labels of the current style and lays them out. Capitals for the
// standard and keep-calm styles are made only for display, so the stored text keeps its case when
// another style shows it.
void LMEditorView::refreshMemeTexts()
{
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD: {
        auto outlined = [](const std::string& caption) {
            text::TextAttributes attributes;
            attributes.strokeWidth = -3.0;
            attributes.strokeColor = gfx::Color::black();
            attributes.foregroundColor = gfx::Color::white();
            return text::AttributedString(base::uppercased(caption), attributes);
        };
        if (lblTopMeme)
            lblTopMeme->setAttributedText(outlined(mTopMemeText));
        if (lblBottomMeme)
            lblBottomMeme->setAttributedText(outlined(mBottomMemeText));
        break;
    }
    case MEME_STYLE::_KEEP_CALM:
        if (lblKeepCalm)
            lblKeepCalm->setText(base::uppercased(mTopMemeText));
        break;
    case MEME_STYLE::_WHITE_BORDER:
        lblMemeWhiteModeTop->setText(mTopMemeText);
        break;
    case MEME_STYLE::_BLACK_BORDER:
    case MEME_STYLE::_QUOTE:
    case MEME_STYLE::_TOP_BOTTOM: {
        auto views = captionViews(*this, true);
        if (views.top)
            views.top->setText(mTopMemeText);
        if (views.bottom)
            views.bottom->setText(mBottomMemeText);
        break;
    }
    case MEME_STYLE::_BLACK_LINE:
        if (lblMemeBlackLine) {
            // The text has to be set first, since fitBlackLineHeight measures what the label
            // holds.
            lblMemeBlackLine->setText(mTopMemeText);
            fitBlackLineHeight();
        }
        break;
    case MEME_STYLE::_NONE:
    case MEME_STYLE::_FREE:
        break;
    }
    // Outside meme mode an empty caption disappears. In meme mode it stays visible, because a tap
    // on it is how text gets entered.
    if (m_inputs.mEditMode != shell::LM_MODE::_MEME && mMemeStyle == MEME_STYLE::_STANDARD) {
        if (lblTopMeme)
            lblTopMeme->setHidden(mTopMemeText.empty());
        if (lblBottomMeme)
            lblBottomMeme->setHidden(mBottomMemeText.empty());
    }
    layoutMemeViews();
}

// Changes the point size and keeps the face. The default sizes are not updated, so
// applyMemeStyleLayout goes back to them for the styles it sizes. The black line needs its own
// call because layoutMemeViews does not set its height.
void LMEditorView::setMemeTextSizes(double top, double bottom)
{
    auto views = captionViews(*this, true);
    resize(views.top, top);
    resize(views.bottom, bottom);
    if (mMemeStyle == MEME_STYLE::_BLACK_LINE)
        fitBlackLineHeight();
    layoutMemeViews();
}

void LMEditorView::setMemeTextColor(std::optional<gfx::Color> top, std::optional<gfx::Color> bottom)
{
    auto views = captionViews(*this, true);
    // No colour puts the label's own default back.
    if (views.top)
        views.top->setTextColor(ui::DynamicColor(top.value_or(gfx::Color::black())));
    if (views.bottom)
        views.bottom->setTextColor(ui::DynamicColor(bottom.value_or(gfx::Color::black())));
}

// Replaces the whole font, size included, where setMemeTextSizes keeps the face. Text height
// depends on the font, so the fitting and the layout come after it.
void LMEditorView::setMemeTextFont(const std::optional<text::Font>& top, const std::optional<text::Font>& bottom)
{
    auto views = captionViews(*this, true);
    if (views.top)
        views.top->setFont(top);
    if (views.bottom)
        views.bottom->setFont(bottom);
    if (mMemeStyle == MEME_STYLE::_BLACK_LINE)
        fitBlackLineHeight();
    layoutMemeViews();
}

// A size of 0 means the style has no such caption. The white border on a phone, before any change
// of size, gives 22 and 0.
std::pair<double, double> LMEditorView::currentMemeTextSizes() const
{
    auto views = captionViews(*this, true);
    return { views.top ? views.top->font().pointSize() : 0, views.bottom ? views.bottom->font().pointSize() : 0 };
}

// An empty optional marks a missing caption, so callers can tell it from a label that has a font.
std::pair<std::optional<text::Font>, std::optional<text::Font>> LMEditorView::currentMemeTextFonts() const
{
    auto views = captionViews(*this, true);
    std::optional<text::Font> top;
    std::optional<text::Font> bottom;
    if (views.top)
        top = views.top->font();
    if (views.bottom)
        bottom = views.bottom->font();
    return { top, bottom };
}

std::pair<gfx::Color, gfx::Color> LMEditorView::currentMemeTextColors() const
{
    auto views = captionViews(*this, true);
    // A missing label is reported as white, which looks the same as a caption that really is
    // white.
    auto colour = [](ui::Label* label) { return label ? label->textColor().resolved() : gfx::Color::white(); };
    return { colour(views.top), colour(views.bottom) };
}

std::pair<gfx::Rect, gfx::Rect> LMEditorView::memeTextFrames() const
{
    auto frameOf = [](const Ref<ui::Label>& label) { return label ? label->frame() : gfx::Rect {}; };
    // The black-border and quote captions lie inside a band view, so their own frames count from
    // the band. With the phone band at (20, 410) the bottom caption's frame (0, 54) becomes (20,
    // 464) in the container. The standard, white-border and top-bottom labels are direct children
    // of the container and need no conversion.
    auto inContainer = [this](const Ref<ui::Label>& label) {
        if (!label || !label->superview())
            return gfx::Rect {};
        return label->superview()->convertRectToView(label->frame(), viewMainImageContainer().get());
    };
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        return { frameOf(lblTopMeme), frameOf(lblBottomMeme) };
    case MEME_STYLE::_WHITE_BORDER:
        return { frameOf(lblMemeWhiteModeTop), {} };
    case MEME_STYLE::_BLACK_BORDER:
        return { inContainer(lblMemeBlackModeTop), inContainer(lblMemeBlackModeBottom) };
    case MEME_STYLE::_BLACK_LINE:
        return { frameOf(lblMemeBlackLine), {} };
    case MEME_STYLE::_QUOTE:
        return { inContainer(lblMemeTextQuoteCaption), inContainer(lblMemeTextQuoteAuthor) };
    case MEME_STYLE::_TOP_BOTTOM:
        return { frameOf(lblMemeTBModeTop), frameOf(lblMemeTBModeBottom) };
    default:
        return {};
    }
}

void LMEditorView::memeTextClicked()
{
    if (memeTextDialogPresenter && host())
        memeTextDialogPresenter(*this);
}

void LMEditorView::showMemeTextPanel()
{
    if (memeTextPanelPresenter && host())
        memeTextPanelPresenter(*this);
}

void LMEditorView::applyEnteredMemeTexts(
    const std::optional<std::string>& top, const std::optional<std::string>& bottom)
{
    // The texts are stored before the refresh, which reads them from there. A missing text counts
    // as empty and clears the caption, and the document is marked as edited even when the text is
    // the same as before.
    mTopMemeText = top.value_or("");
    mBottomMemeText = bottom.value_or("");
    refreshMemeTexts();
    showMemeTextPanel();
    m_document->setHasEdits(true);
}

// The keep-calm block.

void LMEditorView::addKeepCalmView()
{
    if (keepCalmView || !viewMainImageContainer())
        return;
    auto block = controls::LMDraggableView::create(viewMainImageContainer()->bounds());
    block->setAccessibilityIdentifier("keepCalmView");
    block->enableMoveRestriction = false;
    keepCalmView = block;
    keepCalmImgView = ui::ImageView::create(gfx::Rect { 0, 0, 10, 10 });
    keepCalmImgView->setAccessibilityIdentifier("keepCalmImgView");
    keepCalmImgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    keepCalmImgView->setBackgroundColor(gfx::Color::clear());
    block->addSubview(keepCalmImgView);
    lblKeepCalm = makeCaption("lblKeepCalm");
    lblKeepCalm->setBackgroundColor(gfx::Color::clear());
    block->addSubview(lblKeepCalm);
    double h = block->bounds().height();
    // Both child views must exist by now, because the layout sets their frames without a test. The
    // margin above and below is 30 points in meme mode and a seventh of the height otherwise.
    layoutKeepCalmView(m_inputs.mEditMode == shell::LM_MODE::_MEME ? 30 : h / 7);
    viewMainImageContainer()->addSubview(block);
    // Outside meme mode the block waits hidden until applyEnteredKeepCalmText gets a text, and a
    // tap opens the keep-calm dialog. In meme mode it shows at once, and the tap opens the same
    // dialog as the other captions.
    if (m_inputs.mEditMode != shell::LM_MODE::_MEME) {
        block->setHidden(true);
        addTapPair(*lblKeepCalm, *this, [](LMEditorView& canvas) { canvas.selectKeepCalm(); });
    } else {
        addTapPair(*lblKeepCalm, *this, [](LMEditorView& canvas) { canvas.memeTextClicked(); });
    }
}

// Leaves t free at the top and bottom and gives 63% of the rest to the picture and 37% to the
// text. For h = 700 and t = 100 the picture is 315 high from y = 100 and the text 185 high from y
// = 415. The font is sized for three lines, 185 / 3 - 5, about 56.7, and never below 1. The
// picture is read and drawn anew on each call, so it stays sharp at the new size.
void LMEditorView::layoutKeepCalmView(double t)
{
    if (!keepCalmView)
        return;
    double w = keepCalmView->bounds().width();
    double h = keepCalmView->bounds().height();
    double rest = h - 2 * t;
    gfx::Rect picture { 0, t, w, rest * 0.63 };
    keepCalmImgView->setFrame(picture);
    keepCalmImgView->setImage(keepCalmPicture(picture.size));
    lblKeepCalm->setFrame({ 0, t + rest * 0.63, w, rest * 0.37 });
    lblKeepCalm->setFont(namedFont("Arial-BoldMT", std::max(1.0, rest * 0.37 / 3 - 5)));
}

void LMEditorView::setKeepCalmDropShadow(bool on)
{
    mIsKeepCalmDropShadow = on;
    if (!keepCalmView)
        return;
    auto& layer = keepCalmView->layer();
    if (on) {
        layer.setShadowColor(gfx::Color::black());
        layer.setShadowOpacity(0.7);
        layer.setShadowRadius(4);
        layer.setShadowOffset({ 3, 3 });
    } else {
        // Every value set by the other branch is put back here, so no part of the shadow stays
        // behind.
        layer.setShadowColor(std::nullopt);
        layer.setShadowOpacity(0);
        layer.setShadowRadius(0);
        layer.setShadowOffset({ 0, 0 });
    }
}

void LMEditorView::selectKeepCalm()
{
    if (keepCalmTextDialogPresenter && host())
        keepCalmTextDialogPresenter(*this);
}

void LMEditorView::applyEnteredKeepCalmText(const std::optional<std::string>& top, const std::optional<std::string>&)
{
    if (keepCalmView && lblKeepCalm) {
        // A missing or empty text hides the whole block, picture included, and not just the label.
        // The second text is ignored, since the block has a single caption.
        bool empty = !top || top->empty();
        keepCalmView->setHidden(empty);
        lblKeepCalm->setText(empty ? std::string() : *top);
    }
    m_document->setHasEdits(true);
}

// The black line.

void LMEditorView::addBlackLineLabel()
{
    if (!imgView())
        return;
    double w = imgView()->bounds().width();
    double h = imgView()->bounds().height();
    lblMemeBlackLine = makeCaption("lblMemeBlackLine");
    // Starts in the middle of the photo: with h = 400 the line of 30 lies at y = 185. Being a
    // subview of the photo, it is measured and moved in the photo's coordinates.
    lblMemeBlackLine->setFrame({ 0, (h - 30) * 0.5, w, 30 });
    lblMemeBlackLine->setBackgroundColor(gfx::Color { 0, 0, 0, 0.6 });
    lblMemeBlackLine->setFont(namedFont("Arial", byDevice(17, 25)));
    lblMemeBlackLine->setAdjustsFontSizeToFitWidth(true);
    imgView()->addSubview(lblMemeBlackLine);
    addTapPair(*lblMemeBlackLine, *this, [](LMEditorView& canvas) { canvas.memeTextClicked(); });
    auto pan = ui::PanGestureRecognizer::create();
    pan->addTarget(this, [this](ui::GestureRecognizer& recognizer) { moveBlackLine(recognizer); });
    lblMemeBlackLine->addGestureRecognizer(pan);
}

// The height is that of the text plus 16 points, so a text measured at 39.2 gives 56 and an empty
// line stays a strip of 16. The limit applies to the measuring and the 16 comes on top. Origin and
// width are kept, so the line grows downwards from its top edge. It must run after each change of
// text, font or size.
void LMEditorView::fitBlackLineHeight()
{
    if (!lblMemeBlackLine)
        return;
    auto& line = *lblMemeBlackLine;
    double height = 16;
    if (!line.text().empty()) {
        double limit = byDevice(150, 250);
        text::TextAttributes attributes;
        attributes.font = line.font();
        auto measured = text::TextLayout::boundingRect(
            text::AttributedString(line.text(), attributes), { line.bounds().width(), limit });
        height = std::ceil(measured.height()) + 16;
    }
    auto frame = line.frame();
    line.setFrame({ frame.origin.x, frame.origin.y, frame.width(), height });
}

void LMEditorView::moveBlackLine(ui::GestureRecognizer& recognizer)
{
    auto* superview = lblMemeBlackLine ? lblMemeBlackLine->superview() : nullptr;
    auto point = recognizer.location(superview);
    if (recognizer.state() == ui::GestureRecognizerState::Began) {
        // The pan begins some points after the finger went down: count from where it went down, so the line
        // keeps its offset to the finger.
        if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer))
            point = point - pan->translation(superview);
        beginningPoint = point;
        beginningCenter = lblMemeBlackLine ? lblMemeBlackLine->center() : gfx::Point {};
        return;
    }
    if (recognizer.state() != ui::GestureRecognizerState::Changed || !lblMemeBlackLine)
        return;
    // Counts from the start of the pan and not from the last event, so rounding does not add up.
    // With the centre at 100, a finger going from 90 to 130 puts it at 140.
    double y = beginningCenter.y + (point.y - beginningPoint.y);
    double half = lblMemeBlackLine->bounds().height() / 2;
    if (superview && (y - half <= 0 || y + half >= superview->bounds().height()))
        y = lblMemeBlackLine->center().y;
    lblMemeBlackLine->setCenter({ beginningCenter.x, y });
}
