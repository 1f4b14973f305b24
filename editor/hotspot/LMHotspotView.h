#pragma once

#include <optional>
#include <string>

#include "editor/LMAnimatedContent.h"
#include "editor/LMEffectView.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"

namespace gfx {
class SvgDocument;
}
namespace kit {
class AnimatedImage;
class AnimatedImageView;
}
namespace ui {
class Layer;
class ShapeLayer;
}
class LMHotspotView;

// What a template photo slot asks of the canvas. Every operation is optional.
class LMHotspotViewDelegate {
public:
    virtual ~LMHotspotViewDelegate() = default;
    virtual void hotspotViewDidSelectAddPhoto(LMHotspotView&) { }
    virtual void hotspotViewDidChangeActiveState(LMHotspotView&) { }
    virtual void hotspotViewDidReplaceImage(LMHotspotView&) { }
};

// A template photo slot: a fixed place on the canvas whose outline comes from an SVG mask, holding a photo or
// an animated GIF that the user moves, scales and turns inside it. While active its outline is stroked as a
// border. Owned by the canvas as one of its objects. Main thread.
class LMHotspotView final : public LMEffectView, public LMAnimatedContent {
public:
    static Ref<LMHotspotView> create(gfx::Rect frame);
    ~LMHotspotView() override;

    // The slot's delegate, and what the slot keeps alive for it (the canvas's forwarder).
    void setHotspotDelegate(WeakRef<LMHotspotViewDelegate> delegate, std::shared_ptr<void> keepAlive = nullptr);
    const WeakRef<LMHotspotViewDelegate>& hotspotDelegate() const { return m_hotspotDelegate; }
    // The id the slot's mask is saved under (a new one is made when there is none).
    void setMaskObjectId(std::string id) { maskObjectId = std::move(id); }
    // Whether the slot shows a GIF rather than a photo.
    bool isGIFMode() const { return m_isGIFMode; }

    // The view every content operation acts on: the GIF view in GIF mode, the photo view otherwise.
    ui::View* innerView() const;

    void activate();
    void deactivate();
    void setMaskSVG(const std::string& text);
    void applyMaskLayer(const Ref<ui::Layer>&);
    void showActiveBorder();
    void setGIF(Ref<kit::AnimatedImage>, std::optional<std::string> webUrl, bool fit);
    void resetGIFMode();
    // Scales the slot and its content about the canvas origin (the export renderer's enlarged render).
    void scaleContent(double factor);
    // The slot's content fetched from `address`, unless another picture took the slot meanwhile.
    void applyDownloadedContent(bool success, const std::optional<std::string>& data, const std::string& address);

    // Photo chooser results.
    void didChooseImage(Ref<gfx::Image>, std::optional<std::string> url);
    void didChooseGIF(const std::string& data, std::optional<std::string> url);

    void clickAddPhotoButton();
    void panDetected(ui::GestureRecognizer&);
    void pinchDetected(ui::GestureRecognizer&);
    void rotationDetected(ui::GestureRecognizer&);
    void longPressDetected(ui::GestureRecognizer&);
    void tapDetected(ui::GestureRecognizer&);
    void doubleTapDetected(ui::GestureRecognizer&);

    // The record of the project document ("Hotspot"); empty without an inner view.
    base::Json toDictionary(const std::string& projectId, bool isLocal);
    void restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale);

    // LMEffectView / LMObjectView.
    void setupContentView() override;
    bool hasImage() const override;
    void reloadImage() override;
    void deleteImage() override;
    void flipHorizontal() override;
    void flipVertical() override;
    void rotateLeft() override;
    void rotateRight() override;
    // The inner view's frame with the mirror kept apart from the rotation.
    std::optional<LMAnyDictionary> frameInfo() const override;
    void setFrameInfo(const std::any&) override;
    // A slot never shows handles: hiding them deactivates it.
    void hideEditingHandles(bool deselect) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    void layoutSubviews() override;

    // A slot showing a GIF: playback and the animated export (the GIF moves in the video, masked by the
    // slot's outline).
    bool isAnimatedForExport() const override;
    std::optional<double> exportAnimationLength() const override;
    void stopAnimating() override;
    void resumeAnimating() override;
    void fillExportLayer(ui::Layer& objectLayer, double exportScale) override;
    // A new copy of the outline mask as the content view has it (null without one).
    Ref<ui::Layer> maskLayerCopy() const;

    // The aspect-fill frame of content of `contentSize` in the content view.
    gfx::Rect aspectFillFrame(gfx::Size contentSize) const;

private:
    WeakRef<LMHotspotViewDelegate> m_hotspotDelegate;
    std::optional<std::string> maskObjectId;
    Ref<ui::ShapeLayer> myBorderLayer;
    std::optional<std::string> maskSVG;
    gfx::Size maskSVGSize;
    Ref<gfx::SvgDocument> maskSVGImage;
    gfx::Color mColorContentBackground;
    bool m_isGIFMode { false };
    Ref<kit::AnimatedImageView> gifImageView;
    Ref<kit::AnimatedImage> gifImage;
    std::shared_ptr<void> keepAlive;

    explicit LMHotspotView(gfx::Rect frame);
    void initWithFrame() override;
    void delegateDidChangeActiveState();
};

// The slot's document kind ("Hotspot"), registered for the run, and the canvas's slot hooks, installed while the
// registrations live.
class LMDocumentRegistry;
[[nodiscard]] base::HookRegistrations installHotspotKind(LMDocumentRegistry&);
