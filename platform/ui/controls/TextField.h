#pragma once

#include <optional>
#include <string>

#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Control.h"
#include "platform/ui/controls/TextEditingModel.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/TextInput.h"

namespace text {
class TextLayout;
}

namespace ui {

class TextField;

// What a text field asks and tells its delegate. The defaults allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // Asked before every change the user makes; the range is in UTF-16 units of the current text.
    virtual bool textFieldShouldChangeCharacters(TextField&, text::TextRange, std::string_view /*replacement*/)
    {
        return true;
    }
    // The return key was pressed; false keeps it. Otherwise the field's editing-did-end-on-exit actions run,
    // or, with none, the key goes on to the button of the screen that Return presses.
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextFieldViewMode {
    Never,
    WhileEditing,
    UnlessEditing,
    Always,
};

enum class TextBorderStyle {
    None,
    Line,
    RoundedRect,
};

// One line of editable text (the platform's text field). A tap makes it the first responder (if the
// delegate agrees) and places the caret; a drag selects the text it passes over; typed text, deletes and pastes go
// through the delegate's should-change question; return asks should-return and sends editing-did-end-on-exit. Edits
// made by the user send editing-changed and post kTextDidChangeNotification; setting the text from code sends nothing.
// Secure entry shows one bullet per character. Main thread only.
class TextField : public Control, public TextInput {
public:
    static constexpr const char* kTextDidChangeNotification = "TextFieldTextDidChangeNotification";
    static constexpr double kRoundedRectInset = 7;

    static Ref<TextField> create(gfx::Rect frame = {});
    explicit TextField(gfx::Rect frame = {});
    ~TextField() override;

    const std::string& text() const { return m_model.text(); }
    void setText(std::string);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    DynamicColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(DynamicColor);
    const text::Font& font() const { return m_font; }
    void setFont(std::optional<text::Font>);
    DynamicColor textColor() const { return m_textColor; }
    void setTextColor(DynamicColor);
    text::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(text::TextAlignment);
    void setBorderStyle(TextBorderStyle);
    DynamicColor tintColor() const { return m_tintColor; }
    void setTintColor(DynamicColor);

    void setLeftView(Ref<View>);
    void setLeftViewMode(TextFieldViewMode);

    // Holds what the user's typing and pastes may leave to the owner's bound: a refused edit leaves the text as it
    // is, before anything of it is laid out, and `refused` hears why. Setting the text from code is not held.
    void setTextBound(TextBound bound, TextRefused refused) { m_model.setBound(std::move(bound), std::move(refused)); }
    TextInputTraits& traits() { return m_traits; }
    const TextInputTraits& traits() const { return m_traits; }
    void setSecureTextEntry(bool);

    // Must outlive the field or clear itself first.
    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }

    bool isEditing() const { return isFirstResponder(); }
    text::TextRange selectedRange() const { return m_model.selectedRange(); }
    void setSelectedRange(text::TextRange);

    // Where the text is drawn, in bounds space (inside the border and the side views).
    gfx::Rect textRect() const;
    // The caret's rectangle while editing.
    gfx::Rect caretRect() const;
    // The UTF-16 index nearest to a point in bounds space.
    size_t indexAt(gfx::Point) const;
    // The UTF-16 index of the character under a point in bounds space (or the nearest one).
    size_t characterAt(gfx::Point) const;

    // TextInput.
    void insertText(std::string_view) override;
    void deleteBackward() override;
    bool hasText() const override { return m_model.length() > 0; }
    bool handleKeyEvent(const KeyEvent&) override;

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void setEnabled(bool) override;
    bool beginTracking(const Touch&, const Event&) override;
    bool continueTracking(const Touch&, const Event&) override;
    void endTracking(const Touch*, const Event*) override;
    void cancelTracking(const Event*) override;
    void layoutSubviews() override;
    gfx::Size intrinsicContentSize() const override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replaceFromUser(text::TextRange, std::string_view);
    // Where the line of text starts, in bounds space.
    double textOriginX(const text::TextLayout&) const;
    std::string displayedText() const;
    size_t displayIndex(size_t index) const;
    bool showsSideView(TextFieldViewMode) const;
    void scrollCaretIntoView();
    // Selects from where the touch went down to the point.
    void dragSelectTo(gfx::Point);

    TextEditingModel m_model;
    std::string m_placeholder;
    text::Font m_font;
    DynamicColor m_textColor { DynamicColor::label() };
    DynamicColor m_placeholderColor { DynamicColor::placeholderText() };
    DynamicColor m_tintColor { DynamicColor::systemBlue() };
    text::TextAlignment m_alignment { text::TextAlignment::Natural };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    Ref<View> m_leftView;
    TextFieldViewMode m_leftViewMode { TextFieldViewMode::Never };
    TextInputTraits m_traits;
    TextFieldDelegate* m_delegate { nullptr };
    // How far the text is shifted left to keep the caret in view.
    double m_scrollOffset { 0 };
    // Where the tracked touch went down, and the index there; a drag past the slop selects from it.
    gfx::Point m_touchDownPoint;
    size_t m_touchDownIndex { 0 };
    bool m_dragSelecting { false };
};

} // namespace ui
