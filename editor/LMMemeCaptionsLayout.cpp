/*
 * Builds the caption views, gives them the fonts and measures of the meme style, and places them
 * and the photo in the canvas's container. applyMemeStyle zeroes the nib styles' measures in
 * m_layout and sets those of the style in force; layoutMemeViews then turns the measures into
 * frames. changeMemeStyle adds the steps around this: undoing what the old style drew and resizing
 * the container. Frames do not follow a changed text, font or container by themselves, so such a
 * change has to be followed by a layout pass. The keep-calm block and the draggable black line are
 * placed by methods of their own.
 */
#include "editor/LMMemeCaptions.h"

#include <cmath>
#include <span>

#include "controls/LMDraggableView.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMEditorView.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"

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

// A measure for a phone and for a tablet.
struct DeviceMeasure {
    double phone;
    double tablet;
};

double byDevice(DeviceMeasure measure)
{
    return byDevice(measure.phone, measure.tablet);
}

// The framed meme styles: the frame's colour around the photo and how the captions sit in it.
struct BorderStyle {
    gfx::Color background;
    // The caption's inset on both sides. textAreas widens the container by twice this value, while
    // layoutMemeViews narrows the photo's room by twice imageInset, so the two must stay equal for
    // the photo to keep its size.
    DeviceMeasure topTextLeading;
    // Height kept free above the photo. The white style puts its caption there; the black style
    // has both captions in the band below, so for it this is a plain margin.
    DeviceMeasure topTextHeight;
    DeviceMeasure bottomBandHeight;
    DeviceMeasure imageInset;
    DeviceMeasure topTextSize;
};

constexpr BorderStyle kWhiteBorder { gfx::Color::white(), { 8, 12 }, { 50, 100 }, { 5, 10 }, { 8, 12 }, { 22, 34 } };
// The rounded frame the white border gives the photo.
constexpr DeviceMeasure kWhiteBorderCornerRadius { 6, 12 };
constexpr BorderStyle kBlackBorder { gfx::Color::black(), { 20, 30 }, { 20, 30 }, { 90, 150 }, { 20, 30 }, { 26, 42 } };

text::Font namedFont(std::string_view name, double size)
{
    // A face that cannot be found gives way to the default font at the same size, so callers need
    // no check.
    auto font = text::Font::named(name, size);
    return font ? *font : text::Font::defaultFont().withSize(size);
}

Ref<ui::Label> makeCaption(std::string identifier)
{
    // The 10 by 10 frame is only a start; the layout methods give the real one.
    auto label = ui::Label::create({ 0, 0, 10, 10 });
    label->setAccessibilityIdentifier(std::move(identifier));
    label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    label->setTextAlignment(text::TextAlignment::Center);
    label->setNumberOfLines(0);
    // Needed for the tap recognisers that addTapPair puts on the captions.
    label->setUserInteractionEnabled(true);
    return label;
}

struct CaptionSpec {
    const char* identifier;
    std::string_view fontName;
    double fontSize;
};

// A box of two captions, one over the other, each made as the nib makes them.
Ref<ui::View> makeCaptionBox(const char* identifier, Ref<ui::Label>& first, const CaptionSpec& firstSpec,
    Ref<ui::Label>& second, const CaptionSpec& secondSpec)
{
    // The labels go back through `first` and `second`, because the layout, the setters and the
    // taps work on them directly and not through the box.
    auto box = ui::View::create({ 0, 0, 10, 10 });
    box->setAccessibilityIdentifier(identifier);
    first = makeCaption(firstSpec.identifier);
    first->setFont(namedFont(firstSpec.fontName, firstSpec.fontSize));
    second = makeCaption(secondSpec.identifier);
    second->setFont(namedFont(secondSpec.fontName, secondSpec.fontSize));
    box->addSubview(first);
    box->addSubview(second);
    return box;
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
void addTapPair(ui::View& view, LMMemeCaptions& captions, std::function<void(LMMemeCaptions&)> action)
{
    // One delegate without state serves all captions, and being static it outlasts the recognisers
    // that are given its address.
    static CaptionTapDelegate captionTaps;
    auto single = base::makeRef<ui::TapGestureRecognizer>();
    auto twice = base::makeRef<ui::TapGestureRecognizer>();
    single->setDelegate(&captionTaps);
    twice->setDelegate(&captionTaps);
    twice->setNumberOfTapsRequired(2);
    // A double tap therefore runs the action once, not once for each recogniser.
    single->requireToFail(*twice);
    // The captions go with their canvas, and the canvas's views with it.
    auto* target = &captions;
    single->addTarget(target, [target, action](ui::GestureRecognizer&) { action(*target); });
    twice->addTarget(target, [target, action](ui::GestureRecognizer&) { action(*target); });
    view.addGestureRecognizer(single);
    view.addGestureRecognizer(twice);
}

void resize(ui::Label* label, double size)
{
    // Null is accepted, since captionViews gives null for a caption the style lacks. Only the size
    // changes; the face in use stays.
    if (label)
        label->setFont(label->font().withSize(size));
}

// The keep-calm picture, drawn at the size it is shown at.
Ref<gfx::Image> keepCalmPicture(gfx::Size size)
{
    auto path = base::Bundle::main().pathForResource("keep_calm_bg", "svg", "images");
    // Without the file or with an empty area there is no picture; the image view then gets null
    // and the block still shows its label.
    if (!path || size.width <= 0 || size.height <= 0)
        return nullptr;
    auto bytes = base::readFile(*path, 1 << 20);
    if (!bytes.hasValue())
        return nullptr;
    // Drawn in pixels and then tagged with the screen's scale: an area of 300 by 315 at scale 3
    // gives a square of 900 pixels that shows as 300 points.
    double scale = ui::Screen::main().scale();
    // The picture is square and drawn aspect-fit.
    double side = std::min(size.width, size.height) * scale;
    auto rendered
        = gfx::renderSvg(std::span(reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size()),
            { side, side }, 4096 * 4096);
    return rendered.hasValue() ? rendered.value()->withScaleAndOrientation(scale, gfx::ImageOrientation::Up) : nullptr;
}

void clickMemeText(LMMemeCaptions& captions)
{
    captions.memeTextClicked();
}

} // namespace

void LMMemeCaptions::addStandardMemeLabels()
{
    auto& container = m_canvas.viewMainImageContainer();
    // The two labels are made together, so the top one stands for both in this check.
    if (m_lblTopMeme || !container)
        return;
    double h = container->frame().height();
    // A caption may take three sevenths of the container's height, and the text starts at a
    // quarter of that: a height of 700 gives a limit of 300 and a size of 75. Two full captions
    // and their 5 point edges then leave 90 points of the photo free between them.
    double s = h / 7 * 3 * 0.25;
    m_layout.layoutTopMemeTextHeight = h / 7 * 3;
    m_layout.layoutBottomMemeTextHeight = h / 7 * 3;
    auto font = namedFont("IMPACT", s);
    m_defaultMemeTopTextSize = s;
    m_defaultMemeBottomTextSize = s;
    m_lblTopMeme = makeCaption("lblTopMeme");
    m_lblBottomMeme = makeCaption("lblBottomMeme");
    for (auto* label : { m_lblTopMeme.get(), m_lblBottomMeme.get() }) {
        label->setFont(font);
        label->setAdjustsFontSizeToFitWidth(false);
        // The loop runs over raw pointers, so the owning reference that the container needs is
        // taken back from the label.
        container->addSubview(std::static_pointer_cast<ui::View>(label->shared_from_this()));
        addTapPair(*label, *this, clickMemeText);
        if (m_canvas.inputs().mEditMode != shell::LM_MODE::_MEME)
            label->setHidden(true);
    }
    layoutMemeViews();
}

// The nib's meme views, made once.
void LMMemeCaptions::buildMemeOutlets()
{
    // The white caption is the first view made here and marks the whole set as built. Without a
    // container nothing is made, and a later call tries again.
    if (m_lblMemeWhiteModeTop || !m_canvas.viewMainImageContainer())
        return;
    auto& container = *m_canvas.viewMainImageContainer();
    m_lblMemeWhiteModeTop = makeCaption("lblMemeWhiteModeTop");
    m_lblMemeWhiteModeTop->setTextColor(ui::DynamicColor(gfx::Color::black()));
    // The font sizes in this method equal the phone measures; applyMemeStyle sets the device's own
    // when a style is used in meme mode.
    m_lblMemeWhiteModeTop->setFont(namedFont("Arial-BoldMT", 22));
    container.addSubview(m_lblMemeWhiteModeTop);

    m_viewMemeBlackModeText = makeCaptionBox("viewMemeBlackModeText", m_lblMemeBlackModeTop,
        { "lblMemeBlackModeTop", "Times New Roman", 26 }, m_lblMemeBlackModeBottom,
        { "lblMemeBlackModeBottom", "Arial", 18 });
    container.addSubview(m_viewMemeBlackModeText);

    m_viewMemeQuote = makeCaptionBox("viewMemeQuote", m_lblMemeTextQuoteCaption,
        { "lblMemeTextQuoteCaption", "Times New Roman", 20 }, m_lblMemeTextQuoteAuthor,
        { "lblMemeTextQuoteAuthor", "Arial", 14 });
    // The quote box paints its half itself, so this style gives the container no colour.
    m_viewMemeQuote->setBackgroundColor(gfx::Color::black());
    container.addSubview(m_viewMemeQuote);

    m_lblMemeTBModeTop = makeCaption("lblMemeTBModeTop");
    m_lblMemeTBModeTop->setFont(namedFont("IMPACT", 40));
    m_lblMemeTBModeBottom = makeCaption("lblMemeTBModeBottom");
    m_lblMemeTBModeBottom->setFont(namedFont("IMPACT", 40));
    container.addSubview(m_lblMemeTBModeTop);
    container.addSubview(m_lblMemeTBModeBottom);

    for (auto* label : { m_lblMemeWhiteModeTop.get(), m_lblMemeBlackModeTop.get(), m_lblMemeBlackModeBottom.get(),
             m_lblMemeTextQuoteCaption.get(), m_lblMemeTextQuoteAuthor.get(), m_lblMemeTBModeTop.get(),
             m_lblMemeTBModeBottom.get() })
        addTapPair(*label, *this, clickMemeText);
}

// Resets the nib views first and then raises the measures of one style. Because the idle styles
// are left at zero, textAreas and layoutMemeViews can add measures up without asking which style
// is in force. Only the labels are emptied: mTopMemeText and mBottomMemeText keep the entered
// texts.
void LMMemeCaptions::applyMemeStyle()
{
    buildMemeOutlets();
    auto& l = m_layout;
    l.layoutMainImageViewRight = 0;
    l.layoutMainImageViewRightActive = true;
    m_lblMemeWhiteModeTop->setHidden(true);
    m_lblMemeWhiteModeTop->setText("");
    l.layoutMemeWhiteModeTopTextHeight = 0;
    l.layoutMemeWhiteModeTopTextLeading = 0;
    m_viewMemeBlackModeText->setHidden(true);
    m_lblMemeBlackModeTop->setText("");
    m_lblMemeBlackModeBottom->setText("");
    l.layoutMemeBlackModeViewHeight = 0;
    m_viewMemeQuote->setHidden(true);
    m_lblMemeTextQuoteCaption->setText("");
    m_lblMemeTextQuoteAuthor->setText("");
    l.layoutMemeQuoteViewWidthActive = false;
    for (auto* label : { m_lblMemeTBModeTop.get(), m_lblMemeTBModeBottom.get() }) {
        label->setHidden(true);
        label->setText("");
        // The colour is put back for these two only; the other nib captions keep the one they were
        // last given.
        label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    }
    l.layoutMemeTBModeTopTextHeight = 0;
    l.layoutMemeTBModeBottomTextHeight = 0;

    auto& container = *m_canvas.viewMainImageContainer();
    auto applyBorder = [&](const BorderStyle& border) {
        container.setBackgroundColor(border.background);
        l.layoutMemeWhiteModeTopTextLeading = byDevice(border.topTextLeading);
        l.layoutMemeWhiteModeTopTextHeight = byDevice(border.topTextHeight);
        // This measure serves both framed styles. Under the white border it is just a strip of 5
        // points (10 on a tablet), and the view of the black band stays hidden.
        l.layoutMemeBlackModeViewHeight = byDevice(border.bottomBandHeight);
        l.layoutMainImageViewRight = byDevice(border.imageInset);
        m_defaultMemeTopTextSize = byDevice(border.topTextSize);
    };
    // Other modes stop at the reset, so the nib views stay hidden and take no room.
    if (m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME) {
        switch (mMemeStyle) {
        case MEME_STYLE::_WHITE_BORDER:
            applyBorder(kWhiteBorder);
            // removeStyleCaptions recognises this radius by its value, so both places must use the
            // same constant.
            m_canvas.frameLayers().setBorderCornerRadius(byDevice(kWhiteBorderCornerRadius));
            m_canvas.imgView()->setClipsToBounds(true);
            m_lblMemeWhiteModeTop->setHidden(false);
            resize(m_lblMemeWhiteModeTop.get(), m_defaultMemeTopTextSize);
            break;
        case MEME_STYLE::_BLACK_BORDER:
            applyBorder(kBlackBorder);
            m_defaultMemeBottomTextSize = byDevice(18, 26);
            // The border sits on the photo's layer, which the reset above does not touch;
            // removeStyleCaptions takes it off again.
            m_canvas.imgView()->layer().setBorderWidth(1.5);
            m_canvas.imgView()->layer().setBorderColor(gfx::Color::white());
            m_viewMemeBlackModeText->setHidden(false);
            resize(m_lblMemeBlackModeTop.get(), m_defaultMemeTopTextSize);
            resize(m_lblMemeBlackModeBottom.get(), m_defaultMemeBottomTextSize);
            break;
        case MEME_STYLE::_QUOTE:
            // The quote takes the right half of the container, so the side inset is switched off
            // and layoutMemeViews cuts the photo's room to W / 2.
            l.layoutMainImageViewRightActive = false;
            l.layoutMemeQuoteViewWidthActive = true;
            m_defaultMemeTopTextSize = byDevice(20, 36);
            m_defaultMemeBottomTextSize = byDevice(14, 22);
            m_viewMemeQuote->setHidden(false);
            resize(m_lblMemeTextQuoteCaption.get(), m_defaultMemeTopTextSize);
            resize(m_lblMemeTextQuoteAuthor.get(), m_defaultMemeBottomTextSize);
            break;
        case MEME_STYLE::_TOP_BOTTOM: {
            container.setBackgroundColor(gfx::Color::black());
            l.layoutMemeTBModeTopTextHeight = byDevice(70, 90);
            l.layoutMemeTBModeBottomTextHeight = byDevice(70, 90);
            m_defaultMemeTopTextSize = byDevice(40, 50);
            m_defaultMemeBottomTextSize = byDevice(40, 50);
            // Both captions take the top label's face, so a different one set on the bottom label
            // is lost when the style is applied again.
            auto face = m_lblMemeTBModeTop->font().withSize(m_defaultMemeTopTextSize);
            m_lblMemeTBModeTop->setFont(face);
            m_lblMemeTBModeBottom->setFont(face);
            m_lblMemeTBModeTop->setHidden(false);
            m_lblMemeTBModeBottom->setHidden(false);
            break;
        }
        default:
            break;
        }
        // Puts the entered texts back on the labels that the reset emptied.
        refreshMemeTexts();
    }
    // Needed for the other modes, which skip refreshMemeTexts and the layout it ends with.
    layoutMemeViews();
    container.layoutIfNeeded();
}

std::pair<double, double> LMMemeCaptions::textAreas() const
{
    // On a phone the white border gives 8 and 50 + 5 = 55, the black border 20 and 20 + 90 = 110,
    // and the top-bottom bars 0 and 140. A quote adds nothing here, as changeMemeStyle doubles the
    // width for it.
    const auto& l = m_layout;
    return { l.layoutMemeWhiteModeTopTextLeading,
        l.layoutMemeTBModeTopTextHeight + l.layoutMemeTBModeBottomTextHeight + l.layoutMemeWhiteModeTopTextHeight
            + l.layoutMemeBlackModeViewHeight };
}

void LMMemeCaptions::changeMemeStyle(MEME_STYLE style)
{
    bool meme = m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME;
    // Choosing the same style again only makes sure that its captions exist and are shown.
    if (style != mMemeStyle) {
        // Runs while mMemeStyle still names the old style, because it switches on that value to
        // know what to undo.
        removeStyleCaptions();
        mMemeStyle = style;
        applyMemeStyle();
        // The container holds the photo, at the size it is shown at (what lies on it keeps its place), and the
        // new style's text areas around it.
        if (auto& container = m_canvas.viewMainImageContainer(); meme && container) {
            // applyMemeStyle has just fitted the photo into the old bounds with the new measures,
            // and that size is kept. On a phone, a 300 by 200 container filled by a 3:2 photo
            // leaves the white border a room of 284 by 145; the photo becomes 217.5 by 145 and the
            // container 233.5 by 200.
            auto photo = m_canvas.imgView()->bounds().size;
            auto [side, text] = textAreas();
            // A quote stands beside the photo in an equal half, hence twice the width.
            double width = photo.width * (mMemeStyle == MEME_STYLE::_QUOTE ? 2 : 1) + 2 * side;
            container->setBounds({ 0, 0, width, photo.height + text });
            // The caption limits and the keep-calm block follow the container's height, so they
            // are worked out again for the new bounds.
            relayoutMemeViews();
        }
    }
    // Comes last, so that labels made now are measured against the container's final bounds.
    addStyleCaptions(meme);
}

// What the style in force drew beside the nib views, which applyMemeStyle resets itself.
void LMMemeCaptions::removeStyleCaptions()
{
    bool meme = m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME;
    auto& container = m_canvas.viewMainImageContainer();
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        // Hidden and not removed, so the labels keep their fonts and colours for a return to this
        // style.
        for (auto* label : { m_lblTopMeme.get(), m_lblBottomMeme.get() }) {
            if (label)
                label->setHidden(true);
        }
        break;
    case MEME_STYLE::_KEEP_CALM:
        // Only a meme of this style shows its caption in the block; elsewhere the block is a text of its own.
        if (meme && m_keepCalmView) {
            m_keepCalmView->setHidden(true);
            // Clears the stored text along with the label, so the meme's caption does not stay
            // behind in keepCalmText.
            setKeepCalmText({});
        }
        break;
    case MEME_STYLE::_BLACK_LINE:
        if (m_lblMemeBlackLine) {
            // The line is dropped whole, so its place and font are lost and the next one starts in
            // the middle of the photo again.
            m_lblMemeBlackLine->removeFromSuperview();
            m_lblMemeBlackLine = nullptr;
        }
        break;
    case MEME_STYLE::_WHITE_BORDER:
        // Only the radius that this style sets is undone; any other value is left as it is.
        if (meme && m_canvas.frameLayers().borderCornerRadius() == byDevice(kWhiteBorderCornerRadius))
            m_canvas.frameLayers().setBorderCornerRadius(0);
        break;
    case MEME_STYLE::_BLACK_BORDER:
        if (meme)
            m_canvas.imgView()->layer().setBorderWidth(0);
        break;
    default:
        break;
    }
    // The framed styles and the top-bottom bars colour the container around the photo.
    if (meme && container)
        container->setBackgroundColor(gfx::Color::clear());
}

void LMMemeCaptions::layoutMemeViews()
{
    if (!m_canvas.viewMainImageContainer())
        return;
    auto box = m_canvas.viewMainImageContainer()->bounds();
    double W = box.width();
    double H = box.height();
    const auto& l = m_layout;
    // Other modes leave the photo's frame alone and only place the standard captions further down.
    if (m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME && m_lblMemeWhiteModeTop) {
        double side = l.layoutMainImageViewRightActive ? l.layoutMainImageViewRight : 0;
        double quoteWidth = l.layoutMemeQuoteViewWidthActive ? W / 2 : 0;
        double top = l.layoutMemeWhiteModeTopTextHeight + l.layoutMemeTBModeTopTextHeight;
        double bottom = l.layoutMemeBlackModeViewHeight + l.layoutMemeTBModeBottomTextHeight;
        // The photo keeps its aspect inside what the bands leave; the container's colour fills the rest.
        gfx::Rect room { side, top, std::max(0.0, W - 2 * side - quoteWidth), std::max(0.0, H - top - bottom) };
        gfx::Rect photo = room;
        double widthReal = m_canvas.widthReal();
        double heightReal = m_canvas.heightReal();
        // Scaled by the tighter side and centred: a 4000 by 3000 photo in a room of 300 by 200
        // takes min(0.075, 0.0667), so it is 266.7 by 200 and starts 16.7 points in. Without known
        // real sizes it fills the room.
        if (widthReal > 0 && heightReal > 0 && room.width() > 0 && room.height() > 0) {
            double scale = std::min(room.width() / widthReal, room.height() / heightReal);
            double w = widthReal * scale;
            double h = heightReal * scale;
            photo = { room.origin.x + (room.width() - w) / 2, room.origin.y + (room.height() - h) / 2, w, h };
        }
        m_canvas.imgView()->setFrame(photo);
        m_lblMemeWhiteModeTop->setFrame({ l.layoutMemeWhiteModeTopTextLeading, 0,
            std::max(0.0, W - 2 * l.layoutMemeWhiteModeTopTextLeading), l.layoutMemeWhiteModeTopTextHeight });
        // The first caption takes the upper 60 per cent of the band and the second the rest, so 90
        // points split into 54 and 36. Their frames are relative to the band's view, not to the
        // container.
        double band = l.layoutMemeBlackModeViewHeight;
        m_viewMemeBlackModeText->setFrame({ side, H - band, std::max(0.0, W - 2 * side), band });
        m_lblMemeBlackModeTop->setFrame({ 0, 0, std::max(0.0, W - 2 * side), band * 0.6 });
        m_lblMemeBlackModeBottom->setFrame({ 0, band * 0.6, std::max(0.0, W - 2 * side), band * 0.4 });
        // Outside the quote style quoteWidth is 0, and the max calls below keep 0 - 24 from
        // becoming a negative width.
        m_viewMemeQuote->setFrame({ W - quoteWidth, 0, quoteWidth, H });
        m_lblMemeTextQuoteCaption->setFrame({ 12, 0, std::max(0.0, quoteWidth - 24), H * 0.75 });
        m_lblMemeTextQuoteAuthor->setFrame({ 12, H * 0.75, std::max(0.0, quoteWidth - 24), H * 0.25 });
        m_lblMemeTBModeTop->setFrame({ 0, 0, W, l.layoutMemeTBModeTopTextHeight });
        m_lblMemeTBModeBottom->setFrame(
            { 0, H - l.layoutMemeTBModeBottomTextHeight, W, l.layoutMemeTBModeBottomTextHeight });
    }
    // Standard captions: 5 points in from the edges, as high as their text up to the limit.
    auto captionHeight = [&](ui::Label& label, double limit) {
        text::TextAttributes attributes;
        attributes.font = label.font();
        auto shown = label.attributedText();
        // An empty caption is measured as a space in the label's font, so it keeps the height of a
        // line and can still be tapped.
        if (shown.length() == 0)
            shown = text::AttributedString(" ", attributes);
        auto measured = text::TextLayout::boundingRect(shown, { W, limit });
        // Rounded up so that a fraction does not clip the last line, but held to the limit: 92.3
        // becomes 93.
        return std::min(limit, std::ceil(measured.height()));
    };
    if (m_lblTopMeme)
        m_lblTopMeme->setFrame({ 0, 5, W, captionHeight(*m_lblTopMeme, l.layoutTopMemeTextHeight) });
    if (m_lblBottomMeme) {
        double height = captionHeight(*m_lblBottomMeme, l.layoutBottomMemeTextHeight);
        // Anchored to the lower edge, so more text grows upwards: with H = 700 and a height of 93
        // the caption starts at 602.
        m_lblBottomMeme->setFrame({ 0, H - 5 - height, W, height });
    }
}

// Call this after the container's bounds change; layoutMemeViews alone would keep the limits of
// the old height.
void LMMemeCaptions::relayoutMemeViews()
{
    if (!m_canvas.viewMainImageContainer())
        return;
    auto container = m_canvas.viewMainImageContainer()->bounds();
    double h = container.height();
    if (m_lblTopMeme)
        m_layout.layoutTopMemeTextHeight = h / 7 * 3;
    if (m_lblBottomMeme)
        m_layout.layoutBottomMemeTextHeight = h / 7 * 3;
    if (m_keepCalmView) {
        // The block covers the whole container again, so an offset from dragging it is dropped.
        m_keepCalmView->setFrame(container);
        layoutKeepCalmView(h / 7);
    }
    layoutMemeViews();
}

void LMMemeCaptions::setMemeTextSizes(double top, double bottom)
{
    auto [topLabel, bottomLabel] = captionViews(true);
    resize(topLabel, top);
    resize(bottomLabel, bottom);
    // layoutMemeViews does not place the black line, so it is fitted separately.
    if (mMemeStyle == MEME_STYLE::_BLACK_LINE)
        fitBlackLineHeight();
    layoutMemeViews();
}

void LMMemeCaptions::setMemeTextFont(const std::optional<text::Font>& top, const std::optional<text::Font>& bottom)
{
    auto [topLabel, bottomLabel] = captionViews(true);
    // A missing font is handed on to the label, not skipped.
    if (topLabel)
        topLabel->setFont(top);
    if (bottomLabel)
        bottomLabel->setFont(bottom);
    if (mMemeStyle == MEME_STYLE::_BLACK_LINE)
        fitBlackLineHeight();
    layoutMemeViews();
}

std::pair<gfx::Rect, gfx::Rect> LMMemeCaptions::memeTextFrames() const
{
    auto frameOf = [](const Ref<ui::Label>& label) { return label ? label->frame() : gfx::Rect {}; };
    // Captions in a box have frames relative to that box, so they are converted to the container's
    // coordinates, in which the labels lying directly on it already are.
    auto inContainer = [this](const Ref<ui::Label>& label) {
        if (!label || !label->superview())
            return gfx::Rect {};
        return label->superview()->convertRectToView(label->frame(), m_canvas.viewMainImageContainer().get());
    };
    switch (mMemeStyle) {
    case MEME_STYLE::_STANDARD:
        return { frameOf(m_lblTopMeme), frameOf(m_lblBottomMeme) };
    case MEME_STYLE::_WHITE_BORDER:
        return { frameOf(m_lblMemeWhiteModeTop), {} };
    case MEME_STYLE::_BLACK_BORDER:
        return { inContainer(m_lblMemeBlackModeTop), inContainer(m_lblMemeBlackModeBottom) };
    case MEME_STYLE::_BLACK_LINE:
        // Relative to the photo, the line's superview, and not to the container.
        return { frameOf(m_lblMemeBlackLine), {} };
    case MEME_STYLE::_QUOTE:
        return { inContainer(m_lblMemeTextQuoteCaption), inContainer(m_lblMemeTextQuoteAuthor) };
    case MEME_STYLE::_TOP_BOTTOM:
        return { frameOf(m_lblMemeTBModeTop), frameOf(m_lblMemeTBModeBottom) };
    default:
        return {};
    }
}

// The keep-calm block.

void LMMemeCaptions::addKeepCalmView()
{
    auto& container = m_canvas.viewMainImageContainer();
    if (m_keepCalmView || !container)
        return;
    auto block = controls::LMDraggableView::create(container->bounds());
    block->setAccessibilityIdentifier("keepCalmView");
    block->enableMoveRestriction = false;
    // Must be set before layoutKeepCalmView is called, which does nothing without it.
    m_keepCalmView = block;
    m_keepCalmImgView = ui::ImageView::create(gfx::Rect { 0, 0, 10, 10 });
    m_keepCalmImgView->setAccessibilityIdentifier("keepCalmImgView");
    m_keepCalmImgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_keepCalmImgView->setBackgroundColor(gfx::Color::clear());
    block->addSubview(m_keepCalmImgView);
    m_lblKeepCalm = makeCaption("lblKeepCalm");
    m_lblKeepCalm->setBackgroundColor(gfx::Color::clear());
    block->addSubview(m_lblKeepCalm);
    double h = block->bounds().height();
    bool meme = m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME;
    // A meme starts with a margin of 30 points, other modes with a seventh of the height.
    // relayoutMemeViews uses the seventh in both.
    layoutKeepCalmView(meme ? 30 : h / 7);
    container->addSubview(block);
    if (!meme) {
        block->setHidden(true);
        // Outside meme mode the block has a text and a dialog of its own; in a meme it shows the
        // top caption, so a tap opens the meme text dialog.
        addTapPair(*m_lblKeepCalm, *this, [](LMMemeCaptions& captions) { captions.selectKeepCalm(); });
    } else {
        addTapPair(*m_lblKeepCalm, *this, clickMemeText);
    }
}

void LMMemeCaptions::layoutKeepCalmView(double t)
{
    if (!m_keepCalmView)
        return;
    double w = m_keepCalmView->bounds().width();
    double h = m_keepCalmView->bounds().height();
    // With a block 700 high and t = 100, rest is 500: the picture gets 315 and the label 185 at y
    // 415.
    double rest = h - 2 * t;
    gfx::Rect picture { 0, t, w, rest * 0.63 };
    m_keepCalmImgView->setFrame(picture);
    // The picture is read and drawn again at each layout, so it matches the new size instead of
    // being stretched.
    m_keepCalmImgView->setImage(keepCalmPicture(picture.size));
    m_lblKeepCalm->setFrame({ 0, t + rest * 0.63, w, rest * 0.37 });
    // A third of the label's height less 5 points, which is 56.7 for a label of 185. The floor of
    // 1 covers blocks too low for that: rest = 30 would give -1.3.
    m_lblKeepCalm->setFont(namedFont("Arial-BoldMT", std::max(1.0, rest * 0.37 / 3 - 5)));
}

// The black line.

void LMMemeCaptions::addBlackLineLabel()
{
    auto& photo = m_canvas.imgView();
    if (!photo)
        return;
    double w = photo->bounds().width();
    double h = photo->bounds().height();
    m_lblMemeBlackLine = makeCaption("lblMemeBlackLine");
    // Starts in the middle, at y 85 on a photo 200 high. The height of 30 holds until
    // fitBlackLineHeight measures the text.
    m_lblMemeBlackLine->setFrame({ 0, (h - 30) * 0.5, w, 30 });
    m_lblMemeBlackLine->setBackgroundColor(gfx::Color { 0, 0, 0, 0.6 });
    m_lblMemeBlackLine->setFont(namedFont("Arial", byDevice(17, 25)));
    m_lblMemeBlackLine->setAdjustsFontSizeToFitWidth(true);
    // As a child of the photo the line moves with it, and moveBlackLine can take the photo's
    // height as its range.
    photo->addSubview(m_lblMemeBlackLine);
    addTapPair(*m_lblMemeBlackLine, *this, clickMemeText);
    auto pan = ui::PanGestureRecognizer::create();
    pan->addTarget(this, [this](ui::GestureRecognizer& recognizer) { moveBlackLine(recognizer); });
    m_lblMemeBlackLine->addGestureRecognizer(pan);
}

void LMMemeCaptions::fitBlackLineHeight()
{
    if (!m_lblMemeBlackLine)
        return;
    auto& line = *m_lblMemeBlackLine;
    // The 16 points are room around the text and all that an empty line keeps. Text measured at
    // 19.2 gives 20 + 16 = 36.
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
    // The origin stays, so a taller line grows downwards from where it was dragged to.
    line.setFrame({ frame.origin.x, frame.origin.y, frame.width(), height });
}

void LMMemeCaptions::moveBlackLine(ui::GestureRecognizer& recognizer)
{
    auto* superview = m_lblMemeBlackLine ? m_lblMemeBlackLine->superview() : nullptr;
    auto point = recognizer.location(superview);
    if (recognizer.state() == ui::GestureRecognizerState::Began) {
        // The pan begins some points after the finger went down: count from where it went down, so the line
        // keeps its offset to the finger.
        if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer))
            point = point - pan->translation(superview);
        // Taken in the photo's coordinates, which stay still while the line moves under the
        // finger.
        beginningPoint = point;
        beginningCenter = m_lblMemeBlackLine ? m_lblMemeBlackLine->center() : gfx::Point {};
        return;
    }
    // The end of the drag needs no step of its own; the line stays at the last place accepted.
    if (recognizer.state() != ui::GestureRecognizerState::Changed || !m_lblMemeBlackLine)
        return;
    // Counted from the start of the drag and not from the last event, so refused moves do not
    // build up an offset to the finger.
    double y = beginningCenter.y + (point.y - beginningPoint.y);
    double half = m_lblMemeBlackLine->bounds().height() / 2;
    // A move that would touch or cross the photo's edge is refused and the line stays where it is,
    // without snapping to the edge. On a photo of 200 a line of 30 can have its centre above 15
    // and below 185.
    if (superview && (y - half <= 0 || y + half >= superview->bounds().height()))
        y = m_lblMemeBlackLine->center().y;
    // x is the one from the start of the drag, so the line moves only up and down.
    m_lblMemeBlackLine->setCenter({ beginningCenter.x, y });
}
