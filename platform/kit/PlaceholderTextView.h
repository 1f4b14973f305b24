#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/controls/TextView.h"

namespace ui {
class Label;
}

namespace kit {

// A text view that shows a placeholder text in its own font and colour while it holds no text, whether
// the text was emptied by the user or set from code. The text-changed callback hears the user's edits (as
// the text view's did-change does), so the screen may keep the text view's delegate for itself. Main
// thread only.
class PlaceholderTextView final : public ui::TextView {
public:
    static Ref<PlaceholderTextView> create(gfx::Rect frame = {});
    explicit PlaceholderTextView(gfx::Rect frame = {});
    ~PlaceholderTextView() override;

    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    // None means the text view's font.
    void setPlaceholderFont(std::optional<text::Font>);
    ui::DynamicColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(ui::DynamicColor);

    bool isShowingPlaceholder() const { return text().empty() && !m_placeholder.empty(); }

    void setTextDidChange(std::function<void(PlaceholderTextView&)> callback) { m_textDidChange = std::move(callback); }

    void layoutSubviews() override;

protected:
    // While the placeholder shows, the caret stands where it starts, not inside it.
    double emptyTextCaretX(double width) const override;

private:
    void syncPlaceholder();

    std::string m_placeholder;
    std::optional<text::Font> m_placeholderFont;
    ui::DynamicColor m_placeholderColor { ui::DynamicColor::placeholderText() };
    Ref<ui::Label> m_placeholderLabel;
    std::function<void(PlaceholderTextView&)> m_textDidChange;
    base::ObserverId m_observer { 0 };
};

} // namespace kit
