/*
 * Keeps a spinner below a scroll view's content and calls a handler when the user scrolls down to
 * the content's end. attach() makes the footer a subview and a scroll observer; each change then
 * reaches scrollViewDidChange, which moves the footer and decides whether to fire. m_loading
 * blocks further firing until finish(). The bottom inset may hold other amounts too, so it is
 * changed by difference, and m_insetApplied records whether the footer's share is in it.
 */
#include "platform/kit/InfiniteScrollFooter.h"

#include "platform/ui/controls/ActivityIndicator.h"

namespace kit {

namespace {

    constexpr int kFooterTag = 0x1f00f;

} // namespace

Ref<InfiniteScrollFooter> InfiniteScrollFooter::add(ui::ScrollView& scrollView, std::function<void()> handler)
{
    // Removing the old footer first takes its inset and observer along; otherwise kHeight would be
    // added twice.
    if (auto* previous = of(scrollView))
        previous->remove();
    auto footer = base::makeRef<InfiniteScrollFooter>(std::move(handler));
    footer->attach(scrollView);
    return footer;
}

InfiniteScrollFooter* InfiniteScrollFooter::of(const ui::ScrollView& scrollView)
{
    // The tag filters cheaply, and the cast rules out another view with the same number.
    for (auto& subview : scrollView.subviews()) {
        if (subview->tag() == kFooterTag)
            if (auto* footer = dynamic_cast<InfiniteScrollFooter*>(subview.get()))
                return footer;
    }
    return nullptr;
}

InfiniteScrollFooter::InfiniteScrollFooter(std::function<void()> handler)
    : m_handler(std::move(handler))
{
    setTag(kFooterTag);
    setAccessibilityIdentifier("infiniteScrollFooter");
    m_spinner = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
    addSubview(m_spinner);
}

InfiniteScrollFooter::~InfiniteScrollFooter() = default;

void InfiniteScrollFooter::attach(ui::ScrollView& scrollView)
{
    m_scrollView = &scrollView;
    scrollView.addSubview(shared_from_this());
    m_lastOffsetY = scrollView.contentOffset().y;
    std::weak_ptr<View> weakSelf = shared_from_this();
    m_observer = scrollView.addScrollObserver([weakSelf](ui::ScrollView& view) {
        // A footer taken off some other way hears nothing more.
        auto self = weakSelf.lock();
        if (self && self->superview() == &view)
            static_cast<InfiniteScrollFooter&>(*self).scrollViewDidChange(view);
    });
    setInsetApplied(m_enabled);
    place(scrollView);
}

void InfiniteScrollFooter::remove()
{
    if (!m_scrollView)
        return;
    // Must come before m_scrollView is cleared, as setInsetApplied does nothing without it.
    setInsetApplied(false);
    m_scrollView->removeScrollObserver(m_observer);
    m_scrollView = nullptr;
    // The superview may hold the last reference, so this one keeps the footer alive until the
    // method ends.
    Ref<View> protect = shared_from_this();
    removeFromSuperview();
}

void InfiniteScrollFooter::setInsetApplied(bool applied)
{
    if (!m_scrollView || applied == m_insetApplied)
        return;
    // A bottom inset of 20 becomes 80 when applied and 20 again when taken back.
    m_insetApplied = applied;
    gfx::EdgeInsets inset = m_scrollView->contentInset();
    inset.bottom += applied ? kHeight : -kHeight;
    m_scrollView->setContentInset(inset);
}

void InfiniteScrollFooter::setIndicatorStyle(InfiniteScrollIndicatorStyle style)
{
    m_style = style;
    m_spinner->setColor(style == InfiniteScrollIndicatorStyle::White ? ui::DynamicColor(gfx::Color::white())
                                                                     : ui::DynamicColor::systemGray());
}

void InfiniteScrollFooter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setHidden(!enabled);
    setInsetApplied(enabled);
    if (!enabled)
        finish();
}

void InfiniteScrollFooter::finish()
{
    m_loading = false;
    m_spinner->stopAnimating();
}

void InfiniteScrollFooter::place(ui::ScrollView& scrollView)
{
    setFrame({ 0, scrollView.contentSize().height, scrollView.bounds().width(), kHeight });
}

void InfiniteScrollFooter::layoutSubviews()
{
    m_spinner->setCenter({ bounds().midX(), bounds().midY() });
}

void InfiniteScrollFooter::scrollViewDidChange(ui::ScrollView& scrollView)
{
    place(scrollView);
    double offsetY = scrollView.contentOffset().y;
    bool movedDown = offsetY > m_lastOffsetY;
    // Recorded before the early returns, so movement during a load is not taken for a step down
    // later.
    m_lastOffsetY = offsetY;
    if (!m_enabled || m_loading || !movedDown)
        return;
    double contentHeight = scrollView.contentSize().height;
    // Content that fits the view never scrolls, and an empty list has no end to reach.
    if (contentHeight <= 0 || contentHeight <= scrollView.bounds().height())
        return;
    // Content 1000 high in a view of 600 fires from offset 400 on; 399 is not enough.
    if (offsetY + scrollView.bounds().height() < contentHeight)
        return;
    // Set before the handler runs, so scrolling it causes cannot fire again.
    m_loading = true;
    m_spinner->startAnimating();
    // The handler may remove the footer, which must live until the call returns.
    Ref<View> protect = shared_from_this();
    if (m_handler)
        m_handler();
}

} // namespace kit
