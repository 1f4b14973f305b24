/*
 * Builds the editing canvas and brings it from an empty view tree to its first content.
 * loadFromNib makes the object and then its views, the owner hands over the inputs, and
 * setupEditor resets views, frame and objects before it opens a document or falls back to content
 * built from the inputs. Those inputs are the state the steps share, so they must be in place
 * before setupEditor runs. Drawing, objects, video, collage and captions are left to the parts,
 * which the canvas owns and most of which hold a reference back to it.
 */
#include "editor/LMEditorView.h"

#include "editor/LMEyeDropperView.h"

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/LMVideoBackground.h"
#include "editor/LimitedPicture.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/LMCanvasCollage.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/Assert.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"

namespace {

base::Installed<Ref<LMEditorView>>& currentCanvases()
{
    // Made on first use, so a caller running during static initialization still finds it
    // constructed.
    static base::Installed<Ref<LMEditorView>> canvases;
    return canvases;
}

} // namespace

Ref<LMEditorView> LMEditorView::current()
{
    return currentCanvases().value();
}

LMEditorView::CurrentRegistration LMEditorView::installCurrent(Ref<LMEditorView> canvas)
{
    return currentCanvases().install(std::move(canvas));
}

LMEditorView& LMEditorView::of(CanvasDocumentHost& host)
{
    // The pointer form of the cast gives null for a host of another type, so the assertion can
    // catch it before the dereference; the reference form would throw instead.
    auto* canvas = dynamic_cast<LMEditorView*>(&host);
    VANTOR_ASSERT(canvas);
    return *canvas;
}

Ref<CanvasDocumentHost> LMEditorView::sharedCanvas()
{
    // The cast first goes down to LMEditorView and then converts up to the host, because the view
    // base and the host base are siblings that a static cast cannot cross. The canvas must already
    // be owned by a Ref, so this cannot be called from the constructor.
    return std::static_pointer_cast<LMEditorView>(shared_from_this());
}

WeakRef<CanvasDocumentHost> LMEditorView::weakCanvas()
{
    // Locking the weak reference gives null where shared_from_this would throw, so during
    // construction or destruction the result is simply an empty weak reference. The temporary
    // strong reference ends with the return and does not keep the canvas alive.
    return std::static_pointer_cast<LMEditorView>(weak_from_this().lock());
}

Ref<LMObjectViewDelegate> LMEditorView::objectDelegate()
{
    return std::static_pointer_cast<LMEditorView>(shared_from_this());
}

Ref<LMEditorView> LMEditorView::loadFromNib(gfx::Rect frame)
{
    // The views are built in a second step, once a Ref owns the canvas, because shared_from_this
    // does not work inside a constructor. A canvas made directly through the constructor has null
    // outlets.
    return setUpAfterMaking(base::makeRef<LMEditorView>(frame), &LMEditorView::buildOutlets);
}

// Members are initialized in the order the class declares them, with the backup manager and effect
// chain ahead of the parts. Each part that takes the canvas receives it half built: while
// m_objects is constructed, for example, m_meme is still null. Part constructors should therefore
// keep the reference and not reach for parts declared after them.
LMEditorView::LMEditorView(gfx::Rect frame)
    : ui::View(frame)
    , m_mainBackupManager(LMBackupManager::create())
    , m_photoEffectChain(LMPhotoEffectChain::create(nullptr))
    , m_objects(std::make_unique<LMCanvasObjects>(*this))
    , m_objectMenu(std::make_unique<LMObjectMenu>(*this))
    , m_document(std::make_unique<LMCanvasDocument>(*this))
    , m_exporter(std::make_unique<LMCanvasExporter>(*this))
    , m_frameLayers(std::make_unique<LMCanvasFrameLayers>(*this))
    , m_paintLayer(std::make_unique<LMPaintLayer>(*this))
    , m_videoBackground(std::make_unique<LMVideoBackground>(*this))
    , m_collage(std::make_unique<LMCanvasCollage>())
    , m_designBackground(std::make_unique<LMDesignBackground>(*this))
    , m_meme(std::make_unique<LMMemeCaptions>(*this))
{
    m_inputs.maxEditorSize = ui::Screen::main().bounds().size;
    // The chain gets a plain pointer and is itself shared through a Ref, so it can outlive the
    // canvas; the destructor has to take the pointer back.
    photoEffectChain()->setHost(this);
    m_recordedEditsObserver = observeRecordedCanvasEdits(*this);
}

LMEditorView::~LMEditorView()
{
    // This body runs while the parts still exist, since members are destroyed only after it. With
    // the observer gone and the chain's host cleared, the filter and object clean-up that follows
    // cannot call back into a canvas that is going away through either of them.
    base::NotificationCenter::defaultCenter().removeObserver(m_recordedEditsObserver);
    photoEffectChain()->setHost(nullptr);
    clearEffectFilters();
    m_objects->clearArrayObjects();
    // The current object is set through a static call and not kept in this canvas, so it is reset
    // explicitly here.
    LMObjectView::setCurrentObject(nullptr);
}

// The nib's view tree: the container (with its shadow) holding the video holder, the canvas proper and the
// centre lines, plus the brush preview, the touch-up holder and the object menu's content.
void LMEditorView::buildOutlets()
{
    auto size = bounds().size;
    // The container doubles as the eyedropper around imgView.
    m_viewMainImageContainer = LMEyeDropperView::create({ 0, 0, size.width, size.height });
    m_viewMainImageContainer->setAccessibilityIdentifier("viewMainImageContainer");
    // Centred in the canvas, as the canvas grows or shrinks with the window too.
    m_viewMainImageContainer->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin
        | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
        | ui::AutoresizingMask::FlexibleBottomMargin);
    addSubview(viewMainImageContainer());

    // Subviews stack in the order they are added: pattern, video holder, canvas content, centre
    // lines. The pattern and the clip therefore show only where imgView is see-through, and the
    // guides stay above the objects.
    m_igvTransparentBackground = base::makeRef<LMTransparencyPatternView>(gfx::Rect { 0, 0, size.width, size.height });
    igvTransparentBackground()->setAccessibilityIdentifier("igvTransparentBackground");
    igvTransparentBackground()->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    viewMainImageContainer()->addSubview(igvTransparentBackground());

    m_giphyView = makeIdentifiedView({ 0, 0, size.width, size.height }, "giphyView");
    giphyView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    viewMainImageContainer()->addSubview(giphyView());

    m_imgView = base::makeRef<LMCanvasContentView>(gfx::Rect { 0, 0, size.width, size.height });
    imgView()->setAccessibilityIdentifier("imgView");
    imgView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    viewMainImageContainer()->addSubview(imgView());

    // One point thick and placed at the middle: the default 390 by 600 frame puts the horizontal
    // line at y 300 and the vertical one at x 195.
    m_horizontalLineView = makeIdentifiedView({ 0, size.height / 2, size.width, 1 }, "horizontalLineView");
    m_verticalLineView = makeIdentifiedView({ size.width / 2, 0, 1, size.height }, "verticalLineView");
    viewMainImageContainer()->addSubview(m_horizontalLineView);
    viewMainImageContainer()->addSubview(m_verticalLineView);

    m_viewBrushPreview = makeIdentifiedView({ 0, 0, size.width, size.height }, "viewBrushPreview");
    // The preview covers the whole canvas and lies above the container, so it must let touches
    // through to the objects below.
    viewBrushPreview()->setUserInteractionEnabled(false);
    viewBrushPreview()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    // Half of the 30-point side is taken off the centre, so a 390 by 600 canvas places the square
    // at 180, 285.
    m_viewBrushSize = makeIdentifiedView({ size.width / 2 - 15, size.height / 2 - 15, 30, 30 }, "viewBrushSize");
    viewBrushSize()->setBackgroundColor(gfx::Color { 1, 1, 1, 0.6 });
    viewBrushPreview()->addSubview(viewBrushSize());
    addSubview(viewBrushPreview());

    m_touchupContainerView = makeIdentifiedView({ 0, 0, size.width, size.height }, "touchupContainerView");
    touchupContainerView()->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    addSubview(touchupContainerView());
    // The offset of 56 is the 44-point button plus a 12-point margin: on a 390 by 600 canvas it
    // starts at 334, 544 and ends 12 points from the right and bottom edges.
    m_btnCompare = ui::Button::create(ui::ButtonType::Custom, { size.width - 56, size.height - 56, 44, 44 });
    btnCompare()->setAccessibilityIdentifier("btnCompare");
    addSubview(btnCompare());

    // The menu's content has its place in the tree only until setupEditor, which takes it out
    // again.
    addSubview(m_objectMenu->viewObjectEditMenu());
}

// Replaces the whole set, including the maxEditorSize given by the constructor and anything stored
// earlier through the single setters. With a non-empty project id, the stored mode wins over the
// mode handed in.
void LMEditorView::setInputs(LMCanvasInputs inputs)
{
    m_inputs = std::move(inputs);
    // A stored project's mode is known before the tool grid around the canvas picks its tools by it.
    if (m_inputs.localProjectId && !m_inputs.localProjectId->empty())
        m_inputs.mEditMode = LMCanvasDocument::storedProjectMode(*m_inputs.localProjectId);
}

// Like the setters after it, this only stores the value. Nothing is laid out or redrawn, so a
// caller using one after setupEditor must update the views itself.
void LMEditorView::setEditMode(shell::LM_MODE mode)
{
    m_inputs.mEditMode = mode;
}

void LMEditorView::setEmojiEditMode(bool on)
{
    m_inputs.isEmojiEditMode = on;
}

// Picture and URL are replaced together, so an omitted URL clears the old one and never leaves it
// describing another picture.
void LMEditorView::setImage(Ref<gfx::Image> picture, std::optional<std::string> imageUrl)
{
    m_inputs.image = std::move(picture);
    m_inputs.imageUrl = std::move(imageUrl);
}

void LMEditorView::setDesignCanvas(std::optional<base::Json> designItem, gfx::Size canvasSize)
{
    m_inputs.designItem = std::move(designItem);
    m_inputs.canvasSize = canvasSize;
}

void LMEditorView::setCanvasSize(gfx::Size canvasSize)
{
    m_inputs.canvasSize = canvasSize;
}

void LMEditorView::setMemeBaseImage(Ref<gfx::Image> picture, std::optional<std::string> memeImageUrl)
{
    m_inputs.memeBaseImage = std::move(picture);
    m_inputs.memeImageUrl = std::move(memeImageUrl);
}

void LMEditorView::setLocalProjectId(std::optional<std::string> projectId)
{
    m_inputs.localProjectId = std::move(projectId);
}

// A GIF or video source type outranks the edit mode when new content is set up.
void LMEditorView::setEditVideo(
    shell::LM_EDIT_SOURCE_TYPE sourceType, std::optional<std::filesystem::path> editVideoURL)
{
    m_inputs.editSourceType = sourceType;
    m_inputs.editVideoURL = std::move(editVideoURL);
}

void LMEditorView::setDicCollageInfo(std::optional<base::Json> information)
{
    m_inputs.dicCollageInfo = std::move(information);
}

LMEditorHost* LMEditorView::host() const
{
    // The locked reference is released on return, so the pointer is good only while something else
    // keeps the screen alive. Check it for null and do not store it.
    return m_inputs.mEditMainVC.lock().get();
}

// Set-up.

void LMEditorView::setupEditor()
{
    auto& appData = shell::AppData::shared();
    setBackgroundColor(gfx::Color::clear());
    setUserInteractionEnabled(true);

    configureAlignmentGuides();
    m_objectMenu->viewObjectEditMenu()->removeFromSuperview();

    m_objects->observeGraphicPicks();
    // Set here and not in the constructor because shared_from_this needs an owned canvas.
    mainBackupManager()->delegate = std::static_pointer_cast<LMEditorView>(shared_from_this());

    // Read again because setLocalProjectId may have changed the project since setInputs without
    // touching the mode. It must come before the meme reset, which depends on the mode.
    bool hasStoredProject = m_inputs.localProjectId && !m_inputs.localProjectId->empty();
    if (hasStoredProject)
        m_inputs.mEditMode = LMCanvasDocument::storedProjectMode(*m_inputs.localProjectId);

    m_meme->resetForSetup(
        m_inputs.mEditMode == shell::LM_MODE::_MEME ? appData.tempMemeStyle : shell::MEME_STYLE::_STANDARD);
    // The style is handed over for one canvas only. It is cleared in every mode, so a later meme
    // canvas cannot pick up a leftover choice.
    appData.tempMemeStyle = shell::MEME_STYLE::_NONE;

    // Start values for the layout, reset before any content is opened; doing it afterwards would
    // discard the sizes that content was laid out with.
    m_portraitSize = bounds().size;
    m_landScapeSize = bounds().size;
    m_isAdjustedImageViewSize = false;

    viewBrushPreview()->setHidden(true);
    igvTransparentBackground()->setHidden(true);
    igvTransparentBackground()->setClipsToBounds(true);

    viewMainImageContainer()->setBackgroundColor(gfx::Color::clear());
    viewMainImageContainer()->setUserInteractionEnabled(true);
    auto& containerLayer = viewMainImageContainer()->layer();
    containerLayer.setShadowColor(gfx::Color { 0.5, 0.5, 0.5, 1 });
    containerLayer.setShadowOffset({ 0, 0 });
    containerLayer.setShadowOpacity(0.3);
    containerLayer.setShadowRadius(8);
    // The shadow is drawn outside the container's bounds, so clipping here would cut it off.
    // Clipping is left to imgView, which keeps objects within the canvas edges.
    viewMainImageContainer()->setClipsToBounds(false);

    imgView()->setClipsToBounds(true);
    imgView()->setUserInteractionEnabled(true);
    giphyView()->setHidden(true);
    setupTouchupTool();

    // The three recognizers are made together, so the tap recognizer stands for all of them.
    // Without the check, a second set-up would add another set and one tap would call touchOutside
    // twice.
    if (!m_canvasTapGesture) {
        m_canvasTapGesture = base::makeRef<ui::TapGestureRecognizer>();
        m_canvasTapGesture->addTarget(this, [this](ui::GestureRecognizer&) { touchOutside(); });
        addGestureRecognizer(m_canvasTapGesture);
        m_imgPinchGesture = base::makeRef<ui::PinchGestureRecognizer>();
        m_imgPinchGesture->addTarget(this, [this](ui::GestureRecognizer& recognizer) { pinchGesture(recognizer); });
        m_imgPinchGesture->setDelegate(this);
        imgView()->addGestureRecognizer(m_imgPinchGesture);
        m_imgRotationGesture = base::makeRef<ui::RotationGestureRecognizer>();
        m_imgRotationGesture->addTarget(
            this, [this](ui::GestureRecognizer& recognizer) { rotationGesture(recognizer); });
        m_imgRotationGesture->setDelegate(this);
        imgView()->addGestureRecognizer(m_imgRotationGesture);
    }

    m_horizontalLineView->setHidden(true);
    m_verticalLineView->setHidden(true);
    auto& frameLayers = *m_frameLayers;
    frameLayers.setAvailableForCustomBorder(false);
    frameLayers.setOuterBorderWidth(0);
    frameLayers.setOuterBorderColor(gfx::Color { 0, 0, 0, 1 });
    frameLayers.setInnerBorderWidth(0);
    frameLayers.setInnerBorderColor(gfx::Color { 1, 1, 1, 1 });
    frameLayers.setBorderCornerRadius(0);

    m_objects->clearArrayObjects();
    resetAdjustments();

    // The list, adjustments and frame are already back at their defaults here, so opened or new
    // content starts from a clean canvas.
    if (!m_document->open())
        setupNewCanvasContent();
    // Comes last because filling the canvas may itself mark it as edited, and a canvas just opened
    // should count as unchanged.
    m_document->setHasEdits(false);
}

void LMEditorView::setupNewCanvasContent()
{
    m_meme->applyMemeStyle();
    if (m_inputs.editSourceType == shell::LM_EDIT_SOURCE_TYPE::_GIF
        || m_inputs.editSourceType == shell::LM_EDIT_SOURCE_TYPE::_VIDEO) {
        m_videoBackground->setEditableVideo(true);
        m_videoBackground->setupVideoBackground();
    } else {
        m_videoBackground->setEditableVideo(false);
        auto setupPhoto = [this] {
            // The limited picture replaces the input, so later readers get the same picture the
            // photo layer was sized for. Without a picture, no photo layer is made and the input
            // stays as it was.
            auto limited = limitedPicture(m_inputs.image);
            if (limited) {
                m_inputs.image = limited;
                setupPhotoLayer(limited->size().width, limited->size().height);
            }
        };
        const auto& hooks = LMDocumentRegistry::shared().stageRecords();
        switch (m_inputs.mEditMode) {
        case shell::LM_MODE::_PHOTO:
        case shell::LM_MODE::_TOUCHUP:
            setupPhoto();
            break;
        case shell::LM_MODE::_DESIGN:
            m_designBackground->setupDesignMode();
            break;
        case shell::LM_MODE::_COLLAGE:
            hooks.collage()->setup(*this);
            break;
        case shell::LM_MODE::_MEME:
            // A meme can stand on a collage layout or on a single photo; the layout wins when both
            // are set.
            if (m_inputs.dicCollageInfo) {
                hooks.collage()->setup(*this);
            } else {
                setupPhoto();
            }
            break;
        }
    }

    // Outside the source branch, so a meme made on a GIF or video opens its caption too; the free
    // style skips this.
    if (m_inputs.mEditMode == shell::LM_MODE::_MEME && m_meme->memeStyle() != shell::MEME_STYLE::_FREE)
        m_meme->memeTextClicked();
    if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN) {
        // A design made for a cut-out starts see-through: the canvas itself is cleared too (the design set-up
        // painted it white), so the saved picture keeps the cut-out's transparency.
        if (m_inputs.mCutoutImage) {
            m_objects->placeCutoutImage(m_inputs.mCutoutImage, true, false);
            // Cleared once placed, as the graphic item is below, so another set-up does not add it
            // a second time.
            m_inputs.mCutoutImage = nullptr;
            m_isFirstOnCutoutMode = true;
            setEnableTransparentBackground(true);
            viewMainImageContainer()->setBackgroundColor(gfx::Color::clear());
            imgView()->setBackgroundColor(gfx::Color::clear());
        }
        if (m_inputs.graphicItem.has_value()) {
            m_objects->addGraphicItem(m_inputs.graphicItem, true);
            m_inputs.graphicItem.reset();
            setEnableTransparentBackground(true);
            viewMainImageContainer()->setBackgroundColor(gfx::Color::clear());
        }
    }
}

// Changes only the flag and the pattern. Callers clear the background colours above the pattern
// themselves, since an opaque view would hide it. The flag is kept even when the outlets are not
// built yet.
void LMEditorView::setEnableTransparentBackground(bool on)
{
    m_enableTransparentBackground = on;
    if (igvTransparentBackground())
        igvTransparentBackground()->setSeeThrough(on);
}
