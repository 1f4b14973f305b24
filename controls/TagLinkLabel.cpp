/*
 * Turns the base label's text into a styled copy with its active elements found and coloured, then
 * draws, measures and hit-tests that copy. Changes of text, font or colour go through
 * rebuildTextStorage, which scans again when the text or a filter changed and otherwise keeps the
 * ranges already found. Touches go through handleTouch, which tracks one selected element,
 * recolours it in m_textStorage and, on release, calls a handler or the delegate. The ranges in
 * m_activeElements count in the shown text, so they must change together with m_textStorage. While
 * m_customizing is true, rebuilds are skipped.
 */
#include "controls/TagLinkLabel.h"

#include <cmath>
#include <limits>

#include "platform/base/DispatchQueue.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/touch/Touch.h"

namespace controls {

namespace {

    const gfx::Color kSystemBlue = ui::DynamicColor::systemBlue().resolved();

    // Returned by reference for a kind that has no list, so the caller's reference stays valid
    // after the call.
    std::vector<FoundElement> kNoElements;

    // Linear search by TagLinkType equality over a vector of pairs. The pointer is good only until
    // the vector grows, so callers use it at once.
    template<typename Map> auto* findIn(Map& map, const TagLinkType& type)
    {
        for (auto& entry : map) {
            if (entry.first == type)
                return &entry.second;
        }
        // The cast gives the null the same pointer type as the return in the loop, const or not;
        // deduction of the return type fails otherwise.
        return static_cast<decltype(&map.front().second)>(nullptr);
    }

} // namespace

Ref<TagLinkLabel> TagLinkLabel::create(gfx::Rect frame)
{
    return base::makeRef<TagLinkLabel>(frame);
}

TagLinkLabel::TagLinkLabel(gfx::Rect frame)
    : ui::Label(frame)
    , m_mentionColor(kSystemBlue)
    , m_hashtagColor(kSystemBlue)
    , m_URLColor(kSystemBlue)
{
    // The flag is true from its initialiser, which blocks rebuilds during construction; from here
    // on setters take effect.
    m_customizing = false;
    setUserInteractionEnabled(true);
}

TagLinkLabel::~TagLinkLabel() = default;

// The base label must store the value first, because the rebuild reads it back through
// attributedText(). Afterwards the base holds the text as shown, with long links shortened.
void TagLinkLabel::setText(std::string value)
{
    ui::Label::setText(std::move(value));
    rebuildTextStorage(true);
}

void TagLinkLabel::setAttributedText(text::AttributedString value)
{
    ui::Label::setAttributedText(std::move(value));
    rebuildTextStorage(true);
}

// Matches depend on the characters alone, so a new font restyles the ranges already found.
void TagLinkLabel::setFont(std::optional<text::Font> font)
{
    ui::Label::setFont(std::move(font));
    rebuildTextStorage(false);
}

void TagLinkLabel::setTextColor(ui::DynamicColor color)
{
    ui::Label::setTextColor(color);
    rebuildTextStorage(false);
}

void TagLinkLabel::interfaceStyleDidChange(ui::InterfaceStyle)
{
    // The styled text holds colours resolved for the appearance it was built in.
    rebuildTextStorage(false);
}

void TagLinkLabel::setTextAlignment(text::TextAlignment alignment)
{
    ui::Label::setTextAlignment(alignment);
    rebuildTextStorage(false);
}

// The line limit is read by layoutFor for each layout and is not part of the styled text, so a
// redraw is enough.
void TagLinkLabel::setNumberOfLines(size_t lines)
{
    ui::Label::setNumberOfLines(lines);
    setNeedsDisplay();
}

// The mode goes into the text container in layoutFor; the paragraph style keeps word wrapping
// whatever is set here.
void TagLinkLabel::setLineBreakMode(text::LineBreakMode mode)
{
    ui::Label::setLineBreakMode(mode);
    setNeedsDisplay();
}

// Each generated setter stores the value and restyles without a scan, which keeps the found
// elements and their ranges.
#define TAG_LINK_STYLE_SETTER(name, field, type)                                                                       \
    void TagLinkLabel::name(type value)                                                                                \
    {                                                                                                                  \
        field = std::move(value);                                                                                      \
        rebuildTextStorage(false);                                                                                     \
    }
TAG_LINK_STYLE_SETTER(setMentionColor, m_mentionColor, gfx::Color)
TAG_LINK_STYLE_SETTER(setMentionSelectedColor, m_mentionSelectedColor, std::optional<gfx::Color>)
TAG_LINK_STYLE_SETTER(setHashtagColor, m_hashtagColor, gfx::Color)
TAG_LINK_STYLE_SETTER(setHashtagSelectedColor, m_hashtagSelectedColor, std::optional<gfx::Color>)
TAG_LINK_STYLE_SETTER(setURLColor, m_URLColor, gfx::Color)
TAG_LINK_STYLE_SETTER(setURLSelectedColor, m_URLSelectedColor, std::optional<gfx::Color>)
TAG_LINK_STYLE_SETTER(setLineSpacing, m_lineSpacing, double)
TAG_LINK_STYLE_SETTER(setMinimumLineHeight, m_minimumLineHeight, double)
TAG_LINK_STYLE_SETTER(setHighlightFontName, m_highlightFontName, std::optional<std::string>)
TAG_LINK_STYLE_SETTER(setHighlightFontSize, m_highlightFontSize, std::optional<double>)
#undef TAG_LINK_STYLE_SETTER

void TagLinkLabel::setCustomColor(const TagLinkType& type, gfx::Color color)
{
    if (auto* existing = findIn(m_customColor, type))
        *existing = color;
    else
        m_customColor.emplace_back(type, color);
    rebuildTextStorage(false);
}

void TagLinkLabel::setCustomSelectedColorForTesting(const TagLinkType& type, gfx::Color color)
{
    if (auto* existing = findIn(m_customSelectedColor, type))
        *existing = color;
    else
        m_customSelectedColor.emplace_back(type, color);
    rebuildTextStorage(false);
}

// Name and size must both be set; with one alone there is no highlight font and elements keep the
// label's font.
std::optional<text::Font> TagLinkLabel::highlightFont() const
{
    if (!m_highlightFontName || !m_highlightFontSize)
        return std::nullopt;
    return text::Font::named(*m_highlightFontName, *m_highlightFontSize);
}

// An empty function counts as no handler, so mention taps then go to the delegate.
void TagLinkLabel::handleMentionTap(std::function<void(const std::string&)> handler)
{
    m_mentionTapHandler = std::move(handler);
}

void TagLinkLabel::handleHashtagTap(std::function<void(const std::string&)> handler)
{
    m_hashtagTapHandler = std::move(handler);
}

void TagLinkLabel::handleURLTap(std::function<void(const base::Url&)> handler)
{
    m_urlTapHandler = std::move(handler);
}

// Replaces the handler of an equal pattern, so a pattern has at most one entry. An empty function
// may be stored; handleTouch then treats it as absent.
void TagLinkLabel::setCustomTapHandler(const TagLinkType& type, std::function<void(const std::string&)> handler)
{
    if (auto* existing = findIn(m_customTapHandlers, type))
        *existing = std::move(handler);
    else
        m_customTapHandlers.emplace_back(type, std::move(handler));
}

void TagLinkLabel::removeTapHandler(const TagLinkType& type)
{
    switch (type.kind()) {
    case TagLinkType::Kind::mention:
        m_mentionTapHandler = nullptr;
        return;
    case TagLinkType::Kind::hashtag:
        m_hashtagTapHandler = nullptr;
        return;
    case TagLinkType::Kind::url:
        m_urlTapHandler = nullptr;
        return;
    case TagLinkType::Kind::custom:
        break;
    }
    // Custom kinds are equal only when their patterns are, so handlers of other patterns stay.
    std::erase_if(m_customTapHandlers, [&](const auto& entry) { return entry.first == type; });
}

// The filter decides which words become elements at all, so restyling would not do and the text is
// scanned again.
void TagLinkLabel::setMentionFilter(std::function<bool(const std::string&)> predicate)
{
    m_mentionFilterPredicate = std::move(predicate);
    rebuildTextStorage(true);
}

void TagLinkLabel::setHashtagFilter(std::function<bool(const std::string&)> predicate)
{
    m_hashtagFilterPredicate = std::move(predicate);
    rebuildTextStorage(true);
}

// The flag makes setters inside the block store their values only. The closing rebuild scans, so
// it also picks up enabledTypes, urlMaximumLength and configureLinkAttribute, which are plain
// fields and trigger nothing when assigned elsewhere.
TagLinkLabel& TagLinkLabel::batchConfigure(const std::function<void(TagLinkLabel&)>& block)
{
    m_customizing = true;
    block(*this);
    m_customizing = false;
    rebuildTextStorage(true);
    return *this;
}

const std::vector<FoundElement>& TagLinkLabel::activeElementsForTesting(const TagLinkType& type) const
{
    for (auto& [kind, list] : m_activeElements) {
        if (kind == type)
            return list;
    }
    return kNoElements;
}

void TagLinkLabel::rebuildTextStorage(bool scanAgain)
{
    if (m_customizing)
        return;
    auto base = ui::Label::attributedText();
    // The steps below read the attributes at index 0, which an empty text does not have. Old
    // elements and the selection go too, since their ranges would point past the end.
    if (base.isEmpty()) {
        resetElements();
        m_textStorage = {};
        setNeedsDisplay();
        return;
    }
    // The paragraph style comes before the element styles, because those start from a copy of the
    // attributes at index 0 and replace what an element had.
    auto styled = applyParagraphStyle(base);
    if (scanAgain) {
        resetElements();
        auto newText = findElements(styled);
        // The scan may have shortened links, and the new ranges count in that shorter text, so it
        // has to be in place before styles are applied.
        styled.replaceCharacters({ 0, styled.length() }, newText);
    }
    applyElementStyles(styled);
    m_textStorage = styled;
    // Handing the shown text to the base label must not start another rebuild from within this
    // one. With the base holding that text, a later restyle without a scan still finds ranges that
    // fit.
    m_customizing = true;
    ui::Label::setText(styled.string());
    m_customizing = false;
    setNeedsDisplay();
}

// Drops the selection with the elements, as its range belongs to the old text. The lists are
// emptied but their entries stay, which preserves the order of kinds and leaves a kind no longer
// enabled with no elements.
void TagLinkLabel::resetElements()
{
    m_selectedElement.reset();
    for (auto& entry : m_activeElements)
        entry.second.clear();
}

// Works on a copy and needs a non-empty text. The style is written to the run that shares the
// attributes at index 0, keeping the other paragraph settings it had.
text::AttributedString TagLinkLabel::applyParagraphStyle(const text::AttributedString& source) const
{
    auto copy = source;
    text::TextRange effective;
    auto attributes = copy.attributesAt(0, &effective);
    auto style = attributes.paragraphStyle.value_or(text::ParagraphStyle {});
    style.lineBreakMode = text::LineBreakMode::WordWrapping;
    style.alignment = textAlignment();
    style.lineSpacing = m_lineSpacing;
    // Zero or less means the height follows the font: 10 points give a minimum of 11.4, while a
    // set value of 20 is used as it is.
    style.minimumLineHeight = m_minimumLineHeight > 0 ? m_minimumLineHeight : font().pointSize() * 1.14;
    attributes.paragraphStyle = style;
    copy.setAttributes(attributes, effective);
    return copy;
}

// Fills m_activeElements and returns the text to show. Links come first wherever they stand in
// enabledTypes, because shortening moves all that follows: a 24-character link cut to 10 plus
// "..." takes 13, so a mention behind it starts 11 units earlier.
std::string TagLinkLabel::findElements(const text::AttributedString& styled)
{
    std::string current = styled.string();
    // Measured at each call, since `current` changes once links are shortened.
    auto fullRange = [&] { return base::Utf16Range { 0, base::utf16Length(current) }; };
    auto store = [&](const TagLinkType& type, std::vector<FoundElement> list) {
        if (auto* existing = findIn(m_activeElements, type))
            *existing = std::move(list);
        else
            m_activeElements.emplace_back(type, std::move(list));
    };
    for (auto& type : enabledTypes) {
        if (type.kind() != TagLinkType::Kind::url)
            continue;
        auto [found, newText] = TagLinkElementScanner::scanURLs(current, fullRange(), urlMaximumLength);
        current = std::move(newText);
        store(type, std::move(found));
        // One link scan is enough; a second would run over text that is already shortened.
        break;
    }
    for (auto& type : enabledTypes) {
        switch (type.kind()) {
        case TagLinkType::Kind::url:
            break;
        case TagLinkType::Kind::mention:
            store(type, TagLinkElementScanner::scanSignedWords(current, type, fullRange(), m_mentionFilterPredicate));
            break;
        case TagLinkType::Kind::hashtag:
            store(type, TagLinkElementScanner::scanSignedWords(current, type, fullRange(), m_hashtagFilterPredicate));
            break;
        case TagLinkType::Kind::custom:
            // Custom matches take no filter, and a match of a single unit is dropped.
            store(type, TagLinkElementScanner::scanMatches(current, type, fullRange(), 1));
            break;
        }
    }
    return current;
}

// Falls back step by step: a selected element without a selected colour shows its normal one, and
// a custom kind without either shows defaultCustomColor.
std::optional<gfx::Color> TagLinkLabel::colorFor(const TagLinkType& type, bool selected) const
{
    switch (type.kind()) {
    case TagLinkType::Kind::mention:
        return selected && m_mentionSelectedColor ? *m_mentionSelectedColor : m_mentionColor;
    case TagLinkType::Kind::hashtag:
        return selected && m_hashtagSelectedColor ? *m_hashtagSelectedColor : m_hashtagColor;
    case TagLinkType::Kind::url:
        return selected && m_URLSelectedColor ? *m_URLSelectedColor : m_URLColor;
    case TagLinkType::Kind::custom:
        break;
    }
    if (selected) {
        for (auto& [kind, color] : m_customSelectedColor) {
            if (kind == type)
                return color;
        }
    }
    for (auto& [kind, color] : m_customColor) {
        if (kind == type)
            return color;
    }
    return defaultCustomColor;
}

// Gives the text the label's font and colour, then lays each kind's attributes over its elements.
// Needs a non-empty text.
void TagLinkLabel::applyElementStyles(text::AttributedString& styled) const
{
    text::TextRange effective;
    auto attributes = styled.attributesAt(0, &effective);
    attributes.font = font();
    attributes.foregroundColor = textColor().resolved();
    styled.addAttributes(attributes, effective);
    auto map = attributes;
    for (auto& [type, list] : m_activeElements) {
        map.foregroundColor = colorFor(type, false);
        if (auto highlight = highlightFont())
            map.font = *highlight;
        // The callback runs last, so what it returns overrides the colour and highlight font
        // chosen above.
        if (configureLinkAttribute)
            map = configureLinkAttribute(type, map, false);
        // This replaces the element's attributes, which is why the map began as a full copy that
        // includes the paragraph style.
        for (auto& element : list)
            styled.setAttributes(map, { element.range.location, element.range.length });
    }
}

// Recolours the selected element in m_textStorage directly, without a rebuild. A selection exists
// only while that text is non-empty, so index 0 can be read.
void TagLinkLabel::restyleSelectedElement(bool selected)
{
    if (!m_selectedElement)
        return;
    auto map = m_textStorage.attributesAt(0);
    map.foregroundColor = colorFor(m_selectedElement->type, selected);
    if (auto highlight = highlightFont())
        map.font = *highlight;
    if (configureLinkAttribute)
        map = configureLinkAttribute(m_selectedElement->type, map, selected);
    m_textStorage.addAttributes(map, { m_selectedElement->range.location, m_selectedElement->range.length });
    setNeedsDisplay();
}

// Drawing, measuring and hit-testing share this set-up, so equal sizes give equal line breaks and
// a touch meets the glyph that was drawn there.
text::TextLayout TagLinkLabel::layoutFor(gfx::Size size) const
{
    text::TextContainer container;
    container.size = size;
    container.maximumNumberOfLines = numberOfLines();
    container.lineBreakMode = lineBreakMode();
    return text::TextLayout(m_textStorage, container);
}

// The base label supplies the width; the height comes from laying out the styled text in it, whose
// line heights can differ. Rounding up, such as 40.2 to 41, keeps the last line from being cut.
gfx::Size TagLinkLabel::intrinsicContentSize() const
{
    auto width = ui::Label::intrinsicContentSize().width;
    auto layout = layoutFor({ width, text::TextContainer::kUnlimitedExtent });
    auto used = layout.usedRect();
    return { std::ceil(used.size.width), std::ceil(used.size.height) };
}

void TagLinkLabel::drawText(gfx::GraphicsContext& context, gfx::Rect rect)
{
    auto layout = layoutFor(rect.size);
    // Half the spare height centres the text: 50 high with 30 used moves it down by 10. The value
    // is kept because elementAtPoint has to undo the same shift.
    m_heightCorrection = (rect.size.height - layout.usedRect().size.height) / 2;
    gfx::Point origin { rect.origin.x, rect.origin.y + (m_heightCorrection > 0 ? m_heightCorrection : 0) };
    // Backgrounds go first, or they would cover the glyphs.
    layout.drawBackgrounds(context, origin);
    layout.drawGlyphs(context, origin);
}

std::optional<FoundElement> TagLinkLabel::elementAtPoint(gfx::Point point) const
{
    if (m_textStorage.isEmpty())
        return std::nullopt;
    point.y -= m_heightCorrection;
    auto layout = layoutFor(bounds().size);
    // Rejects points outside the text's bounding box, so a touch on blank space is not matched to
    // a nearby character.
    if (!layout.boundingRect({ 0, m_textStorage.length() }).contains(point))
        return std::nullopt;
    auto glyph = layout.characterIndexAt(point);
    // Lists are searched in the order their kinds were first scanned, so where elements of two
    // kinds overlap the earlier kind gets the touch.
    for (auto& [type, list] : m_activeElements) {
        for (auto& element : list) {
            // The glyph just after an element still selects it.
            if (glyph >= element.range.location && glyph <= element.range.end())
                return element;
        }
    }
    return std::nullopt;
}

// Returns true when the touch is used up; the touches methods pass it to the base label otherwise.
// Began and Moved share one path, so a finger can slide onto an element as well as start on it.
bool TagLinkLabel::handleTouch(const ui::Touch& touch)
{
    auto point = touch.location(this);
    switch (touch.phase()) {
    case ui::TouchPhase::Began:
    case ui::TouchPhase::Moved: {
        auto element = elementAtPoint(point);
        if (!element) {
            // The finger is off every element: the normal colour returns, and lifting it now
            // triggers no tap.
            restyleSelectedElement(false);
            m_selectedElement.reset();
            return false;
        }
        if (!m_selectedElement || m_selectedElement->range != element->range) {
            // restyleSelectedElement works on m_selectedElement, so the old element is restored
            // before the new one is stored. Movement within one element skips this and needs no
            // redraw.
            restyleSelectedElement(false);
            m_selectedElement = element;
            restyleSelectedElement(true);
        }
        return true;
    }
    case ui::TouchPhase::Ended: {
        if (!m_selectedElement)
            return false;
        // A copy, because a handler may set new text, which resets m_selectedElement during the
        // call.
        auto selected = *m_selectedElement;
        auto delegateRef = delegate.lock();
        switch (selected.element.kind) {
        case TagLinkType::Kind::mention:
            if (m_mentionTapHandler)
                m_mentionTapHandler(selected.element.text);
            else if (delegateRef)
                delegateRef->didTapElement(selected.element.text, TagLinkType::mention());
            break;
        case TagLinkType::Kind::hashtag:
            if (m_hashtagTapHandler)
                m_hashtagTapHandler(selected.element.text);
            else if (delegateRef)
                delegateRef->didTapElement(selected.element.text, TagLinkType::hashtag());
            break;
        case TagLinkType::Kind::url:
            openTappedURL(selected.element.text);
            break;
        case TagLinkType::Kind::custom:
            // The stored type carries the pattern, which the element's kind alone does not, so
            // each pattern finds its own handler.
            if (auto* handler = findIn(m_customTapHandlers, selected.type); handler && *handler)
                (*handler)(selected.element.text);
            else if (delegateRef)
                delegateRef->didTapElement(selected.element.text, selected.type);
            break;
        }
        // The captured reference keeps the label alive until the delayed call, which leaves the
        // highlight visible for a quarter of a second. If a handler has already reset the
        // selection, that call changes nothing.
        auto self = std::static_pointer_cast<TagLinkLabel>(shared_from_this());
        base::DispatchQueue::main().asyncAfter(0.25, [self] { self->clearSelection(); });
        return true;
    }
    case ui::TouchPhase::Cancelled:
        // A cancelled touch removes the highlight at once and reports no tap.
        restyleSelectedElement(false);
        m_selectedElement.reset();
        return false;
    default:
        return false;
    }
}

// Receives the link as found, not its shortened form. The handler is called only when the link
// parses; otherwise the delegate gets the raw text, even if a handler is set.
void TagLinkLabel::openTappedURL(const std::string& original)
{
    if (m_urlTapHandler) {
        if (auto url = base::Url::parse(original)) {
            m_urlTapHandler(*url);
            return;
        }
    }
    if (auto delegateRef = delegate.lock())
        delegateRef->didTapElement(original, TagLinkType::url());
}

// The colour is restored before the reset, since restyling needs the selection's range.
void TagLinkLabel::clearSelection()
{
    restyleSelectedElement(false);
    m_selectedElement.reset();
}

// Only the first touch counts, and an empty set is not passed on.
void TagLinkLabel::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touches.empty() || handleTouch(*touches.front()))
        return;
    ui::Label::touchesBegan(touches, event);
}

void TagLinkLabel::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touches.empty() || handleTouch(*touches.front()))
        return;
    ui::Label::touchesMoved(touches, event);
}

void TagLinkLabel::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touches.empty() || handleTouch(*touches.front()))
        return;
    ui::Label::touchesEnded(touches, event);
}

// Unlike the other phases, the base label sees this one whatever handleTouch returns, so it can
// end its own tracking.
void TagLinkLabel::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touches.empty())
        return;
    (void)handleTouch(*touches.front());
    ui::Label::touchesCancelled(touches, event);
}

} // namespace controls
