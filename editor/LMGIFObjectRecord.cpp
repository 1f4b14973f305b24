#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "editor/CanvasDocumentHost.h"
#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/LMCanvasContentView.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectContentFetch.h"
#include "editor/ObjectRecordKinds.h"
#include "editor/ViewGeometry.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

using document_fields::optionalBool;
using document_fields::optionalString;

// A GIF larger than this is not one the editor wrote; refusing it early keeps a hostile address or file from
// filling memory.
constexpr std::size_t kMaximumGifBytes = 40 * 1024 * 1024;

std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

Ref<kit::AnimatedImage> decodedGIF(const std::string& data)
{
    auto gif = kit::AnimatedImage::create(bytesOf(data));
    return gif.hasValue() ? gif.value() : nullptr;
}

// The GIFs read from project files while any object shows them, by file: a design naming one GIF a thousand times
// reads, scans and draws its first frame once, and its objects share the frames made for their size. A file
// changed since (its stamp differs) is read again. Main thread, as the objects' reading is.
Ref<kit::AnimatedImage> projectFileGIF(const std::filesystem::path& path)
{
    struct Entry {
        gfx::FileStamp stamp;
        WeakRef<kit::AnimatedImage> gif;
    };
    static std::unordered_map<std::string, Entry> read;
    static std::size_t sizeAfterSweep = 64;
    auto stamp = gfx::fileStampOf(path);
    if (stamp.hasValue()) {
        if (auto found = read.find(path.string()); found != read.end() && found->second.stamp == stamp.value()) {
            if (auto gif = found->second.gif.lock())
                return gif;
        }
    }
    auto bytes = base::readFile(path, kMaximumGifBytes);
    auto gif = bytes.hasValue() ? decodedGIF(bytes.value()) : nullptr;
    if (gif && stamp.hasValue()) {
        read[path.string()] = Entry { stamp.value(), gif };
        if (read.size() >= 2 * sizeAfterSweep) {
            std::erase_if(read, [](const auto& entry) { return entry.second.gif.expired(); });
            sizeAfterSweep = std::max<std::size_t>(64, read.size());
        }
    }
    return gif;
}

bool fileExists(const std::optional<base::Url>& url)
{
    std::error_code error;
    return url && url->isFileUrl() && std::filesystem::is_regular_file(url->path(), error);
}

}

base::Json LMGIFObjectView::toDictionary(const std::string& projectId, bool storesData)
{
    if (!contentView())
        return base::Json::object();
    auto own = transform();
    auto contentBounds = contentView()->bounds();
    base::Json record = base::Json::object();
    record["id"] = objectId() ? *objectId() : base::Uuid::generate().toString();
    record["type"] = "GIF";
    record["width"] = contentBounds.width();
    record["height"] = contentBounds.height();
    record["x"] = center().x;
    record["y"] = center().y;
    record["alpha"] = imageView ? imageView->alpha() : 1.0;
    record["anchor"] = { { "x", 0.5 }, { "y", 0.5 } };
    record["blendMode"] = 0;
    record["rotation"] = std::atan2(own.b, own.a);
    record["flipHorizontal"] = isFlipHorizontal();
    record["flipVertical"] = isFlipVertical();
    record["locked"] = isLocked();
    record["permLocked"] = isPermLocked();
    if (!storesData) {
        // A GIF that never came from the web is named by its file in the project.
        record["dataUrl"] = gifWebUrl.empty() ? gifLocalUrl : gifWebUrl;
        return record;
    }
    auto& store = LMProjectManager::shared();
    // The file written for this very GIF in this project stays its file while it is there.
    bool unchanged = gifImage && !gifLocalUrl.empty() && m_localUrlProject == projectId
        && m_localUrlImage.lock() == gifImage && isProjectDataReference(gifLocalUrl)
        && fileExists(store.assetURL(projectId, gifLocalUrl));
    if (!unchanged) {
        std::string path;
        if (gifImage && !gifImage->data().empty())
            path = store.saveAssetData(projectId, std::span<const std::uint8_t>(gifImage->data()), "gif");
        gifLocalUrl = path;
        m_localUrlProject = projectId;
        m_localUrlImage = gifImage;
    }
    record["dataUrl"] = gifLocalUrl;
    record["webUrl"] = gifWebUrl;
    record["backgroundEnabled"] = _enableBackground;
    record["backgroundColor"]
        = _objectBackgroundColor ? base::Json(shell::hexString(*_objectBackgroundColor)) : base::Json(0);
    return record;
}

void LMGIFObjectView::load(const std::string& projectId, const base::Json& record, double scale)
{
    auto placed = document_fields::placement(record, 0);
    setObjectId(placed.id);
    setFrame({ 0, 0, placed.width * scale + 2 * globalInset, placed.height * scale + 2 * globalInset });
    setCenter({ placed.x * scale, placed.y * scale });
    setObjectBackgroundColor(colorFromDocumentValue(base::member(record, "backgroundColor")));
    setEnableBackground(optionalBool(record, "backgroundEnabled").value_or(false));
    std::string webUrl = optionalString(record, "webUrl").value_or("");
    gifWebUrl = webUrl;
    auto dataUrl = optionalString(record, "dataUrl");
    switch (imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt)) {
    case LMImagePathKind::web: {
        gifWebUrl = *dataUrl;
        fetchObjectContent(*this, *dataUrl, kMaximumGifBytes,
            [address = *dataUrl](LMObjectView& view, bool, std::optional<std::string> data) {
                static_cast<LMGIFObjectView&>(view).applyDownloadedGIF(data, address);
            });
        break;
    }
    case LMImagePathKind::dataFile: {
        // One file of the project's data folder; a reference that leads anywhere else names no GIF.
        Ref<kit::AnimatedImage> gif;
        if (isProjectDataReference(*dataUrl)) {
            if (auto url = LMProjectManager::shared().assetURL(projectId, *dataUrl); url && url->isFileUrl())
                gif = projectFileGIF(url->path());
        }
        // The web address the record names stays the GIF's own across its installation.
        setGIF(gif, webUrl, false);
        if (gif) {
            gifLocalUrl = *dataUrl;
            m_localUrlProject = projectId;
            m_localUrlImage = gif;
        }
        break;
    }
    default:
        break;
    }
    setTransform(gfx::AffineTransform::makeRotation(placed.rotation));
    if (contentView())
        contentView()->setAlpha(placed.alpha);
    if (placed.flipHorizontal)
        flipHorizontal();
    if (placed.flipVertical)
        flipVertical();
    setLocked(placed.locked);
    setPermLocked(placed.permLocked);
    setUserInteractionEnabled(!isPermLocked());
    hideEditingHandles(true);
}

void LMGIFObjectView::applyDownloadedGIF(const std::optional<std::string>& data, const std::string& webUrl)
{
    if (data) {
        // The address the GIF was fetched from stays its web address for the next save.
        if (auto gif = decodedGIF(*data))
            setGIF(gif, webUrl, false);
        else
            clearGIF();
    }
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewShouldHideLoadingIndicator(*this); });
}

namespace {

class GifObjectKind final : public ObjectRecordKindOf<LMGIFObjectView> {
public:
    GifObjectKind()
        : ObjectRecordKindOf("GIF")
    {
    }
    void read(LMObjectView& view, CanvasDocumentHost&, const std::string& projectId, const base::Json& record, bool,
        double scale) const override
    {
        static_cast<LMGIFObjectView&>(view).load(projectId, record, scale);
    }
    Ref<LMObjectView> makeCopy(LMObjectView& view) const override { return copyObject<LMGIFObjectView>(view); }
};

// A GIF added to the canvas: a share of the container's width at the GIF's aspect, less when that would be taller
// than the same share of its height, plus the handle margin.
class GifMaker final : public LMStageRecordHooks::GifObjects {
public:
    Ref<LMObjectView> make(CanvasDocumentHost& canvas, const std::string& data,
        const std::optional<std::string>& webUrl, bool isLarge) const override
    {
        auto gif = decodedGIF(data);
        if (!gif || gif->size().width <= 0 || gif->size().height <= 0)
            return nullptr;
        double share = isLarge ? 0.8 : 0.4;
        auto container = canvas.imgView()->bounds().size;
        double width = share * container.width;
        double height = width * gif->size().height / gif->size().width;
        if (height > share * container.height) {
            height = share * container.height;
            width = height * gif->size().width / gif->size().height;
        }
        auto object = LMGIFObjectView::create({ 0, 0, width + 30, height + 30 });
        object->setDelegate(canvas.objectDelegate());
        object->setEnableMoveRestriction(true);
        object->setGIF(gif, webUrl, false);
        return object;
    }
};

} // namespace

base::HookRegistrations installGifObjectKind(LMDocumentRegistry& registry)
{
    registry.registerObjectKind(std::make_unique<GifObjectKind>());

    base::HookRegistrations registrations;
    registrations.add(registry.stageRecords().install<LMStageRecordHooks::GifObjects>(std::make_shared<GifMaker>()));
    return registrations;
}
