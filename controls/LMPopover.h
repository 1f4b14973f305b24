#pragma once

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "controls/PopoverOutline.h"
#include "platform/ui/Control.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {
class ShapeLayer;
}

namespace controls {

// One construction option; a later option of the same kind overrides an earlier one.
struct PopoverOption {
    enum class Kind {
        arrowSize,
        animationIn,
        animationOut,
        cornerRadius,
        sideEdge,
        blackOverlayColor,
        overlayBlur,
        type,
        color,
        dismissOnBlackOverlayTap,
        showBlackOverlay,
        springDamping,
        initialSpringVelocity,
        sideOffset,
        borderColor,
    };
    Kind kind;
    std::variant<double, bool, gfx::Size, gfx::Color, ui::DynamicColor, PopoverType, ui::BlurStyle> value;
};

std::optional<PopoverType> popoverTypeFromRawValue(int);

// A content view in a rounded bubble with an arrow pointing at a point or a view, over an optional overlay
// that dims or blurs what lies below and dismisses the popover on a tap. Springs out of the arrow tip and
// shrinks back into it. Settings take effect at the next show. Main thread only.
class LMPopover : public ui::View {
public:
    using Handler = std::function<void()>;

    static Ref<LMPopover> create(
        std::vector<PopoverOption> options = {}, Handler showHandler = {}, Handler dismissHandler = {});
    LMPopover(std::vector<PopoverOption> options, Handler showHandler, Handler dismissHandler);

    // Settings: writing one only stores it; the next show uses it.
    gfx::Size arrowSize() const { return m_arrowSize; }
    void setArrowSize(gfx::Size size) { m_arrowSize = size; }
    double animationIn() const { return m_animationIn; }
    void setAnimationIn(double seconds) { m_animationIn = seconds; }
    double animationOut() const { return m_animationOut; }
    void setAnimationOut(double seconds) { m_animationOut = seconds; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double sideEdge() const { return m_sideEdge; }
    void setSideEdge(double edge) { m_sideEdge = edge; }
    PopoverType popoverType() const { return m_popoverType; }
    void setPopoverType(PopoverType type) { m_popoverType = type; }
    gfx::Color blackOverlayColor() const { return m_blackOverlayColor; }
    void setBlackOverlayColor(gfx::Color color) { m_blackOverlayColor = color; }
    std::optional<ui::BlurStyle> overlayBlur() const { return m_overlayBlur; }
    void setOverlayBlur(std::optional<ui::BlurStyle> blur) { m_overlayBlur = blur; }
    // Resolved as the bubble draws, so one with light and dark variants turns with the appearance.
    ui::DynamicColor popoverColor() const { return m_popoverColor; }
    void setPopoverColor(ui::DynamicColor color) { m_popoverColor = color; }
    bool dismissOnBlackOverlayTap() const { return m_dismissOnBlackOverlayTap; }
    void setDismissOnBlackOverlayTap(bool dismiss) { m_dismissOnBlackOverlayTap = dismiss; }
    bool showBlackOverlay() const { return m_showBlackOverlay; }
    void setShowBlackOverlay(bool show) { m_showBlackOverlay = show; }
    // Shown from a view, the overlay leaves a hole over that view instead of dimming it.
    bool highlightFromView() const { return m_highlightFromView; }
    void setHighlightFromView(bool highlight) { m_highlightFromView = highlight; }
    double highlightCornerRadius() const { return m_highlightCornerRadius; }
    void setHighlightCornerRadius(double radius) { m_highlightCornerRadius = radius; }
    double springDamping() const { return m_springDamping; }
    void setSpringDamping(double damping) { m_springDamping = damping; }
    double initialSpringVelocity() const { return m_initialSpringVelocity; }
    void setInitialSpringVelocity(double velocity) { m_initialSpringVelocity = velocity; }
    double sideOffset() const { return m_sideOffset; }
    void setSideOffset(double offset) { m_sideOffset = offset; }
    std::optional<gfx::Color> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<gfx::Color> color) { m_borderColor = color; }
    const Handler& willShowHandler() const { return m_willShowHandler; }
    void setWillShowHandlerForTesting(Handler handler) { m_willShowHandler = std::move(handler); }
    const Handler& willDismissHandler() const { return m_willDismissHandler; }
    void setWillDismissHandlerForTesting(Handler handler) { m_willDismissHandler = std::move(handler); }
    const Handler& didShowHandler() const { return m_didShowHandler; }
    void setDidShowHandler(Handler handler) { m_didShowHandler = std::move(handler); }
    const Handler& didDismissHandler() const { return m_didDismissHandler; }
    void setDidDismissHandler(Handler handler) { m_didDismissHandler = std::move(handler); }
    // In the container under the popover while it shows; found by its identifier "blackOverlay".
    const Ref<ui::Control>& blackOverlay() const { return m_blackOverlay; }
    void setBlackOverlay(Ref<ui::Control> overlay) { m_blackOverlay = std::move(overlay); }

    void showAsDialog(Ref<ui::View> contentView);
    void showAsDialog(Ref<ui::View> contentView, ui::View& inView);
    void show(Ref<ui::View> contentView, ui::View& fromView);
    void show(Ref<ui::View> contentView, ui::View& fromView, ui::View& inView);
    void show(Ref<ui::View> contentView, gfx::Point point);
    virtual void show(Ref<ui::View> contentView, gfx::Point point, ui::View& inView);
    // Ignored while a dismissal runs, so each showing ends with one will- and one did-dismiss.
    void dismiss();
    // Escape closes the popover where a tap outside it would.
    bool accessibilityPerformEscape() override;

    ui::View* containerView() const { return m_containerView.lock().get(); }
    ui::View* contentView() const { return m_contentView.get(); }
    std::optional<gfx::Point> arrowShowPointForTesting() const { return m_arrowShowPoint; }
    // The outline as drawn for the current frame.
    std::vector<PopoverOutlineSegment> outline() const;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    void applyOptions(const std::vector<PopoverOption>&);
    void addHighlightLayer(ui::View& view, ui::View& container);
    void presentAnimated();
    void computeFrame();
    void removeOverlayDecorations();

    gfx::Size m_arrowSize { 16, 10 };
    double m_animationIn { 0.6 };
    double m_animationOut { 0.3 };
    double m_cornerRadius { 6 };
    double m_sideEdge { 20 };
    PopoverType m_popoverType { PopoverType::down };
    gfx::Color m_blackOverlayColor { gfx::Color::fromWhite(0, 0.2) };
    std::optional<ui::BlurStyle> m_overlayBlur;
    ui::DynamicColor m_popoverColor { gfx::Color::white() };
    bool m_dismissOnBlackOverlayTap { true };
    bool m_showBlackOverlay { true };
    bool m_highlightFromView { false };
    double m_highlightCornerRadius { 0 };
    double m_springDamping { 0.7 };
    double m_initialSpringVelocity { 3 };
    double m_sideOffset { 6 };
    std::optional<gfx::Color> m_borderColor;
    Handler m_willShowHandler;
    Handler m_willDismissHandler;
    Handler m_didShowHandler;
    Handler m_didDismissHandler;
    Ref<ui::Control> m_blackOverlay;

    // Weak: the container holds the popover as a subview while it shows.
    std::weak_ptr<ui::View> m_containerView;
    Ref<ui::View> m_contentView;
    std::optional<gfx::Point> m_arrowShowPoint;
    Ref<ui::VisualEffectView> m_blurView;
    Ref<ui::ShapeLayer> m_highlightLayer;
    bool m_dismissing { false };
    bool m_keepsHighlight { false };
};

} // namespace controls
