#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {
class ActivityIndicator;
}

namespace kit {

enum class InfiniteScrollIndicatorStyle {
    // A white spinner, for dark grids.
    White,
    Medium,
};

// The footer that asks a paged list for its next page (the infinite-scrolling footer). It sits under the
// scroll view's content, which gets kHeight more bottom inset for it, and fires its handler once when the
// user scrolls the end of the content into view; its spinner turns until finish(), and it fires again only
// after that. Switched off, it hides, gives the inset back and fires nothing. The scroll view owns it as a
// subview. Main thread only.
class InfiniteScrollFooter final : public ui::View {
public:
    static constexpr double kHeight = 60;

    // Adds a footer to `scrollView` (replacing one added before) whose handler runs with the owner, held
    // weakly: once the owner is gone the footer does nothing.
    template<typename Owner>
    static Ref<InfiniteScrollFooter> add(
        ui::ScrollView& scrollView, const Ref<Owner>& owner, std::function<void(Owner&)> handler)
    {
        std::weak_ptr<Owner> weakOwner = owner;
        return add(scrollView, [weakOwner, handler = std::move(handler)] {
            if (auto strong = weakOwner.lock())
                handler(*strong);
        });
    }
    static Ref<InfiniteScrollFooter> add(ui::ScrollView&, std::function<void()> handler);
    // The footer added to the scroll view, if any.
    static InfiniteScrollFooter* of(const ui::ScrollView&);

    explicit InfiniteScrollFooter(std::function<void()> handler);
    ~InfiniteScrollFooter() override;

    void setIndicatorStyle(InfiniteScrollIndicatorStyle);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    // Between firing and finish().
    bool isLoading() const { return m_loading; }
    // The page arrived (or failed): the spinner stops and the footer may fire again.
    void finish();
    // Takes the footer off its scroll view, with its inset.
    void remove();

    void layoutSubviews() override;

private:
    void attach(ui::ScrollView&);
    void scrollViewDidChange(ui::ScrollView&);
    void place(ui::ScrollView&);
    void setInsetApplied(bool);

    std::function<void()> m_handler;
    // The scroll view owns this footer as a subview; the link is cleared when the footer is removed.
    ui::ScrollView* m_scrollView { nullptr };
    ui::ScrollView::ScrollObserverId m_observer { 0 };
    Ref<ui::ActivityIndicator> m_spinner;
    InfiniteScrollIndicatorStyle m_style { InfiniteScrollIndicatorStyle::Medium };
    bool m_enabled { true };
    bool m_loading { false };
    bool m_insetApplied { false };
    double m_lastOffsetY { 0 };
};

} // namespace kit
