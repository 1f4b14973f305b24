#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// A row of dots, one per page, the current one highlighted (the platform's page control). A tap right of the
// current dot moves one page on, left of it one page back, and sends value-changed. The current page is
// always kept within the pages. Main thread only.
class PageControl final : public Control {
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;
    static constexpr double kHeight = 26;

    static Ref<PageControl> create(gfx::Rect frame = {});
    explicit PageControl(gfx::Rect frame = {});

    size_t numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(size_t);
    size_t currentPage() const { return m_currentPage; }
    void setCurrentPage(long);
    void setHidesForSinglePage(bool);

    // Where the dot of a page is drawn, in bounds space.
    gfx::Rect dotRect(size_t page) const;

    void endTracking(const Touch*, const Event*) override;
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    void updateVisibility();

    size_t m_numberOfPages { 0 };
    size_t m_currentPage { 0 };
    bool m_hidesForSinglePage { false };
    DynamicColor m_indicatorColor { DynamicColor::label().withAlpha(0.3) };
    DynamicColor m_currentIndicatorColor { DynamicColor::label() };
};

} // namespace ui
