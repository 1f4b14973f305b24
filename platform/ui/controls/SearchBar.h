#pragma once

#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/TextField.h"

namespace ui {

class Button;
class SearchBar;

// What a search bar asks and tells its delegate. The defaults allow everything.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    virtual bool searchBarShouldChangeText(SearchBar&, text::TextRange, std::string_view /*replacement*/)
    {
        return true;
    }
    // The user changed the text (typing, deleting, pasting).
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) { }
    // The return key.
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

// A search field with a magnifier and an optional cancel button (the platform's search bar). The field is
// reachable as searchTextField(); becoming or resigning first responder goes to it. Main thread only.
class SearchBar final : public View, private TextFieldDelegate {
public:
    static constexpr double kHeight = 56;

    static Ref<SearchBar> create(gfx::Rect frame = {});
    explicit SearchBar(gfx::Rect frame = {});
    ~SearchBar() override;

    const std::string& text() const;
    // Sends nothing to the delegate.
    void setText(std::string);
    const std::string& placeholder() const;
    void setPlaceholder(std::string);
    TextField& searchTextField() const { return *m_field; }
    TextInputTraits& traits() { return m_field->traits(); }

    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows, bool animated = false);
    Button& cancelButton() const { return *m_cancelButton; }

    // The magnifier's colour (the secondary label colour by default), for a bar on a ground of its own.
    void setMagnifierColor(DynamicColor);

    // No value draws the default backdrop; a null image draws none at all.
    void setBackgroundImage(std::optional<Ref<gfx::Image>>);

    // Must outlive the bar or clear itself first.
    SearchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(SearchBarDelegate* delegate) { m_delegate = delegate; }

    // The search field becomes (or stops being) the first responder.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isEditing() const { return m_field->isFirstResponder(); }
    // Escape leaves the search: the words typed since the editing began are taken back, then its cancel button is
    // pressed when shown, else the field stops editing.
    bool accessibilityPerformEscape() override;

    void layoutSubviews() override;
    gfx::Size intrinsicContentSize() const override { return { kNoIntrinsicMetric, kHeight }; }
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    bool textFieldShouldEndEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldChangeCharacters(TextField&, text::TextRange, std::string_view) override;
    bool textFieldShouldReturn(TextField&) override;

    Ref<TextField> m_field;
    Ref<Button> m_cancelButton;
    std::optional<Ref<gfx::Image>> m_backgroundImage;
    SearchBarDelegate* m_delegate { nullptr };
    bool m_showsCancelButton { false };
    // What the field held when its editing began, which Escape puts back.
    std::string m_textBeforeEditing;
};

} // namespace ui
