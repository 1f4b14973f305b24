/*
 * Runs a full-screen text entry with tools for alignment, case and font style, and returns the
 * result through onCompletion. setInputs comes first, then loadView builds the controls and
 * viewDidLoad fills them from the inputs. The style lives in members such as textAlignment,
 * mIsBold and mCurrentFont; the style tools change these, refresh their highlights and end in
 * applyTextAttributes, which writes the style to the text view. onOk reads the text from the view
 * and the style from the members.
 */
#include "text/LMEnterTextVC.h"

#include <algorithm>

#include "platform/base/Strings.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/DynamicBackground.h"
#include "text/TextEntryBound.h"

namespace {

// Gives the catalog's colour, or the fallback when the catalog has none by that name. setOn uses
// the lookup without a fallback instead, because it has to tell a missing colour apart.
ui::DynamicColor namedColor(std::string_view name, gfx::Color fallback)
{
    return ui::ColorCatalog::shared().color(name, ui::DynamicColor(fallback));
}

} // namespace

Ref<LMCustomTextView> LMCustomTextView::create(gfx::Rect frame)
{
    return std::make_shared<LMCustomTextView>(frame);
}

LMCustomTextView::LMCustomTextView(gfx::Rect frame)
    : ui::TextView(frame)
{
}

void LMCustomTextView::layoutSubviews()
{
    // The base class lays out first, so that contentSize is read after its pass.
    ui::TextView::layoutSubviews();
    double top = 0;
    if (isVerticallyCentered)
        top = std::max(0.0, (bounds().height() - contentSize().height * zoomScale()) / 2);
    double before = contentInset().top;
    setContentInset({ top, 0, 0, 0 });
    // A text at rest at the top of the old inset stays at the top of the new one, so it shows centred at once
    // rather than at the next key.
    if (top != before && contentOffset().y == -before)
        setContentOffset({ contentOffset().x, -top });
}

void LMEnterTextVC::registerScene()
{
    LMPhotoEditBaseVC::registerScene<LMEnterTextVC>();
}

LMEnterTextVC::LMEnterTextVC()
    : mDefaultFont(text::Font::named("Arial", 17).value_or(text::Font::systemFont(17)))
{
}

// Call this before the view loads. viewDidLoad copies the text into the view and sets the
// highlights from these values, so a later call would leave the screen showing the old ones.
void LMEnterTextVC::setInputs(Inputs inputs)
{
    strOrgText = std::move(inputs.strOrgText);
    textFont = std::move(inputs.textFont);
    textAlignment = inputs.textAlignment;
    isUnderlineEnabled = inputs.isUnderlineEnabled;
}

void LMEnterTextVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, 844 });
    // The screen's ground follows the interface style, as its text colour "app_white" does.
    ui::DynamicBackground::set(*root, namedColor("app_black", gfx::Color::black()));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);
    double width = root->bounds().width();

    auto makeButton = [&](const std::string& identifier, const std::string& title, gfx::Rect frame,
                          std::function<void()> action) {
        auto button = ui::Button::create(ui::ButtonType::System, frame);
        button->setTitle(title);
        button->setTitleColor(namedColor("app_white", gfx::Color::white()));
        button->setAccessibilityIdentifier(identifier);
        // The button passes itself to its handler; the wrapper drops that argument so the actions
        // can be plain functions without parameters.
        button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
        button->layer().setCornerRadius(6);
        root->addSubview(button);
        return button;
    };
    // Built at a phone's width: on a wider screen Clear stays in the middle, OK at the right edge, and the row of
    // tool buttons spreads across.
    setEscapeButton(makeButton("btnCancel", "Cancel", { 12, 50, 80, 36 }, [this] { onCancel(); }));
    makeButton("btnClear", "Clear", { width / 2 - 40, 50, 80, 36 }, [this] {
        onClearText();
    })->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    makeButton("btnOk", "OK", { width - 92, 50, 80, 36 }, [this] {
        onOk();
    })->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);

    textView = LMCustomTextView::create({ 16, 100, width - 32, 380 });
    textView->setAccessibilityIdentifier("textView");
    textView->setBackgroundColor(gfx::Color::clear());
    textView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(textView);

    // Eleven buttons share the width less 16. At 390 the step is 374 / 11 = 34, so each button is
    // 30 wide with a gap of 4; the first starts at 8 and the last runs from 348 to 378. Adding a
    // tool means changing the 11 as well as giving it the next index.
    double step = (width - 16) / 11;
    double y = 500;
    auto toolButton = [&](const char* identifier, const char* title, int index, std::function<void()> action) {
        auto button = makeButton(identifier, title, { 8 + index * step, y, step - 4, 40 }, std::move(action));
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleWidth
            | ui::AutoresizingMask::FlexibleRightMargin);
        return button;
    };
    btnAlignmentLeft = toolButton("btnAlignmentLeft", "L", 0, [this] { onAlignment(text::TextAlignment::Left); });
    btnAlignmentCenter = toolButton("btnAlignmentCenter", "C", 1, [this] { onAlignment(text::TextAlignment::Center); });
    btnAlignmentRight = toolButton("btnAlignmentRight", "R", 2, [this] { onAlignment(text::TextAlignment::Right); });
    btnAlignmentJustified
        = toolButton("btnAlignmentJustified", "J", 3, [this] { onAlignment(text::TextAlignment::Justified); });
    btnListNumber = toolButton("btnListNumber", "1.", 4, [this] { onListNumber(); });
    btnListBullet = toolButton("btnListBullet", "\xE2\x80\xA2", 5, [this] { onListBullet(); });
    btnTextCapital = toolButton("btnTextCapital", "AA", 6, [this] { onUpperCase(); });
    btnTextDefault = toolButton("btnTextDefault", "aa", 7, [this] { onLowerCase(); });
    btnFontBold = toolButton("btnFontBold", "B", 8, [this] { onFontBold(); });
    btnFontItalic = toolButton("btnFontItalic", "I", 9, [this] { onFontItalic(); });
    btnFontUnderline = toolButton("btnFontUnderline", "U", 10, [this] { onFontUnderline(); });
}

void LMEnterTextVC::setOn(ui::Button& button, bool on)
{
    auto name = on ? "edit_text_tool_highlight" : "edit_text_tool_default";
    // Both states have a named colour. If the catalog lacks it, the dynamic background is removed
    // before the plain one is set, so a colour from the other state does not stay attached to the
    // button.
    if (auto color = ui::ColorCatalog::shared().color(name)) {
        ui::DynamicBackground::set(button, *color);
    } else {
        ui::DynamicBackground::clear(button);
        button.setBackgroundColor(gfx::Color::clear());
    }
}

void LMEnterTextVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    textView->isVerticallyCentered = true;
    // This platform's keyboard has no correction to offer.
    textView->traits().autocorrection = ui::TextAutocorrection::No;
    textView->traits().keyboardAppearance = ui::KeyboardAppearance::Dark;
    textView->setTextColor(namedColor("app_white", gfx::Color::white()));
    textView->setTextAlignment(text::TextAlignment::Center);
    textView->setText(strOrgText.value_or(""));
    text_entry_bound::holdToObjectText(*textView, *this);
    updateAlignmentButtons();
    updateListButtons();
    updateCaseButtons();
    // When the named font is found, this runs on through applyFontStyle to applyTextAttributes,
    // which replaces the centred alignment set above with the one from setInputs. It needs the
    // buttons and the text view to exist already.
    loadFontStyles();
    setOn(*btnFontUnderline, isUnderlineEnabled);
}

void LMEnterTextVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    textView->becomeFirstResponder();
}

void LMEnterTextVC::viewWillDisappear(bool animated)
{
    LMPhotoEditBaseVC::viewWillDisappear(animated);
    textView->resignFirstResponder();
}

void LMEnterTextVC::updateAlignmentButtons()
{
    setOn(*btnAlignmentLeft, textAlignment == text::TextAlignment::Left);
    setOn(*btnAlignmentCenter, textAlignment == text::TextAlignment::Center);
    setOn(*btnAlignmentRight, textAlignment == text::TextAlignment::Right);
    setOn(*btnAlignmentJustified, textAlignment == text::TextAlignment::Justified);
}

void LMEnterTextVC::updateListButtons()
{
    setOn(*btnListNumber, mListingType == LMTextListingType::number);
    setOn(*btnListBullet, mListingType == LMTextListingType::bullet);
}

// Keeps the keyboard in step with the flag, so that what is typed next has the same case as the
// text the case buttons have converted.
void LMEnterTextVC::updateCaseButtons()
{
    textView->traits().autocapitalization
        = mIsAllCapitalText ? ui::TextAutocapitalization::AllCharacters : ui::TextAutocapitalization::None;
    setOn(*btnTextCapital, mIsAllCapitalText);
    setOn(*btnTextDefault, !mIsAllCapitalText);
}

void LMEnterTextVC::onCancel()
{
    dismiss(true);
}

void LMEnterTextVC::onOk()
{
    // Checked before onCompletion runs, so a refused text never reaches the caller and the user
    // can shorten it.
    std::string text = textView ? textView->text() : std::string();
    // A text past what a text object holds would make a design that cannot be opened again; the entry stays.
    if (text_entry_bound::refuses(*this, text))
        return;
    // Bold and italic travel inside the font's name, because mCurrentFont is the chosen face
    // itself. The size is not passed on, and the name is empty when no font was found.
    std::string fontName = mCurrentFont ? mCurrentFont->fontName() : std::string();
    if (onCompletion)
        onCompletion(text, fontName, textAlignment, isUnderlineEnabled);
    dismiss(true);
}

// Empties the text but keeps the chosen font, alignment, underline and case for what is typed
// next.
void LMEnterTextVC::onClearText()
{
    textView->setText("");
}

void LMEnterTextVC::onAlignment(text::TextAlignment alignment)
{
    // Alignments exclude one another and one stays chosen, so pressing the active button does
    // nothing, unlike bold or italic, which toggle.
    if (textAlignment == alignment)
        return;
    textAlignment = alignment;
    updateAlignmentButtons();
    applyTextAttributes();
}

void LMEnterTextVC::onListNumber()
{
    mListingType = mListingType == LMTextListingType::number ? LMTextListingType::none : LMTextListingType::number;
    updateListButtons();
}

void LMEnterTextVC::onListBullet()
{
    mListingType = mListingType == LMTextListingType::bullet ? LMTextListingType::none : LMTextListingType::bullet;
    updateListButtons();
}

void LMEnterTextVC::onUpperCase()
{
    if (mIsAllCapitalText)
        return;
    mIsAllCapitalText = true;
    // Rewrites the text itself, and the earlier mix of cases is not kept: "Hello" becomes "HELLO",
    // and onLowerCase then makes it "hello".
    textView->setText(base::uppercased(textView->text()));
    updateCaseButtons();
    applyTextAttributes();
}

void LMEnterTextVC::onLowerCase()
{
    // Without capitals switched on there is nothing to undo, so a text in mixed case such as
    // "Hello" keeps its capitals when this is pressed.
    if (!mIsAllCapitalText)
        return;
    mIsAllCapitalText = false;
    textView->setText(base::lowercased(textView->text()));
    updateCaseButtons();
    applyTextAttributes();
}

void LMEnterTextVC::onFontBold()
{
    // Flips the wish alone; applyFontStyle looks for a matching face and decides what the button
    // shows.
    mIsBold = !mIsBold;
    applyFontStyle();
}

void LMEnterTextVC::onFontItalic()
{
    mIsItalic = !mIsItalic;
    applyFontStyle();
}

void LMEnterTextVC::onFontUnderline()
{
    isUnderlineEnabled = !isUnderlineEnabled;
    setOn(*btnFontUnderline, isUnderlineEnabled);
    applyTextAttributes();
}

// Works out the starting face and which styles its family offers. The face is looked up again by
// name at fontSize, so the size of the incoming font is not used. A style counts as available when
// withTraits finds a face for it; regular is listed without a test.
void LMEnterTextVC::loadFontStyles()
{
    text::Font font = textFont.value_or(mDefaultFont);
    mCurrentFont = text::Font::named(font.fontName(), fontSize);
    mIsBold = font.isBold();
    mIsItalic = font.isItalic();
    mAvailableFontStyles = { LMFontStyleType::regular };
    if (font.withTraits({ true, false }))
        mAvailableFontStyles.push_back(LMFontStyleType::bold);
    if (font.withTraits({ false, true }))
        mAvailableFontStyles.push_back(LMFontStyleType::italic);
    if (font.withTraits({ true, true }))
        mAvailableFontStyles.push_back(LMFontStyleType::boldItalic);
    applyFontStyle();
}

void LMEnterTextVC::applyFontStyle()
{
    // The named font may not exist here; there is then no face to derive styles from.
    if (!mCurrentFont)
        return;
    // Both buttons start out disabled and unlit, and the steps below switch back on what the font
    // can serve.
    for (auto* button : { btnFontBold.get(), btnFontItalic.get() }) {
        button->setEnabled(false);
        button->setAlpha(0.5);
        setOn(*button, false);
    }
    auto has = [&](LMFontStyleType style) {
        return std::find(mAvailableFontStyles.begin(), mAvailableFontStyles.end(), style) != mAvailableFontStyles.end();
    };
    // Tries the fullest match first: bold italic, then bold, then italic. served stops the later
    // tries once a face is found, so a bold italic face is not replaced by a plain bold one. A
    // button lights up for the face actually found and not for the wish.
    bool served = false;
    if (mIsBold && mIsItalic) {
        if (auto face = mCurrentFont->withTraits({ true, true })) {
            mCurrentFont = face;
            setOn(*btnFontBold, true);
            setOn(*btnFontItalic, true);
            served = true;
        }
    }
    if (!served && mIsBold) {
        if (auto face = mCurrentFont->withTraits({ true, false })) {
            mCurrentFont = face;
            setOn(*btnFontBold, true);
            served = true;
        }
    }
    if (!served && mIsItalic) {
        if (auto face = mCurrentFont->withTraits({ false, true })) {
            mCurrentFont = face;
            setOn(*btnFontItalic, true);
            served = true;
        }
    }
    // mCurrentFont is replaced by the styled face on every success, so the regular face has to be
    // asked for explicitly. Without this step, switching bold off would leave the bold face in
    // use.
    if (!mIsBold && !mIsItalic) {
        if (auto face = mCurrentFont->withTraits({ false, false }))
            mCurrentFont = face;
    }
    // A button is enabled when its style exists and can be combined with the other one if that is
    // on. In a family with bold and italic but no bold italic, turning bold on disables italic,
    // while bold stays enabled so that it can be turned off again.
    if (has(LMFontStyleType::bold) && (!mIsItalic || has(LMFontStyleType::boldItalic))) {
        btnFontBold->setEnabled(true);
        btnFontBold->setAlpha(1.0);
    }
    if (has(LMFontStyleType::italic) && (!mIsBold || has(LMFontStyleType::boldItalic))) {
        btnFontItalic->setEnabled(true);
        btnFontItalic->setAlpha(1.0);
    }
    applyTextAttributes();
}

// Writes the full style each time instead of a single change, so the tools can share it whichever
// member they changed. The default font steps in when mCurrentFont is empty.
void LMEnterTextVC::applyTextAttributes()
{
    // The text view keeps one font, alignment, underline and colour for its whole text.
    textView->setFont(mCurrentFont.value_or(mDefaultFont));
    textView->setTextAlignment(textAlignment);
    textView->setUnderlined(isUnderlineEnabled);
    textView->setTextColor(namedColor("app_white", gfx::Color::white()));
}
