#pragma once

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "controls/PopoverOutline.h"
#include "platform/ui/Control.h"
#include "platform/ui/controls/VisualEffectView.h"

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
    std::variant<double, bool, gfx::Size, gfx::Color, PopoverType, ui::BlurStyle> value;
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

    Handler willShowHandler;
    Handler willDismissHandler;
    Handler didShowHandler;
    Handler didDismissHandler;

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
    // Shown from a view, the overlay leaves a hole over that view instead of dimming it.
    void setHighlightFromView(bool highlight) { highlightFromView = highlight; }

    // The outline as drawn for the current frame.
    std::vector<PopoverOutlineSegment> outline() const;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    void applyOptions(const std::vector<PopoverOption>&);
    void addHighlightLayer(ui::View& view, ui::View& container);
    void presentAnimated();
    void computeFrame();
    void removeOverlayDecorations();

    gfx::Size arrowSize { 16, 10 };
    double animationIn { 0.6 };
    double animationOut { 0.3 };
    double cornerRadius { 6 };
    double sideEdge { 20 };
    PopoverType popoverType { PopoverType::down };
    gfx::Color blackOverlayColor { gfx::Color::fromWhite(0, 0.2) };
    std::optional<ui::BlurStyle> overlayBlur;
    gfx::Color popoverColor { gfx::Color::white() };
    bool dismissOnBlackOverlayTap { true };
    bool showBlackOverlay { true };
    bool highlightFromView { false };
    double highlightCornerRadius { 0 };
    double springDamping { 0.7 };
    double initialSpringVelocity { 3 };
    double sideOffset { 6 };
    std::optional<gfx::Color> borderColor;
    // In the container under the popover while it shows; found by its identifier "blackOverlay".
    Ref<ui::Control> blackOverlay;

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
