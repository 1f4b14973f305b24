/*
 * Keeps a page index within a page count and draws it as a centred row of dots. The setters clamp
 * the index and ask for a redraw without sending an event; only endTracking sends value-changed.
 * dotRect serves both drawing and hit testing, so taps are judged against the dots as drawn.
 */
#include "platform/ui/controls/PageControl.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

Ref<PageControl> PageControl::create(gfx::Rect frame)
{
    return base::makeRef<PageControl>(frame);
}

PageControl::PageControl(gfx::Rect frame)
    : Control(frame)
{
}

void PageControl::setNumberOfPages(size_t pages)
{
    m_numberOfPages = pages;
    // Zero is handled apart because pages - 1 would wrap around in an unsigned type. Going from
    // page 4 to three pages leaves page 2 current.
    m_currentPage = pages == 0 ? 0 : std::min(m_currentPage, pages - 1);
    updateVisibility();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page)
{
    long last = m_numberOfPages == 0 ? 0 : long(m_numberOfPages) - 1;
    // The signed parameter lets callers step past either end: -1 becomes 0, and 3 of three pages
    // becomes 2.
    m_currentPage = size_t(std::clamp(page, 0L, last));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    updateVisibility();
}

void PageControl::updateVisibility()
{
    if (m_hidesForSinglePage)
        setHidden(m_numberOfPages <= 1);
}

// Three dots take 3 * 7 + 2 * 9 = 39 points, so in bounds 100 wide starting at 0 they start at
// 30.5, 46.5 and 62.5.
gfx::Rect PageControl::dotRect(size_t page) const
{
    double total
        = double(m_numberOfPages) * kDotSize + double(m_numberOfPages > 0 ? m_numberOfPages - 1 : 0) * kDotSpacing;
    double x = bounds().midX() - total / 2 + double(page) * (kDotSize + kDotSpacing);
    return { x, bounds().midY() - kDotSize / 2, kDotSize, kDotSize };
}

void PageControl::endTracking(const Touch* touch, const Event* event)
{
    Control::endTracking(touch, event);
    if (!touch || m_numberOfPages == 0 || !bounds().contains(touch->location(this)))
        return;
    double x = touch->location(this).x;
    size_t old = m_currentPage;
    if (x > dotRect(m_currentPage).maxX())
        setCurrentPage(long(m_currentPage) + 1);
    else if (x < dotRect(m_currentPage).minX())
        setCurrentPage(long(m_currentPage) - 1);
    // A tap beyond the last or first page is clamped back to the same index, and a tap within the
    // current dot's width changes nothing, so neither sends an event.
    if (m_currentPage != old)
        sendActions(ControlEvent::ValueChanged);
}

gfx::Size PageControl::intrinsicContentSize() const
{
    if (m_numberOfPages == 0)
        return { 0, kHeight };
    // Adds one dot spacing at each end, so three pages ask for 39 + 18 = 57 points.
    return { double(m_numberOfPages) * kDotSize + double(m_numberOfPages - 1) * kDotSpacing + 2 * kDotSpacing,
        kHeight };
}

void PageControl::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    for (size_t page = 0; page < m_numberOfPages; ++page) {
        context.setFillColor(page == m_currentPage ? m_currentIndicatorColor.resolved() : m_indicatorColor.resolved());
        context.fillEllipseIn(dotRect(page));
    }
}

} // namespace ui
