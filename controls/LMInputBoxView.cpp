/*
 * Lays out a small form over the first window and hands its texts to a delegate. The constructor
 * makes only an empty box; `show` builds the contents from the type and the stored content, adds
 * the view to the window and centres it. Submit and cancel both end in `hide`, though a delegate
 * can keep the box open on submit. `resetFrame` is the shared way back to the centre, and the
 * keyboard and turning handlers start from it before they lift the box.
 */
#include "controls/LMInputBoxView.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Device.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace controls {

std::optional<LMInputBoxType> inputBoxTypeFromRawValueForTesting(int raw)
{
    // The limits are the first and last values of `LMInputBoxType`; a type added after 6 needs the
    // upper one raised, or it gives none.
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return LMInputBoxType(raw);
}

Ref<LMInputBoxView> LMInputBoxView::create(LMInputBoxType type)
{
    return base::makeRef<LMInputBoxView>(type);
}

LMInputBoxView::LMInputBoxView(LMInputBoxType type)
    : ui::View(gfx::Rect {})
{
    // The screen's size stands in when the app has no window yet.
    gfx::Rect windowFrame { {}, ui::Screen::main().bounds().size };
    if (auto* window = firstWindow())
        windowFrame = window->frame();
    // At least 25 points stay free on each side, up to a width of 325: a window 390 wide gives
    // 325, one 360 wide gives 310.
    double width = std::min(windowFrame.size.width - 50, 325.0);
    setFrame(windowFrame);
    boxType = type;
    setBackgroundColor(gfx::Color::fromWhite(1, 0));
    setAutoresizingMask(ui::AutoresizingMask::FlexibleHeight);
    gfx::Point center { windowFrame.midX(), windowFrame.midY() };
    m_actualBox = ui::View::create({ center.x - width / 2, center.y - 125.0 / 2, width, 125 });
    m_actualBox->setAccessibilityIdentifier("actualBox");
    setCenter(center);
    addSubview(m_actualBox);
}

ui::View* LMInputBoxView::firstWindow() const
{
    // The first window in the application's list, or null when there is none; callers must check.
    auto windows = ui::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front().get();
}

// Stacks the contents from top to bottom, with `y` as the top of the next row. It adds to whatever
// the box holds, so it should run once for each box.
void LMInputBoxView::buildContents()
{
    auto& box = *m_actualBox;
    double width = box.bounds().size.width;
    box.setBackgroundColor(gfx::Color::fromWhite(0.96, 0.92));
    box.layer().setCornerRadius(10);
    box.layer().setBorderWidth(0.5);
    box.layer().setBorderColor(gfx::Color::fromWhite(0, 0.2));
    box.setClipsToBounds(true);
    // Added first, so that it lies behind the labels and fields.
    if (blurEffectStyle) {
        m_visualEffectView = ui::VisualEffectView::create(*blurEffectStyle, box.bounds());
        box.addSubview(m_visualEffectView);
    }
    double y = 12;
    auto addLabel = [&](const std::string& text, text::Font font) {
        auto label = ui::Label::create({ 12, y, width - 24, 22 });
        label->setText(text);
        label->setFont(font);
        label->setTextAlignment(text::TextAlignment::Center);
        box.addSubview(label);
        y += 26;
    };
    if (title)
        addLabel(*title, text::Font::boldSystemFont(17));
    if (message)
        addLabel(*message, text::Font::systemFont(13));
    auto addField = [&](bool secure, const std::string& placeholder) {
        auto field = ui::TextField::create({ 12, y, width - 24, 32 });
        field->setPlaceholder(placeholder);
        field->setSecureTextEntry(secure);
        field->setBackgroundColor(gfx::Color::white());
        field->layer().setCornerRadius(5);
        field->layer().setBorderWidth(0.5);
        field->layer().setBorderColor(gfx::Color::fromWhite(0, 0.25));
        // The delegate may return a different field. The returned one is placed in the box and
        // kept, so `submit` reads that one, and the number field's change handler is attached to
        // it too.
        if (auto delegate = m_delegate.lock())
            field = delegate->customise(*this, field);
        box.addSubview(field);
        y += 38;
        return field;
    };
    switch (boxType.value_or(LMInputBoxType::plainTextInput)) {
    case LMInputBoxType::plainMultiTextInput: {
        m_multiTextInput = ui::TextView::create({ 12, y, width - 24, 64 });
        if (auto delegate = m_delegate.lock())
            m_multiTextInput = delegate->customiseTextView(*this, m_multiTextInput);
        box.addSubview(m_multiTextInput);
        y += 70;
        break;
    }
    case LMInputBoxType::secureTextInput:
        m_secureInput = addField(true, "Password");
        break;
    case LMInputBoxType::loginAndPasswordInput:
        m_textInput = addField(false, "Login");
        m_secureInput = addField(true, "Password");
        break;
    case LMInputBoxType::numberInput:
        m_textInput = addField(false, "0");
        m_textInput->setAccessibilityIdentifier("numberInput");
        m_textInput->addAction([this](ui::Control&) { textInputDidChange(); }, ui::ControlEvent::EditingChanged);
        break;
    // Plain text, phone number and e-mail share the same field here.
    default:
        m_textInput = addField(false, "");
        break;
    }
    auto addButton = [&](const std::string& text, double x, std::function<void()> action, const char* identifier) {
        // With a width of 325 each button is 150.5 wide: Cancel runs from 8 to 158.5 and submit
        // from 166.5 to 317, which leaves 8 points between them and at each side.
        auto button = ui::Button::create(ui::ButtonType::System, { x, y, width / 2 - 12, 36 });
        button->setTitle(text);
        button->setAccessibilityIdentifier(identifier);
        button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
        box.addSubview(button);
        return button;
    };
    setEscapeButton(addButton(
        cancelButtonText.value_or("Cancel"), 8, [this] { cancelButtonTapped(); }, "cancelButton"));
    addButton(
        submitButtonText.value_or("OK"), width / 2 + 4, [this] { submitButtonTapped(); }, "submitButton")
        ->setKeyEquivalents({ ui::Key::Return });
    y += 44;
    auto frame = box.frame();
    // The height is known only now, so the box is resized around its old middle. A title, a
    // message and one field give 12 + 26 + 26 + 38 + 44 = 146.
    box.setFrame({ frame.origin.x, frame.midY() - y / 2, frame.size.width, y });
    if (m_visualEffectView)
        m_visualEffectView->setFrame(box.bounds());
}

void LMInputBoxView::show()
{
    buildContents();
    if (auto* window = firstWindow())
        window->addSubview(shared_from_this());
    // The window may have changed size since the constructor measured it, so the view is fitted to
    // it again, without animation.
    resetFrame(false);
}

void LMInputBoxView::resetFrame(bool animated)
{
    auto* window = firstWindow();
    if (!window)
        return;
    setFrame(window->frame());
    auto self = shared_from_this();
    auto box = m_actualBox;
    auto* windowView = window;
    // Setting the centre also undoes any earlier lift for a keyboard.
    ui::View::animate(animated ? 0.3 : 0, [self, box, windowView] {
        auto frame = windowView->frame();
        self->setCenter({ frame.midX(), frame.midY() });
        box->setCenter({ self->bounds().midX(), self->bounds().midY() });
    });
}

// The texts and the blur are read when `show` builds the box, so later changes to them don't
// appear; the number of decimals is read at each edit.
void LMInputBoxView::setContent(Content content)
{
    title = std::move(content.title);
    message = std::move(content.message);
    submitButtonText = std::move(content.submitButtonText);
    cancelButtonText = std::move(content.cancelButtonText);
    numberOfDecimals = content.numberOfDecimals;
    blurEffectStyle = content.blurEffectStyle;
}

double LMInputBoxView::keyboardOffset(
    ui::InterfaceOrientation orientation, ui::UserInterfaceIdiom idiom, std::optional<LMInputBoxType> type)
{
    bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft
        || orientation == ui::InterfaceOrientation::LandscapeRight;
    // Every orientation other than the two landscape ones counts as upright.
    if (!landscape)
        return idiom == ui::UserInterfaceIdiom::Pad ? 0 : 115;
    double offset = idiom == ui::UserInterfaceIdiom::Pad ? 100 : 60;
    // The box with two fields is taller and rises further: in landscape 60 + 45 = 105 on a phone
    // and 100 + 45 = 145 on a pad.
    if (type == LMInputBoxType::loginAndPasswordInput)
        offset += 45;
    return offset;
}

double LMInputBoxView::keyboardOffset() const
{
    auto& device = ui::Device::current();
    return keyboardOffset(device.orientation(), device.userInterfaceIdiom(), boxType);
}

void LMInputBoxView::keyboardDidShow()
{
    // Back to the centre first, so that a second call doesn't add its offset to the one before.
    resetFrame(true);
    auto box = m_actualBox;
    double offset = keyboardOffset();
    ui::View::animate(0.2, [box, offset] {
        auto frame = box->frame();
        frame.origin.y -= offset;
        box->setFrame(frame);
    });
}

void LMInputBoxView::keyboardDidHide()
{
    resetFrame(true);
}

void LMInputBoxView::deviceOrientationDidChange()
{
    orientationDidChange();
}

void LMInputBoxView::orientationDidChange()
{
    resetFrame(false);
    auto frame = m_actualBox->frame();
    frame.origin.y -= keyboardOffset();
    m_actualBox->setFrame(frame);
}

void LMInputBoxView::submitButtonTapped()
{
    submit();
}

void LMInputBoxView::submit()
{
    auto delegate = m_delegate.lock();
    if (!delegate) {
        hide();
        return;
    }
    // A field the type doesn't have is passed as none, not as an empty text: a secure box gives
    // only the second value, a login box gives both.
    std::optional<std::string> first;
    if (m_multiTextInput)
        first = m_multiTextInput->text();
    else if (m_textInput)
        first = m_textInput->text();
    std::optional<std::string> second;
    if (m_secureInput)
        second = m_secureInput->text();
    // False keeps the box open with its texts, for instance so the user can correct them.
    if (delegate->onSubmit(*this, first, second))
        hide();
}

void LMInputBoxView::cancelButtonTapped()
{
    // The delegate is told but can't stop the closing.
    if (auto delegate = m_delegate.lock())
        delegate->onCancel(*this);
    hide();
}

void LMInputBoxView::hide()
{
    // The blocks hold the view, so it lives until the fade is over and it has left the window.
    auto self = shared_from_this();
    ui::View::animate(
        0.3, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void LMInputBoxView::textInputDidChange()
{
    formatNumberInput();
}

// Treats the text as a row of digits whose point has a fixed place. With two decimals, typing 4
// after "1.23" gives "1.234", then 1234, then "12.34"; deleting the last digit of that gives
// "12.3", then 123, then "1.23".
void LMInputBoxView::formatNumberInput()
{
    if (!m_textInput)
        return;
    std::string digits;
    for (char c : m_textInput->text()) {
        if (c != '.')
            digits.push_back(c);
    }
    char* end = nullptr;
    double value = digits.empty() ? 0 : std::strtod(digits.c_str(), &end);
    // Text that is empty, not wholly a number or not finite counts as zero, so with two decimals
    // the field shows "0.00".
    if (digits.empty() || !end || *end != '\0' || !std::isfinite(value))
        value = 0;
    value /= std::pow(10.0, numberOfDecimals);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", numberOfDecimals, value);
    m_textInput->setText(buffer);
}

} // namespace controls
