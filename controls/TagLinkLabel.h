#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/TagLinkElementScanner.h"
#include "platform/base/Url.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/TraitCollection.h"

namespace text {
class TextLayout;
}

namespace controls {

class TagLinkLabelDelegate {
public:
    virtual ~TagLinkLabelDelegate() = default;
    virtual void didTapElement(const std::string& text, const TagLinkType&) = 0;
};

// A label whose mentions, hashtags, links and custom-pattern matches are coloured, highlight under the
// finger and report taps to a handler of their kind or else to the delegate. It keeps its own styled text
// and layout, draws the glyphs itself and hit-tests touches against that layout; its colours are resolved
// again when the appearance changes. Main thread only.
class TagLinkLabel : public ui::Label, public ui::InterfaceStyleObserver {
public:
    using AttributeMap = text::TextAttributes;
    using ConfigureLinkAttribute = std::function<AttributeMap(const TagLinkType&, AttributeMap, bool selected)>;

    static Ref<TagLinkLabel> create(gfx::Rect frame = {});
    explicit TagLinkLabel(gfx::Rect frame = {});
    ~TagLinkLabel() override;

    WeakRef<TagLinkLabelDelegate> delegate;
    std::vector<TagLinkType> enabledTypes { TagLinkType::mention(), TagLinkType::hashtag(), TagLinkType::url() };
    std::optional<size_t> urlMaximumLength;
    ConfigureLinkAttribute configureLinkAttribute;

    // The base label's text and style; each change rebuilds the styled text (text with a new scan).
    void setText(std::string);
    void setAttributedText(text::AttributedString);
    void setFont(std::optional<text::Font>);
    void setTextColor(ui::DynamicColor);
    void setTextAlignment(text::TextAlignment);
    void setNumberOfLines(size_t);
    void setLineBreakMode(text::LineBreakMode);

    const gfx::Color& mentionColor() const { return m_mentionColor; }
    void setMentionColor(gfx::Color);
    void setMentionSelectedColor(std::optional<gfx::Color>);
    const gfx::Color& hashtagColor() const { return m_hashtagColor; }
    void setHashtagColor(gfx::Color);
    void setHashtagSelectedColor(std::optional<gfx::Color>);
    const gfx::Color& URLColor() const { return m_URLColor; }
    void setURLColor(gfx::Color);
    void setURLSelectedColor(std::optional<gfx::Color>);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double);
    double minimumLineHeight() const { return m_minimumLineHeight; }
    void setMinimumLineHeight(double);
    void setHighlightFontName(std::optional<std::string>);
    void setHighlightFontSize(std::optional<double>);
    std::optional<text::Font> highlightFont() const;
    // The colours of a custom kind, normal and under the finger; a kind without one shows defaultCustomColor.
    void setCustomColor(const TagLinkType&, gfx::Color);
    void setCustomSelectedColorForTesting(const TagLinkType&, gfx::Color);
    gfx::Color defaultCustomColor { gfx::Color::black() };

    void handleMentionTap(std::function<void(const std::string&)>);
    void handleHashtagTap(std::function<void(const std::string&)>);
    void handleURLTap(std::function<void(const base::Url&)>);
    void setCustomTapHandler(const TagLinkType&, std::function<void(const std::string&)>);
    // Taps on that kind go to the delegate again.
    void removeTapHandler(const TagLinkType&);
    // Only words the predicate accepts (given without their sign) become mentions or hashtags; none: every word.
    void setMentionFilter(std::function<bool(const std::string&)>);
    void setHashtagFilter(std::function<bool(const std::string&)>);
    // Many changes, one rebuild with a new scan.
    TagLinkLabel& batchConfigure(const std::function<void(TagLinkLabel&)>&);

    const std::optional<FoundElement>& selectedElementForTesting() const { return m_selectedElement; }
    const text::AttributedString& textStorageForTesting() const { return m_textStorage; }
    const std::vector<FoundElement>& activeElementsForTesting(const TagLinkType&) const;
    double heightCorrectionForTesting() const { return m_heightCorrection; }

    // The element whose glyphs are under the point (label coordinates): a half-open glyph range, so the
    // glyph after an element belongs to the next one only.
    std::optional<FoundElement> elementAtPoint(gfx::Point) const;
    // True when the base label must not see the touch.
    bool handleTouch(const ui::Touch&);

    gfx::Size intrinsicContentSize() const override;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;
    void interfaceStyleDidChange(ui::InterfaceStyle previous) override;

protected:
    void drawText(gfx::GraphicsContext&, gfx::Rect) override;

private:
    void rebuildTextStorage(bool scanAgain);
    void resetElements();
    text::AttributedString applyParagraphStyle(const text::AttributedString&) const;
    std::string findElements(const text::AttributedString&);
    void applyElementStyles(text::AttributedString&) const;
    void restyleSelectedElement(bool selected);
    void openTappedURL(const std::string& original);
    void clearSelection();
    std::optional<gfx::Color> colorFor(const TagLinkType&, bool selected) const;
    text::TextLayout layoutFor(gfx::Size) const;

    gfx::Color m_mentionColor;
    std::optional<gfx::Color> m_mentionSelectedColor;
    gfx::Color m_hashtagColor;
    std::optional<gfx::Color> m_hashtagSelectedColor;
    gfx::Color m_URLColor;
    std::optional<gfx::Color> m_URLSelectedColor;
    std::vector<std::pair<TagLinkType, gfx::Color>> m_customColor;
    std::vector<std::pair<TagLinkType, gfx::Color>> m_customSelectedColor;
    double m_lineSpacing { 0 };
    double m_minimumLineHeight { 0 };
    std::optional<std::string> m_highlightFontName;
    std::optional<double> m_highlightFontSize;
    bool m_customizing { true };
    std::function<void(const std::string&)> m_mentionTapHandler;
    std::function<void(const std::string&)> m_hashtagTapHandler;
    std::function<void(const base::Url&)> m_urlTapHandler;
    std::vector<std::pair<TagLinkType, std::function<void(const std::string&)>>> m_customTapHandlers;
    std::function<bool(const std::string&)> m_mentionFilterPredicate;
    std::function<bool(const std::string&)> m_hashtagFilterPredicate;
    std::optional<FoundElement> m_selectedElement;
    double m_heightCorrection { 0 };
    text::AttributedString m_textStorage;
    // In the order kinds were first scanned.
    std::vector<std::pair<TagLinkType, std::vector<FoundElement>>> m_activeElements;
};

} // namespace controls
