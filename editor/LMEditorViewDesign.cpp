/*
 * Builds the design canvas: a coloured or transparent fill with an optional picture behind the
 * objects, which the user can move, pinch and turn. setupDesignMode creates the design view once
 * and runs again when a stored design is loaded; fitDesignImageView places the picture, and
 * setupPhotoSource sends it through the effect chain into that view. Two pairs of functions write
 * and read the canvas and its background as JSON. Reading has an order: loadDesignItem sets the
 * import scale and the design view that loadBackgroundContainer relies on. LMStageRecordHooks
 * receives these functions as callbacks at the end.
 */
#include "editor/LMEditorView.h"

#include <cmath>

#include "editor/DocumentColors.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMObjectView.h"
#include "editor/ViewGeometry.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Session.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

constexpr const char* kAddCanvasBackgroundImageNotification = "LM_addCanvasBackgroundImageNotification";

// The span borrows the string's memory, so the string must outlive it; the download callback
// decodes while it still holds the data.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

// A missing key is passed on as a null pointer, so a caller that needs its own default, as for
// "alpha", looks for the key first.
double numberOf(const base::Json& object, std::string_view key)
{
    return shell::AppUtils::cgFloatValue(base::member(object, key));
}

// Gives no value both for a missing key and for one that isn't a boolean. Callers compare with
// true, so a stored 1 or "true" doesn't switch a flag on.
std::optional<bool> boolValue(const base::Json& object, std::string_view key)
{
    const auto* value = base::member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

} // namespace

// Both sides must be finite and above zero, neither may pass kMaxCanvasSide, and their product has
// its own limit. Sizes from stored documents go through this test before they reach the canvas.
bool LMEditorView::isAcceptableCanvasSize(gfx::Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return false;
    if (size.width <= 0 || size.height <= 0)
        return false;
    return size.width <= kMaxCanvasSide && size.height <= kMaxCanvasSide && size.width * size.height <= kMaxCanvasArea;
}

void LMEditorView::setupDesignMode()
{
    // A project's "Graphics" record runs the set-up again: the canvas keeps one design view and one manager.
    bool firstRun = !mDesignImgView;
    // The manager is kept on a second run, and with it the undo steps it holds.
    if (!mDesignBackupManager) {
        mDesignBackupManager = LMBackupManager::create();
        mDesignBackupManager->delegate = std::static_pointer_cast<LMEditorView>(shared_from_this());
    }
    m_frameLayers->setAvailableForCustomBorder(true);
    igvTransparentBackground()->setHidden(false);
    m_enableTransparentBackground = false;
    imgView()->setBackgroundColor(gfx::Color::white());
    // The size falls back in two steps: a refused input size gives way to imgView's present size,
    // and if that is refused too, as before any layout, to a square of 1080.
    if (!isAcceptableCanvasSize(m_inputs.canvasSize))
        m_inputs.canvasSize
            = isAcceptableCanvasSize(imgView()->bounds().size) ? imgView()->bounds().size : gfx::Size { 1080, 1080 };
    // The layout for the chosen size comes before the design view is created and fitted, since
    // both steps read imgView's bounds.
    updateCanvasLayout(m_inputs.canvasSize.width, m_inputs.canvasSize.height);
    mHasBackgroundImageOnDesignMode = m_inputs.image != nullptr;
    // This comes after the white fill set above and replaces it: an emoji canvas starts out
    // transparent.
    if (m_inputs.isEmojiEditMode) {
        m_enableTransparentBackground = true;
        imgView()->setBackgroundColor(gfx::Color::clear());
    }

    // Views and gesture recognizers are added on the first run alone; adding them again would
    // stack a second design view and handle each gesture twice.
    if (firstRun) {
        auto design = LMGpuScreenView::create(imgView()->bounds());
        design->setAccessibilityIdentifier("mDesignImgView");
        design->setBackgroundColor(gfx::Color::clear());
        design->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleWidth
            | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
            | ui::AutoresizingMask::FlexibleHeight | ui::AutoresizingMask::FlexibleBottomMargin);
        // Stretching doesn't distort the picture, because fitDesignImageView gives the view the
        // picture's own proportions.
        design->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
        // Index 0 puts the design view beneath whatever else imgView holds, so objects stay above
        // the background.
        imgView()->insertSubview(design, 0);
        mDesignImgView = design;
        // The canvas is the picture: a moved or turned background shows only inside it.
        imgView()->setClipsToBounds(true);

        auto pan = ui::PanGestureRecognizer::create();
        // One finger exactly, which keeps the pan apart from the two-finger pinch and rotation.
        pan->setMinimumNumberOfTouches(1);
        pan->setMaximumNumberOfTouches(1);
        pan->setDelegate(this);
        pan->addTarget(this, [this](ui::GestureRecognizer& r) { panDetectedForDesignView(r); });
        design->addGestureRecognizer(pan);
        auto pinch = ui::PinchGestureRecognizer::create();
        pinch->setDelegate(this);
        pinch->addTarget(this, [this](ui::GestureRecognizer& r) { pinchDetectedForDesignView(r); });
        design->addGestureRecognizer(pinch);
        auto rotation = ui::RotationGestureRecognizer::create();
        rotation->setDelegate(this);
        rotation->addTarget(this, [this](ui::GestureRecognizer& r) { rotationDetectedForDesignView(r); });
        design->addGestureRecognizer(rotation);
        mDesignImgViewTapGesture = base::makeRef<ui::TapGestureRecognizer>();
        mDesignImgViewTapGesture->addTarget(this, [this](ui::GestureRecognizer& r) { tapDetectedForDesignView(r); });
        design->addGestureRecognizer(mDesignImgViewTapGesture);
    }

    // The fit must come first: setupPhotoSource takes the design view's bounds as the size for the
    // display copy, and would otherwise prepare it for the former frame.
    fitDesignImageView();
    setupPhotoSource();
    if (firstRun)
        setupCanvasLayers(imgView()->bounds());

    // A plain start means nothing has been brought along: no template, cutout, graphic item or
    // emoji. Such a canvas, or an app icon in any case, opens with a tool on the first run: the
    // background's when there is a picture, the canvas tool otherwise. A later run leaves the
    // current tool alone.
    bool plainStart = !m_document->isOpenFromTemplate() && !m_inputs.mCutoutImage && !m_inputs.graphicItem.has_value()
        && !m_inputs.isEmojiEditMode;
    if (firstRun && (plainStart || m_inputs.isAppIconEditMode)) {
        if (mHasBackgroundImageOnDesignMode)
            activateDesignBackground();
        else
            openCanvasTool();
    }
    mOrgSize = imgView()->bounds().size;
}

// Makes the picture the canvas background. A null picture changes nothing, so a failed load keeps
// the former background. With resetFrame the picture is fitted anew and its tool opened; the
// loaders pass false, because they have already restored the stored size, place and rotation.
void LMEditorView::setDesignBackgroundImage(const Ref<gfx::Image>& picture, bool resetFrame)
{
    if (!picture)
        return;
    mHasBackgroundImageOnDesignMode = true;
    // A background picture clears the fill colour, so the see-through parts of the picture don't
    // show the former colour.
    m_enableTransparentBackground = true;
    imgView()->setBackgroundColor(gfx::Color::clear());
    // The limited picture is the one kept, so both the effect chain and the saved asset work from
    // it.
    m_inputs.image = shell::AppUtils::limitImageSize(picture);
    if (resetFrame) {
        fitDesignImageView();
        activateDesignBackground();
    }
    setupPhotoSource();
    if (mDesignImgView)
        mDesignImgView->layoutIfNeeded();
    // Posted last, when the picture, its frame and the effect chain are already in place for the
    // observers.
    base::NotificationCenter::defaultCenter().post(kAddCanvasBackgroundImageNotification);
}

// Scales the picture to cover the whole canvas in its own proportions and centres it, with the
// overhang split evenly between two opposite sides.
void LMEditorView::fitDesignImageView()
{
    if (!mDesignImgView)
        return;
    auto& design = *mDesignImgView;
    // The transform is cleared before the frame is set, because a frame describes the view's size
    // directly only while the view isn't turned or scaled.
    design.setTransform({});
    design.setUserInteractionEnabled(true);
    design.setHidden(false);
    double W = imgView()->bounds().width();
    double H = imgView()->bounds().height();
    gfx::Rect frame { 0, 0, W, H };
    // Without a picture, or with one of no width or height, the view covers the canvas exactly;
    // the test also keeps the divisions below from dividing by zero.
    if (m_inputs.image && m_inputs.image->size().width > 0 && m_inputs.image->size().height > 0) {
        double w = m_inputs.image->size().width;
        double h = m_inputs.image->size().height;
        // A wide picture is tried at the canvas's height first. A 2000 by 1000 picture on a 1000
        // by 1000 canvas gets fw = 2000 and the frame (-500, 0, 2000, 1000). On a 3000 by 1000
        // canvas fw = 2000 is too narrow, so the width leads instead: fh = 1500 and the frame (0,
        // -250, 3000, 1500).
        if (h < w) {
            double fw = H * w / h;
            if (W <= fw) {
                frame = { -(fw - W) / 2, 0, fw, H };
            } else {
                double fh = W * h / w;
                frame = { 0, -(fh - H) / 2, W, fh };
            }
        } else {
            // Tall and square pictures are tried at the canvas's width first. A 500 by 500 picture
            // on a 400 by 800 canvas gets fh = 400, which is too low, so the height leads: fw =
            // 800 and the frame (-200, 0, 800, 800).
            double fh = W * h / w;
            if (H <= fh) {
                frame = { 0, -(fh - H) / 2, W, fh };
            } else {
                double fw = H * w / h;
                frame = { -(fw - W) / 2, 0, fw, H };
            }
        }
    }
    design.setFrame(frame);
    design.layoutIfNeeded();
}

// Writes the canvas's "Graphics" record, with the container's present size in points rather than
// m_inputs.canvasSize. The full form stores the fill as a hex string, the other form as a number.
base::Json LMEditorView::designItemDocument(bool full)
{
    auto colour = imgView()->backgroundColor().value_or(gfx::Color::clear());
    auto size = viewMainImageContainer()->bounds().size;
    base::Json record {
        { "type", "Graphics" },
        { "width", size.width },
        { "height", size.height },
        { "x", 0 },
        { "y", 0 },
        { "lineColor", 0 },
        { "lineWidth", 0 },
    };
    if (full)
        record["fillColor"] = shell::hexString(colour);
    else
        record["fillColor"] = shell::rgbIntValue(colour);
    record["transparent"] = enableTransparentBackground();
    // The design item goes back as it was read. loadDesignItem ignores a record without it, so a
    // canvas that has none can't be restored through that path.
    if (m_inputs.designItem)
        record["designItem"] = *m_inputs.designItem;
    return record;
}

// Writes the background as a container with one sprite. The full form also saves the picture as a
// PNG asset of the project and refers to that file; the other form refers to an address the
// document already holds.
base::Json LMEditorView::backgroundContainerDocument(const std::string& projectId, bool full)
{
    // The container without children is still a valid record: loadBackgroundContainer returns at
    // once on an empty list.
    if (!mDesignImgView) {
        return base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" }, { "width", 0 },
            { "height", 0 }, { "x", 0 }, { "y", 0 }, { "children", base::Json::array() } };
    }
    std::string path;
    gfx::Size texture;
    // If encoding fails the path stays empty, and the reader then restores the placement without a
    // picture. Outside the full form the texture size stays zero.
    if (full && mHasBackgroundImageOnDesignMode && m_inputs.image) {
        if (auto png = gfx::encodePng(*m_inputs.image); png.hasValue())
            path = LMProjectManager::shared().saveAssetData(projectId, png.value(), "png");
        texture = m_inputs.image->size();
    }

    auto& design = *mDesignImgView;
    auto t = design.transform();
    // Each scale is the length of a pair of matrix entries, which takes the rotation out. At scale
    // 2 and 30 degrees, a is about 1.73 and c has size 1, so the root of 3 + 1 gives 2. The scale
    // goes into the stored width and height, which lets the reader apply a transform without one.
    double scaleX = std::sqrt(t.a * t.a + t.c * t.c);
    double scaleY = std::sqrt(t.b * t.b + t.d * t.d);
    auto bounds = design.bounds();
    // The rotation is stored without the mirroring, which the flip flags carry: the reader turns first and
    // mirrors after, so a mirrored picture comes back as it was.
    auto unflipped = t.scaled(isFlipHorizontalCanvasBackground() ? -1 : 1, isFlipVerticalCanvasBackground() ? -1 : 1);
    // The angle comes from the unflipped transform. A picture mirrored left to right but not
    // turned has a = -1, which atan2 would report as a half turn; undoing the flip first gives a =
    // 1 and an angle of 0. The x and y are the centre, matching the anchor of 0.5.
    base::Json sprite {
        { "id", m_document->canvasBackgroundObjectId().value_or(base::Uuid::generate().toString()) },
        { "type", "Sprite" },
        { "width", bounds.width() * scaleX },
        { "height", bounds.height() * scaleY },
        { "x", design.center().x },
        { "y", design.center().y },
        { "rotation", std::atan2(unflipped.b, unflipped.a) },
        { "alpha", design.alpha() },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "blendMode", 0 },
        { "flipHorizontal", isFlipHorizontalCanvasBackground() },
        { "flipVertical", isFlipVerticalCanvasBackground() },
        { "DesignBackground", true },
        { "textureFrame",
            { { "x", 0 }, { "y", 0 }, { "width", texture.width }, { "height", texture.height }, { "type", 1 } } },
    };
    // The full form also updates the document's local path, so a later short record names the file
    // just saved. The short form prefers the web address when isMakersWebAddress accepts it, and
    // the local path otherwise.
    if (full) {
        m_document->setCanvasBackgroundImageLocalUrl(path);
        sprite["dataUrl"] = path;
        sprite["webUrl"] = m_document->canvasBackgroundImageUrl();
    } else {
        sprite["dataUrl"] = isMakersWebAddress(m_document->canvasBackgroundImageUrl())
            ? m_document->canvasBackgroundImageUrl()
            : m_document->canvasBackgroundImageLocalUrl();
    }
    auto size = viewMainImageContainer()->bounds().size;
    return base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" }, { "width", size.width },
        { "height", size.height }, { "x", 0 }, { "y", 0 }, { "children", base::Json::array({ sprite }) } };
}

// Restores size, fill and transparency from a "Graphics" record. A record without a design item
// and its inner "item" object leaves the canvas untouched.
void LMEditorView::loadDesignItem(const base::Json& graphics)
{
    const auto* item = base::member(graphics, "designItem");
    if (!item || !item->is_object())
        return;
    const auto* inner = base::member(*item, "item");
    if (!inner || !inner->is_object())
        return;
    gfx::Size size { numberOf(*inner, "Width"), numberOf(*inner, "Height") };
    // A stored size the canvas refuses keeps the canvas's own size rather than a canvas of no area.
    if (isAcceptableCanvasSize(size))
        m_inputs.canvasSize = size;
    // Size and item are stored before setupDesignMode runs, because it lays the canvas out from
    // m_inputs.
    m_inputs.designItem = *item;
    setupDesignMode();
    double containerWidth = viewMainImageContainer()->bounds().size.width;
    // The import scale turns stored lengths into lengths on this canvas, so it needs the
    // container's width after layout. A container 300 wide for a project edited at 1200 gives
    // 0.25; an edit width of 0 gives 1 instead of a division by zero.
    m_document->setProjectImportScale(
        m_document->projectEditSize().width == 0 ? 1.0 : containerWidth / m_document->projectEditSize().width);
    // Applied after setupDesignMode, which would otherwise overwrite the stored colour with white.
    if (const auto* fill = base::member(graphics, "fillColor")) {
        m_enableTransparentBackground = false;
        imgView()->setBackgroundColor(colorFromDocumentValue(fill));
    }
    // Checked after the fill, so a record that has both ends up transparent.
    if (boolValue(graphics, "transparent") == true) {
        m_enableTransparentBackground = true;
        imgView()->setBackgroundColor(gfx::Color::clear());
    }
}

// Restores the background's placement at once and then its picture, which may arrive later from
// the network. Only the first child is read, and only if it's marked as the design background.
void LMEditorView::loadBackgroundContainer(const std::string& projectId, const base::Json& container)
{
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array() || children->empty())
        return;
    const auto& sprite = (*children)[0];
    if (!sprite.is_object() || boolValue(sprite, "DesignBackground") != true)
        return;
    const auto* id = base::member(sprite, "id");
    m_document->setCanvasBackgroundObjectId(
        id && id->is_string() ? std::optional(id->get<std::string>()) : std::nullopt);

    // Lengths and centre are scaled to this canvas: a stored width of 1200 at an import scale of
    // 0.25 becomes 300. Rotation and alpha don't depend on the canvas's size and are used as
    // stored.
    double width = numberOf(sprite, "width") * m_document->projectImportScale();
    double height = numberOf(sprite, "height") * m_document->projectImportScale();
    double x = numberOf(sprite, "x") * m_document->projectImportScale();
    double y = numberOf(sprite, "y") * m_document->projectImportScale();
    // A record without "alpha" shows its picture rather than restoring an invisible one.
    double alpha = base::member(sprite, "alpha") ? numberOf(sprite, "alpha") : 1.0;
    double rotation = numberOf(sprite, "rotation");
    if (mDesignImgView) {
        // Bounds and centre are set rather than a frame, since they stay correct once the view is
        // turned.
        mDesignImgView->setBounds({ 0, 0, width, height });
        mDesignImgView->setCenter({ x, y });
        mDesignImgView->setTransform(gfx::AffineTransform {}.rotated(rotation));
        mDesignImgView->setAlpha(alpha);
        // The mirroring is applied in the picture's own axes, on top of the rotation, which
        // reverses the order used when the record was written. The flag is toggled, so it must be
        // clear before loading to end up matching the view.
        if (boolValue(sprite, "flipHorizontal") == true) {
            mDesignImgView->setTransform(mDesignImgView->transform().scaled(-1, 1));
            m_isFlipHorizontalCanvasBackground = !isFlipHorizontalCanvasBackground();
        }
        if (boolValue(sprite, "flipVertical") == true) {
            mDesignImgView->setTransform(mDesignImgView->transform().scaled(1, -1));
            m_isFlipVerticalCanvasBackground = !isFlipVerticalCanvasBackground();
        }
    }

    // Without a picture address the placement above still holds and the canvas simply shows no
    // picture.
    const auto* dataValue = base::member(sprite, "dataUrl");
    if (!dataValue || !dataValue->is_string() || dataValue->get<std::string>().empty())
        return;
    std::string dataUrl = dataValue->get<std::string>();
    const auto* web = base::member(sprite, "webUrl");
    m_document->setCanvasBackgroundImageUrl(web && web->is_string() ? web->get<std::string>() : std::string());

    if (dataUrl.starts_with("https://") || dataUrl.starts_with("http://")) {
        // A web address in "dataUrl" takes the place of "webUrl", and is kept on the document even
        // if the download then fails.
        m_document->setCanvasBackgroundImageUrl(dataUrl);
        // Each way out of this branch hides the indicator once, to match this call; a missed one
        // would leave the shared load counter above zero and the HUD on screen.
        showLoadingIndicator();
        // Only https is fetched, and only a successful answer within the size limit is decoded.
        auto url = base::Url::parse(dataUrl);
        if (!url || url->scheme() != "https") {
            hideLoadingIndicator();
            return;
        }
        auto request = net::Request::get(url->absoluteString());
        request.maximumResponseBytes = kMaxBackgroundDownloadBytes;
        // The callback holds a strong reference, which keeps the canvas alive until the answer has
        // been dealt with.
        auto self = std::static_pointer_cast<LMEditorView>(shared_from_this());
        net::Session::shared().send(request, [self](base::Expected<net::Response> answer) {
            shell::AppUtils::completeOnMain(answer, [self](bool, std::optional<std::string> data) {
                // A failed request or a picture that can't be decoded leaves the former
                // background, and the indicator is hidden in either case.
                if (data) {
                    auto decoded = gfx::decodeImage(bytesOf(*data));
                    if (decoded.hasValue())
                        self->setDesignBackgroundImage(decoded.value(), false);
                }
                self->hideLoadingIndicator();
            });
        });
        return;
    }
    // A local file only for a stored local project, and only one file of its "data" folder: a document from
    // the web never makes the canvas read the device's files.
    if (dataUrl.starts_with("data/") && m_document->isLocalProject() && isProjectDataReference(dataUrl)) {
        if (auto loaded = LMProjectManager::shared().loadAssetImage(projectId, dataUrl))
            setDesignBackgroundImage(loaded, false);
    }
}

// Opens the photo picker and then marks the choice as one for the background. Without a host
// screen no picker opens and the mark isn't set.
void LMEditorView::pickBackgroundImage()
{
    auto* screen = host();
    if (!screen)
        return;
    screen->presentPhotoPicker(false);
    mAddBackgroundMode = true;
}

// Takes the picture off and gives the canvas a solid fill again.
void LMEditorView::removeBackgroundImage(bool recordUndo)
{
    mHasBackgroundImageOnDesignMode = false;
    auto current = imgView()->backgroundColor();
    // Setting a picture had made the fill clear, so a missing or fully transparent colour becomes
    // white; a visible colour is kept.
    gfx::Color colour = current && current->alpha > 0 ? *current : gfx::Color::white();
    m_enableTransparentBackground = false;
    imgView()->setBackgroundColor(colour);
    // The undo step is recorded while m_inputs.image still holds the picture; after the next lines
    // there would be nothing left to bring back.
    if (recordUndo)
        backupBackgroundImage();
    m_inputs.image = nullptr;
    m_document->setCanvasBackgroundImageUrl({});
    setupPhotoSource();
    // Without a photo the chain draws nothing: the last frame must not stay on the design view.
    if (auto* design = dynamic_cast<LMGpuScreenView*>(mDesignImgView.get()))
        design->gpuView()->clearDisplay();
}

// The lambdas capture nothing and receive the canvas with each call, so one set of hooks can serve
// several canvases. The isLocal argument becomes the full flag of the writing functions.
void installDesignBackgroundHooks(LMStageRecordHooks& hooks)
{
    hooks.setupDesignMode = [](LMEditorView& canvas) { canvas.setupDesignMode(); };
    hooks.designBackgroundWrite = [](LMEditorView& canvas, bool isLocal) { return canvas.designItemDocument(isLocal); };
    hooks.designBackgroundRead = [](LMEditorView& canvas, const base::Json& record) { canvas.loadDesignItem(record); };
    hooks.backgroundContainerWrite = [](LMEditorView& canvas, const std::string& projectId, bool isLocal) {
        return canvas.backgroundContainerDocument(projectId, isLocal);
    };
    hooks.backgroundContainerRead
        = [](LMEditorView& canvas, const std::string& projectId, const base::Json& container) {
              canvas.loadBackgroundContainer(projectId, container);
          };
    hooks.removeBackgroundImage
        = [](LMEditorView& canvas, bool recordUndo) { canvas.removeBackgroundImage(recordUndo); };
    hooks.setBackgroundImage = [](LMEditorView& canvas, const Ref<gfx::Image>& picture, bool resetPlacement) {
        canvas.setDesignBackgroundImage(picture, resetPlacement);
    };
}
