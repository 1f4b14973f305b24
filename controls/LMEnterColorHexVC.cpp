/*
 * Builds a dimmed screen with a small box around one text field, and turns the typed digits into a
 * colour. `loadView` makes the views, then `viewDidLoad` fills the field from `orgColor` and puts
 * the "#" in front. Every edit passes through `allowsEdit` before the field takes it, and `onOk`
 * converts the text for the delegate. Both buttons end in `dismiss`.
 */
#include "controls/LMEnterColorHexVC.h"

#include "platform/base/Hex.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "shell/HexColor.h"

namespace controls {

void LMEnterColorHexVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, 844 });
    root->setBackgroundColor(gfx::Color::black().withAlpha(0.6));
    box = ui::View::create({ 45, 300, 300, 170 });
    box->setAccessibilityIdentifier("viewHexBox");
    box->setBackgroundColor(ui::DynamicColor::systemBackground().resolved());
    box->layer().setCornerRadius(12);
    // All four margins stretch while the box keeps its 300 by 170 size, so it stays near the
    // middle when the root is resized from 390 by 844.
    box->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin
        | ui::AutoresizingMask::FlexibleTopMargin | ui::AutoresizingMask::FlexibleBottomMargin);
    auto title = ui::Label::create({ 20, 16, 260, 24 });
    title->setText("Hex color");
    title->setTextAlignment(text::TextAlignment::Center);
    title->setFont(text::Font::boldSystemFont(17));
    box->addSubview(title);
    txfColorHex = ui::TextField::create({ 40, 56, 220, 40 });
    txfColorHex->setAccessibilityIdentifier("txfColorHex");
    txfColorHex->setFont(text::Font::systemFont(20));
    txfColorHex->layer().setBorderWidth(1);
    txfColorHex->layer().setBorderColor(gfx::Color::lightGray());
    txfColorHex->layer().setCornerRadius(6);
    box->addSubview(txfColorHex);
    auto cancel = ui::Button::create(ui::ButtonType::System, { 20, 114, 120, 40 });
    cancel->setTitle(std::string("Cancel"));
    cancel->setAccessibilityIdentifier("btnCancel");
    cancel->addAction([this](ui::Control&) { onCancel(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(cancel);
    box->addSubview(cancel);
    auto ok = ui::Button::create(ui::ButtonType::System, { 160, 114, 120, 40 });
    ok->setTitle(std::string("OK"));
    ok->setAccessibilityIdentifier("btnOk");
    ok->addAction([this](ui::Control&) { onOk(); }, ui::ControlEvent::TouchUpInside);
    ok->setKeyEquivalents({ ui::Key::Return });
    box->addSubview(ok);
    root->addSubview(box);
    setView(root);
}

// The box's ground is a plain colour: it is set again when the appearance changes while the entry is open.
void LMEnterColorHexVC::traitCollectionDidChange(ui::InterfaceStyle previous)
{
    ui::ViewController::traitCollectionDidChange(previous);
    // The box is null until `loadView` has run.
    if (box)
        box->setBackgroundColor(ui::DynamicColor::systemBackground().resolved());
}

void LMEnterColorHexVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    std::optional<std::string> digits;
    // `orgColor` is read only here, so it must be set before the view loads. The leading "#" is
    // cut off because the label below shows it and `allowsEdit` would refuse it as text.
    if (orgColor)
        digits = shell::hexString(*orgColor).substr(1);
    txfColorHex->setTextAlignment(text::TextAlignment::Center);
    txfColorHex->setText(digits.value_or(""));
    txfColorHex->setPlaceholder("");
    txfColorHex->setDelegate(this);
    double height = txfColorHex->bounds().size.height;
    // The "#" sits in a side view, not in the text: the user can't delete it, and `onOk` reads the
    // digits alone. It copies the field's height, font and colour to line up with them.
    auto left = ui::View::create({ 0, 0, 30, height });
    auto hash = ui::Label::create({ 0, 0, 30, height });
    hash->setBackgroundColor(gfx::Color::clear());
    hash->setTextAlignment(text::TextAlignment::Right);
    hash->setText("#");
    hash->setFont(txfColorHex->font());
    hash->setTextColor(txfColorHex->textColor());
    left->addSubview(hash);
    txfColorHex->setLeftView(left);
    txfColorHex->setLeftViewMode(ui::TextFieldViewMode::Always);
}

void LMEnterColorHexVC::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    txfColorHex->becomeFirstResponder();
}

void LMEnterColorHexVC::viewWillDisappear(bool animated)
{
    view().endEditing(true);
    ui::ViewController::viewWillDisappear(animated);
}

void LMEnterColorHexVC::onCancel()
{
    dismiss(true);
}

void LMEnterColorHexVC::onOk()
{
    // The delegate hears the colour before the entry starts to close. If it is gone, OK only
    // closes.
    if (auto delegate = m_delegate.lock())
        delegate->onSubmit(*this, shell::colorFromHexString(std::string_view(txfColorHex->text())));
    dismiss(true);
}

bool LMEnterColorHexVC::allowsEdit(std::string_view current, text::TextRange range, std::string_view replacement)
{
    // The range counts UTF-16 units, so the text is edited in that form and clamped to its length
    // first. The check then runs on the whole result, not just on the replacement.
    auto units = base::toUtf16(current);
    range = range.clampedTo(units.size());
    units.replace(range.location, range.length, base::toUtf16(replacement));
    auto candidate = base::toUtf8(units);
    // One wrong character refuses the whole edit: pasting "#FF0000" changes nothing. An empty
    // result passes, so the field can be cleared.
    for (char c : candidate) {
        if (!base::hexDigitValue(c))
            return false;
    }
    // "FF00AA" with "80" added has eight characters and passes; a ninth is refused.
    return base::graphemeClusterCount(candidate) < 9;
}

bool LMEnterColorHexVC::textFieldShouldChangeCharacters(
    ui::TextField& field, text::TextRange range, std::string_view text)
{
    return allowsEdit(field.text(), range, text);
}

bool LMEnterColorHexVC::textFieldShouldReturn(ui::TextField& field)
{
    // This only gives up the focus; the colour is submitted by the OK button, which has Return as
    // its key equivalent.
    field.resignFirstResponder();
    return true;
}

} // namespace controls
