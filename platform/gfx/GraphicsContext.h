#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/StrokeStyle.h"

namespace gfx {

enum class InterpolationQuality {
    Default,
    None,
    Low,
    Medium,
    High,
};

// A blurred copy of what is drawn, cast under it. Offset and blur are in the context's base space (points
// of the bitmap, y down), untouched by the current transform; the blur is a Gaussian with sigma = blur / 2.
struct Shadow {
    Size offset;
    double blur { 0 };
    Color color { Color::black().withAlpha(1.0 / 3) };

    bool operator==(const Shadow&) const = default;
};

// Whether a picture drawn again and again at one place may come from a resampled copy kept with it, made within a
// hair of where it lands: window frames, which repeat. Anything else (exports, thumbnails, snapshots, and pictures
// kept for those to take) draws every picture exactly, so what it gives never depends on what was drawn before: from
// a copy only where that was resampled with the very transforms it would be (the same picture drawn many times the
// same way), which holds the very pixels. Each drawing states which it is.
enum class ResampledCopiesAllowed {
    No,
    Yes,
};

// Stands in for the platform's graphics context: drawing state and operations over a Cairo context, y down.
// Fill and stroke colours, stroke style, alpha, blend mode, interpolation quality, shadow and the clip are
// part of the state that save()/restore() (or GraphicsStateSaver) keep. Owned by whoever draws (a
// BitmapContext, a layer renderer); it borrows the cairo_t, which must outlive it, and hands it back in the
// state it came in. One thread at a time.
class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t*);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context drawing currently goes to (an offscreen layer while a transparency layer is open), for
    // modules that draw with Cairo directly (text). Drawing made there gets no alpha, shadow or mask from
    // this state; drawCustom() applies them.
    cairo_t* cairo() const { return m_cr; }

    void save();
    void restore();

    // User space to device pixels, including the base scale the context was made with.
    AffineTransform ctm() const;
    // Makes `transform` act before the current transform.
    void concatCTM(const AffineTransform&);
    void translate(double tx, double ty);
    void scale(double sx, double sy);
    void rotate(double angle);

    void setFillColor(Color);
    void setStrokeColor(Color);
    Color fillColor() const { return state().fillColor; }
    Color strokeColor() const { return state().strokeColor; }
    void setStrokeStyle(const StrokeStyle&);
    StrokeStyle strokeStyle() const;
    void setLineWidth(double);
    void setLineCap(LineCap);
    void setLineJoin(LineJoin);
    void setMiterLimit(double);
    void setLineDash(std::vector<double> lengths, double phase = 0);
    // Multiplies everything drawn afterwards (0..1).
    void setAlpha(double);
    double alpha() const { return state().alpha; }
    void setBlendMode(BlendMode);
    BlendMode blendMode() const { return state().blendMode; }
    void setInterpolationQuality(InterpolationQuality);
    InterpolationQuality interpolationQuality() const { return state().interpolationQuality; }
    // A shadow with a fully transparent colour switches shadows off.
    void setShadow(const Shadow&);
    void clearShadow();
    const Shadow& shadow() const { return state().shadow; }

    // Open subpaths are closed for filling.
    void fillPath(const Path&, FillRule = FillRule::NonZero);
    void strokePath(const Path&);
    void fillRect(Rect);
    void strokeRect(Rect);
    void fillEllipseIn(Rect);
    void strokeEllipseIn(Rect);
    // Makes the rectangle fully transparent, ignoring alpha, blend mode and shadow.
    void clearRect(Rect);

    // Intersects the clip with the path (in user space).
    void clip(const Path&, FillRule = FillRule::NonZero);
    void clipToRect(Rect);
    // Limits drawing to `rect`, with coverage from the mask stretched over it: its alpha when it has
    // alpha, else its luminance.
    void clipToMask(Rect, const Image& mask);
    // The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    // Draws the image as shown (orientation applied) stretched into `rect`, with the state's alpha, blend
    // mode, interpolation quality and shadow.
    void drawImage(const Image&, Rect);
    void drawImage(const Image&, Rect, BlendMode, double alpha);
    // At the image's size in points.
    void drawImage(const Image&, Point);
    // Draws as drawImage does, from a copy of the image resampled for where it lands on the device, counted from the
    // first whole pixel it reaches: its pixels do not depend on where the target starts (a frame's strip, the whole
    // window), and are drawImage's up to two levels in a few rows. Where copies are allowed the copy is kept with the
    // image (made the second time it lands there, or the first when shown far smaller than stored): a picture shown
    // frame after frame shrunk, stretched or between pixels then costs a plain copy of the pixels it covers, whatever
    // its own size. For pictures drawn again and again at one place (layer contents).
    void drawImageResampledOnce(const Image&, Rect, ResampledCopiesAllowed);
    // Whether a copy of `copyPixels` device pixels made from a picture of `picturePixels` is worth its memory: one
    // larger than the picture itself only while small.
    static bool resampledCopyAffordable(double copyPixels, IntSize picturePixels);

    // Fills the clip with the gradient along start..end (in user space).
    void drawLinearGradient(const Gradient&, Point start, Point end, GradientExtend = GradientExtend::None);
    void drawRadialGradient(const Gradient&, Point startCenter, double startRadius, Point endCenter, double endRadius,
        GradientExtend = GradientExtend::None);

    // Runs custom Cairo drawing (text, say) as one drawing operation, so the state's alpha, blend mode,
    // shadow and mask apply to it. The callback draws on the cairo_t it is given, with the OVER operator.
    void drawCustom(const std::function<void(cairo_t*)>&);

    // Everything drawn until the matching end is composited as one picture: the alpha, blend mode and
    // shadow set before the begin apply to the whole, so a shadow follows the combined silhouette. Inside,
    // they start reset; transform and clip carry on.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // A transparency layer's pixels kept past its end, with the coverage of the mask clip it went through and where
    // both lay on the target: a layer drawn the same again on a later frame is composited from them, nothing drawn.
    struct KeptLayer;
    // Ends the transparency layer as endTransparencyLayer does and keeps what it composited; null when the layer had
    // no bitmap of its own or cast a shadow.
    std::shared_ptr<const KeptLayer> endTransparencyLayerKeeping();
    // Clips as clipToMask(rect, mask) does, taking the coverage the kept layer went through, moved by `shift` target
    // pixels, instead of making it again: only while no mask clip is set and clipping to `rect` leaves the same
    // pixels as then, so moved; the caller vouches the mask is the same and lands so moved. False, nothing changed,
    // otherwise.
    bool clipToKeptMask(Rect, const KeptLayer&, IntPoint shift = {});
    // Composites the kept layer, moved by `shift` target pixels, as ending it did, when a transparency layer begun
    // now would cover the very same pixels so moved, through the same mask coverage so moved, with no shadow;
    // false, nothing drawn, otherwise. The caller vouches what the layer holds would be drawn the same now, so moved.
    bool drawKeptLayer(const KeptLayer&, IntPoint shift = {});
    // The memory the kept layer's pixels and coverage take.
    static std::size_t keptBytes(const KeptLayer&);

private:
    struct Layer;
    struct MaskSurface;
    struct State {
        Color fillColor { Color::black() };
        Color strokeColor { Color::black() };
        double alpha { 1 };
        BlendMode blendMode { BlendMode::Normal };
        InterpolationQuality interpolationQuality { InterpolationQuality::Default };
        Shadow shadow { {}, 0, Color::clear() };
        // Coverage from clipToMask, in device pixels of the target at maskOrigin; shared between states.
        std::shared_ptr<MaskSurface> mask;
    };

    const State& state() const { return m_states.back(); }
    State& state() { return m_states.back(); }
    bool hasShadow() const;
    // Runs one drawing operation, applying shadow, mask, blend mode and alpha. The operation draws on the
    // given cairo_t, whose operator is already set, multiplying what it draws by the given alpha.
    using Operation = std::function<void(cairo_t*, double alpha)>;
    // Draws the pixels of an image surface placed by `storedToUser`, cut to `rect`, as drawImage draws a picture.
    void drawSurface(cairo_surface_t*, const AffineTransform& storedToUser, Rect rect);
    // Draws a kept resampled copy pixel for pixel at `copyRect` (device space), its opaque rows copied.
    void drawKeptCopy(const Image& copy, Rect copyRect);
    void draw(const Operation&);
    std::unique_ptr<Layer> openLayer(double margin);
    void compositeLayer(Layer&, const State&);
    double shadowMargin() const;
    double baseScale() const;

    // The cairo_t given at construction, or the innermost open transparency layer's.
    cairo_t* m_cr { nullptr };
    AffineTransform m_baseTransform;
    // Sum of the device origins of the open transparency layers, so ctm() stays in target pixels.
    double m_layerOffsetX { 0 };
    double m_layerOffsetY { 0 };
    std::vector<State> m_states;
    std::vector<std::unique_ptr<Layer>> m_layers;
};

// Saves the context's state now and restores it when it goes out of scope.
class GraphicsStateSaver {
public:
    explicit GraphicsStateSaver(GraphicsContext& context)
        : m_context(context)
    {
        m_context.save();
    }
    ~GraphicsStateSaver() { m_context.restore(); }
    GraphicsStateSaver(const GraphicsStateSaver&) = delete;
    GraphicsStateSaver& operator=(const GraphicsStateSaver&) = delete;

private:
    GraphicsContext& m_context;
};

} // namespace gfx
