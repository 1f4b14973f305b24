/*
 * Asks for a canvas width and height in a small dialog over a dimmed screen and reports the
 * accepted size to a delegate. Typing is filtered to digits, and OK then checks for empty fields
 * and for the canvas limits. A refusal shows an alert and leaves the dialog open with its text. An
 * accepted size is reported only after the dialog has been dismissed, by reading the fields a
 * second time.
 */
#include "editor/screens/LMCustomCanvasSizeVC.h"

#include <cstdlib>

#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Screen.h"

namespace {

// The text read as a 32-bit float, 0 when it does not read as one.
double readSide(const std::string& text)
{
    // strtof reads the longest number at the start of the text and leaves end at the beginning
    // when there is none. Whole numbers above 16777216 may be rounded, as a float cannot hold them
    // all.
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    return end == text.c_str() ? 0 : double(value);
}

} // namespace

void LMCustomCanvasSizeVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    root->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    // Centred across, but 10 points above the middle: the box is 200 high and its top is 110 above
    // the centre. On a 390 by 844 screen it starts at 55, 312.
    viewContainer = ui::View::create({ bounds.size.width / 2 - 140, bounds.size.height / 2 - 110, 280, 200 });
    viewContainer->setAccessibilityIdentifier("viewContainer");
    viewContainer->setBackgroundColor(gfx::Color { 0.18, 0.185, 0.2, 1 });
    auto title = ui::Label::create({ 0, 14, 280, 24 });
    title->setText("Custom Size");
    title->setTextAlignment(text::TextAlignment::Center);
    title->setTextColor(ui::DynamicColor(gfx::Color::white()));
    viewContainer->addSubview(title);
    auto makeField = [](const char* identifier, const char* placeholder, double x) {
        auto field = ui::TextField::create({ x, 60, 110, 40 });
        field->setAccessibilityIdentifier(identifier);
        field->setPlaceholder(placeholder);
        // White in either appearance, so the text keeps the light appearance's colours.
        field->setBackgroundColor(gfx::Color::white());
        field->setTextColor(ui::DynamicColor::label().light);
        field->setPlaceholderColor(ui::DynamicColor::placeholderText().light);
        field->setTextAlignment(text::TextAlignment::Center);
        return field;
    };
    // The two 110-point fields start at 20 and 150, which leaves 20 points at each side and
    // between them. The buttons below use the same columns.
    txfWidth = makeField("txfWidth", "Width", 20);
    txfHeight = makeField("txfHeight", "Height", 150);
    viewContainer->addSubview(txfWidth);
    viewContainer->addSubview(txfHeight);
    btnCancel = ui::Button::create(ui::ButtonType::System, { 20, 130, 110, 44 });
    btnCancel->setAccessibilityIdentifier("btnCancel");
    btnCancel->setTitle(std::string("Cancel"));
    btnCancel->addAction([this](ui::Control&) { onCancel(); }, ui::ControlEvent::TouchUpInside);
    btnOk = ui::Button::create(ui::ButtonType::System, { 150, 130, 110, 44 });
    btnOk->setAccessibilityIdentifier("btnOk");
    btnOk->setTitle(std::string("OK"));
    btnOk->addAction([this](ui::Control&) { onOk(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(btnCancel);
    btnOk->setKeyEquivalents({ ui::Key::Return });
    viewContainer->addSubview(btnCancel);
    viewContainer->addSubview(btnOk);
    root->addSubview(viewContainer);
    setView(root);
}

void LMCustomCanvasSizeVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Needs the container, fields and buttons that loadView creates.
    setupDialog();
}

void LMCustomCanvasSizeVC::setupDialog()
{
    viewContainer->setClipsToBounds(true);
    viewContainer->layer().setCornerRadius(6);
    btnCancel->layer().setCornerRadius(3);
    btnOk->layer().setCornerRadius(3);
    // As the fields' delegate, this screen receives the edits to filter and the Return key.
    txfWidth->setDelegate(this);
    txfHeight->setDelegate(this);
}

bool LMCustomCanvasSizeVC::isDigitsOnly(std::string_view text)
{
    // True for empty text as well, since no character fails the test.
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool LMCustomCanvasSizeVC::textFieldShouldChangeCharacters(
    ui::TextField&, text::TextRange, std::string_view replacement)
{
    // An empty replacement is a deletion and must pass. Other edits are taken or refused whole, so
    // pasting "10a" or "12.5" changes nothing.
    return replacement.empty() || isDigitsOnly(replacement);
}

bool LMCustomCanvasSizeVC::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void LMCustomCanvasSizeVC::onCancel()
{
    // The delegate is not told about a cancelled dialog.
    dismiss(true);
}

void LMCustomCanvasSizeVC::confirmSize()
{
    // Tested first so that an empty field gets its own message; readSide would turn it into 0.
    if (txfWidth->text().empty() || txfHeight->text().empty()) {
        showSorry(kEmptyMessage);
        return;
    }
    // A canvas of no area, or one too large to draw and save, is refused here rather than left to the
    // callers.
    if (!LMCanvasSizeLimits::isAcceptable(readSide(txfWidth->text()), readSide(txfHeight->text()))) {
        showSorry(LMCanvasSizeLimits::kRefusedMessage);
        return;
    }
    // The completion holds a strong reference, which keeps the screen and its fields alive until
    // reportSize has read them.
    auto self = shared_from_this();
    dismiss(true, [self, this] { reportSize(); });
}

void LMCustomCanvasSizeVC::reportSize()
{
    // Uses readSide just as the check in confirmSize does, so unchanged text gives the same
    // numbers that were accepted.
    gfx::Size size { readSide(txfWidth->text()), readSide(txfHeight->text()) };
    // The delegate is held weakly, and the size is dropped if it has gone.
    if (auto target = delegate.lock())
        target->didSetCustomCanvasSize(size);
}

void LMCustomCanvasSizeVC::showSorry(const char* message)
{
    auto alert = ui::AlertController::create(std::string("Sorry"), std::string(message));
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    present(alert, true);
}
