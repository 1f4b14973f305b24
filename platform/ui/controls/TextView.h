#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/EdgeInsets.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/TextEditingModel.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/TextInput.h"

namespace text {
class TextLayout;
}

namespace ui {

class TextView;

// What a text view asks and tells its delegate, besides the scroll view's calls. The defaults allow
// everything.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    // Asked before every change the user makes; the range is in UTF-16 units of the current text.
    virtual bool textViewShouldChangeText(TextView&, text::TextRange, std::string_view /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView&) { }
    virtual void textViewDidChangeSelection(TextView&) { }
};

// Multi-line text that scrolls and, when editable, is edited in place with a caret and a selection (the
// platform's text view). A tap makes it the first responder and places the caret; typed text, returns
// (new lines), deletes and pastes go through the delegate's should-change question, then the delegate
// hears did-change and kTextDidChangeNotification is posted. The content size follows the text's height.
// Setting the text from code sends nothing. Main thread only.
class TextView : public ScrollView, public TextInput {
public:
    static constexpr const char* kTextDidChangeNotification = "TextViewTextDidChangeNotification";

    static Ref<TextView> create(gfx::Rect frame = {});
    explicit TextView(gfx::Rect frame = {});
    ~TextView() override;

    const std::string& text() const { return m_model.text(); }
    void setText(std::string);
    const text::Font& font() const { return m_font; }
    void setFont(std::optional<text::Font>);
    DynamicColor textColor() const { return m_textColor; }
    void setTextColor(DynamicColor);
    text::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(text::TextAlignment);
    // One underline for the whole text (none by default).
    bool isUnderlined() const { return m_underlined; }
    void setUnderlined(bool);
    DynamicColor tintColor() const { return m_tintColor; }
    void setTintColor(DynamicColor);
    // Between the bounds and the text.
    gfx::EdgeInsets textContainerInset() const { return m_textInset; }
    void setTextContainerInset(gfx::EdgeInsets);

    void setEditable(bool);
    // Holds what the user's typing and pastes may leave to the owner's bound: a refused edit leaves the text as it
    // is, before anything of it is laid out, and `refused` hears why. Setting the text from code is not held.
    void setTextBound(TextBound bound, TextRefused refused) { m_model.setBound(std::move(bound), std::move(refused)); }
    TextInputTraits& traits() { return m_traits; }
    const TextInputTraits& traits() const { return m_traits; }

    // Must outlive the view or clear itself first; it is the scroll view's delegate too.
    TextViewDelegate* delegate() const { return m_textDelegate; }
    void setDelegate(TextViewDelegate*);

    text::TextRange selectedRange() const { return m_model.selectedRange(); }
    void setSelectedRange(text::TextRange);
    // In content coordinates.
    gfx::Rect caretRect() const;
    size_t indexAt(gfx::Point pointInContent) const;

    // TextInput.
    void insertText(std::string_view) override;
    void deleteBackward() override;
    bool hasText() const override { return m_model.length() > 0; }
    bool handleKeyEvent(const KeyEvent&) override;

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;
    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    // Where the caret of an empty text stands across the text's width: where the alignment puts the first
    // character.
    virtual double emptyTextCaretX(double width) const;

private:
    const text::TextLayout& layout() const;
    void textDidChange();
    bool replaceFromUser(text::TextRange, std::string_view);
    void selectionDidChange();
    void moveVertically(int lines, bool extend);

    TextEditingModel m_model;
    text::Font m_font;
    DynamicColor m_textColor { DynamicColor::label() };
    DynamicColor m_tintColor { DynamicColor::systemBlue() };
    text::TextAlignment m_alignment { text::TextAlignment::Natural };
    bool m_underlined { false };
    gfx::EdgeInsets m_textInset { 8, 5, 8, 5 };
    TextInputTraits m_traits;
    TextViewDelegate* m_textDelegate { nullptr };
    mutable std::unique_ptr<text::TextLayout> m_layout;
    mutable double m_layoutWidth { -1 };
    // The text colour resolves when drawn, so the layout is made again when the style changes it.
    mutable gfx::Color m_layoutColor;
    Ref<Touch> m_trackedTouch;
    bool m_editable { true };
    bool m_selectable { true };
};

} // namespace ui
