#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/View.h"
#include "platform/ui/window/DynamicColor.h"

namespace text {
class TextLayout;
}

namespace ui {

// Read-only text (the platform's label): plain or attributed, wrapped at its width into at most
// numberOfLines lines (0 = any number), the last one truncated by the line break mode, drawn vertically
// centred in the bounds. Label-wide font, colour, alignment and line break mode apply to the whole text,
// also when set after an attributed text; runs without a colour take the text colour, resolved against the
// interface style when drawn. Takes no touches unless told to. Main thread only.
class Label : public View {
public:
    static Ref<Label> create(gfx::Rect frame = {});
    explicit Label(gfx::Rect frame = {});
    ~Label() override;

    const std::string& text() const { return m_text.string(); }
    void setText(std::string);
    // With the label's font and colour filled in where runs have none.
    text::AttributedString attributedText() const;
    void setAttributedText(text::AttributedString);

    const text::Font& font() const { return m_font; }
    // None means the default, system 17.
    void setFont(std::optional<text::Font>);
    const DynamicColor& textColor() const { return m_textColor; }
    void setTextColor(DynamicColor);
    text::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(text::TextAlignment);
    size_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(size_t);
    text::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(text::LineBreakMode);

    const std::optional<DynamicColor>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<DynamicColor>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);

    // Shrinks the font (down to minimumScaleFactor of its size; 0 means not at all) until the text fits.
    void setAdjustsFontSizeToFitWidth(bool);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double);

    const std::optional<DynamicColor>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<DynamicColor>);
    gfx::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(gfx::Size);

    // The width multi-line text wraps at when measuring its intrinsic size; 0 means the current width.
    void setPreferredMaxLayoutWidth(double);

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override;

    // The text as it is drawn into `rect`: laid out at its width, font scaled when shrinking, colours
    // resolved now, and the point the layout is drawn at (vertically centred).
    struct PreparedText {
        std::shared_ptr<const text::TextLayout> layout;
        gfx::Point origin;
        double fontScale { 1 };
    };
    PreparedText prepareText(gfx::Rect rect) const;
    // Where the text sits inside `bounds` when limited to `numberOfLines` lines.
    virtual gfx::Rect textRect(gfx::Rect bounds, size_t numberOfLines) const;
    // Draws the text into `rect`; subclasses override to draw it differently (several passes, say).
    virtual void drawText(gfx::GraphicsContext&, gfx::Rect rect);

    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) final;

protected:
    // The attributes plain text gets from the label-wide settings.
    text::TextAttributes baseAttributes() const;
    void textDidChange();

private:
    text::AttributedString displayedText(double fontScale) const;
    text::TextContainer containerFor(gfx::Size) const;
    double fontScaleToFit(gfx::Size) const;
    void applyToWholeText(const text::TextAttributes&);

    text::AttributedString m_text;
    text::Font m_font;
    DynamicColor m_textColor { DynamicColor::label() };
    std::optional<DynamicColor> m_highlightedTextColor;
    std::optional<DynamicColor> m_shadowColor;
    gfx::Size m_shadowOffset { 0, -1 };
    text::TextAlignment m_alignment { text::TextAlignment::Natural };
    text::LineBreakMode m_lineBreakMode { text::LineBreakMode::TruncatingTail };
    size_t m_numberOfLines { 1 };
    double m_minimumScaleFactor { 0 };
    double m_preferredMaxLayoutWidth { 0 };
    bool m_adjustsFontSize { false };
    bool m_highlighted { false };
    bool m_enabled { true };
    // Draw overrides may change colours while drawing; that must not ask for yet another frame.
    bool m_drawing { false };
    struct CachedLayout;
    mutable std::unique_ptr<CachedLayout> m_cache;
};

} // namespace ui
