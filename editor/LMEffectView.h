#pragma once

#include <any>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/LMObjectView.h"
#include "gpu/Forward.h"
#include "photoedit/Forward.h"
#include "photoedit/LMEffectLook.h"
#include "platform/base/Json.h"
#include "platform/gfx/Forward.h"

namespace ui {
class Button;
}
class LMGpuPassThroughFilter;
struct FillImageRecord;
class LMGpuScreenView;

// The base of every canvas object that shows a picture (image objects, hotspots, collage cells): the picture
// and its source address, a GPU view fed by a still-image source through the object's filter chain (an effect
// with a strength, then the opened adjustments), the fill of basic shapes, the outline of stickers and the
// drop shadow of the content view. Flips, quarter turns and the frame dictionary act on the picture inside the
// content view. Owns its source, filters and views. Main thread.
//
// Never made by itself: a kind makes its content view, sets isSticker when it applies, calls setupImageView
// and later setImage.
class LMEffectView : public LMObjectView {
public:
    ~LMEffectView() override;

    // The effect record in use: an object whose "Effect" holds the step list; other keys ride along.
    const std::optional<base::Json>& appliedEffect() const { return m_appliedEffect; }
    void setAppliedEffect(std::optional<base::Json> effect) { m_appliedEffect = std::move(effect); }
    double mEffectStrength() const { return m_effectStrength; }
    void setEffectStrength(double strength) { m_effectStrength = strength; }
    const std::vector<Ref<LMEffectFilter>>& mEffectFilters() const { return m_effectFilters; }
    const std::vector<Ref<LMAdjustItem>>& mAdjustList() const { return m_adjustList; }
    const Ref<LMGpuScreenView>& imageView() const { return m_imageView; }
    const std::string& imageWebUrl() const { return m_imageWebUrl; }
    void setImageWebUrl(std::string url) { m_imageWebUrl = std::move(url); }
    const Ref<gfx::Image>& image() const { return m_image; }
    // The picture alone, with no web source; reloadImage shows it.
    void replacePicture(Ref<gfx::Image> picture)
    {
        m_image = std::move(picture);
        m_imageWebUrl.clear();
    }
    bool isBasicShape() const { return m_isBasicShape; }
    void setBasicShape(bool basicShape) { m_isBasicShape = basicShape; }
    gfx::Color fillColor() const { return m_fillColor; }
    void setFillColor(gfx::Color color) { m_fillColor = color; }
    const Ref<gfx::Image>& fillImage() const { return m_fillImage; }
    void setFillImage(Ref<gfx::Image> fillImage) { m_fillImage = std::move(fillImage); }

    // A single tap that lands on the shown add-photo button: the button answers it, so the tap recognisers
    // around it (the collage's, the canvas's) stand aside as they would for any control's own tap.
    bool addPhotoButtonTakesTap(ui::GestureRecognizer&) const;

    // The steps of the applied effect, the still source and the blank filter of the chain.
    const std::vector<base::Json>& effectList() const { return m_effectList; }
    const Ref<LMGpuStaticImageSource>& stillImageSourceForTesting() const { return m_stillImageSource; }
    const Ref<LMGpuPassThroughFilter>& blankFilterForTesting() const { return m_blankFilter; }
    const Ref<ui::Button>& btnAddPhoto() const { return m_btnAddPhoto; }
    const Ref<ui::ImageView>& outlineImageView() const { return m_outlineImageView; }
    bool isSticker() const { return m_isSticker; }
    bool isActiveState() const { return m_isActiveState; }
    const std::string& imageLocalUrl() const { return m_imageLocalUrl; }
    void setImageLocalUrl(std::string url) { m_imageLocalUrl = std::move(url); }
    // The picture before cut-outs and touch-ups.
    const Ref<gfx::Image>& originalImage() const { return m_originalImage; }
    const Ref<ui::View>& fillContainerView() const { return m_fillContainerView; }
    const Ref<ui::ImageView>& fillImageView() const { return m_fillImageView; }
    const std::optional<std::string>& fillImageUrl() const { return m_fillImageUrl; }
    double fillImageAngle() const { return m_fillImageAngle; }
    double fillImageScale() const { return m_fillImageScale; }
    void setFillImageTransformForTesting(double angle, double scale)
    {
        m_fillImageAngle = angle;
        m_fillImageScale = scale;
    }

    // The outline of stickers and the drop shadow; the setters change the values only (updateOutline and
    // updateDropShadow show them).
    double outlineWidth() const { return _outlineWidth; }
    void setOutlineWidth(double width) { _outlineWidth = width; }
    std::optional<gfx::Color> outlineColor() const { return _outlineColor; }
    void setOutlineColor(std::optional<gfx::Color> color) { _outlineColor = color; }
    // The picture the shown outline was drawn around.
    const Ref<gfx::Image>& lastOutlineBaseImageForTesting() const { return _lastOutlineBaseImage; }
    gfx::Color shadowColor() const { return _shadowColor; }
    void setShadowColor(gfx::Color color) { _shadowColor = color; }
    double shadowDistance() const { return _shadowDistance; }
    void setShadowDistance(double distance) { _shadowDistance = distance; }
    double shadowAngle() const { return _shadowAngle; }
    void setShadowAngle(double angle) { _shadowAngle = angle; }
    double shadowRadius() const { return _shadowRadius; }
    void setShadowRadius(double radius) { _shadowRadius = radius; }

    virtual bool hasImage() const;
    virtual void updateFill(gfx::Color, Ref<gfx::Image> fillImage, std::optional<std::string> fillImageUrl);
    virtual void setupFillContainer();
    double shadowOpacity() const { return _shadowOpacity; }
    virtual void setShadowOpacity(double);
    virtual void updateDropShadow();
    virtual void setupImageView(ui::View* container);
    virtual void updateOutline();
    virtual void renderOutlineImage();
    virtual void showBlankImage();
    virtual void reloadImage();
    virtual void updateAddPhotoButton();
    virtual void deleteImage();
    // A zero-sided picture counts as no picture.
    virtual void setImage(Ref<gfx::Image>, std::optional<std::string> webUrl, bool resetFrame);

    // The effect chain.
    virtual void clearEffectFilters();
    virtual void applyEffect(std::optional<base::Json> effect, bool recordUndo, double strength);
    virtual void renderEffects(bool synchronously);
    virtual void buildEffectFilters();
    // How the picture shows: the applied effect at its strength and the opened adjustments.
    LMEffectLook look() const;

    // The document keys: ("imageSettings", "appliedEffect" or none), in the local or the web scale.
    virtual std::pair<base::Json, std::optional<base::Json>> exportImageSettings(bool isLocalProject) const;
    // Reads both keys of an object record; rebuilds nothing. An effect of more than kMaxEffectSteps steps is read
    // with its first ones, and readingNotice() says so.
    virtual void restoreImageSettings(const base::Json& record, bool isLocalProject);
    // What the person is to be told about the last record read (an effect cut to its first steps); nothing when
    // it was read whole.
    const std::optional<std::string>& readingNotice() const { return m_readingNotice; }

    // Effect undo records.
    virtual void backupAppliedEffect(std::optional<base::Json> effect, double strength);
    virtual void applyFiltersBackup(const std::any&);
    virtual void backupEffectStrength(double earlierStrength);
    virtual void backupAdjustList(const LMAdjustItem&);
    virtual void applyAdjustListBackup(const std::any&);
    virtual void backupAdjustValue(const LMAdjustItem&, double earlierValue);
    virtual void applyAdjustValueBackup(const std::any&);
    // The graphic record kinds; nothing here.
    virtual void applyGraphicBackupItem(LMBackupItem&);

    // LMObjectView: the picture inside the content view.
    void flipHorizontal() override;
    void flipVertical() override;
    void rotateLeft() override;
    void rotateRight() override;
    std::optional<LMAnyDictionary> frameInfo() const override;
    void setFrameInfo(const std::any&) override;
    void applyKindBackupItem(LMBackupItem&) override;

    void layoutSubviews() override;

    // The rendered picture on screen, for snapshots and tests (none before the first render).
    Ref<gfx::Image> renderedImageForTesting() const;

    // Where overlay textures of blend steps come from; the app's shared loader unless set (for hosts and
    // tests). Must outlive the object.
    void setTextureLoaderForTesting(LMEffectTextureLoader*);
    // Addresses of overlay textures still on their way; their steps join the chain when they arrive.
    std::vector<std::string> pendingTexturesForTesting() const;

protected:
    explicit LMEffectView(gfx::Rect frame);

    // What the kinds change of the base's state, each through one operation that keeps what shows in step.
    // A kind that shows stickers (outline, hue) says so before setupImageView.
    void setSticker(bool sticker) { m_isSticker = sticker; }
    // Photo slots: their add-photo button, shown while the slot has no picture (updateAddPhotoButton); a slot
    // hides it while a photo it named is on its way, and shows it again when none came.
    void setAddPhotoButton(Ref<ui::Button> button) { m_btnAddPhoto = std::move(button); }
    void setAddPhotoButtonHidden(bool hidden);
    void setActiveState(bool active) { m_isActiveState = active; }
    // The outline and drop shadow values, shown at once: the outline redrawn when one is shown, the shadow laid
    // again.
    void applyOutlineWidth(double width);
    void applyOutlineColor(std::optional<gfx::Color> color);
    void applyShadowDistance(double distance);
    void applyShadowAngle(double angle);
    // The fill picture's turn and scale as a record names them, shown on the fill picture.
    void applyFillPlacement(const FillImageRecord& fill);

private:
    std::optional<base::Json> m_appliedEffect;
    double m_effectStrength { 0 };
    std::vector<Ref<LMEffectFilter>> m_effectFilters;
    std::vector<Ref<LMAdjustItem>> m_adjustList;
    Ref<LMGpuScreenView> m_imageView;
    std::string m_imageWebUrl;
    Ref<gfx::Image> m_image;
    bool m_isBasicShape { false };
    gfx::Color m_fillColor { gfx::Color::fromWhite(1) };
    Ref<gfx::Image> m_fillImage;

    std::vector<base::Json> m_effectList;
    Ref<LMGpuStaticImageSource> m_stillImageSource;
    // An empty chain: hands the picture's texture on as it is, holding no copy of its own.
    Ref<LMGpuPassThroughFilter> m_blankFilter;
    Ref<ui::Button> m_btnAddPhoto;
    Ref<ui::ImageView> m_outlineImageView;
    bool m_isSticker { false };
    bool m_isActiveState { false };
    std::string m_imageLocalUrl;
    Ref<gfx::Image> m_originalImage;
    Ref<ui::View> m_fillContainerView;
    Ref<ui::ImageView> m_fillImageView;
    std::optional<std::string> m_fillImageUrl;
    double m_fillImageAngle { 0 };
    double m_fillImageScale { 1.0 };
    double _outlineWidth { 0 };
    std::optional<gfx::Color> _outlineColor { gfx::Color::fromWhite(1) };
    Ref<gfx::Image> _lastOutlineBaseImage;
    gfx::Color _shadowColor { gfx::Color::black() };
    double _shadowDistance { 0 };
    double _shadowAngle { 0.7853981633974483 };
    double _shadowRadius { 3 };
    double _shadowOpacity { 0.7 };

    // mAdjustList becomes a fresh default adjust list.
    void resetAdjustList();
    LMEffectTextureLoader& textureLoader() const;
    // The overlay texture of a blend step, or null while it loads (the chain is rebuilt when it arrives) or
    // when it cannot be had.
    Ref<gfx::Image> textureForStep(const base::Json& value);
    void textureDidArrive(const std::string& key, bool arrived);

    // What the outline picture shown was made from; layout passes that change none of it keep the picture.
    struct OutlineInputs {
        Ref<gfx::Image> base;
        gfx::Color color;
        double width { 0 };
        bool operator==(const OutlineInputs&) const = default;
    };
    std::optional<OutlineInputs> m_outlineInputs;

    // Null: the shared loader. Whoever sets another (a host, a test) keeps it alive longer than the object.
    LMEffectTextureLoader* m_textureLoader { nullptr };
    std::set<std::string> m_loadingTextures;
    std::set<std::string> m_failedTextures;
    bool m_building { false };
    std::optional<std::string> m_readingNotice;
};
