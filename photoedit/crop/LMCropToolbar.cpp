/*
 * Builds a strip of eight buttons over a background view, with icons drawn in code. setup makes
 * the buttons through makeButton, whose action sends a tap to buttonTapped, and that picks the
 * delegate call by comparing button addresses. Setters that affect the arrangement store their
 * value and ask for a layout. layoutSubviews then chooses bar or strip from the bounds, places
 * done and cancel, and spreads the other buttons over the space between them.
 */
#include "photoedit/crop/LMCropToolbar.h"

#include <algorithm>
#include <cmath>

#include "photoedit/SetUpAfterMaking.h"
#include "photoedit/crop/LMCropStrings.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Path.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"

namespace {

// The green part goes through float, so it is the float nearest 0.8 widened to double and does not
// compare equal to a plain 0.8.
const gfx::Color kDoneColor { 1, double(0.8f), 0, 1 };

// Runs draw on a bitmap made at the main screen's scale, with white already set for fill and
// stroke, so a drawing need only set a colour to depart from white. The result is null when the
// bitmap can't be made.
template<typename Draw> Ref<gfx::Image> drawIcon(gfx::Size size, Draw draw)
{
    auto bitmap = gfx::BitmapContext::create(size, ui::Screen::main().scale());
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.setFillColor(gfx::Color::white());
    context.setStrokeColor(gfx::Color::white());
    draw(context);
    return bitmap.value()->makeImage();
}

// Joins the points in order and leaves the path open. Callers that fill a triangle close it
// themselves, and an empty list gives an empty path.
gfx::Path polyline(std::initializer_list<gfx::Point> points)
{
    gfx::Path path;
    bool first = true;
    for (auto point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

} // namespace

// Toolbars are to be made here and not with makeRef alone: setup creates the buttons, and
// layoutSubviews and the accessors dereference them without a check.
Ref<LMCropToolbar> LMCropToolbar::create(gfx::Rect frame)
{
    return setUpAfterMaking(base::makeRef<LMCropToolbar>(frame), &LMCropToolbar::setup);
}

LMCropToolbar::LMCropToolbar(gfx::Rect frame)
    : View(frame)
{
}

Ref<ui::Button> LMCropToolbar::makeButton()
{
    auto button = ui::Button::create(ui::ButtonType::System);
    // The action captures a plain pointer because a Ref to the button, kept inside the button's
    // own action, would hold the button alive for good.
    ui::Button* raw = button.get();
    button->addAction([this, raw](ui::Control&) { buttonTapped(*raw); }, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
}

void LMCropToolbar::setup()
{
    // Added before the buttons so that it lies beneath them.
    m_backgroundView = ui::View::create(bounds());
    m_backgroundView->setBackgroundColor(gfx::Color::fromWhite(double(0.12f), 1));
    addSubview(m_backgroundView);

    m_doneTextButton = makeButton();
    m_doneTextButton->setTitle(LMCropLocalizedString("Done"));
    m_doneTextButton->setTitleColor(kDoneColor);
    m_doneTextButton->setTitleLabelFont(text::Font::systemFont(17));
    m_doneTextButton->setAccessibilityIdentifier("cropDone");
    m_doneTextButton->sizeToFit();
    // Return takes the crop as Done does, Escape gives it up as Cancel does (the icons stand in for the texts
    // when the bar is narrow).
    m_doneTextButton->setKeyEquivalents({ ui::Key::Return });

    m_doneIconButton = makeButton();
    m_doneIconButton->setImage(doneImage());
    m_doneIconButton->setTintColor(kDoneColor);
    m_doneIconButton->imageView().setTintColor(ui::DynamicColor(kDoneColor));
    m_doneIconButton->setKeyEquivalents({ ui::Key::Return });

    m_cancelTextButton = makeButton();
    m_cancelTextButton->setTitle(LMCropLocalizedString("Cancel"));
    m_cancelTextButton->setTitleColor(gfx::Color::white());
    m_cancelTextButton->setTitleLabelFont(text::Font::systemFont(17));
    m_cancelTextButton->setAccessibilityIdentifier("cropCancel");
    m_cancelTextButton->sizeToFit();

    m_cancelIconButton = makeButton();
    m_cancelIconButton->setImage(cancelImage());

    m_clampButton = makeButton();
    m_clampButton->setContentMode(ui::ContentMode::Center);
    m_clampButton->setTintColor(gfx::Color::white());
    m_clampButton->setImage(clampImage());
    m_clampButton->setAccessibilityIdentifier("cropAspectRatio");

    m_rotateCounterclockwiseButton = makeButton();
    m_rotateCounterclockwiseButton->setContentMode(ui::ContentMode::Center);
    m_rotateCounterclockwiseButton->setTintColor(gfx::Color::white());
    m_rotateCounterclockwiseButton->setImage(rotateCCWImage());
    m_rotateCounterclockwiseButton->setAccessibilityIdentifier("cropRotateLeft");

    m_rotateClockwiseButton = makeButton();
    m_rotateClockwiseButton->setContentMode(ui::ContentMode::Center);
    m_rotateClockwiseButton->setTintColor(gfx::Color::white());
    m_rotateClockwiseButton->setImage(rotateCWImage());
    m_rotateClockwiseButton->setAccessibilityIdentifier("cropRotateRight");

    m_resetButton = makeButton();
    m_resetButton->setContentMode(ui::ContentMode::Center);
    m_resetButton->setTintColor(gfx::Color::white());
    // Reset starts disabled, and the toolbar doesn't enable it by itself: the owner does so
    // through setResetButtonEnabled.
    m_resetButton->setEnabled(false);
    m_resetButton->setImage(resetImage());
    m_resetButton->setAccessibilityIdentifier("cropReset");
}

// The locked reference keeps the delegate alive for the length of the call, and a tap after it has
// gone is dropped. The text and icon forms of done and cancel lead to the same report, so the
// delegate can't tell which one was pressed.
void LMCropToolbar::buttonTapped(ui::Button& sender)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (&sender == m_cancelTextButton.get() || &sender == m_cancelIconButton.get())
        delegate->cancelButtonTapped(*this);
    else if (&sender == m_doneTextButton.get() || &sender == m_doneIconButton.get())
        delegate->doneButtonTapped(*this);
    else if (&sender == m_resetButton.get())
        delegate->resetButtonTapped(*this);
    else if (&sender == m_rotateCounterclockwiseButton.get())
        delegate->rotateCounterclockwiseButtonTapped(*this);
    else if (&sender == m_rotateClockwiseButton.get())
        delegate->rotateClockwiseButtonTapped(*this);
    else if (&sender == m_clampButton.get())
        delegate->clampButtonTapped(*this);
}

// The icon is tried only when the text button's press returns false, so an Escape taken by the
// first button isn't delivered twice.
bool LMCropToolbar::accessibilityPerformEscape()
{
    return pressForEscape(m_cancelTextButton) || pressForEscape(m_cancelIconButton);
}

void LMCropToolbar::layoutSubviews()
{
    View::layoutSubviews();
    gfx::Rect b = bounds();
    // The comparison is strict, so a square toolbar or one with an empty frame is laid out as a
    // horizontal bar.
    bool vertical = b.width() < b.height();
    m_cancelIconButton->setHidden(!vertical);
    m_doneIconButton->setHidden(!vertical);
    m_cancelTextButton->setHidden(vertical);
    m_doneTextButton->setHidden(vertical);

    const auto& o = backgroundViewOutsets;
    // The outsets let the background reach past the toolbar while the buttons stay within it.
    // Bounds 320 wide with 10 on the left and right give a background from x -10 that is 340 wide.
    m_backgroundView->setFrame(
        { b.minX() - o.left, b.minY() - o.top, b.width() + o.left + o.right, b.height() + o.top + o.bottom });

    gfx::Rect container;
    if (vertical) {
        // Cancel sits at the bottom and done at the top, below the status bar inset. With a height
        // of 600 and an inset of 20, done spans 20 to 64, cancel 556 to 600, and the container
        // between them is 492 high.
        m_cancelIconButton->setFrame({ 0, b.height() - kButtonSide, kButtonSide, kButtonSide });
        m_doneIconButton->setFrame({ 0, m_statusBarHeightInset, kButtonSide, kButtonSide });
        double top = m_doneIconButton->frame().maxY();
        container = { 0, top, kButtonSide, m_cancelIconButton->frame().minY() - top };
    } else {
        // Each title gets at most a third of the width, so long titles can't squeeze out the
        // middle. At width 300 the cap is 100, and with the margins of 10 cancel ends by 110 and
        // done starts no earlier than 190, leaving at least 80 for the container.
        double third = frame().width() / 3;
        gfx::Rect cancel = m_cancelTextButton->frame();
        cancel.size.width = std::min(third, m_cancelTextButton->sizeThatFits({}).width);
        cancel.origin = { reverseContentLayout ? b.width() - (cancel.size.width + 10) : 10, 0 };
        cancel.size.height = kButtonSide;
        m_cancelTextButton->setFrame(cancel);
        gfx::Rect done = m_doneTextButton->frame();
        done.size.width = std::min(third, m_doneTextButton->sizeThatFits({}).width);
        done.origin = { reverseContentLayout ? 10 : b.width() - (done.size.width + 10), 0 };
        done.size.height = kButtonSide;
        m_doneTextButton->setFrame(done);
        // Leading is whichever button is on the left, so the container comes out right in both
        // directions.
        gfx::Rect leading = reverseContentLayout ? done : cancel;
        gfx::Rect trailing = reverseContentLayout ? cancel : done;
        // Rounding outward puts the container on whole points. A leading button ending at 63.4 and
        // a trailing one starting at 330.2 give x 63 and width 331 - 63 = 268.
        double x = std::floor(leading.maxX());
        container = { x, 0, std::ceil(trailing.minX()) - x, kButtonSide };
    }

    // The order here is the order on screen, left to right or top to bottom. Hidden buttons are
    // left out so that the others spread over their room; reset is in the list whatever the flags
    // say.
    std::vector<ui::View*> buttons;
    if (!m_rotateCounterclockwiseButtonHidden)
        buttons.push_back(m_rotateCounterclockwiseButton.get());
    buttons.push_back(m_resetButton.get());
    if (!m_clampButtonHidden)
        buttons.push_back(m_clampButton.get());
    if (!m_rotateClockwiseButtonHidden)
        buttons.push_back(m_rotateClockwiseButton.get());
    // The stored flags reach the buttons here, which is why the hidden setters need only request a
    // layout.
    m_rotateCounterclockwiseButton->setHidden(m_rotateCounterclockwiseButtonHidden);
    m_clampButton->setHidden(m_clampButtonHidden);
    m_rotateClockwiseButton->setHidden(m_rotateClockwiseButtonHidden);
    layoutToolbarButtons(buttons, { kButtonSide, kButtonSide }, container, !vertical);
}

void LMCropToolbar::layoutToolbarButtons(
    const std::vector<ui::View*>& buttons, gfx::Size size, gfx::Rect container, bool horizontally)
{
    if (buttons.empty())
        return;
    double n = double(buttons.size());
    double length = horizontally ? size.width : size.height;
    double along = horizontally ? container.width() : container.height();
    // Equal gaps go before, between and after the buttons. Four buttons of 44 in 276 give (276 -
    // 176) / 5 = 20 and offsets 20, 84, 148 and 212. When the buttons need more room than there
    // is, the gap turns negative: they overlap and the first starts before the container.
    double gap = (along - n * length) / (n + 1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        ui::View* button = buttons[i];
        // Across the bar a button sits at the difference of the two sizes: 0 at the bar's own thickness.
        gfx::Rect frame { {}, size };
        double offset = gap + double(i) * (length + gap);
        if (horizontally) {
            frame.origin.x = container.minX() + offset;
            frame.origin.y = std::abs(container.height() - size.height);
        } else {
            frame.origin.y = container.minY() + offset;
            frame.origin.x = std::abs(container.width() - size.width);
        }
        button->setFrame(frame);
    }
}

void LMCropToolbar::setClampButtonGlowing(bool glowing)
{
    if (glowing == m_clampButtonGlowing)
        return;
    m_clampButtonGlowing = glowing;
    // Glowing takes the app's tint; otherwise white.
    m_clampButton->setTintColor(glowing ? ui::DynamicColor::systemBlue() : ui::DynamicColor(gfx::Color::white()));
    // Without the glow the image view's own tint is cleared instead of being set to white, leaving
    // the white tint set on the button.
    m_clampButton->imageView().setTintColor(
        glowing ? std::optional<ui::DynamicColor>(ui::DynamicColor::systemBlue()) : std::nullopt);
}

// The button itself changes at the next layout, so until then this flag can differ from the
// button's own hidden state. The two rotate setters below work the same way.
void LMCropToolbar::setClampButtonHidden(bool hidden)
{
    if (hidden == m_clampButtonHidden)
        return;
    m_clampButtonHidden = hidden;
    setNeedsLayout();
}

void LMCropToolbar::setRotateCounterclockwiseButtonHidden(bool hidden)
{
    if (hidden == m_rotateCounterclockwiseButtonHidden)
        return;
    m_rotateCounterclockwiseButtonHidden = hidden;
    setNeedsLayout();
}

void LMCropToolbar::setRotateClockwiseButtonHidden(bool hidden)
{
    if (hidden == m_rotateClockwiseButtonHidden)
        return;
    m_rotateClockwiseButtonHidden = hidden;
    setNeedsLayout();
}

// Matters only in the vertical strip, where it moves done down and shortens the space for the
// middle buttons.
void LMCropToolbar::setStatusBarHeightInset(double inset)
{
    m_statusBarHeightInset = inset;
    setNeedsLayout();
}

bool LMCropToolbar::resetButtonEnabled() const
{
    return m_resetButton->isEnabled();
}

void LMCropToolbar::setResetButtonEnabled(bool enabled)
{
    m_resetButton->setEnabled(enabled);
}

void LMCropToolbar::setDoneTextButtonTitle(std::string title)
{
    // The title is copied before it is moved into the button; the other way round would store a
    // moved-from string.
    m_doneTextButtonTitle = title;
    m_doneTextButton->setTitle(std::move(title));
    m_doneTextButton->sizeToFit();
    // The container begins or ends at this button, so a new title width also shifts the middle
    // buttons.
    setNeedsLayout();
}

void LMCropToolbar::setCancelTextButtonTitle(std::string title)
{
    m_cancelTextButtonTitle = title;
    m_cancelTextButton->setTitle(std::move(title));
    m_cancelTextButton->sizeToFit();
    setNeedsLayout();
}

// The frame is that of the last layout. While the button is hidden, layout skips it and the old
// frame stays.
gfx::Rect LMCropToolbar::clampButtonFrame() const
{
    return m_clampButton->frame();
}

// Relies on layoutSubviews having set which form of done is hidden, so after a change of shape the
// answer is current only once layout has run.
gfx::Rect LMCropToolbar::doneButtonFrame() const
{
    return m_doneIconButton->isHidden() ? m_doneTextButton->frame() : m_doneIconButton->frame();
}

Ref<gfx::Image> LMCropToolbar::doneImage()
{
    return drawIcon({ 17, 14 }, [](gfx::GraphicsContext& context) {
        context.setLineWidth(2);
        // The outer points keep 1 unit from the edges, half the stroke's width, so that the line
        // isn't cut off.
        context.strokePath(polyline({ { 1, 7 }, { 6, 12 }, { 16, 1 } }));
    });
}

Ref<gfx::Image> LMCropToolbar::cancelImage()
{
    return drawIcon({ 16, 16 }, [](gfx::GraphicsContext& context) {
        context.setLineWidth(2);
        context.strokePath(polyline({ { 15, 15 }, { 1, 1 } }));
        context.strokePath(polyline({ { 1, 15 }, { 15, 1 } }));
    });
}

namespace {

// Draws a 12 by 12 square at the bottom left, an arrowhead with its tip to the left at (5, 3), and
// a curve from the middle of the arrowhead's base down the right side. The curve ends at x 17.5,
// so its stroke of width 1 just reaches the edge of the 18 wide icon.
void drawRotateCCW(gfx::GraphicsContext& context)
{
    context.fillRect({ 0, 9, 12, 12 });
    auto triangle = polyline({ { 5, 3 }, { 10, 6 }, { 10, 0 } });
    triangle.closeSubpath();
    context.fillPath(triangle);
    gfx::Path curve;
    curve.moveTo({ 10, 3 });
    curve.curveTo({ 15, 3 }, { 17.5, 5.91 }, { 17.5, 11 });
    context.setLineWidth(1);
    context.strokePath(curve);
}

} // namespace

Ref<gfx::Image> LMCropToolbar::rotateCCWImage()
{
    return drawIcon({ 18, 21 }, drawRotateCCW);
}

Ref<gfx::Image> LMCropToolbar::rotateCWImage()
{
    return drawIcon({ 18, 21 }, [](gfx::GraphicsContext& context) {
        // Mirrors the counter-clockwise drawing by mapping x to 18 - x, so the arrow tip at 5
        // lands at 13. The translation must come before the scale: swapped, x would map to -x - 18
        // and the drawing would fall outside the bitmap.
        context.translate(18, 0);
        context.scale(-1, 1);
        drawRotateCCW(context);
    });
}

// The ring is one filled outline, not a stroke: arcs of radius 9 and 7 about (13, 9) bound a band
// 2 wide. The path runs along the outer arc to the bottom, steps in, follows the inner arc back
// round to (6, 9), crosses to (4, 9) and returns over the top. The bottom left quarter stays open
// for the arrowhead, which is centred on the band's end at x 5.
Ref<gfx::Image> LMCropToolbar::resetImage()
{
    return drawIcon({ 22, 18 }, [](gfx::GraphicsContext& context) {
        gfx::Path path;
        path.moveTo({ 22, 9 });
        path.curveTo({ 22, 13.97 }, { 17.97, 18 }, { 13, 18 });
        path.curveTo({ 13, 17.35 }, { 13, 16.68 }, { 13, 16 });
        path.curveTo({ 16.87, 16 }, { 20, 12.87 }, { 20, 9 });
        path.curveTo({ 20, 5.13 }, { 16.87, 2 }, { 13, 2 });
        path.curveTo({ 10.1, 2 }, { 7.62, 3.76 }, { 6.55, 6.27 });
        path.curveTo({ 6.2, 7.11 }, { 6, 8.03 }, { 6, 9 });
        path.lineTo({ 4, 9 });
        path.curveTo({ 4, 7.81 }, { 4.23, 6.67 }, { 4.65, 5.63 });
        path.curveTo({ 5.28, 4.08 }, { 6.32, 2.74 }, { 7.65, 1.76 });
        path.curveTo({ 9.15, 0.65 }, { 11, 0 }, { 13, 0 });
        path.curveTo({ 17.97, 0 }, { 22, 4.03 }, { 22, 9 });
        path.closeSubpath();
        context.fillPath(path);
        auto triangle = polyline({ { 5, 15 }, { 10, 9 }, { 0, 9 } });
        triangle.closeSubpath();
        context.fillPath(triangle);
    });
}

Ref<gfx::Image> LMCropToolbar::clampImage()
{
    return drawIcon({ 22, 16 }, [](gfx::GraphicsContext& context) {
        // The solid square comes first, while the white set by drawIcon is still the fill colour.
        context.fillRect({ 0, 3, 13, 13 });
        context.setFillColor(gfx::Color::white().withAlpha(0.553));
        context.fillRect({ 0, 0, 22, 2 });
        // Starts at y 2, where the top bar ends, because two translucent fills laid over each
        // other would show a denser patch in the corner.
        context.fillRect({ 19, 2, 3, 14 });
        context.setFillColor(gfx::Color::white().withAlpha(0.773));
        // Spans x 14 to 18, leaving a gap of 1 to the square on its left and to the column on its
        // right.
        context.fillRect({ 14, 3, 4, 13 });
    });
}
