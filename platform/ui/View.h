#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/LayerDelegate.h"
#include "platform/ui/Responder.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

class Event;
class GestureRecognizer;
class Layer;
class ViewController;

enum class ViewAnimationCurve {
    EaseInOut,
    EaseIn,
    EaseOut,
    Linear,
};

// A rectangle on screen that draws, lays out its subviews and receives touches (the platform's view). It is
// the event, layout and responder side of its layer, which is what gets drawn: every view has one, and the
// layers of the subviews are sublayers of the view's layer in the same order, sharing one z-order with plain
// sublayers. Geometry lives in the layer: frame is the bounding box of the bounds transformed about the
// anchor point. A view owns its subviews, its layer, its mask view and its recognisers; the superview link
// is a plain back pointer. Create views through Ref (base::makeRef or View::create). Main thread only.
class View : public Responder, private LayerDelegate, public std::enable_shared_from_this<View> {
public:
    static Ref<View> create(gfx::Rect frame = {});
    explicit View(gfx::Rect frame = {});
    // A view drawn by a layer of another kind (shape, gradient ...).
    View(gfx::Rect frame, Ref<Layer>);
    ~View() override;

    Layer& layer() const { return *m_layer; }

    // Geometry: frame and center are in the superview's space, bounds in the view's own.
    gfx::Rect frame() const;
    void setFrame(gfx::Rect);
    gfx::Rect bounds() const;
    void setBounds(gfx::Rect);
    gfx::Point center() const;
    void setCenter(gfx::Point);
    gfx::AffineTransform transform() const;
    void setTransform(const gfx::AffineTransform&);

    double alpha() const;
    void setAlpha(double);
    bool isHidden() const;
    void setHidden(bool);
    std::optional<gfx::Color> backgroundColor() const;
    void setBackgroundColor(std::optional<gfx::Color>);
    bool clipsToBounds() const;
    void setClipsToBounds(bool);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode);
    double contentScaleFactor() const;
    void setContentScaleFactor(double);

    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // When off, the view receives only one touch at a time (recognisers still see them all).
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int);
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_accessibilityIdentifier = std::move(identifier); }
    const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    // This view or the first descendant (depth first) with the identifier.
    View* viewWithAccessibilityIdentifier(std::string_view);

    // The hierarchy. Subviews are in z-order, back to front. Adding a view that has a superview moves it.
    View* superview() const { return m_superview; }
    const std::vector<Ref<View>>& subviews() const { return m_subviews; }
    void addSubview(Ref<View>);
    // An index past the end adds on top.
    void insertSubview(Ref<View>, size_t index);
    void insertSubviewAbove(Ref<View>, const View& sibling);
    void insertSubviewBelow(Ref<View>, const View& sibling);
    void bringSubviewToFront(const View&);
    void sendSubviewToBack(const View&);
    void removeFromSuperview();
    bool isDescendantOf(const View&) const;
    // The topmost ancestor (the window once the view is on screen).
    View& rootView();

    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void didAddSubview(View&);
    virtual void willRemoveSubview(View&);

    // Conversion through every transform between the two views; a null view means the coordinate space
    // of the root view (the window).
    gfx::Point convertPointToView(gfx::Point, const View*) const;
    gfx::Point convertPointFromView(gfx::Point, const View*) const;
    gfx::Rect convertRectToView(gfx::Rect, const View*) const;
    gfx::Rect convertRectFromView(gfx::Rect, const View*) const;

    // Layout: setNeedsLayout marks the view; the next frame (or layoutIfNeeded) calls layoutSubviews.
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews();
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    // Applies the autoresizing mask after the superview's bounds changed from `oldSuperviewSize`.
    void resizeWithOldSuperviewSize(gfx::Size oldSuperviewSize);
    // A negative width or height means "no intrinsic size" on that axis.
    static constexpr double kNoIntrinsicMetric = -1;
    virtual gfx::Size intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    virtual gfx::Size sizeThatFits(gfx::Size) const;
    void sizeToFit();

    // Drawing: views only ask; the next frame draws. draw() runs with the context already in the bounds
    // space and clipped to the bounds.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(gfx::Rect);
    virtual void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect);

    // A view whose drawn alpha masks this one; its frame is in this view's bounds space.
    const Ref<View>& mask() const { return m_maskView; }
    void setMask(Ref<View>);

    // Hit testing in this view's bounds space. Hidden views, views with interaction off and nearly
    // transparent views (alpha < 0.01) are skipped; subviews are tried front to back.
    virtual View* hitTest(gfx::Point, const Event*);
    virtual bool pointInside(gfx::Point, const Event*) const;

    const std::vector<Ref<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(Ref<GestureRecognizer>);
    void removeGestureRecognizer(GestureRecognizer&);
    // Asked before a recogniser attached to this view leaves the possible state.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&);

    // The responder chain: the view controller whose root view this is, else the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const;
    template<typename Controller>
    void setViewController(base::PassKey<ViewController>, const Ref<Controller>& controller)
    {
        m_viewController = controller;
        m_controllerResponder = controller;
    }
    // Resigns the first responder when it is this view or inside it.
    bool endEditing(bool force);

    // Animates the changes the block makes to frame, bounds, center, transform, alpha and background colour
    // of views: model values change at once, only the drawn values move. The completion runs on the main
    // run loop when all of them stopped; finished is false when one was replaced or removed early.
    static void animate(
        double duration, const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, ViewAnimationCurve, const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});
    // A spring that settles at the target within the duration; damping ratio 1 does not overshoot, lower
    // swings more. The velocity is in fractions of the whole change per second.
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
        const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>&);

    // Sublayers a view mapped to sort its subviews back into its layers' order; adding subviews in order maps
    // none, however many the view holds.
    static inline base::Tally sublayersMapped;
    // Sublayers a view looked through to keep its subviews in its layers' order.
    static inline base::Tally sublayersWalked;

private:
    // LayerDelegate.
    void drawLayer(Layer&, gfx::GraphicsContext&) override;
    void layoutSublayersOfLayer(Layer&) override;
    std::optional<Ref<Animation>> actionForLayer(Layer&, std::string_view key) override;
    void layerDidChangeSublayers(Layer&) override;

    void attachSubview(Ref<View>, const std::function<void()>& placeLayer);
    // Places the view's layer, then the view among the subviews where its layer landed.
    void placeSubview(Ref<View>, const std::function<void()>& placeLayer);
    void syncSubviewsWithLayers();
    void boundsSizeDidChange(gfx::Size oldSize);

    Ref<Layer> m_layer;
    // The superview owns this view through m_subviews and clears the link before it lets go.
    View* m_superview { nullptr };
    std::vector<Ref<View>> m_subviews;
    Ref<View> m_maskView;
    std::vector<Ref<GestureRecognizer>> m_gestureRecognizers;
    WeakRef<ViewController> m_viewController;
    WeakRef<Responder> m_controllerResponder;
    std::string m_accessibilityIdentifier;
    std::string m_accessibilityLabel;
    AutoresizingMask m_autoresizingMask { AutoresizingMask::None };
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    int m_tag { 0 };
    bool m_userInteractionEnabled { true };
    bool m_multipleTouchEnabled { false };
    bool m_autoresizesSubviews { true };
    bool m_syncingSubviews { false };
};

} // namespace ui
