#include "text/LMTextObjectView.h"

#include <cmath>
#include <limits>

#include "controls/UIViewExtensions.h"
#include "editor/LMAnimatedContent.h"
#include "editor/ViewGeometry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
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

text::Font defaultTextFont()
{
    double size = ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad ? 75 : 35;
    return text::Font::named("Arial", size).value_or(text::Font::systemFont(size));
}

Ref<ZZYLabel> makeTextLabel(gfx::Rect frame, const text::Font& font, text::TextAlignment alignment)
{
    auto label = ZZYLabel::create(frame);
    label->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    label->setFont(font);
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(0);
    label->setTextAlignment(alignment);
    label->setLineBreakMode(text::LineBreakMode::TruncatingHead);
    label->adjustMinimumFontSize = 5;
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

} // namespace

text::TextAlignment textAlignmentFromName(std::string_view name)
{
    if (name == "right")
        return text::TextAlignment::Right;
    if (name == "center")
        return text::TextAlignment::Center;
    return text::TextAlignment::Left;
}

Ref<LMTextObjectView> LMTextObjectView::create(gfx::Rect frame)
{
    auto object = Ref<LMTextObjectView>(new LMTextObjectView(frame));
    object->initWithFrame();
    return object;
}

LMTextObjectView::LMTextObjectView(gfx::Rect frame)
    : LMObjectView(frame)
    , _textBackgroundColor(shell::colorFromHexString("#53D6FB"))
{
}

LMTextObjectView::~LMTextObjectView() = default;

void LMTextObjectView::setupContentView()
{
    auto content = ui::View::create({ 0, 0, 2 * globalInset, 2 * globalInset });
    content->setBackgroundColor(gfx::Color::clear());
    content->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    content->setAutoresizesSubviews(true);
    content->setAccessibilityIdentifier("contentView");
    contentView = content;
    addSubview(content);
}

void LMTextObjectView::initWithFrame()
{
    LMObjectView::initWithFrame();
    m_objectViewType = LMObjectViewType::text;
    m_hasContentInset = true;
    _text = "";
    textAlignment = text::TextAlignment::Center;
    insetsForBubble = std::vector<float> { 0, 0, 0, 0 };

    backgroundView = ui::View::create(bounds().insetBy(globalInset + 0.5, globalInset + 0.5));
    backgroundView->setBackgroundColor(gfx::Color::clear());
    backgroundView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    insertSubview(backgroundView, 0);

    auto font = defaultTextFont();
    gfx::Size contentSize = contentView ? contentView->bounds().size : gfx::Size { 2 * globalInset, 2 * globalInset };
    gfx::Rect contentRect { 0, 0, contentSize.width, contentSize.height };

    lblOutlineText = makeTextLabel(contentRect, font, textAlignment);
    lblOutlineText->setTextColor(ui::DynamicColor(gfx::Color::clear()));
    lblOutlineText->setUserInteractionEnabled(true);
    lblOutlineText->setAccessibilityIdentifier("lblOutlineText");
    contentView->addSubview(lblOutlineText);

    curveOutlineTextView = ArcTextView::create(contentRect);
    curveOutlineTextView->setBackgroundColor(gfx::Color::clear());
    curveOutlineTextView->textFont = font;
    curveOutlineTextView->setHidden(true);
    contentView->addSubview(curveOutlineTextView);

    fillContainerView = ui::View::create(contentRect);
    fillContainerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    fillImageView = ui::ImageView::create(fillContainerView->bounds());
    fillImageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    fillImageView->setBackgroundColor(gfx::Color::clear());
    fillImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    fillImageView->setClipsToBounds(true);
    fillContainerView->addSubview(fillImageView);
    lblMaskText = makeTextLabel(fillContainerView->bounds(), font, textAlignment);
    lblMaskText->setTextColor(ui::DynamicColor(gfx::Color::black()));
    lblMaskText->setUserInteractionEnabled(false);
    contentView->addSubview(fillContainerView);

    curveMaskTextView = ArcTextView::create(contentRect);
    curveMaskTextView->setBackgroundColor(gfx::Color::clear());
    curveMaskTextView->textFont = font;
    isCurveMode = false;

    setupHandlesAndGestures(false);
    // A single tap on a selected text asks for editing instead of deselecting; two taps always do.
    if (contentTapGesture)
        removeGestureRecognizer(*contentTapGesture);
    WeakRef<ui::View> weak = weak_from_this();
    contentTapGesture = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMTextObjectView&>(*view).contentTappedOnText(recognizer);
    });
    addGestureRecognizer(contentTapGesture);
    auto doubleTap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMTextObjectView&>(*view).contentDoubleTapped(recognizer);
    });
    doubleTap->setNumberOfTapsRequired(2);
    contentView->addGestureRecognizer(doubleTap);
    enableMoveRestriction = false;

    _outlineColor = gfx::Color::black();
    updateOutline();
    fillColor = gfx::Color::black();
    fillImage = nullptr;
    fillImageUrl.reset();
    updateFill();
    _bubbleColor = gfx::Color::white();
    updateBubbleImage();
    hideAllHandleViews();
}

const std::string& LMTextObjectView::text() const
{
    static const std::string kEmpty;
    return _text ? *_text : kEmpty;
}

void LMTextObjectView::setText(std::optional<std::string> value)
{
    _text = std::move(value);
    updateText(true);
    if (isTextOrBubble && isInitial && _text && !_text->empty()) {
        isInitial = false;
        fitFrameToText();
    }
}

std::optional<text::Font> LMTextObjectView::font() const
{
    if (!lblOutlineText)
        return std::nullopt;
    return lblOutlineText->font();
}

void LMTextObjectView::setFont(std::optional<text::Font> font)
{
    if (lblOutlineText)
        lblOutlineText->setFont(std::move(font));
}

void LMTextObjectView::setFontName(const std::optional<std::string>& name)
{
    if (!name || !lblOutlineText)
        return;
    auto font = text::Font::named(*name, lblOutlineText->font().pointSize());
    lblOutlineText->setFont(font);
    updateText(true);
}

void LMTextObjectView::updateText(bool refit)
{
    if (!lblOutlineText)
        return;
    text::TextAttributes attributes;
    attributes.font = lblOutlineText->font();
    if (underlineEnabled)
        attributes.underlineStyle = text::UnderlineStyle::Single;
    if (isTextOrBubble) {
        text::ParagraphStyle style;
        style.lineHeightMultiple = _lineHeightScale;
        style.alignment = textAlignment;
        attributes.paragraphStyle = style;
        if (_letterSpacing != 0)
            attributes.kern = _letterSpacing;
    }
    attributes.foregroundColor = fillColor.value_or(gfx::Color::clear());
    const std::string& value = text();
    lblOutlineText->setAttributedText(text::AttributedString(value, attributes));
    attributes.foregroundColor = gfx::Color::black();
    lblMaskText->setAttributedText(text::AttributedString(value, attributes));

    if (refit) {
        if (!isTextOrBubble) {
            refitFonts();
        } else if (!isCurveMode) {
            auto measured = text::TextLayout::boundingRect(
                lblOutlineText->attributedText(), { lblOutlineText->bounds().width(), superViewSize.height }, true);
            auto rect = bounds();
            setBounds({ rect.minX(), rect.minY(), rect.width(),
                std::max(measured.height() + 2 * globalInset, minSelfHeight) });
            layoutTextContent();
        }
    }
    if (isCurveMode) {
        std::string line;
        for (char c : value) {
            if (c != '\n')
                line += c;
        }
        auto font = lblOutlineText->font();
        curveOutlineTextView->textFont = font;
        curveOutlineTextView->text = line;
        curveOutlineTextView->textColor = fillColor.value_or(gfx::Color::clear());
        curveMaskTextView->textFont = font;
        curveMaskTextView->text = line;
        curveMaskTextView->textColor = gfx::Color::black();
        setCurveAngle(curveAngle);
    }
    lblOutlineText->setNeedsDisplay();
    lblMaskText->setNeedsDisplay();
}

void LMTextObjectView::didResizeForExport()
{
    if (lblMaskText && lblOutlineText)
        fontsBeforeExport = { lblMaskText->font(), lblOutlineText->font() };
    setNeedsLayout();
    layoutIfNeeded();
    refitFonts();
}

void LMTextObjectView::didRestoreAfterExport()
{
    setNeedsLayout();
    layoutIfNeeded();
    if (fontsBeforeExport && lblMaskText && lblOutlineText) {
        lblMaskText->setFont(fontsBeforeExport->first);
        lblOutlineText->setFont(fontsBeforeExport->second);
    } else {
        refitFonts();
    }
    fontsBeforeExport.reset();
}

void LMTextObjectView::refitFonts()
{
    if (lblMaskText)
        lblMaskText->setFont(lblMaskText->fittingFont());
    if (lblOutlineText)
        lblOutlineText->setFont(lblOutlineText->fittingFont());
}

void LMTextObjectView::updateOutline()
{
    if (!isTextOrBubble) {
        updateBubbleImage();
        return;
    }
    if (isCurveMode) {
        curveOutlineTextView->outlineColor = _outlineColor;
        curveOutlineTextView->outlineWidth = _outlineWidth;
        layoutCurvedText(curveAngle);
        return;
    }
    if (lblOutlineText) {
        lblOutlineText->outlineColor = _outlineColor;
        lblOutlineText->outlineWidth = _outlineWidth;
        lblOutlineText->setNeedsDisplay();
    }
}

void LMTextObjectView::updateFill()
{
    fillImageView->setImage(fillImage);
    if (fillImage) {
        fillColor.reset();
        fillContainerView->setMask(isCurveMode ? Ref<ui::View>(curveMaskTextView) : Ref<ui::View>(lblMaskText));
    } else {
        fillContainerView->setMask(nullptr);
    }
    updateText(false);
}

void LMTextObjectView::setEnableBackground(bool enabled)
{
    _enableBackground = enabled;
    backgroundView->setBackgroundColor(enabled ? _textBackgroundColor : gfx::Color::clear());
}

void LMTextObjectView::setTextBackgroundColor(std::optional<gfx::Color> color)
{
    _textBackgroundColor = color;
    backgroundView->setBackgroundColor(_enableBackground ? color : gfx::Color::clear());
}

void LMTextObjectView::setBackgroundCornerRadius(double radius)
{
    _textBackgroundCornerRadius = radius;
    controls::UIViewExtensions::setLayerCornerRadius(*backgroundView, radius);
}

void LMTextObjectView::setShadowColor(gfx::Color color)
{
    _shadowColor = color;
    if (!isTextOrBubble && bubbleImageView)
        bubbleImageView->layer().setShadowColor(color);
    else if (isTextOrBubble && contentView)
        contentView->layer().setShadowColor(color);
}

void LMTextObjectView::setShadowOpacity(double opacity)
{
    _shadowOpacity = opacity;
    if (contentView)
        contentView->layer().setShadowOpacity(enableShadow ? static_cast<float>(opacity) : 0);
}

void LMTextObjectView::setShadowRadius(double radius)
{
    _shadowRadius = radius;
    if (contentView)
        contentView->layer().setShadowRadius(radius);
}

void LMTextObjectView::updateShadow()
{
    double distance = _shadowDistance;
    enableShadow = distance != 0;
    ui::Layer* layer = nullptr;
    if (!isTextOrBubble && bubbleImageView)
        layer = &bubbleImageView->layer();
    else if (isTextOrBubble && contentView)
        layer = &contentView->layer();
    if (!layer)
        return;
    if (!enableShadow) {
        layer->setShadowOffset({ 0, 0 });
        layer->setShadowOpacity(0);
    } else if (!isTextOrBubble) {
        layer->setShadowOffset({ distance * std::cos(M_PI / 4), distance * std::sin(M_PI / 4) });
        layer->setShadowOpacity(0.7);
    } else {
        layer->setShadowOffset({ distance * std::cos(_shadowAngle), distance * std::sin(_shadowAngle) });
        layer->setShadowOpacity(_shadowOpacity);
    }
}

double LMTextObjectView::opacity() const
{
    return contentView ? contentView->alpha() : 1.0;
}

void LMTextObjectView::setOpacity(double alpha)
{
    if (contentView)
        contentView->setAlpha(alpha);
}

gfx::Size LMTextObjectView::textContentSize() const
{
    if (isCurveMode)
        return curveOutlineTextView ? curveOutlineTextView->bounds().size : gfx::Size {};
    if (!lblOutlineText)
        return {};
    auto measured = text::TextLayout::boundingRect(
        lblOutlineText->attributedText(), { superViewSize.width, std::numeric_limits<double>::max() });
    return measured.size;
}

void LMTextObjectView::fitFrameToText()
{
    auto size = textContentSize();
    auto keptCenter = center();
    auto keptTransform = transform();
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
    if (insetsForBubble && insetsForBubble->size() == 4) {
        // The shares are 32-bit values, and the arithmetic keeps to them.
        float t = (*insetsForBubble)[0], l = (*insetsForBubble)[1], b = (*insetsForBubble)[2],
              r = (*insetsForBubble)[3];
        float w = static_cast<float>(width), h = static_cast<float>(height);
        cx += w * (l - r) / 2;
        cy += h * (t - b) / 2;
        width = w * (1 - l - r);
        height = h * (1 - t - b);
    }
    if (contentView)
        contentView->setFrame({ cx - width / 2, cy - height / 2, width, height });
    gfx::Rect inner { 0, 0, width, height };
    for (ui::View* view :
        { static_cast<ui::View*>(lblOutlineText.get()), static_cast<ui::View*>(curveOutlineTextView.get()),
            static_cast<ui::View*>(lblMaskText.get()), static_cast<ui::View*>(curveMaskTextView.get()) }) {
        if (view)
            view->setFrame(inner);
    }
    if (fillImageView) {
        fillImageView->setBounds(inner);
        fillImageView->setCenter({ width / 2, height / 2 });
    }
}

void LMTextObjectView::layoutSubviews()
{
    LMObjectView::layoutSubviews();
    if (bubbleType != LM_BUBBLE_TYPE::none && bubbleImageView)
        bubbleImageView->setFrame(bounds().insetBy(globalInset, globalInset));
    layoutTextContent();
    if (backgroundView)
        backgroundView->setFrame(bounds().insetBy(globalInset + 0.5, globalInset + 0.5));
}

void LMTextObjectView::setCurveAngle(double degrees)
{
    curveAngle = degrees;
    auto refreshLook = [&] {
        updateFill();
        updateOutline();
        setShadowColor(_shadowColor);
        if (contentView)
            contentView->layer().setShadowRadius(_shadowRadius);
        updateShadow();
    };
    if (degrees != 0 && isCurveMode) {
        layoutCurvedText(degrees);
        fitFrameToText();
        updateOuterHandlePositions();
    } else if (degrees != 0) {
        isCurveMode = true;
        lblOutlineText->setHidden(true);
        curveOutlineTextView->setHidden(false);
        layoutEditingHandles();
        refreshLook();
    } else if (isCurveMode) {
        isCurveMode = false;
        lblOutlineText->setHidden(false);
        curveOutlineTextView->setHidden(true);
        refreshLook();
        if (isSelected)
            layoutEditingHandles();
    }
}

void LMTextObjectView::layoutCurvedText(double degrees)
{
    if (degrees == 0 || !curveOutlineTextView)
        return;
    auto& arc = *curveOutlineTextView;
    text::TextAttributes attributes;
    attributes.font = arc.textFont;
    auto size = text::TextLayout::boundingRect(text::AttributedString(arc.text, attributes),
        { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() })
                    .size;
    double tw = size.width;
    double th = size.height;
    auto frame = arc.frame();
    double mx = frame.midX();
    double top = arc._arcAngle >= 0 ? frame.minY() : frame.maxY() - th;
    double half = std::abs(degrees) * M_PI / 180 * 0.5;
    double r = 360 / std::abs(degrees) * tw / M_PI * 0.5;
    double outer = th + r;
    double chord = 2 * outer * std::sin(half);
    double sag = th + (1 - std::cos(half)) * r;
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
        radius = -outer;
        y = top + th - height;
        center = { width / 2, outer + 8 };
    }
    for (auto* view : { curveOutlineTextView.get(), curveMaskTextView.get() }) {
        view->radius = radius;
        view->_arcAngle = degrees;
        view->_arcAngleRadian = degrees * M_PI / 180;
        view->arcCenter = center;
        view->setFrame({ x, y, width, height });
        view->setNeedsDisplay();
    }
}

void LMTextObjectView::setTextAnimation(LM_Text_EFFECT_Type type, double duration)
{
    if (textAnimation && textAnimation->contentLayer) {
        textAnimation->contentLayer->removeAllAnimations();
        textAnimation->contentLayer->setAnchorPointKeepingPosition({ 0.5, 0.5 });
    }
    if (type == LM_Text_EFFECT_Type::_none) {
        textAnimation = nullptr;
        base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
        return;
    }
    auto animation = std::make_shared<LMTextAnimation>(type, false, duration);
    animation->value = 1.0;
    if (contentView) {
        Ref<ui::Layer> layer = contentView->layer().shared_from_this();
        animation->apply(layer, true, false);
    }
    textAnimation = animation;
    base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
}
