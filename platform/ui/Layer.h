#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Tally.h"
#include "platform/ui/LayerState.h"
#include "platform/ui/animation/AnimationValue.h"

namespace gfx {
class GraphicsContext;
enum class ResampledCopiesAllowed;
}

namespace ui {

class Animation;
class AnimationCompletionGroup;
class FrameDamage;
class LayerDelegate;
class LayerHost;
class LayerRenderCaches;
// What a drawing is for (platform/ui/render/RenderTarget.h).
enum class RenderTarget;

// A node of the render tree (the platform's layer). Every view has one; plain layers can be added among a
// view's sublayers and share one z-order with the layers of its subviews. A layer keeps model values, which
// change at once when set, and animations, which only change what is drawn: presentationAt(t) gives the
// drawn values at any time t. Layers never draw on demand; changes mark the tree dirty and the host renders
// it in its next frame. Owned through Ref by the superlayer, a view or whoever holds it. Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static Ref<Layer> create();
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const LayerState& model() const { return m_model; }

    // Geometry, in the superlayer's coordinate space except for bounds, which is the layer's own.
    gfx::Point position() const { return m_model.position; }
    void setPosition(gfx::Point);
    gfx::Rect bounds() const { return m_model.bounds; }
    void setBounds(gfx::Rect);
    gfx::Point anchorPoint() const { return m_model.anchorPoint; }
    void setAnchorPoint(gfx::Point);
    // Changes the anchor point and moves the position so that the layer stays where it is on screen.
    void setAnchorPointKeepingPosition(gfx::Point);
    // The bounding box of the bounds transformed about the anchor point, placed at the position.
    gfx::Rect frame() const { return m_model.frame(); }
    // Sets position and bounds size so that the frame becomes `frame` (exactly for scales, flips and
    // quarter turns; other transforms keep their shape and get the frame's centre).
    void setFrame(gfx::Rect);
    const gfx::Transform3D& transform() const { return m_model.transform; }
    void setTransform(const gfx::Transform3D&);
    gfx::AffineTransform affineTransform() const { return m_model.transform.affine(); }
    void setAffineTransform(const gfx::AffineTransform&);
    const gfx::Transform3D& sublayerTransform() const { return m_model.sublayerTransform; }
    void setSublayerTransform(const gfx::Transform3D&);

    // Appearance.
    double opacity() const { return m_model.opacity; }
    void setOpacity(double);
    bool isHidden() const { return m_model.hidden; }
    void setHidden(bool);
    bool masksToBounds() const { return m_model.masksToBounds; }
    void setMasksToBounds(bool);
    // When false, the layer is not drawn while its back faces the viewer (turned more than a quarter about
    // x or y).
    bool isDoubleSided() const { return m_model.isDoubleSided; }
    void setDoubleSided(bool);
    const std::optional<gfx::Color>& backgroundColor() const { return m_model.backgroundColor; }
    void setBackgroundColor(std::optional<gfx::Color>);
    double cornerRadius() const { return m_model.cornerRadius; }
    void setCornerRadius(double);
    // The border is drawn inside the bounds, over the content and the sublayers.
    double borderWidth() const { return m_model.borderWidth; }
    void setBorderWidth(double);
    gfx::Color borderColor() const { return m_model.borderColor; }
    void setBorderColor(gfx::Color);
    const Ref<gfx::Image>& contents() const { return m_model.contents; }
    void setContents(Ref<gfx::Image>);
    ContentsGravity contentsGravity() const { return m_model.contentsGravity; }
    void setContentsGravity(ContentsGravity);
    double contentsScale() const { return m_model.contentsScale; }
    void setContentsScale(double);
    // The shadow follows the drawn alpha of the layer and its sublayers, offset in the layer's space.
    const std::optional<gfx::Color>& shadowColor() const { return m_model.shadowColor; }
    void setShadowColor(std::optional<gfx::Color>);
    double shadowOpacity() const { return m_model.shadowOpacity; }
    void setShadowOpacity(double);
    gfx::Size shadowOffset() const { return m_model.shadowOffset; }
    void setShadowOffset(gfx::Size);
    double shadowRadius() const { return m_model.shadowRadius; }
    void setShadowRadius(double);
    // Caching hints: the layer draws the same either way.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize) { m_shouldRasterize = rasterize; }
    double rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(double scale) { m_rasterizationScale = scale; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // The tree. Adding a layer that has a superlayer moves it (to the top when it is re-added to the same
    // superlayer).
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<Ref<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(Ref<Layer>);
    // An index past the end adds on top.
    void insertSublayer(Ref<Layer>, size_t index);
    void insertSublayerBelow(Ref<Layer>, const Layer& sibling);
    void insertSublayerAbove(Ref<Layer>, const Layer& sibling);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer&) const;
    std::optional<size_t> indexOfSublayer(const Layer&) const;

    // A layer whose drawn alpha masks this one, placed in this layer's bounds space; it is not a sublayer.
    const Ref<Layer>& mask() const { return m_mask; }
    void setMask(Ref<Layer>);
    // The layer this one masks, if any.
    Layer* maskOwner() const { return m_maskOwner; }

    // Coordinate conversion through every transform between the two layers (model values). A null layer
    // means the root of this layer's tree.
    gfx::Point convertPointToLayer(gfx::Point, const Layer*) const;
    gfx::Point convertPointFromLayer(gfx::Point, const Layer*) const;
    gfx::Rect convertRectToLayer(gfx::Rect, const Layer*) const;
    gfx::Rect convertRectFromLayer(gfx::Rect, const Layer*) const;
    // Maps this layer's bounds space into the root's.
    gfx::AffineTransform transformToRoot() const;

    // The deepest visible layer of this subtree whose bounds contain the point, given in the superlayer's
    // coordinates, on the drawn (presentation) values: sublayers are searched front to back, hidden layers
    // and their subtrees are skipped, and a layer that masks to its bounds hides what lies outside them.
    Layer* hitTest(gfx::Point pointInSuperlayer);

    // Layout and display, done in the host's next frame or at once by the IfNeeded calls.
    void setNeedsLayout();
    // Lays out the tree from the highest ancestor that needs it.
    void layoutIfNeeded();
    // Asks the delegate; subclasses may position sublayers here.
    virtual void layoutSublayers();
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void displayIfNeeded();

    LayerDelegate* delegate() const { return m_delegate; }
    // The delegate (a view for its own layer) must outlive the layer or clear itself first.
    void setDelegate(LayerDelegate*);

    // Per-key actions: a null animation switches implicit animation of that key off.
    void setAction(const std::string& key, Ref<Animation>);
    void removeAction(const std::string& key);

    // Animations. The layer keeps a copy; an empty key never replaces another animation; a begin time of 0
    // becomes the current media time. Adding under an existing key replaces it (the old one stops with
    // finished = false).
    void addAnimation(const Ref<Animation>&, const std::string& key = {});
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    const Animation* animation(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    // The drawn values now, and at any time t on the media clock (or composition time for exports).
    LayerState presentation() const;
    LayerState presentationAt(double time) const;
    // Whether an animation in this subtree still changes the picture after `time`. Only the branches holding
    // animations are walked: a still subtree answers at once, however many layers it has.
    bool hasRunningAnimationsInTree(double time) const;
    // Layers whose animations and sublayers the walk above looked through, for tests that watch it stay off
    // still branches.
    static inline base::Tally animationWalkVisits;
    // Calls `visit` with each animation the layer holds (oldest first) as `const Animation&`; anyAnimation tells
    // whether `test` holds for any. How the renderer draws the layer follows from what its animations change.
    template<typename Visit> void forEachAnimation(Visit&& visit) const
    {
        for (const auto& running : m_animations)
            visit(std::as_const(*running.animation));
    }
    template<typename Test> bool anyAnimation(Test&& test) const
    {
        for (const auto& running : m_animations) {
            if (test(std::as_const(*running.animation)))
                return true;
        }
        return false;
    }

    // Draws the layer and its sublayers as they look at the current media time (or `time`), in the layer's
    // bounds space, for what the caller draws: its own position and transform are not applied, its opacity, mask
    // and shadow are.
    void renderInContext(gfx::GraphicsContext&, RenderTarget);
    void renderInContext(gfx::GraphicsContext&, double time, RenderTarget);

    // The root of a shown tree has a host, told about every change below it. The host must outlive its
    // registration.
    void setHost(LayerHost*);
    LayerHost* host() const { return m_host; }
    // Device pixels per point of the host showing this layer's tree (1 when none shows it).
    double displayScale() const;

    // Custom drawing for subclasses; the default asks the delegate. Drawn in the bounds space, clipped to
    // the bounds, over the background and contents.
    virtual void draw(gfx::GraphicsContext&);
    // Draws what this layer itself shows, between background and sublayers; shape and gradient layers
    // replace it. The contents picture may come from a resampled copy kept for it where `copies` allows (window
    // frames).
    virtual void drawContent(gfx::GraphicsContext&, const LayerState&, gfx::ResampledCopiesAllowed copies);
    // The part of the bounds space the content may cover; by default the bounds.
    virtual gfx::Rect contentExtent(const LayerState&) const;

    // What the renderer keeps of this layer's drawing between frames; null until it keeps something.
    LayerRenderCaches* renderCaches() const { return m_renderCaches.get(); }
    LayerRenderCaches& ensureRenderCaches();
    // Counts changes to this layer's drawing and everything below it, to key caches of what it draws.
    std::uint64_t treeVersion() const { return m_treeVersion; }
    // Changes whenever what this layer draws itself changes (not its place, its shadow's style, its sublayers or its
    // layout), to a value no other layer has held: a kept drawing of a subtree finds which of its layers changed.
    std::uint64_t drawingStamp() const { return m_drawingStamp; }

    // What changed about the layer since the frame tracker last drew its tree; the tracker forgets them once it has
    // drawn a frame.
    struct FrameChanges {
        // Anything about how the layer draws (a new layer has not been drawn yet); sublayers added, removed or
        // reordered are found by comparing lists.
        bool looks { true };
        // Animations were added or removed.
        bool animations { false };
        // The layer was asked to draw itself anew: a scroll of it then cannot move its last pixels.
        bool drawingRequested { false };
    };
    const FrameChanges& frameChanges(base::PassKey<FrameDamage>) const { return m_frameChanges; }
    void forgetFrameChanges(base::PassKey<FrameDamage>) { m_frameChanges = { false, false, false }; }

protected:
    // Runs a change of the model value named `key`, with the action (implicit animation) it asks for.
    template<typename Mutation> void changeProperty(std::string_view key, Mutation&& mutation)
    {
        auto action = beginPropertyChange(key);
        // A value set to what it holds, with nothing to animate, changes nothing (lists set their rows' frames
        // on every scroll); a picture set again may have been drawn anew.
        auto before = action || key == "contents" ? std::nullopt : modelValue(key);
        mutation(m_model);
        if (before && *before == modelValue(key))
            return;
        endPropertyChange(key, std::move(action), !movesOnly(key));
    }
    // Marks the tree as needing a new frame. `ownContentChanged` is false for changes that only move the
    // layer within its superlayer (position, anchor point, transform) or restyle its shadow (colour, opacity,
    // offset), which leave what it draws itself unchanged.
    void invalidate(bool ownContentChanged = true);

private:
    struct PendingAction {
        Ref<Animation> animation;
        AnimationValue fromValue;
    };
    struct RunningAnimation {
        std::uint64_t id;
        std::string key;
        Ref<Animation> animation;
        base::TimerId finishTimer { 0 };
        bool stopped { false };
        // The finish timer owns the groups (their completions often hold this layer's view); the layer
        // owns them only when no timer will end the animation.
        std::vector<WeakRef<AnimationCompletionGroup>> groups;
        std::vector<Ref<AnimationCompletionGroup>> heldGroups;
    };

    std::optional<PendingAction> beginPropertyChange(std::string_view key);
    // The model's value of an animatable property; none for other names.
    std::optional<AnimationValue> modelValue(std::string_view key) const;
    void endPropertyChange(std::string_view key, std::optional<PendingAction>, bool ownContentChanged);
    static bool movesOnly(std::string_view key);
    std::optional<Ref<Animation>> actionForKey(std::string_view key);
    void animationDidReachEnd(std::uint64_t id);
    static void notifyStop(RunningAnimation&, bool finished, bool deferred);
    void removeSublayerAt(size_t index);
    void insertSublayerAt(Ref<Layer>, size_t index);
    void sublayersDidChange();
    void layoutTreeIfNeeded();
    void markLayoutPending();
    // Asks the host for a frame; `looksChanged` marks this layer (or the layer it masks) for repainting.
    void requestFrame(bool ownContentChanged, bool looksChanged);
    // An animation was added or removed: the compositor compares what the layer draws now with its last frame.
    void animationsDidChange();
    // Adds `delta` to the animated layers counted in this tree and in every tree holding it (as a sublayer or a
    // mask).
    void countAnimatedInTree(std::ptrdiff_t delta);

    LayerState m_model;
    // Raw back links: the superlayer owns this layer through m_sublayers and clears the link before it
    // lets go; the mask owner likewise owns the mask through m_mask.
    Layer* m_superlayer { nullptr };
    Layer* m_maskOwner { nullptr };
    std::vector<Ref<Layer>> m_sublayers;
    Ref<Layer> m_mask;
    LayerDelegate* m_delegate { nullptr };
    LayerHost* m_host { nullptr };
    std::map<std::string, Ref<Animation>, std::less<>> m_actions;
    std::vector<RunningAnimation> m_animations;
    // The layers of this tree (the layer itself, its mask's tree and its sublayers' trees) holding animations, kept
    // as animations, sublayers and masks come and go, so walks looking for what animates skip still branches.
    std::size_t m_animatedInTree { 0 };
    // Whether this layer's own animations are counted in m_animatedInTree.
    bool m_countedAsAnimated { false };
    std::uint64_t m_nextAnimationId { 1 };
    std::string m_name;
    std::uint64_t m_treeVersion { 0 };
    std::uint64_t m_drawingStamp { nextDrawingStamp() };
    static std::uint64_t nextDrawingStamp();
    std::unique_ptr<LayerRenderCaches> m_renderCaches;
    FrameChanges m_frameChanges;
    double m_rasterizationScale { 1 };
    bool m_shouldRasterize { false };
    bool m_needsLayout { false };
    // This layer or one below it asked for layout since a layout walk last passed here.
    bool m_layoutPendingBelow { false };
    bool m_needsDisplay { false };
};

} // namespace ui
