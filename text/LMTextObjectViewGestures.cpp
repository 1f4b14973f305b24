#include "text/LMTextObjectView.h"

#include <cmath>
#include <limits>

#include "controls/UIViewExtensions.h"
#include "editor/HapticFeedback.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectKindParts.h"
#include "editor/ViewGeometry.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "text/ArcTextView.h"
#include "text/ZZYLabel.h"

using ui::GestureRecognizerState;

namespace {

// The largest side a handle drag can give a text object.
constexpr double kMaximumSide = 100000;

} // namespace

void LMTextObjectView::tellFontSizeChanged()
{
    double size = m_lblOutlineText ? m_lblOutlineText->font().pointSize() : 0;
    if (auto target = m_textFontDelegate.lock())
        target->textObjectViewDidChangeFontSize(*this, size);
}

void LMTextObjectView::contentTappedOnText(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != GestureRecognizerState::Ended)
        return;
    if (!isSelected()) {
        showEditingHandles(true);
        vibrateDevice();
    } else if (!isLocked()) {
        if (auto target = m_textDelegate.lock())
            target->textObjectViewDidSelectEdit(*this);
    }
}

void LMTextObjectView::contentDoubleTapped(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != GestureRecognizerState::Ended)
        return;
    if (!isSelected())
        showEditingHandles(true);
    if (auto target = m_textDelegate.lock())
        target->textObjectViewDidSelectEdit(*this);
}

void LMTextObjectView::handlePinchGesture(ui::GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(recognizer);
    followGesture(
        *recognizer, isLocked() || isCornerResizeMode() || m_isCurveMode, [&] { setInitialBounds(bounds()); },
        [&] {
            double s = pinch ? pinch->scale() : 1;
            gfx::Rect start = initialBounds();
            setBounds({ start.minX() * s, start.minY() * s, std::max(start.width() * s, minSelfWidth),
                std::max(start.height() * s, minSelfHeight) });
            layoutTextContent();
            refitFonts();
            tellEditingChanged();
            tellFontSizeChanged();
        });
}

void LMTextObjectView::handleResizeGesture(ui::GestureRecognizer& recognizer)
{
    if (!recognizer.view())
        return;
    auto state = recognizer.state();
    if (state == GestureRecognizerState::Cancelled || state == GestureRecognizerState::Failed
        || ((isLocked() || m_isCurveMode) && state == GestureRecognizerState::Ended)) {
        // A drag taken away (or ended on a text that was locked or curved meanwhile) still ends.
        if (isCornerResizeMode())
            endHandleDrag(recognizer);
        return;
    }
    if (isLocked() || m_isCurveMode)
        return;
    // A finger of a pinch or turn on a handle does not drag it; a drag refused at its start stays refused.
    if (state == GestureRecognizerState::Began ? twoFingerGestureRuns() : !isCornerResizeMode())
        return;
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    gfx::Point t = pan ? pan->translation(this) : gfx::Point {};
    ui::View* handle = recognizer.view();
    struct Rule {
        ui::View* handle;
        gfx::Point anchor;
        int dx;
        int dy;
        bool stretch;
    };
    const Rule rules[] = {
        { igvResizeLeftTop().get(), { 1, 1 }, -1, -1, false },
        { igvResizeRightTop().get(), { 0, 1 }, 1, -1, false },
        { igvResizeLeftBottom().get(), { 1, 0 }, -1, 1, false },
        { igvResizeRightBottom().get(), { 0, 0 }, 1, 1, false },
        { igvStretchLeft().get(), { 1, 0.5 }, -1, 0, true },
        { igvStretchRight().get(), { 0, 0.5 }, 1, 0, true },
    };
    const Rule* rule = nullptr;
    for (auto& candidate : rules) {
        if (candidate.handle == handle)
            rule = &candidate;
    }
    if (recognizer.state() == GestureRecognizerState::Began) {
        setCornerResizeMode(true);
        commonGestureBegin(recognizer);
        if (rule)
            setAnchorPointKeepingPosition(*this, rule->anchor);
    }
    double w = bounds().width();
    double h = bounds().height();
    bool stretch = rule && rule->stretch;
    if (rule) {
        w += rule->dx * t.x;
        h += rule->dy * t.y;
    }
    w = std::max(w, minSelfWidth);
    h = std::max(h, minSelfHeight);
    if (!m_isTextOrBubble && !stretch) {
        double sx = bounds().width() == 0 ? 1 : w / bounds().width();
        double sy = bounds().height() == 0 ? 1 : h / bounds().height();
        double s = std::min(sx, sy);
        w = s * bounds().width();
        h = s * bounds().height();
    }
    if (stretch) {
        h = 2 * globalInset;
        if (m_lblOutlineText && m_lblOutlineText->attributedText().length() > 0) {
            auto measured = text::TextLayout::boundingRect(
                m_lblOutlineText->attributedText(), { w - 2 * globalInset, std::numeric_limits<double>::max() });
            h += std::ceil(measured.height());
        }
    }
    setBounds({ 0, 0, std::min(w, kMaximumSide), std::min(h, kMaximumSide) });
    layoutTextContent();
    if (!stretch)
        refitFonts();
    if (pan)
        pan->setTranslation({ 0, 0 }, this);
    if (recognizer.state() == GestureRecognizerState::Changed) {
        tellEditingChanged();
        tellFontSizeChanged();
    } else if (recognizer.state() == GestureRecognizerState::Ended) {
        endHandleDrag(recognizer);
    }
}

void LMTextObjectView::layoutEditingHandles()
{
    LMObjectView::layoutEditingHandles();
    if (!isLocked() && m_isCurveMode) {
        hideAllHandleViews();
        if (border())
            border()->setHidden(false);
        attachOuterHandles();
    }
}

void LMTextObjectView::flipHorizontal()
{
    if (m_bubbleImageView) {
        m_bubbleImageView->setTransform(m_bubbleImageView->transform().scaled(-1, 1));
        setFlipHorizontal(!isFlipHorizontal());
    }
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidFlip(*this); });
}

void LMTextObjectView::flipVertical()
{
    if (m_bubbleImageView) {
        m_bubbleImageView->setTransform(m_bubbleImageView->transform().scaled(1, -1));
        setFlipVertical(!isFlipVertical());
    }
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidFlip(*this); });
}

void LMTextObjectView::scaleBounds(double factor)
{
    if (m_isCurveMode || !contentView())
        return;
    auto content = contentView()->bounds().size;
    setBounds({ 0, 0, content.width * factor + 2 * globalInset, content.height * factor + 2 * globalInset });
    layoutTextContent();
    refitFonts();
}

std::optional<LMAnyDictionary> LMTextObjectView::frameInfo() const
{
    auto info = LMObjectView::frameInfo();
    if (info && m_lblOutlineText)
        (*info)["font"] = m_lblOutlineText->font();
    return info;
}

void LMTextObjectView::setFrameInfo(const std::any& value)
{
    LMObjectView::setFrameInfo(value);
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary || !m_lblOutlineText)
        return;
    auto it = dictionary->find("font");
    auto* font = it == dictionary->end() ? nullptr : std::any_cast<text::Font>(&it->second);
    m_lblOutlineText->setFont(font ? std::optional<text::Font>(*font) : std::nullopt);
    // A bubble fits its fonts to the restored box; a plain text keeps the box as recorded (measuring its lines
    // again would give another height than the one the change left), so undo and redo bring back what they took.
    layoutTextContent();
    updateText(!m_isTextOrBubble);
    layoutTextContent();
}

Ref<LMTextObjectView> LMTextObjectView::makeCopy()
{
    auto copy = LMTextObjectView::create({ 0, 0, bounds().width(), bounds().height() });
    copy->setDelegate(delegate());
    copy->m_textDelegate = m_textDelegate;
    copy->m_bubbleType = m_bubbleType;
    copy->updateBubbleType();
    // The bubble set-up widens the frame; the duplicate keeps the source's size.
    if (m_bubbleType != LM_BUBBLE_TYPE::none)
        copy->setBounds({ 0, 0, bounds().width(), bounds().height() });
    copyObjectState(*this, *copy);
    if (copy->m_bubbleImageView && m_bubbleImageView)
        copy->m_bubbleImageView->setTransform(m_bubbleImageView->transform());
    copy->m_insetsForBubble = m_insetsForBubble;
    copy->m_superViewSize = m_superViewSize;
    copy->m_textAlignment = m_textAlignment;
    copy->updateText(false);
    copy->m_underlineEnabled = m_underlineEnabled;
    copy->updateText(false);
    copy->setFont(font());
    copy->updateText(true);
    copy->m_fillColor = m_fillColor;
    copy->m_fillImage = m_fillImage;
    copy->m_fillImageUrl = m_fillImageUrl;
    copy->storedFillImagePath = storedFillImagePath;
    copy->m_fillImageAngle = m_fillImageAngle;
    copy->m_fillImageScale = m_fillImageScale;
    copy->updateFill();
    if (copy->m_fillImageView && m_fillImageView)
        copy->m_fillImageView->setTransform(m_fillImageView->transform());
    copy->setOpacity(contentView() ? contentView()->alpha() : 1.0);
    copy->_bubbleColor = _bubbleColor;
    copy->_outlineColor = _outlineColor;
    copy->updateOutline();
    copy->_outlineWidth = _outlineWidth;
    copy->updateOutline();
    copy->setEnableBackground(_enableBackground);
    copy->setTextBackgroundColor(_textBackgroundColor);
    copy->setBackgroundCornerRadius(_textBackgroundCornerRadius);
    copy->setShadowColor(_shadowColor);
    copy->_shadowDistance = _shadowDistance;
    copy->updateShadow();
    copy->_shadowAngle = _shadowAngle;
    copy->updateShadow();
    copy->setShadowRadius(_shadowRadius);
    copy->setShadowOpacity(_shadowOpacity);
    copy->_letterSpacing = _letterSpacing;
    copy->updateText(true);
    copy->_lineHeightScale = _lineHeightScale;
    copy->updateText(true);
    copy->setText(_text);
    copy->setCurveAngle(m_curveAngle);
    copy->setTransform(transform());
    return copy;
}
