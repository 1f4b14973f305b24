/*
 * Builds and updates the canvas's text object: its text, fill, outline, background plate, shadow,
 * curved form and animation. Two views draw each form of the text, one visible and one black that
 * serves as the mask of the fill image, so both must get the same text, font and frame. Changes to
 * text or fill pass through updateText, which rewrites both labels and, in curve mode, hands the
 * joined line to the arc views and calls setCurveAngle. Geometry runs both ways: fitFrameToText
 * sizes the object from its text, and layoutTextContent sizes the content view and text views from
 * the object's bounds. Handles take up globalInset on each side, added in the first direction and
 * taken off in the second.
 */
#include "text/LMTextObjectView.h"

#include <cmath>
#include <limits>

#include "controls/UIViewExtensions.h"
#include "editor/LMAnimatedContent.h"
#include "editor/ViewGeometry.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "shell/HexColor.h"
#include "text/ArcTextView.h"
#include "text/ZZYLabel.h"

using ui::AutoresizingMask;

namespace {

// Arial may be missing, in which case the system font stands in at the same size.
text::Font defaultTextFont()
{
    double size = ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad ? 75 : 35;
    return text::Font::named("Arial", size).value_or(text::Font::systemFont(size));
}

// The visible label and the mask label are both made here. They must wrap and shrink alike, or the
// fill image would be cut out beside the outline it belongs to.
Ref<ZZYLabel> makeTextLabel(gfx::Rect frame, const text::Font& font, text::TextAlignment alignment)
{
    auto label = ZZYLabel::create(frame);
    label->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    label->setFont(font);
    label->setBackgroundColor(gfx::Color::clear());
    // Zero means no limit on the number of lines.
    label->setNumberOfLines(0);
    label->setTextAlignment(alignment);
    label->setLineBreakMode(text::LineBreakMode::TruncatingHead);
    label->adjustMinimumFontSize = 5;
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

// The one line an arc carries: the lines of the text in order, a space between them where none stands, so the
// last word of a line and the first of the next stay two words.
std::string curvedLine(const std::string& text)
{
    std::string line;
    // The break is remembered rather than written at once, so several breaks in a row give one
    // space and breaks at the start or end of the text give none: "\na\n\nb\n" becomes "a b".
    bool brokeHere = false;
    for (char c : text) {
        if (c == '\n') {
            brokeHere = true;
            continue;
        }
        if (brokeHere && !line.empty() && line.back() != ' ' && c != ' ')
            line += ' ';
        brokeHere = false;
        line += c;
    }
    return line;
}

} // namespace

// The match is exact and case-sensitive, so "Right" or an empty name also gives left.
text::TextAlignment textAlignmentFromName(std::string_view name)
{
    if (name == "right")
        return text::TextAlignment::Right;
    if (name == "center")
        return text::TextAlignment::Center;
    return text::TextAlignment::Left;
}

// Set-up runs after the constructor because initWithFrame calls weak_from_this, which needs an
// owning Ref to exist already.
Ref<LMTextObjectView> LMTextObjectView::create(gfx::Rect frame)
{
    return setUpAfterMaking(Ref<LMTextObjectView>(new LMTextObjectView(frame)), &LMTextObjectView::initWithFrame);
}

// The plate colour is set in advance but stays unseen until setEnableBackground(true), since the
// plate itself starts clear.
LMTextObjectView::LMTextObjectView(gfx::Rect frame)
    : LMObjectView(frame)
    , _textBackgroundColor(shell::colorFromHexString("#53D6FB"))
{
}

LMTextObjectView::~LMTextObjectView() = default;

// The size is a starting value; layoutTextContent sets the real frame from the bounds.
void LMTextObjectView::setupContentView()
{
    addContentView({ 0, 0, 2 * globalInset, 2 * globalInset }, gfx::Color::clear(), false);
}

// The views must exist before the update calls at the end: updateFill touches the fill image view,
// its container and both labels without checking them for null.
void LMTextObjectView::initWithFrame()
{
    LMObjectView::initWithFrame();
    setObjectViewType(LMObjectViewType::text);
    setHasContentInset(true);
    _text = "";
    m_textAlignment = text::TextAlignment::Center;
    // Shares of the content's width and height in the order top, left, bottom, right, as
    // layoutTextContent reads them. Zeros leave the text the whole area.
    m_insetsForBubble = std::vector<float> { 0, 0, 0, 0 };

    m_backgroundView = ui::View::create(bounds().insetBy(globalInset + 0.5, globalInset + 0.5));
    m_backgroundView->setBackgroundColor(gfx::Color::clear());
    m_backgroundView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // Index 0 puts the plate behind the text and the handles.
    insertSubview(m_backgroundView, 0);

    auto font = defaultTextFont();
    gfx::Size contentSize
        = contentView() ? contentView()->bounds().size : gfx::Size { 2 * globalInset, 2 * globalInset };
    gfx::Rect contentRect { 0, 0, contentSize.width, contentSize.height };

    m_lblOutlineText = makeTextLabel(contentRect, font, m_textAlignment);
    m_lblOutlineText->setTextColor(ui::DynamicColor(gfx::Color::clear()));
    m_lblOutlineText->setUserInteractionEnabled(true);
    m_lblOutlineText->setAccessibilityIdentifier("lblOutlineText");
    contentView()->addSubview(m_lblOutlineText);

    m_curveOutlineTextView = ArcTextView::create(contentRect);
    m_curveOutlineTextView->setBackgroundColor(gfx::Color::clear());
    m_curveOutlineTextView->setTextFont(font);
    m_curveOutlineTextView->setHidden(true);
    contentView()->addSubview(m_curveOutlineTextView);

    m_fillContainerView = ui::View::create(contentRect);
    m_fillContainerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    m_fillImageView = ui::ImageView::create(m_fillContainerView->bounds());
    m_fillImageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    m_fillImageView->setBackgroundColor(gfx::Color::clear());
    m_fillImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_fillImageView->setClipsToBounds(true);
    m_fillContainerView->addSubview(m_fillImageView);
    // This label gets no superview here; updateFill installs it as the container's mask.
    // layoutTextContent therefore sets its frame by hand.
    m_lblMaskText = makeTextLabel(m_fillContainerView->bounds(), font, m_textAlignment);
    m_lblMaskText->setTextColor(ui::DynamicColor(gfx::Color::black()));
    m_lblMaskText->setUserInteractionEnabled(false);
    contentView()->addSubview(m_fillContainerView);

    // Like the mask label, this view is used as a mask and is not added to the content view.
    curveMaskTextView = ArcTextView::create(contentRect);
    curveMaskTextView->setBackgroundColor(gfx::Color::clear());
    curveMaskTextView->setTextFont(font);
    m_isCurveMode = false;

    setupHandlesAndGestures(false);
    // A single tap on a selected text asks for editing instead of deselecting; two taps always do.
    if (contentTapGesture())
        removeGestureRecognizer(*contentTapGesture());
    // The recognizers belong to this view and its content view, so a strong reference in their
    // callbacks would form a cycle and keep the object alive.
    WeakRef<ui::View> weak = weak_from_this();
    setContentTapGesture(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMTextObjectView&>(*view).contentTappedOnText(recognizer);
    }));
    addGestureRecognizer(contentTapGesture());
    auto doubleTap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMTextObjectView&>(*view).contentDoubleTapped(recognizer);
    });
    doubleTap->setNumberOfTapsRequired(2);
    contentView()->addGestureRecognizer(doubleTap);
    setEnableMoveRestriction(false);

    _outlineColor = gfx::Color::black();
    updateOutline();
    m_fillColor = gfx::Color::black();
    m_fillImage = nullptr;
    m_fillImageUrl.reset();
    updateFill();
    _bubbleColor = gfx::Color::white();
    updateBubbleImage();
    hideAllHandleViews();
}

// Returns a reference, so a missing text needs a static empty string that outlives the call.
const std::string& LMTextObjectView::text() const
{
    static const std::string kEmpty;
    return _text ? *_text : kEmpty;
}

// The first text that is not empty fits the frame to itself. An empty text leaves m_isInitial set,
// so the fit waits for real text; afterwards updateText adjusts the existing frame instead.
void LMTextObjectView::setText(std::optional<std::string> value)
{
    _text = std::move(value);
    updateText(true);
    if (m_isTextOrBubble && m_isInitial && _text && !_text->empty()) {
        m_isInitial = false;
        fitFrameToText();
    }
}

std::optional<text::Font> LMTextObjectView::font() const
{
    if (!m_lblOutlineText)
        return std::nullopt;
    return m_lblOutlineText->font();
}

// Changes the outline label alone. The mask label and the arc views take the font over at the next
// updateText.
void LMTextObjectView::setFont(std::optional<text::Font> font)
{
    if (m_lblOutlineText)
        m_lblOutlineText->setFont(std::move(font));
}

// Keeps the current point size and exchanges the typeface, then brings the mask and the frame into
// line through updateText.
void LMTextObjectView::setFontName(const std::optional<std::string>& name)
{
    if (!name || !m_lblOutlineText)
        return;
    auto font = text::Font::named(*name, m_lblOutlineText->font().pointSize());
    m_lblOutlineText->setFont(font);
    updateText(true);
}

// Rewrites every text view from the stored style values. The outline label's font is the source
// for all of them. With refit, a bubble keeps its frame and fits the fonts, while a flat text box
// keeps its font and fits the frame; changes of look alone pass false.
void LMTextObjectView::updateText(bool refit)
{
    if (!m_lblOutlineText)
        return;
    text::TextAttributes attributes;
    attributes.font = m_lblOutlineText->font();
    if (m_underlineEnabled)
        attributes.underlineStyle = text::UnderlineStyle::Single;
    // Line height, alignment and letter spacing apply to text boxes; a bubble's text gets font,
    // underline and colour.
    if (m_isTextOrBubble) {
        text::ParagraphStyle style;
        style.lineHeightMultiple = _lineHeightScale;
        style.alignment = m_textAlignment;
        attributes.paragraphStyle = style;
        if (_letterSpacing != 0)
            attributes.kern = _letterSpacing;
    }
    attributes.foregroundColor = m_fillColor.value_or(gfx::Color::clear());
    const std::string& value = text();
    m_lblOutlineText->setAttributedText(text::AttributedString(value, attributes));
    // A mask works by its opacity, so the mask text is solid black whatever the fill is. The other
    // attributes stay the same to keep the glyphs aligned.
    attributes.foregroundColor = gfx::Color::black();
    m_lblMaskText->setAttributedText(text::AttributedString(value, attributes));

    if (refit) {
        if (!m_isTextOrBubble) {
            refitFonts();
        } else if (!m_isCurveMode) {
            // A word wider than the frame would be broken between its letters: the frame widens about its
            // centre to the widest word, so the text wraps only at its spaces.
            auto rect = bounds();
            double width = std::max(rect.width(), std::ceil(widestWordWidth(value, attributes)) + 2 * globalInset);
            // The label still has its old width, so the growth is added before measuring. With
            // globalInset 10, a bounds width of 100, a label of 80 and a widest word of 89.2, the
            // new width is 90 + 20 = 110 and the text is measured at 80 + 10 = 90.
            auto measured = text::TextLayout::boundingRect(m_lblOutlineText->attributedText(),
                { m_lblOutlineText->bounds().width() + (width - rect.width()), m_superViewSize.height }, true);
            // The width can only grow here, while the height follows the text both ways down to
            // minSelfHeight.
            setBounds(
                { rect.minX(), rect.minY(), width, std::max(measured.height() + 2 * globalInset, minSelfHeight) });
            layoutTextContent();
            // The height changed about the centre: the handles above and below go with the edges.
            updateOuterHandlePositions();
        }
    }
    if (m_isCurveMode) {
        std::string line = curvedLine(value);
        auto font = m_lblOutlineText->font();
        m_curveOutlineTextView->setTextFont(font);
        m_curveOutlineTextView->setText(line);
        m_curveOutlineTextView->setTextColor(m_fillColor.value_or(gfx::Color::clear()));
        curveMaskTextView->setTextFont(font);
        curveMaskTextView->setText(line);
        curveMaskTextView->setTextColor(gfx::Color::black());
        setCurveAngle(m_curveAngle);
    }
    m_lblOutlineText->setNeedsDisplay();
    m_lblMaskText->setNeedsDisplay();
}

// Measures each word with no width limit, so the result is its unbroken width. An empty text gives
// 0.
double LMTextObjectView::widestWordWidth(const std::string& value, const text::TextAttributes& attributes)
{
    constexpr double kUnbounded = 1e7;
    double widest = 0;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find_first_of(" \t\n", start);
        if (end == std::string::npos)
            end = value.size();
        // Neighbouring separators give empty words, which are skipped: in "ab  cd" the slices are
        // 0 to 2, 3 to 3 and 4 to 6.
        if (end > start) {
            text::AttributedString word(std::string_view(value).substr(start, end - start), attributes);
            widest = std::max(widest, text::TextLayout::boundingRect(word, { kUnbounded, kUnbounded }).width());
        }
        start = end + 1;
    }
    return widest;
}

// The fonts are saved before anything changes, and layout is forced before refitting because the
// labels must have their enlarged size when the fitting font is worked out.
void LMTextObjectView::didResizeForExport()
{
    if (m_lblMaskText && m_lblOutlineText)
        fontsBeforeExport = { m_lblMaskText->font(), m_lblOutlineText->font() };
    setNeedsLayout();
    layoutIfNeeded();
    refitFonts();
}

// Layout comes first, then the saved fonts, in the same mask-then-outline order in which they were
// stored. With nothing saved, the fonts are fitted to the restored size.
void LMTextObjectView::didRestoreAfterExport()
{
    setNeedsLayout();
    layoutIfNeeded();
    if (fontsBeforeExport && m_lblMaskText && m_lblOutlineText) {
        m_lblMaskText->setFont(fontsBeforeExport->first);
        m_lblOutlineText->setFont(fontsBeforeExport->second);
    } else {
        refitFonts();
    }
    // Cleared so that a later restore cannot bring back fonts from an earlier export.
    fontsBeforeExport.reset();
}

void LMTextObjectView::refitFonts()
{
    if (m_lblMaskText)
        m_lblMaskText->setFont(m_lblMaskText->fittingFont());
    if (m_lblOutlineText)
        m_lblOutlineText->setFont(m_lblOutlineText->fittingFont());
}

// Shows the stored outline values where the current form draws them: the bubble image, the arc
// view or the outline label.
void LMTextObjectView::updateOutline()
{
    if (!m_isTextOrBubble) {
        updateBubbleImage();
        return;
    }
    if (m_isCurveMode) {
        m_curveOutlineTextView->setOutline(_outlineColor, _outlineWidth);
        layoutCurvedText(m_curveAngle);
        return;
    }
    if (m_lblOutlineText) {
        m_lblOutlineText->outlineColor = _outlineColor;
        m_lblOutlineText->outlineWidth = _outlineWidth;
        m_lblOutlineText->setNeedsDisplay();
    }
}

// An image takes precedence over a colour: the colour is dropped, updateText then draws the
// visible text with a clear fill, and the image shows through the mask. To return to a colour,
// clear the image before calling this, or the new colour is lost.
void LMTextObjectView::updateFill()
{
    m_fillImageView->setImage(m_fillImage);
    if (m_fillImage) {
        m_fillColor.reset();
        // The mask depends on the curve mode, so setCurveAngle calls this again whenever the mode
        // changes.
        m_fillContainerView->setMask(m_isCurveMode ? Ref<ui::View>(curveMaskTextView) : Ref<ui::View>(m_lblMaskText));
    } else {
        m_fillContainerView->setMask(nullptr);
    }
    updateText(false);
}

// Turning the plate off leaves the stored colour alone, so turning it on again brings the same
// colour back.
void LMTextObjectView::setEnableBackground(bool enabled)
{
    _enableBackground = enabled;
    m_backgroundView->setBackgroundColor(enabled ? _textBackgroundColor : gfx::Color::clear());
}

void LMTextObjectView::setTextBackgroundColor(std::optional<gfx::Color> color)
{
    _textBackgroundColor = color;
    m_backgroundView->setBackgroundColor(_enableBackground ? color : gfx::Color::clear());
}

void LMTextObjectView::setBackgroundCornerRadius(double radius)
{
    _textBackgroundCornerRadius = radius;
    controls::UIViewExtensions::setLayerCornerRadius(*m_backgroundView, radius);
}

// The shadow belongs to the bubble image in a bubble and to the content view in a text box, so the
// colour goes to the layer that casts it.
void LMTextObjectView::setShadowColor(gfx::Color color)
{
    _shadowColor = color;
    if (!m_isTextOrBubble && m_bubbleImageView)
        m_bubbleImageView->layer().setShadowColor(color);
    else if (m_isTextOrBubble && contentView())
        contentView()->layer().setShadowColor(color);
}

// The value is kept even while the shadow is off; the layer gets 0 until updateShadow finds a
// distance other than zero and applies it.
void LMTextObjectView::setShadowOpacity(double opacity)
{
    _shadowOpacity = opacity;
    if (contentView())
        contentView()->layer().setShadowOpacity(m_enableShadow ? static_cast<float>(opacity) : 0);
}

void LMTextObjectView::setShadowRadius(double radius)
{
    _shadowRadius = radius;
    if (contentView())
        contentView()->layer().setShadowRadius(radius);
}

// The distance doubles as the on/off switch, and m_enableShadow is derived from it here. A
// bubble's shadow falls at a fixed 45 degrees with opacity 0.7, so a distance of 10 gives an
// offset of about (7.07, 7.07); a text box uses the stored angle, in radians, and the stored
// opacity.
void LMTextObjectView::updateShadow()
{
    double distance = _shadowDistance;
    m_enableShadow = distance != 0;
    ui::Layer* layer = nullptr;
    if (!m_isTextOrBubble && m_bubbleImageView)
        layer = &m_bubbleImageView->layer();
    else if (m_isTextOrBubble && contentView())
        layer = &contentView()->layer();
    if (!layer)
        return;
    if (!m_enableShadow) {
        layer->setShadowOffset({ 0, 0 });
        layer->setShadowOpacity(0);
    } else if (!m_isTextOrBubble) {
        layer->setShadowOffset({ distance * std::cos(M_PI / 4), distance * std::sin(M_PI / 4) });
        layer->setShadowOpacity(0.7);
    } else {
        layer->setShadowOffset({ distance * std::cos(_shadowAngle), distance * std::sin(_shadowAngle) });
        layer->setShadowOpacity(_shadowOpacity);
    }
}

// The content view's alpha is the only store of this value. The background plate lies outside that
// view and does not fade with it.
double LMTextObjectView::opacity() const
{
    return contentView() ? contentView()->alpha() : 1.0;
}

void LMTextObjectView::setOpacity(double alpha)
{
    if (contentView())
        contentView()->setAlpha(alpha);
}

// In curve mode this is the arc view's present size, so layoutCurvedText must have run first. Flat
// text is measured wrapped at the width of m_superViewSize, which must therefore be set
// beforehand.
gfx::Size LMTextObjectView::textContentSize() const
{
    if (m_isCurveMode)
        return m_curveOutlineTextView ? m_curveOutlineTextView->bounds().size : gfx::Size {};
    if (!m_lblOutlineText)
        return {};
    auto measured = text::TextLayout::boundingRect(
        m_lblOutlineText->attributedText(), { m_superViewSize.width, std::numeric_limits<double>::max() });
    return measured.size;
}

// Resizes about the centre: setFrame grows the object from its top-left corner, so the centre is
// put back afterwards.
void LMTextObjectView::fitFrameToText()
{
    auto size = textContentSize();
    auto keptCenter = center();
    auto keptTransform = transform();
    // The frame of a turned or scaled view is its bounding box and cannot be used to set its size,
    // so the transform is lifted for the resize and restored last.
    setTransform({});
    auto origin = frame().origin;
    setFrame({ origin.x, origin.y, std::max(size.width + 2 * globalInset, minSelfWidth),
        std::max(size.height + 2 * globalInset, minSelfHeight) });
    setCenter(keptCenter);
    setTransform(keptTransform);
    layoutTextContent();
}

void LMTextObjectView::layoutTextContent()
{
    double g = globalInset;
    double width = bounds().width() - 2 * g;
    double height = bounds().height() - 2 * g;
    double cx = bounds().width() / 2;
    double cy = bounds().height() / 2;
    if (m_insetsForBubble && m_insetsForBubble->size() == 4) {
        // The shares are 32-bit values, and the arithmetic keeps to them.
        float t = (*m_insetsForBubble)[0], l = (*m_insetsForBubble)[1], b = (*m_insetsForBubble)[2],
              r = (*m_insetsForBubble)[3];
        float w = static_cast<float>(width), h = static_cast<float>(height);
        // The centre moves by half the difference of opposite insets. With a width of 200, left
        // 0.1 and right 0.3, it moves 20 to the left and the width becomes 120, so the text runs
        // from 20 to 140.
        cx += w * (l - r) / 2;
        cy += h * (t - b) / 2;
        width = w * (1 - l - r);
        height = h * (1 - t - b);
    }
    if (contentView())
        contentView()->setFrame({ cx - width / 2, cy - height / 2, width, height });
    gfx::Rect inner { 0, 0, width, height };
    for (ui::View* view :
        { static_cast<ui::View*>(m_lblOutlineText.get()), static_cast<ui::View*>(m_curveOutlineTextView.get()),
            static_cast<ui::View*>(m_lblMaskText.get()), static_cast<ui::View*>(curveMaskTextView.get()) }) {
        if (view)
            view->setFrame(inner);
    }
    if (m_fillImageView) {
        // Bounds and centre are set rather than the frame, which keeps the placement correct if
        // the image view carries a transform.
        m_fillImageView->setBounds(inner);
        m_fillImageView->setCenter({ width / 2, height / 2 });
    }
}

// Both the bubble and the text area are derived from the bounds, so they are placed again on every
// layout pass; the base class goes first.
void LMTextObjectView::layoutSubviews()
{
    LMObjectView::layoutSubviews();
    if (m_bubbleType != LM_BUBBLE_TYPE::none && m_bubbleImageView)
        m_bubbleImageView->setFrame(bounds().insetBy(globalInset, globalInset));
    layoutTextContent();
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds().insetBy(globalInset + 0.5, globalInset + 0.5));
}

// Enters, updates or leaves curve mode. The angle is stored first because updateText, reached
// through refreshLook, passes m_curveAngle back into this method. Zero while the text is flat
// changes nothing else.
void LMTextObjectView::setCurveAngle(double degrees)
{
    m_curveAngle = degrees;
    auto refreshLook = [&] {
        updateFill();
        updateOutline();
        setShadowColor(_shadowColor);
        if (contentView())
            contentView()->layer().setShadowRadius(_shadowRadius);
        updateShadow();
    };
    if (degrees != 0 && m_isCurveMode) {
        // This is the branch that updateText comes back to. It must not call refreshLook, which
        // would lead to updateText again without end. The layout precedes the fit because the fit
        // reads the arc view's size.
        layoutCurvedText(degrees);
        fitFrameToText();
        updateOuterHandlePositions();
    } else if (degrees != 0) {
        // The flag is set before refreshLook so that updateFill picks the curved mask and
        // updateText fills the arc views; the nested call then lands in the branch above.
        m_isCurveMode = true;
        m_lblOutlineText->setHidden(true);
        m_curveOutlineTextView->setHidden(false);
        layoutEditingHandles();
        refreshLook();
    } else if (m_isCurveMode) {
        // With the flag cleared first, refreshLook restores the flat mask, outline and text
        // without calling back into this method.
        m_isCurveMode = false;
        m_lblOutlineText->setHidden(false);
        m_curveOutlineTextView->setHidden(true);
        refreshLook();
        if (isSelected())
            layoutEditingHandles();
    }
}

// Bends the line so that its length lies on the inner radius, and gives both arc views the same
// geometry. Zero is turned away because the radius divides by the angle.
void LMTextObjectView::layoutCurvedText(double degrees)
{
    if (degrees == 0 || !m_curveOutlineTextView)
        return;
    auto& arc = *m_curveOutlineTextView;
    text::TextAttributes attributes;
    attributes.font = arc.textFont();
    auto size = text::TextLayout::boundingRect(text::AttributedString(arc.text(), attributes),
        { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() })
                    .size;
    double tw = size.width;
    double th = size.height;
    auto frame = arc.frame();
    double mx = frame.midX();
    // Finds the top of the line from the present frame, whose fixed edge depends on the present
    // bend: the top for a positive angle, the bottom for a negative one. It has to be read before
    // the new arc is set below.
    double top = arc.arc().angle >= 0 ? frame.minY() : frame.maxY() - th;
    double half = std::abs(degrees) * M_PI / 180 * 0.5;
    // This equals the text width divided by the angle in radians. A width of 314.16 over 180
    // degrees gives a radius of 100; with a line height of 20 the outer radius is 120, the chord
    // 240 and the sag 120, so the view is 248 by 128.
    double r = 360 / std::abs(degrees) * tw / M_PI * 0.5;
    double outer = th + r;
    double chord = 2 * outer * std::sin(half);
    double sag = th + (1 - std::cos(half)) * r;
    // Adds 8 in total to each dimension as a margin around the bent line.
    double height = sag + 8;
    double width = chord + 8;
    double x = mx - width / 2;
    double radius = 0;
    double y = 0;
    gfx::Point center;
    if (degrees > 0) {
        radius = r;
        y = top;
        center = { width / 2, height - outer + 4 };
    } else {
        // The opposite bend passes the outer radius with a minus sign. The view's bottom edge
        // stays at the bottom of the line and the extra height goes upwards, so changing the sign
        // does not make the text jump.
        radius = -outer;
        y = top + th - height;
        center = { width / 2, outer + 8 };
    }
    for (auto* view : { m_curveOutlineTextView.get(), curveMaskTextView.get() }) {
        view->setArc({ radius, center, degrees });
        view->setFrame({ x, y, width, height });
        view->setNeedsDisplay();
    }
}

// The old effect's layer is cleaned and its anchor point centred before a new effect is applied to
// the content layer, so the two do not mix. The notification goes out after m_textAnimation is
// set, so an observer reading it finds the new state.
void LMTextObjectView::setTextAnimation(LM_Text_EFFECT_Type type, double duration)
{
    if (m_textAnimation && m_textAnimation->contentLayer) {
        m_textAnimation->contentLayer->removeAllAnimations();
        m_textAnimation->contentLayer->setAnchorPointKeepingPosition({ 0.5, 0.5 });
    }
    if (type == LM_Text_EFFECT_Type::_none) {
        m_textAnimation = nullptr;
        base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
        return;
    }
    auto animation = std::make_shared<LMTextAnimation>(type, false, duration);
    animation->value = 1.0;
    if (contentView()) {
        Ref<ui::Layer> layer = contentView()->layer().shared_from_this();
        animation->apply(layer, true, false);
    }
    m_textAnimation = animation;
    base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
}
