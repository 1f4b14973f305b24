/*
 * Builds a dialog with one or two text fields and hands their contents to a delegate. memeStyle,
 * strTop and strBottom have to be set before the view loads, because viewDidLoad reads them once
 * to choose the title, placeholders, capitals and visible fields. From then on the fields
 * themselves hold the texts. onOk checks both for length, submits them and closes, while onCancel
 * closes without telling the delegate.
 */
#include "text/LMEnterMemeTextVC.h"

#include "controls/ScreenBuilders.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/DynamicBackground.h"
#include "text/TextEntryBound.h"

void LMEnterMemeTextVC::registerScene()
{
    LMPhotoEditBaseVC::registerScene<LMEnterMemeTextVC>();
}

void LMEnterMemeTextVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, 844 });
    // The ground follows the appearance, as the words' colour "app_white" does.
    ui::DynamicBackground::set(
        *root, ui::ColorCatalog::shared().color("app_black", ui::DynamicColor(gfx::Color::black())));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);
    double width = root->bounds().width();
    auto textColor = ui::ColorCatalog::shared().color("app_white", ui::DynamicColor(gfx::Color::white()));

    // Takes the identifier before the title, while addButton wants the title first; both are
    // strings, so a swap would compile unnoticed.
    auto button
        = [&](ui::View& parent, const char* identifier, const char* title, gfx::Rect frame,
              std::function<void()> action) { return controls::addButton(parent, title, identifier, frame, action); };
    setEscapeButton(button(*root, "btnCancel", "Cancel", { 12, 50, 80, 36 }, [this] { onCancel(); }));
    // Built at a phone's width; what lies at the right edge keeps to it on a wider screen.
    button(*root, "btnOk", "OK", { width - 92, 50, 80, 36 }, [this] {
        onOk();
    })->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);

    lblTitle = ui::Label::create({ 16, 100, width - 32, 30 });
    lblTitle->setAccessibilityIdentifier("lblTitle");
    lblTitle->setTextAlignment(text::TextAlignment::Center);
    lblTitle->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    lblTitle->setFont(text::Font::boldSystemFont(20));
    lblTitle->setTextColor(textColor);
    root->addSubview(lblTitle);

    // Builds one group: a text field with its clear button to the right. The field is returned
    // through the textView reference and the group as the result, so both members are filled by
    // one call. At width 390 the group is 358 wide, the text ends at 310 and the button runs from
    // 318 to 358, level with the group's edge.
    auto field = [&](double y, const char* groupId, const char* identifier, Ref<kit::PlaceholderTextView>& textView,
                     const char* clearId, std::function<void()> clear) {
        auto group = ui::View::create({ 16, y, width - 32, 120 });
        group->setAccessibilityIdentifier(groupId);
        group->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        textView = kit::PlaceholderTextView::create({ 0, 0, width - 80, 120 });
        textView->setAccessibilityIdentifier(identifier);
        textView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        textView->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
        textView->setTextColor(textColor);
        textView->setFont(text::Font::boldSystemFont(24));
        group->addSubview(textView);
        button(*group, clearId, "\xE2\x9C\x95", { width - 72, 0, 40, 40 }, std::move(clear))
            ->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
        root->addSubview(group);
        return group;
    };
    // Groups are 120 high, so the first ends at 260 and the second starts 20 below it.
    viewTop = field(140, "viewTop", "topTextView", topTextView, "btnClearTop", [this] { onClearTopText(); });
    viewBottom
        = field(280, "viewBottom", "bottomTextView", bottomTextView, "btnClearBottom", [this] { onClearBottomText(); });
}

void LMEnterMemeTextVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    using shell::MEME_STYLE;
    // Hidden by default; the _KEEP_CALM case alone shows it again.
    lblTitle->setHidden(true);
    std::string topPlaceholder = "Top text";
    std::string bottomPlaceholder = "Bottom text";
    bool bottomShown = false;
    bool capitals = false;
    switch (memeStyle) {
    case MEME_STYLE::_STANDARD:
    case MEME_STYLE::_TOP_BOTTOM:
        bottomShown = true;
        capitals = true;
        break;
    case MEME_STYLE::_KEEP_CALM:
        lblTitle->setHidden(false);
        lblTitle->setText("KEEP CALM AND");
        topPlaceholder = "Your text";
        capitals = true;
        break;
    case MEME_STYLE::_BLACK_BORDER:
        bottomShown = true;
        break;
    case MEME_STYLE::_QUOTE:
        topPlaceholder = "Quote";
        bottomPlaceholder = "Author";
        bottomShown = true;
        break;
    // Any other style keeps the defaults: one visible field with the "Top text" placeholder and no
    // forced capitals.
    default:
        break;
    }
    auto setUp = [&](kit::PlaceholderTextView& field, const std::optional<std::string>& value,
                     const std::string& placeholder) {
        field.setTextAlignment(text::TextAlignment::Center);
        // This platform's keyboard has no correction to offer.
        field.traits().autocorrection = ui::TextAutocorrection::No;
        field.traits().keyboardAppearance = ui::KeyboardAppearance::Dark;
        // Sets the keyboard trait alone; a text passed in through strTop or strBottom is not
        // converted here.
        field.traits().autocapitalization
            = capitals ? ui::TextAutocapitalization::AllCharacters : ui::TextAutocapitalization::None;
        // A missing value and an empty one both give an empty field.
        field.setText(value.value_or(""));
        field.setPlaceholder(placeholder);
        text_entry_bound::holdToObjectText(field, *this);
    };
    setUp(*topTextView, strTop, topPlaceholder);
    // The bottom field is set up even when its group is hidden, because onOk reads both fields.
    // With _KEEP_CALM a value in strBottom is therefore still checked and submitted, though the
    // user cannot see it.
    setUp(*bottomTextView, strBottom, bottomPlaceholder);
    viewBottom->setHidden(!bottomShown);
}

void LMEnterMemeTextVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    topTextView->becomeFirstResponder();
}

void LMEnterMemeTextVC::viewWillDisappear(bool animated)
{
    LMPhotoEditBaseVC::viewWillDisappear(animated);
    // Either field may have the focus by now, since the user can move from the top one to the
    // bottom one, so both give it up.
    topTextView->resignFirstResponder();
    bottomTextView->resignFirstResponder();
}

void LMEnterMemeTextVC::onOk()
{
    // Each line becomes a text of the design; one past what a text holds would make a design that cannot be opened
    // again. The dialog stays with both.
    if (text_entry_bound::refuses(*this, topTextView->text())
        || text_entry_bound::refuses(*this, bottomTextView->text()))
        return;
    // The texts are read and delivered before the dialog starts to close. Without a delegate it
    // just closes.
    if (m_delegate)
        m_delegate->onSubmit(*this, topTextView->text(), bottomTextView->text());
    dismiss(true);
}

void LMEnterMemeTextVC::onCancel()
{
    dismiss(true);
}

// Empties the field and leaves strTop as it was; the delegate learns of it when onOk reads the
// field.
void LMEnterMemeTextVC::onClearTopText()
{
    topTextView->setText("");
}

void LMEnterMemeTextVC::onClearBottomText()
{
    bottomTextView->setText("");
}
