/*
 * Keeps the photo behind a design canvas: it builds the view that shows it, fits it over the
 * canvas, swaps, crops or removes it, and writes and reads it as JSON records. The picture and
 * canvas size live in the canvas's inputs, while the placement lives in the design view's bounds,
 * centre and transform, with the mirroring also held in two flags that must agree with that
 * transform. When a project is read, loadDesignItem() has to run before loadBackgroundContainer(),
 * because it sizes the canvas, runs setupDesignMode() and sets the import scale by which the
 * container's lengths are multiplied.
 */
#include "editor/LMDesignBackground.h"

#include <cmath>

#include "editor/BundleAddresses.h"
#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMEditorView.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/LimitedPicture.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuView.h"
#include "photoedit/crop/UIImageCropRotate.h"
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
#include "shell/NotificationNames.h"

namespace {

// The span points into the string and owns nothing, so the string must outlive its use.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

double numberOf(const base::Json& object, std::string_view key)
{
    return document_fields::number(object, key);
}

// Keeps a missing or non-boolean value apart from false. Callers compare with true, so a flag
// stored as the number 1 counts as not set.
std::optional<bool> boolValue(const base::Json& object, std::string_view key)
{
    const auto* value = base::member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

} // namespace

bool LMDesignBackground::isAcceptableCanvasSize(gfx::Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return false;
    if (size.width <= 0 || size.height <= 0)
        return false;
    // The area cap is a limit of its own: 8192 by 6000 is about 49.2 million and passes, while
    // 8192 by 8192 is about 67.1 million and is refused although each side is allowed.
    return size.width <= kMaxCanvasSide && size.height <= kMaxCanvasSide && size.width * size.height <= kMaxCanvasArea;
}

LMDesignBackground::LMDesignBackground(LMEditorView& canvas)
    : m_canvas(canvas)
{
}

LMDesignBackground::~LMDesignBackground() = default;

namespace {

// Whether some pixel of the picture lets what is under it show.
bool showsThrough(const gfx::Image& picture)
{
    if (!picture.hasAlpha())
        return false;
    auto rgba = picture.toRGBA(gfx::AlphaFormat::Straight);
    // Alpha is every fourth byte, starting at index 3. The scan stops at the first pixel that
    // isn't opaque, so a fully opaque picture with an alpha channel is read to its end.
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] < 255)
            return true;
    }
    return false;
}

} // namespace

// Safe to repeat in the sense that the view, its gestures, the canvas layers and the opening tool
// belong to the first run, while the size, layout, background colour and fit are done again on
// each run. The canvas size is settled first, since the frames below are taken from the laid-out
// image view.
void LMDesignBackground::setupDesignMode()
{
    auto& canvas = m_canvas;
    auto& imgView = *canvas.imgView();
    // A project's "Graphics" record runs the set-up again: the canvas keeps one design view and one manager.
    bool firstRun = !mDesignImgView;
    if (!mDesignBackupManager) {
        mDesignBackupManager = LMBackupManager::create();
        mDesignBackupManager->delegate = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
    }
    canvas.frameLayers().setAvailableForCustomBorder(true);
    canvas.igvTransparentBackground()->setHidden(false);
    canvas.setEnableTransparentBackground(false);
    imgView.setBackgroundColor(gfx::Color::white());
    // An unusable size falls back to the image view's own size and, if that is refused too, to
    // 1080 by 1080, so the layout below gets a real area.
    if (!isAcceptableCanvasSize(canvas.inputs().canvasSize))
        canvas.setCanvasSize(
            isAcceptableCanvasSize(imgView.bounds().size) ? imgView.bounds().size : gfx::Size { 1080, 1080 });
    canvas.updateCanvasLayout(canvas.inputs().canvasSize.width, canvas.inputs().canvasSize.height);
    // Taken from the input picture on each run; the choice of opening tool below and the saving of
    // the picture in backgroundContainerDocument() depend on it.
    mHasBackgroundImageOnDesignMode = canvas.inputs().image != nullptr;
    // A photo with see-through parts opens over nothing, as one added as the background does: white would
    // show through it and be saved with it.
    if (canvas.inputs().isEmojiEditMode
        || (firstRun && canvas.inputs().image && showsThrough(*canvas.inputs().image))) {
        canvas.setEnableTransparentBackground(true);
        imgView.setBackgroundColor(gfx::Color::clear());
    }

    if (firstRun) {
        auto design = LMGpuScreenView::create(imgView.bounds());
        design->setAccessibilityIdentifier("mDesignImgView");
        design->setBackgroundColor(gfx::Color::clear());
        design->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleWidth
            | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
            | ui::AutoresizingMask::FlexibleHeight | ui::AutoresizingMask::FlexibleBottomMargin);
        // Stretching doesn't distort the photo, because fitDesignImageView() gives the view the
        // picture's own proportions.
        design->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
        // Index 0 puts the photo beneath the image view's other subviews.
        imgView.insertSubview(design, 0);
        mDesignImgView = design;
        // The canvas is the picture: a moved or turned background shows only inside it.
        imgView.setClipsToBounds(true);

        // The canvas decides when they may begin; the actions reach this background, which goes with it.
        auto pan = ui::PanGestureRecognizer::create();
        // One finger exactly, which leaves two-finger movement to the pinch and the rotation.
        pan->setMinimumNumberOfTouches(1);
        pan->setMaximumNumberOfTouches(1);
        pan->setDelegate(&canvas);
        pan->addTarget(this, [this](ui::GestureRecognizer& r) { panDetectedForDesignView(r); });
        design->addGestureRecognizer(pan);
        auto pinch = ui::PinchGestureRecognizer::create();
        pinch->setDelegate(&canvas);
        pinch->addTarget(this, [this](ui::GestureRecognizer& r) { pinchDetectedForDesignView(r); });
        design->addGestureRecognizer(pinch);
        auto rotation = ui::RotationGestureRecognizer::create();
        rotation->setDelegate(&canvas);
        rotation->addTarget(this, [this](ui::GestureRecognizer& r) { rotationDetectedForDesignView(r); });
        design->addGestureRecognizer(rotation);
        // The tap gets no delegate here, unlike the other three, so the canvas isn't asked about
        // it through one.
        mDesignImgViewTapGesture = base::makeRef<ui::TapGestureRecognizer>();
        mDesignImgViewTapGesture->addTarget(this, [this](ui::GestureRecognizer& r) { tapDetectedForDesignView(r); });
        design->addGestureRecognizer(mDesignImgViewTapGesture);
    }

    // Runs on later sets-up too, which drops any earlier transform. A project's container record
    // is therefore applied after this.
    fitDesignImageView();
    canvas.setupPhotoSource();
    if (firstRun)
        canvas.setupCanvasLayers(imgView.bounds());

    // A template, a cut-out, a supplied graphic item or emoji editing doesn't count as a plain
    // start, so no tool is opened for those. App icon editing opens one even then, and a repeated
    // set-up opens none.
    bool plainStart = !canvas.document().isOpenFromTemplate() && !canvas.inputs().mCutoutImage
        && !canvas.inputs().graphicItem.has_value() && !canvas.inputs().isEmojiEditMode;
    if (firstRun && (plainStart || canvas.inputs().isAppIconEditMode)) {
        if (mHasBackgroundImageOnDesignMode)
            activateDesignBackground();
        else
            openCanvasTool();
    }
    mOrgSize = imgView.bounds().size;
}

// Makes a picture the background. With resetFrame it is fitted afresh and activated; without it
// the view keeps its placement, which loadBackgroundContainer() relies on, having placed the view
// from the record before the picture arrives. A null picture changes nothing.
void LMDesignBackground::setDesignBackgroundImage(const Ref<gfx::Image>& picture, bool resetFrame)
{
    if (!picture)
        return;
    mHasBackgroundImageOnDesignMode = true;
    m_canvas.setEnableTransparentBackground(true);
    m_canvas.imgView()->setBackgroundColor(gfx::Color::clear());
    // The picture must be in the canvas's inputs before the fit below, which takes its proportions
    // from there.
    m_canvas.setImage(limitedPicture(picture), m_canvas.inputs().imageUrl);
    if (resetFrame) {
        // The new picture starts fitted and upright: no flip of the old one may carry over to its record.
        mIsFlipHorizontal = false;
        mIsFlipVertical = false;
        // Resets the view's transform, in step with the two flags just cleared.
        fitDesignImageView();
        activateDesignBackground();
    }
    m_canvas.setupPhotoSource();
    if (mDesignImgView)
        mDesignImgView->layoutIfNeeded();
    base::NotificationCenter::defaultCenter().post(shell::addCanvasBackgroundImageNotification);
}

// Compares shapes, not sizes. A 4000 by 3000 photo on a 1080 by 810 canvas has the canvas's shape,
// so a 3000 by 3000 crop makes the canvas square; on a 1080 by 1080 canvas the same photo doesn't
// match, and the crop simply fills the canvas as it stands.
void LMDesignBackground::setCroppedBackgroundImage(const Ref<gfx::Image>& cropped)
{
    if (!cropped)
        return;
    const auto& before = m_canvas.inputs().image;
    auto canvasSize = m_canvas.inputs().canvasSize;
    auto cropSize = cropped->size();
    // The photo's shape as the canvas shows it: a quarter turn of the background turned the canvas with it.
    gfx::Size shownBefore;
    if (before) {
        auto turns
            = photoedit::quarterTurnsAndMirror(mDesignImgView ? mDesignImgView->transform() : gfx::AffineTransform {});
        // Turning a size can give negative sides: 4000 by 3000 after a quarter turn has sides of
        // length 3000 and 4000, one of them negative, hence the absolute values.
        auto turned = before->size().applying(turns);
        shownBefore = { std::abs(turned.width), std::abs(turned.height) };
    }
    // Zero stands for a size without a usable ratio. sameShape() then answers false before it
    // divides.
    auto ratio = [](gfx::Size size) { return size.height > 0 ? size.width / size.height : 0.0; };
    // Within a percent: the canvas size and the picture's were rounded apart.
    auto sameShape = [&](gfx::Size a, gfx::Size b) {
        return ratio(a) > 0 && ratio(b) > 0 && std::abs(ratio(a) / ratio(b) - 1) < 0.01;
    };
    if (before && sameShape(shownBefore, canvasSize) && !sameShape(cropSize, canvasSize)) {
        // The design item carries its own size, which loadDesignItem() reads back as the canvas
        // size, so both fields have to follow the crop or a reopened project would return to the
        // old shape.
        auto item = m_canvas.inputs().designItem;
        if (item && item->is_object()) {
            if (auto found = item->find("item"); found != item->end() && found->is_object()) {
                (*found)["Width"] = cropSize.width;
                (*found)["Height"] = cropSize.height;
            }
        }
        // Must come before the new background is set, whose fit is measured against the canvas of
        // that moment.
        changeDesignCanvas(item, cropSize);
    }
    setDesignBackgroundImage(cropped, true);
}

// Covers the canvas with the picture at its own proportions, centred, with the excess hanging over
// two opposite edges. Without a picture, or with one that has a zero side, the view takes the
// canvas's exact area.
void LMDesignBackground::fitDesignImageView()
{
    if (!mDesignImgView)
        return;
    auto& design = *mDesignImgView;
    // The frame set at the end is meant for an upright, unscaled view, so the old transform has to
    // go first.
    design.setTransform({});
    design.setUserInteractionEnabled(true);
    design.setHidden(false);
    double W = m_canvas.imgView()->bounds().width();
    double H = m_canvas.imgView()->bounds().height();
    gfx::Rect frame { 0, 0, W, H };
    const auto& image = m_canvas.inputs().image;
    if (image && image->size().width > 0 && image->size().height > 0) {
        double w = image->size().width;
        double h = image->size().height;
        if (h < w) {
            // The width the picture has at full canvas height. For 4000 by 3000 on a 1000 by 1000
            // canvas it is about 1333, enough to cover, so x becomes about -167. For 1200 by 1000
            // on 1000 by 500 it is 600, too narrow, so the width is filled instead: the height
            // becomes about 833 and y about -167.
            double fw = H * w / h;
            if (W <= fw) {
                frame = { -(fw - W) / 2, 0, fw, H };
            } else {
                double fh = W * h / w;
                frame = { 0, -(fh - H) / 2, W, fh };
            }
        } else {
            // Upright and square pictures try the full width first and fall back to the full
            // height when that leaves a gap.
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

// Builds the "Graphics" record that loadDesignItem() reads. The full form writes the colour as a
// hex string and passes the design item through storedDesignItem(); the other form writes an
// integer colour and the item as held.
base::Json LMDesignBackground::designItemDocument(bool full)
{
    auto colour = m_canvas.imgView()->backgroundColor().value_or(gfx::Color::clear());
    auto size = m_canvas.viewMainImageContainer()->bounds().size;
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
    // Kept apart from the colour, since the reader applies the fill first and lets this flag
    // override it.
    record["transparent"] = m_canvas.enableTransparentBackground();
    if (m_canvas.inputs().designItem)
        record["designItem"] = full ? storedDesignItem(*m_canvas.inputs().designItem) : *m_canvas.inputs().designItem;
    return record;
}

// Describes the background as a container with one sprite. The full form also saves the picture as
// a project asset and updates the document's local address, so it isn't a mere read.
base::Json LMDesignBackground::backgroundContainerDocument(const std::string& projectId, bool full)
{
    auto& canvas = m_canvas;
    // Without a design view the container has no children, and loadBackgroundContainer() returns
    // on that without touching anything.
    if (!mDesignImgView) {
        return base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" }, { "width", 0 },
            { "height", 0 }, { "x", 0 }, { "y", 0 }, { "children", base::Json::array() } };
    }
    std::string path;
    gfx::Size texture;
    if (full && mHasBackgroundImageOnDesignMode && canvas.inputs().image) {
        path = LMProjectManager::shared().saveAssetImage(projectId, canvas.inputs().image);
        texture = canvas.inputs().image->size();
    }

    auto& design = *mDesignImgView;
    auto t = design.transform();
    // Measures the scale whatever the rotation: at scale 2 and a quarter turn, a is 0 and c has
    // length 2, which still gives 2. The scale goes into the stored width and height, so a 300 by
    // 200 view is written as 600 by 400, and the reader needs no scale in its transform.
    double scaleX = std::sqrt(t.a * t.a + t.c * t.c);
    double scaleY = std::sqrt(t.b * t.b + t.d * t.d);
    auto bounds = design.bounds();
    // The rotation is stored without the mirroring, which the flip flags carry: the reader turns first and
    // mirrors after, so a mirrored picture comes back as it was.
    auto unflipped = t.scaled(mIsFlipHorizontal ? -1 : 1, mIsFlipVertical ? -1 : 1);
    base::Json sprite {
        { "id", canvas.document().canvasBackgroundObjectId().value_or(base::Uuid::generate().toString()) },
        { "type", "Sprite" },
        { "width", bounds.width() * scaleX },
        { "height", bounds.height() * scaleY },
        { "x", design.center().x },
        { "y", design.center().y },
        { "rotation", std::atan2(unflipped.b, unflipped.a) },
        { "alpha", design.alpha() },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "blendMode", 0 },
        { "flipHorizontal", mIsFlipHorizontal },
        { "flipVertical", mIsFlipVertical },
        { "DesignBackground", true },
        { "textureFrame",
            { { "x", 0 }, { "y", 0 }, { "width", texture.width }, { "height", texture.height }, { "type", 1 } } },
    };
    if (full) {
        // The path is empty when there was no background picture to save. The reader then places
        // the view and stops before looking for a picture.
        canvas.document().setCanvasBackgroundImageLocalUrl(path);
        sprite["dataUrl"] = path;
        sprite["webUrl"] = canvas.document().canvasBackgroundImageUrl();
    } else {
        sprite["dataUrl"] = isMakersWebAddress(canvas.document().canvasBackgroundImageUrl())
            ? canvas.document().canvasBackgroundImageUrl()
            : canvas.document().canvasBackgroundImageLocalUrl();
    }
    auto size = canvas.viewMainImageContainer()->bounds().size;
    return base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" }, { "width", size.width },
        { "height", size.height }, { "x", 0 }, { "y", 0 }, { "children", base::Json::array({ sprite }) } };
}

// Restores the canvas from a "Graphics" record. If the design item or its inner "item" isn't an
// object it returns before any change, so the set-up isn't run from here either.
void LMDesignBackground::loadDesignItem(const base::Json& graphics)
{
    auto& canvas = m_canvas;
    const auto* item = base::member(graphics, "designItem");
    if (!item || !item->is_object())
        return;
    const auto* inner = base::member(*item, "item");
    if (!inner || !inner->is_object())
        return;
    gfx::Size size { numberOf(*inner, "Width"), numberOf(*inner, "Height") };
    // A stored size the canvas refuses keeps the canvas's own size rather than a canvas of no area.
    canvas.setDesignCanvas(currentDesignItem(*item), isAcceptableCanvasSize(size) ? size : canvas.inputs().canvasSize);
    // Has to follow setDesignCanvas(), whose size it lays out, and precede the import scale, which
    // is measured on the resulting container.
    setupDesignMode();
    double containerWidth = canvas.viewMainImageContainer()->bounds().size.width;
    // Converts stored lengths to this canvas: a container 540 wide for a project edited at 1080
    // gives 0.5. A project width of zero gives 1 and avoids the division.
    canvas.document().setProjectImportScale(canvas.document().projectEditSize().width == 0
            ? 1.0
            : containerWidth / canvas.document().projectEditSize().width);
    if (const auto* fill = base::member(graphics, "fillColor")) {
        canvas.setEnableTransparentBackground(false);
        canvas.imgView()->setBackgroundColor(colorFromDocumentValue(fill));
    }
    // Comes after the fill on purpose, since the fill has just switched transparency off.
    if (boolValue(graphics, "transparent") == true) {
        canvas.setEnableTransparentBackground(true);
        canvas.imgView()->setBackgroundColor(gfx::Color::clear());
    }
}

// Restores the background from its container: first the identity and placement, then the picture,
// if wanted. Only the first child is looked at, and it must carry the "DesignBackground" flag;
// otherwise nothing changes.
void LMDesignBackground::loadBackgroundContainer(
    const std::string& projectId, const base::Json& container, bool readsPicture)
{
    auto& canvas = m_canvas;
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array() || children->empty())
        return;
    const auto& sprite = (*children)[0];
    if (!sprite.is_object() || boolValue(sprite, "DesignBackground") != true)
        return;
    const auto* id = base::member(sprite, "id");
    canvas.document().setCanvasBackgroundObjectId(
        id && id->is_string() ? std::optional(id->get<std::string>()) : std::nullopt);

    // Positions and lengths are scaled to this canvas; rotation and alpha don't depend on its size
    // and are taken as stored.
    double scale = canvas.document().projectImportScale();
    double width = numberOf(sprite, "width") * scale;
    double height = numberOf(sprite, "height") * scale;
    double x = numberOf(sprite, "x") * scale;
    double y = numberOf(sprite, "y") * scale;
    // A record without "alpha" shows its picture rather than restoring an invisible one.
    double alpha = base::member(sprite, "alpha") ? numberOf(sprite, "alpha") : 1.0;
    double rotation = numberOf(sprite, "rotation");
    if (mDesignImgView) {
        mDesignImgView->setBounds({ 0, 0, width, height });
        mDesignImgView->setCenter({ x, y });
        // Replaces the whole transform with the plain rotation, so the mirroring below is added to
        // a known start.
        mDesignImgView->setTransform(gfx::AffineTransform {}.rotated(rotation));
        mDesignImgView->setAlpha(alpha);
        if (boolValue(sprite, "flipHorizontal") == true) {
            mDesignImgView->setTransform(mDesignImgView->transform().scaled(-1, 1));
            mIsFlipHorizontal = !mIsFlipHorizontal;
        }
        if (boolValue(sprite, "flipVertical") == true) {
            mDesignImgView->setTransform(mDesignImgView->transform().scaled(1, -1));
            mIsFlipVertical = !mIsFlipVertical;
        }
    }

    const auto* dataValue = base::member(sprite, "dataUrl");
    // By now the placement is already applied, so a record without a usable picture address still
    // positions the view.
    if (!readsPicture || !dataValue || !dataValue->is_string() || dataValue->get<std::string>().empty())
        return;
    std::string dataUrl = dataValue->get<std::string>();
    const auto* web = base::member(sprite, "webUrl");
    canvas.document().setCanvasBackgroundImageUrl(web && web->is_string() ? web->get<std::string>() : std::string());

    if (dataUrl.starts_with("https://") || dataUrl.starts_with("http://")) {
        // A web address in "dataUrl" takes the place of the "webUrl" stored just above.
        canvas.document().setCanvasBackgroundImageUrl(dataUrl);
        canvas.showLoadingIndicator();
        // Only https is fetched, and only a successful answer within the size limit is decoded.
        auto url = base::Url::parse(dataUrl);
        if (!url || url->scheme() != "https") {
            canvas.hideLoadingIndicator();
            return;
        }
        auto request = net::Request::get(url->absoluteString());
        request.maximumResponseBytes = kMaxBackgroundDownloadBytes;
        // The canvas is held until the answer is in, and its background with it.
        auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        net::Session::shared().send(request, [self](base::Expected<net::Response> answer) {
            // Both outcomes end with the loading indicator hidden; an answer without data or one
            // that can't be decoded leaves the background as it was. The picture is set without a
            // new fit, to keep the placement from the record.
            shell::AppUtils::completeOnMain(answer, [self](bool, std::optional<std::string> data) {
                if (data) {
                    auto decoded = gfx::decodeImageKeepingSource(bytesOf(*data));
                    if (decoded.hasValue())
                        self->designBackground().setDesignBackgroundImage(decoded.value(), false);
                }
                self->hideLoadingIndicator();
            });
        });
        return;
    }
    // A local file only for a stored local project, and only one file of its "data" folder: a document from
    // the web never makes the canvas read the device's files.
    if (dataUrl.starts_with("data/") && canvas.document().isLocalProject() && isProjectDataReference(dataUrl)) {
        // Read no larger than the canvas keeps it (setDesignBackgroundImage): the file itself stays whole.
        auto largest = shell::AppUtils::imageSizeLimits(shell::AppUtils::mainScreen());
        if (auto loaded = LMProjectManager::shared().loadAssetImageUnder(projectId, dataUrl, largest))
            setDesignBackgroundImage(loaded, false);
    }
}

// Without a host screen nothing is presented and the mode stays as it was, so a later photo pick
// isn't mistaken for a background.
void LMDesignBackground::pickBackgroundImage()
{
    auto* screen = m_canvas.host();
    if (!screen)
        return;
    screen->presentPhotoPicker(false);
    mAddBackgroundMode = true;
}

// Takes the photo away and leaves a plain canvas. The flag is cleared first, so later records
// carry no picture path.
void LMDesignBackground::removeBackgroundImage(bool recordUndo)
{
    auto& canvas = m_canvas;
    mHasBackgroundImageOnDesignMode = false;
    auto current = canvas.imgView()->backgroundColor();
    // A canvas that was clear because of its photo would be left see-through, so it turns white; a
    // visible colour is kept.
    gfx::Color colour = current && current->alpha > 0 ? *current : gfx::Color::white();
    canvas.setEnableTransparentBackground(false);
    canvas.imgView()->setBackgroundColor(colour);
    // Called while the photo is still in the canvas's inputs, which the next step empties.
    if (recordUndo)
        canvas.backupBackgroundImage();
    canvas.setImage(nullptr, canvas.inputs().imageUrl);
    canvas.document().setCanvasBackgroundImageUrl("");
    // Follows the change of picture, so that the source is set up again without the photo.
    canvas.setupPhotoSource();
    // Without a photo the chain draws nothing: the last frame must not stay on the design view.
    if (auto* design = dynamic_cast<LMGpuScreenView*>(mDesignImgView.get()))
        design->gpuView()->clearDisplay();
}
