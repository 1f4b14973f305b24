#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "photoedit/Forward.h"
#include "photoedit/LMEffectLook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"

// What the canvas gives the photo chain: the picture of an effect's "border" step and its fading, the
// loading indicator while that picture loads, the alpha of the view that shows the photo (Opacity), and the
// undo record of an effect change. Implemented by the canvas; main thread.
class LMPhotoEffectChainHost {
public:
    virtual ~LMPhotoEffectChainHost() = default;

    // The picture shown over the photo (null: none).
    virtual void setEffectBorderImage(Ref<gfx::Image>) { }
    virtual void setEffectBorderAlpha(double) { }
    virtual void showLoadingIndicator() { }
    virtual void hideLoadingIndicator() { }
    virtual void setPhotoViewAlpha(double) { }
    // Asked before an effect change that records undo: {"filters": effect or absent, "strength": s} before
    // and after. The canvas pushes a `filters` record when it has a design backup manager.
    virtual void backupAppliedEffect(const base::Json& /*before*/, const base::Json& /*after*/) { }
};

// The GPU filter chain of the canvas photo: a still-image source of a display copy of the photo, the steps of
// the applied effect, the selected adjustments, and the output view. Builds, parametrises and renders the
// chain; applies and removes an effect with a strength; renders the full-resolution photo before an export;
// writes and reads the photo's settings in project documents. On a collage canvas the effect operations go
// to the selected cell instead.
//
// Owned by the canvas (a Ref<>, so late texture arrivals find it gone); the host, the output and the collage
// are borrowed and must outlive it or be unset. Main thread.
class LMPhotoEffectChain : public std::enable_shared_from_this<LMPhotoEffectChain> {
public:
    struct PassKey { };
    // A null loader means LMEffectTextureLoader::shared().
    static Ref<LMPhotoEffectChain> create(LMPhotoEffectChainHost* host, LMEffectTextureLoader* loader = nullptr);
    LMPhotoEffectChain(PassKey, LMPhotoEffectChainHost*, LMEffectTextureLoader*);
    ~LMPhotoEffectChain();
    LMPhotoEffectChain(const LMPhotoEffectChain&) = delete;
    LMPhotoEffectChain& operator=(const LMPhotoEffectChain&) = delete;

    // Inputs the canvas keeps current.
    void setHost(LMPhotoEffectChainHost* host) { m_host = host; }
    // The photo at full resolution (the design background in the design mode); null for none.
    void setImage(Ref<gfx::Image> image);
    // Lets the photo's full pixels go, as the preview shows only its display copy: whatever reads them next (an
    // export, a crop, a touch-up) decodes the same pixels again from the photo's bytes. The canvas asks after each
    // use of them.
    void releasePhotoPixels();
    // The view the chain ends in: the design view in the design mode, else the photo view.
    void setOutputView(Ref<LMGpuImageConsumer> output);
    // The container the display copy is made for, in points, and the screen scale.
    void setDisplayContainer(gfx::Size sizeInPoints, double screenScale);
    // Non-null on a collage canvas.
    void setCollageForTesting(LMEffectChainCollage* collage) { m_collage = collage; }
    // Whether "border" steps show a picture (the canvas in every mode but collage).
    void setShowsEffectBorder(bool shows) { m_showsEffectBorder = shows; }

    void setupPhotoSource();
    void clearEffectFilters();
    // A usable effect is a non-empty object whose "Effect" is a list of objects; anything else removes it.
    void applyEffect(const std::optional<base::Json>& effect, bool recordUndo, double strength);
    void removeEffect();
    void buildEffectFilters();
    void renderEffects();
    void refreshPhotoFilters();
    // The strength slider: on a collage canvas it goes to the selected cell. Re-renders.
    void setEffectStrength(double strength);
    // Renders the full-resolution photo into the output view, then calls canvasRender (the canvas image
    // render, which calls refreshPhotoFilters when it has drawn). On a collage it renders every cell first.
    void renderPhoto(std::function<void()> canvasRender);

    // How the photo shows: the applied effect at its strength and the selected adjustments (none on a collage).
    LMEffectLook look() const;

    base::Json imageSettingsDictionary(bool native) const;
    std::optional<base::Json> appliedEffectRecord() const;
    // Reads "imageSettings" (web encoded when the project is not local) and "appliedEffect" of a document. An
    // effect of more than kMaxEffectSteps steps is read with its first ones, and readingNotice() says so.
    void restoreImageSettings(const base::Json& document, bool isLocalProject);
    // What the person is to be told about the last document read (an effect cut to its first steps); nothing
    // when it was read whole.
    const std::optional<std::string>& readingNotice() const { return m_readingNotice; }

    // State, under the canvas's names.
    Ref<gfx::Image> image;
    std::vector<Ref<LMAdjustItem>> mAdjustList;
    Ref<LMAdjustItem> mSelectedAdjustItem;
    double mEffectStrength { 0 };
    std::optional<base::Json> appliedEffect;
    std::vector<base::Json> effectList;
    Ref<LMGpuStaticImageSource> mStillImageSource;
    Ref<LMGpuStaticImageSource> mOriginalStillImageSource;
    std::vector<Ref<LMEffectFilter>> mEffectFilters;
    Ref<LMGpuBaseFilter> mBlankFilter;
    Ref<gfx::Image> mBlankImage;

    const Ref<LMGpuImageConsumer>& outputViewForTesting() const { return m_output; }
    // The display copy the preview renders from (null without a photo).
    const Ref<gfx::Image>& displayImageForTesting() const { return m_displayImage; }
    // Picture addresses of the current effect still loading.
    std::vector<std::string> pendingPicturesForTesting() const;

private:
    // The first and last record's filter, or mBlankFilter for an empty chain.
    Ref<LMGpuBaseFilter> headFilter() const;
    Ref<LMGpuBaseFilter> tailFilter() const;
    Ref<gfx::Image> pictureForStep(const base::Json& value);
    void showBorderPicture(const base::Json& value);
    void pictureDidArrive(const std::string& key, bool arrived);
    void forgetPictureLoads();

    // The canvas that owns the chain; it sets itself after making the chain and unsets itself before it goes.
    LMPhotoEffectChainHost* m_host { nullptr };
    // The shared loader, or one the creator keeps alive longer than the chain.
    LMEffectTextureLoader* m_loader { nullptr };
    // The collage of the canvas that owns the chain; unset before the collage goes.
    LMEffectChainCollage* m_collage { nullptr };
    Ref<LMGpuImageConsumer> m_output;
    gfx::Size m_containerSize;
    double m_screenScale { 1 };
    bool m_showsEffectBorder { true };
    Ref<gfx::Image> m_displayImage;
    // Picture addresses of the applied effect that are loading or failed; a new effect starts afresh.
    std::set<std::string> m_loadingPictures;
    std::set<std::string> m_failedPictures;
    bool m_building { false };
    std::optional<std::string> m_readingNotice;
};
