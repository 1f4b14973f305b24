#pragma once

#include <optional>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

class PopoverPresentationController;
class View;

// Which sides of the source the popover may open towards.
enum class PopoverArrowDirection : unsigned {
    Up = 1,
    Down = 2,
    Left = 4,
    Right = 8,
    Any = 15,
};

class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // The style to use where a popover does not fit (a phone); None keeps the popover. No answer means the
    // platform's choice, full screen.
    virtual std::optional<ModalPresentationStyle> adaptivePresentationStyle(PopoverPresentationController&)
    {
        return std::nullopt;
    }
    // Asked when a tap outside the popover would dismiss it.
    virtual bool popoverShouldDismiss(PopoverPresentationController&) { return true; }
    virtual void popoverDidDismiss(PopoverPresentationController&) { }
};

// How a screen presented as a popover is anchored (the platform's popover presentation controller): next to
// a source view (and a rectangle in it), with an arrow pointing at it, kept inside the window. It opens below
// the source when there is room, else above, else beside it, among the permitted sides; where no side has room
// (a source as large as the window) it lies over the source's centre without an arrow. A tap outside dismisses
// it. Owned by the presented screen; main thread only.
class PopoverPresentationController {
public:
    static constexpr gfx::Size kDefaultContentSize { 320, 320 };
    static constexpr double kMargin = 8;
    // How far the arrow reaches out of the popover; its base along the popover's edge is twice that.
    static constexpr double kArrowDepth = 13;
    static constexpr double kCornerRadius = 13;
    // A side with less room than this is no place to open.
    static constexpr double kMinimumSide = 44;

    struct Placement {
        // The popover's content, in window coordinates (the arrow lies outside it).
        gfx::Rect frame;
        // Which way the arrow points (towards the source); none when the popover lies over its source.
        std::optional<PopoverArrowDirection> arrow;
        // The arrow's tip, on the source's edge, in window coordinates.
        gfx::Point arrowTip;
    };

    View* sourceView() const { return m_sourceView.lock().get(); }
    void setSourceView(const Ref<View>& view) { m_sourceView = view; }
    // In the source view's bounds space; none means its bounds.
    std::optional<gfx::Rect> sourceRect() const { return m_sourceRect; }
    void setSourceRect(std::optional<gfx::Rect> rect) { m_sourceRect = rect; }
    PopoverArrowDirection permittedArrowDirections() const { return m_arrowDirections; }
    // The colour of the popover's edge and arrow, the colour the content shows at its edges; none means the
    // system background.
    std::optional<DynamicColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<DynamicColor> color) { m_backgroundColor = color; }
    // Must outlive the popover or clear itself first.
    PopoverPresentationControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverPresentationControllerDelegate* delegate) { m_delegate = delegate; }

    // Where a popover of `contentSize` goes, given the source's rectangle in window coordinates.
    static Placement placementInWindow(gfx::Rect sourceInWindow, gfx::Size contentSize, gfx::Size windowSize,
        PopoverArrowDirection permitted = PopoverArrowDirection::Any);

private:
    WeakRef<View> m_sourceView;
    std::optional<gfx::Rect> m_sourceRect;
    PopoverArrowDirection m_arrowDirections { PopoverArrowDirection::Any };
    std::optional<DynamicColor> m_backgroundColor;
    PopoverPresentationControllerDelegate* m_delegate { nullptr };
};

} // namespace ui
