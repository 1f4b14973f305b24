#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasContentView.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMEditorHost.h"
#include "editor/LMObjectViewDelegate.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "shell/AppEnumerations.h"
#include "shell/CutoutInputs.h"

class LMCanvasCollage;
class LMCanvasDocument;
class LMCanvasExporter;
class LMCanvasFrameLayers;
class LMCanvasObjects;
class LMDesignBackground;
class LMGpuScreenView;
class LMMemeCaptions;
class LMObjectMenu;
class LMObjectView;
class LMPaintLayer;
class LMTransparencyPatternView;
class LMTouchupItem;
class LMTouchupToolView;
class LMVideoBackground;
namespace ui {
class ActivityIndicator;
class Button;
class GestureRecognizer;
class ImageView;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

// The value of a background-image undo record: the image and the background's web URL.
struct LMBackgroundImageRecord {
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
};

// The canvas of the editing screen: the canvas photo or design background in a GPU view inside `imgView`, the
// object views above it, the frame layers and the undo manager of the canvas. Made by loadFromNib() (a
// code-built view tree standing in for the nib), handed its inputs by its owner and set up once by
// setupEditor(). It is the object views' delegate and owns the parts below: the objects' list, the project
// document, the exports, the object menu, the frame layers, the paint board, the video background, the
// collage's views, the design background and the meme captions. The editing screen's view and its
// installed LMEditorView::current() hold it; everything else keeps weak references. Main thread.
class LMEditorView : public ui::View,
                     public LMObjectViewDelegate,
                     public LMBackupManagerDelegate,
                     public ui::GestureRecognizerDelegate,
                     public LMPhotoEffectChainHost,
                     public shell::LMCutoutToolDelegate,
                     public CanvasDocumentHost {
public:
    static Ref<LMEditorView> loadFromNib(gfx::Rect frame = { 0, 0, 390, 600 });
    explicit LMEditorView(gfx::Rect frame);
    ~LMEditorView() override;

    // The canvas of the newest open editing screen (null when none is open); tool panels take their weak
    // canvas reference from it. An editing screen installs its canvas before the set-up runs and keeps the
    // registration while it lives. Installs nest: when the newer screen goes, the older one's canvas is
    // current again.
    static Ref<LMEditorView> current();
    using CurrentRegistration = base::Installed<Ref<LMEditorView>>::Registration;
    static CurrentRegistration installCurrent(Ref<LMEditorView>);
    // The canvas a document host is, for the kinds of records that work on the whole canvas (the collage): every
    // host the document registry hands them is a canvas.
    static LMEditorView& of(CanvasDocumentHost&);

    // CanvasDocumentHost.
    Ref<CanvasDocumentHost> sharedCanvas() override;
    WeakRef<CanvasDocumentHost> weakCanvas() override;
    Ref<LMObjectViewDelegate> objectDelegate() override;
    Ref<gfx::Image> drawShownCanvas() override;
    gfx::Size canvasSize() const override;
    std::optional<PhotoPlace> photoPlace() const override;
    size_t objectsBelowDrawing() const override;

    // Inputs: what the owner hands over before setupEditor (a new canvas starts with the screen's size as its
    // maxEditorSize and nothing else set).
    void setInputs(LMCanvasInputs);
    const LMCanvasInputs& inputs() const override { return m_inputs; }
    // The inputs that change after the opening: the mode, emoji mode and photo a stored project or template
    // states, the project of the first save, the meme photo once a template slot took it, the clip a stored
    // project names, and the collage layout a change of layout brings.
    void setEditMode(shell::LM_MODE) override;
    void setEmojiEditMode(bool) override;
    void setImage(Ref<gfx::Image>, std::optional<std::string> imageUrl) override;
    // A design canvas changed to another canvas item and size, or to another size alone.
    void setDesignCanvas(std::optional<base::Json> designItem, gfx::Size canvasSize);
    void setCanvasSize(gfx::Size);
    void setMemeBaseImage(Ref<gfx::Image>, std::optional<std::string> memeImageUrl) override;
    void setLocalProjectId(std::optional<std::string>) override;
    void setEditVideo(shell::LM_EDIT_SOURCE_TYPE, std::optional<std::filesystem::path> editVideoURL);
    void setDicCollageInfo(std::optional<base::Json>);

    // Parts.
    // The objects on the canvas: their list, the selected one, adding them, their layer moves and playback.
    LMCanvasObjects& objects() const override { return *m_objects; }
    // The menu a long press on the selected object shows.
    LMObjectMenu& objectMenu() const override { return *m_objectMenu; }
    // The project document: reading and writing, and what it keeps between the two.
    LMCanvasDocument& document() const override { return *m_document; }
    // The still, animated and video exports.
    LMCanvasExporter& exporter() const { return *m_exporter; }
    // The frame over the canvas (outer and inner border, corner radius).
    LMCanvasFrameLayers& frameLayers() const override { return *m_frameLayers; }
    // The freehand paint board over the photo.
    LMPaintLayer& paintLayer() const override { return *m_paintLayer; }
    // The clip under a video or GIF canvas.
    LMVideoBackground& videoBackground() const override { return *m_videoBackground; }
    // The collage of a collage canvas (its views; the collage extension makes them).
    LMCanvasCollage& collage() const { return *m_collage; }
    // The photo behind a design canvas, with its gestures, records and undo stack.
    LMDesignBackground& designBackground() const override { return *m_designBackground; }
    // The meme captions and the keep-calm block, with their records.
    LMMemeCaptions& meme() const override { return *m_meme; }
    // The canvas's undo stack (object deletes, background pictures).
    const Ref<LMBackupManager>& mainBackupManager() const override { return m_mainBackupManager; }
    // The chain of the canvas photo's effects, whose logic belongs to the photo editing tools. It keeps
    // mAdjustList, mEffectStrength, appliedEffect, effectList and the sources and filters.
    const Ref<LMPhotoEffectChain>& photoEffectChain() const override { return m_photoEffectChain; }
    // The editing screen, while it lives.
    LMEditorHost* host() const override;

    // Views (nib outlets made by loadFromNib, and the layers the set-up makes inside imgView).
    const Ref<ui::View>& viewMainImageContainer() const override { return m_viewMainImageContainer; }
    const Ref<LMCanvasContentView>& imgView() const override { return m_imgView; }
    // The video holder under imgView.
    const Ref<ui::View>& giphyView() const { return m_giphyView; }
    const Ref<LMTransparencyPatternView>& igvTransparentBackground() const { return m_igvTransparentBackground; }
    const Ref<ui::View>& viewBrushPreview() const { return m_viewBrushPreview; }
    const Ref<ui::View>& viewBrushSize() const { return m_viewBrushSize; }
    const Ref<ui::View>& touchupContainerView() const { return m_touchupContainerView; }
    const Ref<ui::Button>& btnCompare() const { return m_btnCompare; }
    // The touch-up tool covering the photo inside touchupContainerView (made by setupTouchupTool).
    const Ref<LMTouchupToolView>& touchupToolView() const { return m_touchupToolView; }
    const Ref<LMGpuScreenView>& photoImageView() const { return m_photoImageView; }
    const Ref<ui::ImageView>& imgEffectBorderLayer() const { return m_imgEffectBorderLayer; }
    // The free-drawing surface while free drawing is on.
    const Ref<ui::View>& pkCanvasView() const { return m_pkCanvasView; }

    // Sizes: the content's own size and the shown size for each orientation.
    double widthReal() const { return m_widthReal; }
    double heightReal() const { return m_heightReal; }
    const gfx::Size& portraitSize() const { return m_portraitSize; }
    const gfx::Size& landScapeSize() const { return m_landScapeSize; }

    // The canvas background: whether the design is transparent (its "transparent" record) and whether it
    // started from a cut-out.
    bool enableTransparentBackground() const { return m_enableTransparentBackground; }
    // The transparency pattern shows behind the canvas while it is see-through.
    void setEnableTransparentBackground(bool on);
    bool isFirstOnCutoutMode() const { return m_isFirstOnCutoutMode; }
    void setFirstOnCutoutMode(bool on) { m_isFirstOnCutoutMode = on; }

    // Set-up by edit mode.
    void setupEditor();

    // Layout and the layers inside imgView.
    void setupPhotoLayer(double width, double height);
    // The photo a document states, its download's end and its mirroring.
    void showPhoto(const PhotoRecord&) override;
    void showDownloadedPhoto(std::optional<Ref<gfx::Image>> picture) override;
    bool showPhotoFlipped(bool horizontal, bool vertical) override;
    void setupCanvasLayers(gfx::Rect rect);
    // Lays the container out for content of that size (kept as widthReal and heightReal); the shown size.
    gfx::Size updateCanvasLayout(double width, double height);
    void computeFitSizes(double width, double height);
    void applyOrientationScale();
    bool isActiveStateMainEditing() const { return m_isActiveStateMainEditing; }
    void setMainEditingActive(bool active, bool openTool);
    void showBrushSizePreview(bool hideWhenDone, double size);

    // Touch-up: the tool view in its container and the compare button's press, made once by the set-up; a
    // tool started on a picture (nothing without both), previewed through the look the picture is kept with;
    // the result composed and posted as "LM_applyTouchupToolResultImage" (nothing posted when none can be
    // made); holding compare hides the preview.
    void setupTouchupTool();
    void startTouchup(const Ref<LMTouchupItem>& item, const Ref<gfx::Image>& picture, const LMEffectLook& look = {});
    void applyTouchupResult();
    void pressCompare(ui::GestureRecognizer&);
    void tapDetectedForPhotoView();
    void touchOutside();

    // The objects of a document's records, made, laid out and listed.
    size_t placeObjects(const ObjectRecords&) override;

    // Selection and canvas undo.
    void deselectAll(const LMObjectView* except = nullptr) override;
    void openImageEditTool(LM_ImageEdit_Mode, LMObjectView*);
    void backupBackgroundImage();
    // The photo chooser for a new image object, and the photo it chose (for the background or a new object).
    void showPhotoPicker(bool isEnableCropCutout);
    void applyPickedPhoto(const Ref<gfx::Image>&, const std::optional<std::string>& url);
    // The edit tool grid's cut-out tool: the photo chooser with crop and cut-out once the cut-out intro was
    // seen, the cut-out flow from its intro before that.
    void openCutoutTool();
    // A cut-out screen's result: a new image object, small and selected; nothing without an image.
    void didCreateCutoutImage(const Ref<gfx::Image>&);
    void didFinishCutout(const Ref<gfx::Image>& cutout) override { didCreateCutoutImage(cutout); }
    // LMHotspotViewDelegate (template photo slots).
    void hotspotViewDidChangeActiveState(LMObjectView& slot, bool isActive) override;
    void hotspotViewDidReplaceImage(LMObjectView& slot) override;

    // Photo source and loads: the chain ends in the design view or the photo view; loads share one counter,
    // so one HUD covers the effect pictures, the photo download and the collage's pictures.
    void setupPhotoSource();
    void showLoadingIndicator() override;
    void hideLoadingIndicator() override;
    std::int64_t progressCounter() const { return m_progressCounter; }

    // Free drawing: a drawing surface over the objects; committing turns its strokes into an image object.
    Ref<ui::View> createDrawingCanvas();
    void removeDrawingCanvas();
    void commitDrawing();

    // Whether the container was laid out for the content once (the first layout fits it to the screen).
    bool isAdjustedImageViewSizeForTesting() const { return m_isAdjustedImageViewSize; }

    // A text template's objects fitted into the container; false (nothing added) for a template without a
    // usable renderer size.
    bool addTextTemplate(const std::optional<base::Json>& document);

private:
    void buildOutlets();
    // The meme style's text areas around the photo: the side inset and the sum of the bands above and below
    // (none outside meme mode).
    std::pair<double, double> memeTextAreas();
    void configureAlignmentGuides();
    void resetAdjustments();
    void setupNewCanvasContent();
    void rebuildPhotoTapRecognizer();
    void resetObjectEditState();
    void clearEffectFilters();
    void updateAlignmentLines(LMObjectView&, bool isRotation);
    void applyObjectBackup(LMBackupItem&);
    void applyBackgroundImageBackup(LMBackupItem&);
    void pinchGesture(ui::GestureRecognizer&);
    void rotationGesture(ui::GestureRecognizer&);
    // Interface orientation of the app: true for landscape left or right.
    static bool isLandscapeOrientation();

    // LMObjectViewDelegate.
    void objectViewDidDelete(LMObjectView&) override;
    void objectViewDidShowEditingHandles(LMObjectView&) override;
    void objectViewDidHideEditingHandles(LMObjectView&) override;
    void objectViewDidBeginEditing(LMObjectView&) override;
    void objectViewDidEndEditing(LMObjectView&) override;
    void objectViewUpdateAlignmentLines(LMObjectView&, bool isRotation) override;
    bool objectViewShouldShowPopoverMenu(LMObjectView&) override;
    bool objectViewShouldSnapRotation(LMObjectView&) override;
    void objectViewShouldShowLoadingIndicator(LMObjectView&) override;
    void objectViewShouldHideLoadingIndicator(LMObjectView&) override;
    // LMBackupManagerDelegate.
    void applyBackupItem(LMBackupManager&, LMBackupItem&) override;
    // GestureRecognizerDelegate.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override;
    // LMPhotoEffectChainHost.
    void setEffectBorderImage(Ref<gfx::Image>) override;
    void setEffectBorderAlpha(double) override;
    void setPhotoViewAlpha(double) override;
    void backupAppliedEffect(const base::Json& before, const base::Json& after) override;

    LMCanvasInputs m_inputs;

    // Nib outlets.
    Ref<ui::View> m_viewMainImageContainer;
    Ref<LMCanvasContentView> m_imgView;
    Ref<ui::View> m_giphyView;
    Ref<ui::View> m_horizontalLineView;
    Ref<ui::View> m_verticalLineView;
    Ref<ui::View> m_viewBrushPreview;
    Ref<ui::View> m_viewBrushSize;
    Ref<ui::View> m_touchupContainerView;
    Ref<ui::Button> m_btnCompare;
    Ref<LMTouchupToolView> m_touchupToolView;
    Ref<LMTransparencyPatternView> m_igvTransparentBackground;

    // Layers inside imgView and the canvas's state.
    Ref<LMGpuScreenView> m_photoImageView;
    // Over the photo while its picture downloads.
    Ref<ui::ActivityIndicator> m_photoDownloadIndicator;
    Ref<ui::ImageView> m_imgEffectBorderLayer;
    Ref<ui::View> m_pkCanvasView;
    bool m_isActiveStateMainEditing { false };
    double m_widthReal { 0 };
    double m_heightReal { 0 };
    gfx::Size m_portraitSize;
    gfx::Size m_landScapeSize;
    bool m_enableTransparentBackground { false };
    bool m_isFirstOnCutoutMode { false };
    std::int64_t m_progressCounter { 0 };
    // The last object of the share placeObjects placed last, for the next share to go above.
    WeakRef<ui::View> m_lastSharedObject;
    Ref<ui::TapGestureRecognizer> m_photoTapGesture;
    Ref<ui::TapGestureRecognizer> m_canvasTapGesture;
    // The active object's two-finger gestures, made on the canvas.
    Ref<ui::PinchGestureRecognizer> m_imgPinchGesture;
    Ref<ui::RotationGestureRecognizer> m_imgRotationGesture;
    bool m_isAdjustedImageViewSize { false };

    // Parts.
    const Ref<LMBackupManager> m_mainBackupManager;
    const Ref<LMPhotoEffectChain> m_photoEffectChain;
    const std::unique_ptr<LMCanvasObjects> m_objects;
    const std::unique_ptr<LMObjectMenu> m_objectMenu;
    const std::unique_ptr<LMCanvasDocument> m_document;
    const std::unique_ptr<LMCanvasExporter> m_exporter;
    const std::unique_ptr<LMCanvasFrameLayers> m_frameLayers;
    const std::unique_ptr<LMPaintLayer> m_paintLayer;
    const std::unique_ptr<LMVideoBackground> m_videoBackground;
    const std::unique_ptr<LMCanvasCollage> m_collage;
    const std::unique_ptr<LMDesignBackground> m_designBackground;
    const std::unique_ptr<LMMemeCaptions> m_meme;
    // Each change recorded on the canvas's stacks marks it edited; removed first as the canvas goes.
    std::uint64_t m_recordedEditsObserver { 0 };
};
