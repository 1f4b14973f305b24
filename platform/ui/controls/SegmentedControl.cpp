/*
 * Draws a row of equal-width segments and turns a finished touch into a selection. Titles, images
 * and enabled flags sit in one vector and the selection is an index into it, so code that changes
 * the vector has to keep that index right. segmentAt splits the width in the same way as
 * segmentRect, which keeps touches and drawing in step. Setters ask for a redraw, and those that
 * can change a segment's width also invalidate the intrinsic size.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

namespace {

    constexpr double kSegmentPadding = 12;
    constexpr double kCornerRadius = 8;
    constexpr double kSelectionInset = 2;
    constexpr double kTitleFontSize = 13;

    // Built on first use, so it is ready even for a control made during static initialization.
    std::map<unsigned, text::TextAttributes>& defaultAttributes()
    {
        static std::map<unsigned, text::TextAttributes> attributes;
        return attributes;
    }

} // namespace

Ref<SegmentedControl> SegmentedControl::create(std::vector<std::string> titles, gfx::Rect frame)
{
    return base::makeRef<SegmentedControl>(std::move(titles), frame);
}

// The defaults are copied into the control, so later reads of its attributes never go back to the
// shared map.
SegmentedControl::SegmentedControl(std::vector<std::string> titles, gfx::Rect frame)
    : Control(frame)
    , m_titleAttributes(defaultAttributes())
{
    for (auto& title : titles)
        m_segments.push_back({ std::move(title), nullptr, true });
}

void SegmentedControl::setDefaultTitleTextAttributes(text::TextAttributes attributes, ControlState state)
{
    defaultAttributes()[unsigned(state)] = std::move(attributes);
}

void SegmentedControl::resetDefaultTitleTextAttributes()
{
    defaultAttributes().clear();
}

void SegmentedControl::insertSegment(std::string title, size_t index)
{
    index = std::min(index, m_segments.size());
    m_segments.insert(m_segments.begin() + long(index), { std::move(title), nullptr, true });
    // Keeps the same segment selected: with 1 selected, an insert at 0 or 1 makes it 2, and an
    // insert at 2 leaves it. Without the cast to int, kNoSegment would compare as a huge unsigned
    // value.
    if (m_selectedIndex >= int(index))
        ++m_selectedIndex;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, size_t index)
{
    if (index >= m_segments.size())
        return;
    m_segments[index].title = std::move(title);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::setImage(Ref<gfx::Image> image, size_t index)
{
    if (index >= m_segments.size())
        return;
    // A null image brings the title back, since draw chooses between the two by testing this
    // field.
    m_segments[index].image = std::move(image);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::setEnabledForSegment(bool enabled, size_t index)
{
    if (index >= m_segments.size())
        return;
    m_segments[index].enabled = enabled;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    if (index < 0 || index >= int(m_segments.size()))
        index = kNoSegment;
    // The enabled flag is not looked at here; it holds back touches only, so code can select a
    // disabled segment.
    m_selectedIndex = index;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentTintColor(DynamicColor color)
{
    m_selectedTintColor = color;
    setNeedsDisplay();
}

text::TextAttributes SegmentedControl::titleTextAttributes(ControlState state) const
{
    // Matches the exact state value. A state with no entry gives empty attributes, and the callers
    // fill in font and colour themselves.
    auto it = m_titleAttributes.find(unsigned(state));
    return it == m_titleAttributes.end() ? text::TextAttributes {} : it->second;
}

gfx::Rect SegmentedControl::segmentRect(size_t index) const
{
    if (m_segments.empty())
        return gfx::Rect::null();
    // With bounds 300 wide and three segments, index 1 spans 100 to 200 from the left edge. The
    // index itself is not checked.
    double width = bounds().width() / double(m_segments.size());
    return { bounds().minX() + width * double(index), bounds().minY(), width, bounds().height() };
}

int SegmentedControl::segmentAt(gfx::Point point) const
{
    if (m_segments.empty() || !bounds().contains(point))
        return kNoSegment;
    double width = bounds().width() / double(m_segments.size());
    // At 300 points and three segments, x 250 gives 2.5 and so segment 2. The clamp keeps the
    // index valid even if the division comes out equal to the segment count.
    return std::clamp(int((point.x - bounds().minX()) / width), 0, int(m_segments.size()) - 1);
}

void SegmentedControl::endTracking(const Touch* touch, const Event* event)
{
    Control::endTracking(touch, event);
    if (!touch)
        return;
    int index = segmentAt(touch->location(this));
    if (index == kNoSegment || !m_segments[size_t(index)].enabled)
        return;
    if (m_momentary) {
        sendActions(ControlEvent::ValueChanged);
        return;
    }
    if (index == m_selectedIndex)
        return;
    // Stored before the event goes out, so a handler that reads selectedSegmentIndex sees the new
    // segment.
    m_selectedIndex = index;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged);
}

gfx::Size SegmentedControl::intrinsicContentSize() const
{
    double widest = 0;
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        double width = segment.image ? segment.image->size().width : 0;
        // Both states are measured because the selected title may be wider, and a change of
        // selection does not invalidate the size.
        for (ControlState state : { ControlState::Normal, ControlState::Selected }) {
            text::TextAttributes attributes = titleTextAttributes(state);
            if (!attributes.font)
                attributes.font = text::Font::systemFont(kTitleFontSize,
                    state == ControlState::Selected ? text::FontWeight::Semibold : text::FontWeight::Regular);
            double title = text::TextLayout::boundingRect(text::AttributedString(segment.title, attributes),
                { text::TextContainer::kUnlimitedExtent, text::TextContainer::kUnlimitedExtent })
                               .width();
            width = std::max(width, title);
        }
        widest = std::max(widest, width);
    }
    // Every segment is as wide as the widest needs: a widest of 50 in three segments gives (50 + 2
    // * 12) * 3 = 222.
    return { std::ceil((widest + 2 * kSegmentPadding) * double(m_segments.size())), kHeight };
}

void SegmentedControl::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    context.setFillColor(DynamicColor::systemFill().resolved());
    context.fillPath(gfx::Path::roundedRect(bounds(), kCornerRadius));
    if (m_selectedIndex != kNoSegment && !m_momentary) {
        gfx::GraphicsStateSaver saver(context);
        context.setShadow({ { 0, 1 }, 4, gfx::Color::black().withAlpha(0.12) });
        context.setFillColor(m_selectedTintColor.resolved());
        gfx::Rect selected = segmentRect(size_t(m_selectedIndex)).insetBy(kSelectionInset, kSelectionInset);
        // The radius shrinks with the inset, 8 - 2 = 6, which keeps these corners concentric with
        // the background's.
        context.fillPath(gfx::Path::roundedRect(selected, kCornerRadius - kSelectionInset));
    }
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        gfx::Rect rect = segmentRect(index);
        bool selected = int(index) == m_selectedIndex && !m_momentary;
        if (segment.image) {
            gfx::Size size = segment.image->size();
            context.drawImage(*segment.image,
                { rect.midX() - size.width / 2, rect.midY() - size.height / 2, size.width, size.height });
            continue;
        }
        text::TextAttributes attributes = titleTextAttributes(selected ? ControlState::Selected : ControlState::Normal);
        // With no entry for the selected state, the selected title takes the normal attributes. An
        // entry that exists is used as it is, not merged with the normal one.
        if (selected && !m_titleAttributes.contains(unsigned(ControlState::Selected)))
            attributes = titleTextAttributes(ControlState::Normal);
        if (!attributes.font)
            attributes.font = text::Font::systemFont(
                kTitleFontSize, selected ? text::FontWeight::Semibold : text::FontWeight::Regular);
        if (!attributes.foregroundColor)
            attributes.foregroundColor = DynamicColor::label().resolved();
        // Has to come after the default colour is filled in, because it dereferences the optional.
        if (!segment.enabled || !isEnabled())
            attributes.foregroundColor = attributes.foregroundColor->withAlpha(0.35);
        text::ParagraphStyle style;
        style.alignment = text::TextAlignment::Center;
        attributes.paragraphStyle = style;
        text::TextContainer container;
        container.size = { rect.width() - 2 * 4, text::TextContainer::kUnlimitedExtent };
        container.maximumNumberOfLines = 1;
        container.lineBreakMode = text::LineBreakMode::TruncatingTail;
        text::TextLayout layout(text::AttributedString(segment.title, attributes), container);
        layout.draw(context, { rect.minX() + 4, rect.midY() - layout.usedRect().height() / 2 });
    }
}

} // namespace ui
