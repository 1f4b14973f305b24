/*
 * Turns the photo and the objects on the canvas into JSON records and back. For objects, the
 * document registry supplies the writer, maker and reader, while the code here handles order,
 * position and membership in arrayObjects. The photo comes back either at once from a project file
 * or later through a download that ends in onPhotoDataLoaded. Local photo records name a file in
 * the project, and the web photo record may fall back on the path that the local one left in
 * imageLocalUrl.
 */
#include "editor/LMEditorView.h"

#include <span>

#include "editor/LMDocumentPaths.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/ViewGeometry.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Session.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"

namespace {

constexpr std::size_t kMaximumPhotoBytes = 64 * 1024 * 1024;

// The span points into the string and copies nothing, so the string must outlive it.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

} // namespace

base::Json LMEditorView::exportObjects(const std::string& projectId, bool isLocal)
{
    // Sorting comes first because the children are written in the order of arrayObjects, and the
    // search for the drawing's place below relies on that order too.
    sortObjectsByZOrder();
    auto size = viewMainImageContainer->bounds().size;
    base::Json container {
        { "type", "Container" },
        { "knownObject", "StickerContainer" },
        { "width", size.width },
        { "height", size.height },
        { "x", 0 },
        { "y", 0 },
    };
    auto& registry = LMDocumentRegistry::shared();
    auto children = base::Json::array();
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object)
            continue;
        const auto* kind = registry.kindOf(*object);
        if (!kind || !kind->write)
            continue;
        children.push_back(kind->write(*object, *this, projectId, isLocal));
    }
    // The web document carries the drawing among the objects, at the free-drawing view's place.
    if (!isLocal && registry.stageHooks.paintImageRecord) {
        if (auto paint = registry.stageHooks.paintImageRecord(*this, projectId)) {
            // p is the layer index of pkCanvasView and stays 0 when that view is absent; k becomes
            // the first object at or above that layer. With layers photo, A, pkCanvasView, B and
            // objects A, B, p is 2. A at 1 is below it and B at 3 is not, so k is 1 and the
            // drawing goes between A and B.
            size_t p = 0;
            const auto& subviews = imgView->subviews();
            for (size_t index = 0; pkCanvasView && index < subviews.size(); ++index) {
                if (subviews[index] == pkCanvasView)
                    p = index;
            }
            size_t k = arrayObjects.size();
            for (size_t position = 0; position < arrayObjects.size(); ++position) {
                auto found = std::find(subviews.begin(), subviews.end(), arrayObjects[position]);
                // An object outside imgView has no layer to compare. It is passed over unless p is
                // 0, when the drawing goes before the objects anyway.
                if (found == subviews.end()) {
                    if (p == 0) {
                        k = position;
                        break;
                    }
                    continue;
                }
                if (size_t(found - subviews.begin()) >= p) {
                    k = position;
                    break;
                }
            }
            // Objects without a writer add no child, so children may be shorter than arrayObjects
            // and k is held to its length.
            children.insert(children.begin() + std::min<size_t>(k, children.size()), *paint);
        }
    }
    container["children"] = children;
    return container;
}

void LMEditorView::importObjects(
    const std::string& projectId, const base::Json& container, bool isLocal, double scale, double dx, double dy)
{
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array())
        return;
    auto& registry = LMDocumentRegistry::shared();
    for (const auto& child : *children) {
        if (!child.is_object() || child.empty())
            continue;
        const auto* type = base::member(child, "type");
        if (!type || !type->is_string())
            continue;
        const auto* kind = registry.objectKind(type->get<std::string>());
        if (!kind || !kind->make || !kind->read)
            continue;
        auto object = kind->make(*this);
        if (!object)
            continue;
        kind->read(*object, *this, projectId, child, isLocal, scale);
        // The offset is added to the centre that the reader has left, so it must follow the read,
        // and scale is not applied to dx and dy here.
        auto center = object->center();
        center.x += dx;
        center.y += dy;
        object->setCenter(center);
        imgView->addSubview(object);
        arrayObjects.push_back(object);
    }
}

std::optional<base::Json> LMEditorView::photoToDictionary(const std::string& projectId, bool isLocal)
{
    if (!m_inputs.image || !photoImageView)
        return std::nullopt;
    auto bounds = photoImageView->bounds();
    // The position is the centre of imgView while the size is that of the photo view; the anchor
    // of 0.5 by 0.5 fits x and y being a centre.
    auto center = imgView->center();
    auto size = m_inputs.image->size();
    base::Json record {
        { "type", "Sprite" },
        { "width", bounds.size.width },
        { "height", bounds.size.height },
        { "x", center.x },
        { "y", center.y },
        { "rotation", 0 },
        { "alpha", photoImageView->alpha() },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "blendMode", 0 },
        { "flipHorizontal", mIsFlipHorizontalPhoto },
        { "flipVertical", mIsFlipVerticalPhoto },
        { "mirrored", false },
        { "textureFrame",
            { { "x", 0.0 }, { "y", 0.0 }, { "width", size.width }, { "height", size.height }, { "type", 1.0 } } },
    };
    if (isLocal) {
        std::string path;
        if (auto png = gfx::encodePng(*m_inputs.image); png.hasValue())
            path = LMProjectManager::shared().saveAssetData(projectId, png.value(), "png");
        // The path is kept for the web form, which uses it when the image has no suitable web
        // address. A failed encoding leaves it empty.
        imageLocalUrl = path;
        record["dataUrl"] = path;
        record["webUrl"] = m_inputs.imageUrl.value_or("");
    } else {
        bool makersAddress
            = m_inputs.imageUrl && m_inputs.imageUrl->starts_with("http") && isMakersWebAddress(*m_inputs.imageUrl);
        record["dataUrl"] = makersAddress ? *m_inputs.imageUrl : imageLocalUrl;
    }
    return record;
}

void LMEditorView::restorePhoto(const std::string& projectId, const base::Json& record)
{
    double width = shell::AppUtils::cgFloatValue(base::member(record, "width"));
    double height = shell::AppUtils::cgFloatValue(base::member(record, "height"));
    // photoToDictionary puts the size of the picture itself in the texture frame, and that size
    // takes precedence over the one shown on the canvas.
    if (const auto* texture = base::member(record, "textureFrame"); texture && texture->is_object()) {
        width = shell::AppUtils::cgFloatValue(base::member(*texture, "width"));
        height = shell::AppUtils::cgFloatValue(base::member(*texture, "height"));
    }
    std::optional<std::string> dataUrl;
    if (const auto* value = base::member(record, "dataUrl"); value && value->is_string())
        dataUrl = value->get<std::string>();
    m_inputs.imageUrl.reset();
    if (const auto* value = base::member(record, "webUrl"); value && value->is_string())
        m_inputs.imageUrl = value->get<std::string>();

    bool downloading = false;
    auto kind = imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt);
    if (kind == LMImagePathKind::web) {
        m_inputs.imageUrl = dataUrl;
        downloading = true;
    } else if (kind == LMImagePathKind::dataFile) {
        // One file name under "data/", resolved inside the project's folder; anything else names no file.
        if (isProjectDataReference(*dataUrl)) {
            if (auto loaded = LMProjectManager::shared().loadAssetImage(projectId, dataUrl))
                m_inputs.image = shell::AppUtils::limitImageSize(loaded);
        }
    }
    // The layer is set up before the download starts, because the activity indicator is placed
    // inside photoImageView.
    setupPhotoLayer(width, height);
    if (downloading)
        startPhotoDownload(*dataUrl);

    double containerWidth = viewMainImageContainer->bounds().size.width;
    // With a projectEditSize width of 400 and a container 600 wide the scale is 1.5; a width of 0
    // gives 1 and avoids a division by zero.
    projectImportScale = projectEditSize.width == 0 ? 1.0 : containerWidth / projectEditSize.width;

    // The flips multiply the transform the view already has, so they come after the layer setup.
    if (base::boolOr(record, "flipHorizontal", false) && photoImageView) {
        photoImageView->setTransform(photoImageView->transform().scaled(-1, 1));
        mIsFlipHorizontalPhoto = !mIsFlipHorizontalPhoto;
    }
    if (base::boolOr(record, "flipVertical", false) && photoImageView) {
        photoImageView->setTransform(photoImageView->transform().scaled(1, -1));
        mIsFlipVerticalPhoto = !mIsFlipVerticalPhoto;
    }
}

void LMEditorView::startPhotoDownload(const std::string& address)
{
    if (photoImageView) {
        if (!m_photoActivityIndicator) {
            m_photoActivityIndicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
            m_photoActivityIndicator->setColor(ui::DynamicColor(gfx::Color { 0.5, 0.5, 0.5, 1 }));
        }
        m_photoActivityIndicator->setCenter(photoImageView->bounds().center());
        photoImageView->addSubview(m_photoActivityIndicator);
        m_photoActivityIndicator->startAnimating();
    }
    // The counter lets overlapping downloads share one HUD. The first start shows it; with two
    // running, the first answer brings 2 down to 1 and the HUD stays until the second makes it 0.
    if (mProgressCounter == 0)
        LMProgressHUD::show();
    mProgressCounter += 1;
    // Only https is fetched; any other address completes at once without data.
    auto url = base::Url::parse(address);
    if (!url || url->scheme() != "https") {
        onPhotoDataLoaded(std::nullopt);
        return;
    }
    auto request = net::Request::get(url->absoluteString());
    request.maximumResponseBytes = kMaximumPhotoBytes;
    // The callbacks hold the view, so it stays alive until the answer has arrived.
    auto self = std::static_pointer_cast<LMEditorView>(shared_from_this());
    net::Session::shared().send(request, [self](base::Expected<net::Response> answer) {
        shell::AppUtils::completeOnMain(
            answer, [self](bool, std::optional<std::string> data) { self->onPhotoDataLoaded(data); });
    });
}

void LMEditorView::onPhotoDataLoaded(const std::optional<std::string>& data)
{
    // Missing data, or data that does not decode, leaves the current image alone. The indicator
    // and counter are still settled below, so a start must be matched by a call here or the HUD
    // stays up.
    if (data) {
        // Decoding refuses pictures past the size limit before it allocates them.
        auto decoded = gfx::decodeImage(bytesOf(*data));
        if (decoded.hasValue()) {
            m_inputs.image = shell::AppUtils::limitImageSize(decoded.value());
            setupPhotoSource();
        }
    }
    if (m_photoActivityIndicator) {
        m_photoActivityIndicator->stopAnimating();
        m_photoActivityIndicator->removeFromSuperview();
    }
    mProgressCounter = std::max<std::int64_t>(0, mProgressCounter - 1);
    if (mProgressCounter == 0)
        LMProgressHUD::dismiss();
}
