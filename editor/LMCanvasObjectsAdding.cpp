/*
 * Turns pictures, SVG data, GIFs, photos and cut-outs into new objects on the canvas, from memory,
 * disk, the app bundle or the network. A picked item is sorted by its type in addGraphicItem and
 * then takes one of three routes: directly to an object, through downloadGraphic for bitmaps, or
 * through addStickerFromURL for SVG stickers. SVG data passes through addSVGData into
 * addGraphicImage, where bitmaps end too. The methods ask admitsNewObject before they build an
 * object, and again when a download arrives, since the canvas may have filled up meanwhile. On the
 * network routes a progress display is up from the request until its completion dismisses it.
 */
#include "editor/LMCanvasObjects.h"

#include <span>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMCanvasContentView.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Session.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"
#include "shell/AppUtils.h"
#include "shell/NotificationNames.h"

namespace {

// Every object is this much wider and higher than its image area (twice the objects' inset).
constexpr double kObjectInsets = 30;
// Stickers and graphics are small; anything past this is not a sticker and is not decoded.
constexpr std::size_t kMaximumGraphicBytes = 32 * 1024 * 1024;

// A view without a copy: it is valid only while the string lives, so each use below passes it
// straight into a call.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

// Only https is fetched: a sticker address from a document or a catalogue must not reach plain http.
std::optional<base::Url> fetchableURL(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    auto url = base::Url::parse(*text);
    if (!url || url->scheme() != "https")
        return std::nullopt;
    return url;
}

// The catalogue's own stickers ship in the app bundle; the image downloader reads only files inside it.
std::optional<base::Url> bundleFileURL(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    auto url = base::Url::parse(*text);
    if (!url || !url->isFileUrl())
        return std::nullopt;
    return url;
}

// The delegate is set before the object joins the canvas, so it can already reach its receiver
// when it is placed.
Ref<LMImageObjectView> makeImageObject(CanvasDocumentHost& canvas, gfx::Rect frame)
{
    auto object = LMImageObjectView::create(frame);
    object->setDelegate(canvas.objectDelegate());
    object->setEnableMoveRestriction(false);
    return object;
}

// Fits the width first and falls back to the height when the result would be taller than the
// container. In 300 by 400 at the small size, a 200 by 100 image becomes 120 by 60; a 100 by 1000
// image would be 120 by 1200, so it becomes 16 by 160. Neither image side may be zero, as both are
// divided by; addGraphicImage turns such pictures away first.
gfx::Size graphicArea(gfx::Size imageSize, gfx::Size container, bool isLarge)
{
    double k = isLarge ? 0.8 : 0.4;
    double w = k * container.width;
    double h = w * imageSize.height / imageSize.width;
    if (h > container.height) {
        h = k * container.height;
        w = h * imageSize.width / imageSize.height;
    }
    return { w, h };
}

} // namespace

void LMCanvasObjects::placeNewObject(const Ref<LMObjectView>& object, gfx::Point center, bool recorded)
{
    // Asks about room itself because it is also called from outside; for addGIFObject and
    // addPhotoObject this repeats a question already answered with yes.
    if (!object || !admitsNewObject())
        return;
    m_canvas.imgView()->addSubview(object);
    object->setCenter(center);
    listNewObject(object, recorded);
    object->showEditingHandles(true);
}

void LMCanvasObjects::observeGraphicPicks()
{
    // A second call keeps the first registration, as two would add each picked graphic twice.
    if (m_graphicObserver)
        return;
    // Weak, so the registration does not keep the canvas alive.
    auto weakCanvas = m_canvas.weakCanvas();
    m_graphicObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::selectedGraphicItemNotification, [weakCanvas](const base::Notification& notification) {
            auto canvas = weakCanvas.lock();
            if (!canvas)
                return;
            auto& objects = canvas->objects();
            // A cast through a pointer gives null on another type instead of throwing, so the
            // kinds can be tried in turn. A bare picture has neither an address nor a shape flag;
            // anything else is left to addGraphicItem.
            if (auto* picked = std::any_cast<Ref<gfx::Image>>(&notification.object)) {
                objects.addGraphicImage(*picked, false, false, std::nullopt);
                return;
            }
            objects.addGraphicItem(notification.object, false);
        });
}

void LMCanvasObjects::addGraphicItem(const std::any& item, bool isLarge)
{
    // The types must match exactly: a recent sticker is tried first, then a JSON object, and any
    // other item is ignored. A recent sticker goes in at the small size whatever isLarge says.
    if (auto* row = std::any_cast<Ref<LMRecentSticker>>(&item)) {
        if (!*row)
            return;
        auto& recent = LMRecentManager::shared();
        const auto& sticker = **row;
        if (sticker.imageType == "svg" && recent.baseURL()) {
            // Prefers the SVG source, which keeps the sticker recolourable. If the file cannot be
            // read, control falls through to the stored picture below.
            if (auto bytes = base::readFile(*recent.baseURL() / sticker.fileName); bytes.hasValue()) {
                addSVGData(bytes.value(), sticker.isBasicShape, false, sticker.url);
                return;
            }
        }
        if (auto picture = recent.loadImage(sticker.fileName, sticker.imageType))
            addGraphicImage(picture, false, sticker.isBasicShape, sticker.url);
        return;
    }
    auto* info = std::any_cast<base::Json>(&item);
    if (!info || !info->is_object())
        return;
    std::optional<std::string> urlText;
    std::optional<base::Url> url;
    if (const auto* value = base::member(*info, "url"); value && value->is_string()) {
        // The address is kept only if it parses, and then in its absolute form, so urlText and url
        // are either both set or both empty.
        url = base::Url::parse(value->get<std::string>());
        if (url)
            urlText = url->absoluteString();
    }
    // Embedded GIF data wins over the address, which is then only passed along with it.
    if (const auto* gif = base::member(*info, "gifData"); gif && gif->is_string()) {
        addGIFObject(gif->get<std::string>(), urlText, isLarge);
        return;
    }
    bool isBasicShape = base::boolOr(*info, "isBasicShape", false);
    // Exactly "svg": other spellings are downloaded as bitmaps.
    if (url && url->pathExtension() == "svg") {
        // Room is asked for before the progress display goes up, because a refusal returns here
        // and nothing would take it down. Once shown, addStickerFromURL dismisses it on each of
        // its routes, including those that add nothing.
        if (!urlText || urlText->empty() || !admitsNewObject())
            return;
        markCanvasEdited(m_canvas);
        LMProgressHUD::show();
        addStickerFromURL(urlText, isBasicShape, isLarge, urlText);
        return;
    }
    downloadGraphic(urlText, isBasicShape, isLarge);
}

Ref<LMImageObjectView> LMCanvasObjects::addGraphicImage(const Ref<gfx::Image>& picture, bool isLarge, bool isBasicShape,
    const std::optional<std::string>& webUrl, std::optional<gfx::Rect> placement)
{
    if (!picture || picture->size().width == 0 || picture->size().height == 0 || !admitsNewObject())
        return nullptr;
    m_canvas.deselectAll();
    auto container = m_canvas.imgView()->bounds().size;
    // A placement fixes both size and centre and skips the fitting; without one the graphic is
    // fitted and centred. The frame adds the insets, so an area of 100 by 50 gets a frame of 130
    // by 80.
    gfx::Size area = placement ? placement->size : graphicArea(picture->size(), container, isLarge);
    auto object = makeImageObject(m_canvas, { 0, 0, area.width + kObjectInsets, area.height + kObjectInsets });
    object->setBasicShape(isBasicShape);
    if (isBasicShape)
        object->setupFillContainer();
    m_canvas.imgView()->addSubview(object);
    object->setImage(picture, webUrl, false);
    gfx::Point center = placement
        ? placement->center()
        : gfx::Point { m_canvas.imgView()->frame().size.width / 2, m_canvas.imgView()->frame().size.height / 2 };
    object->setCenter(center);
    // A large graphic is the one a canvas opens with.
    listNewObject(object, !isLarge);
    object->showEditingHandles(true);
    return object;
}

void LMCanvasObjects::downloadGraphic(const std::optional<std::string>& urlText, bool isBasicShape, bool isLarge)
{
    auto url = fetchableURL(urlText);
    if (!url || !admitsNewObject())
        return;
    markCanvasEdited(m_canvas);
    LMProgressHUD::show();
    auto request = net::Request::get(url->absoluteString());
    // Bounds the answer before it is decoded, as the address may lead to a file of any size.
    request.maximumResponseBytes = kMaximumGraphicBytes;
    // The download keeps the canvas until it has run: a graphic picked just before leaving still lands.
    auto self = m_canvas.sharedCanvas();
    // Copied into the callbacks, which run after this method and its url are gone.
    std::string text = url->absoluteString();
    net::Session::shared().send(request, [self, text, isBasicShape, isLarge](base::Expected<net::Response> answer) {
        shell::AppUtils::completeOnMain(
            answer, [self, text, isBasicShape, isLarge](bool, std::optional<std::string> data) {
                // Comes before the checks, so a failed or undecodable download clears the progress
                // display as well.
                LMProgressHUD::dismiss();
                if (!data)
                    return;
                auto decoded = gfx::decodeImageKeepingSource(bytesOf(*data));
                // Bytes that do not decode add no object and do not enter the recent stickers.
                if (!decoded.hasValue())
                    return;
                self->objects().addGraphicImage(decoded.value(), isLarge, isBasicShape, text);
                LMRecentManager::shared().addRecentSticker(bytesOf(*data), text, isBasicShape);
            });
    });
}

void LMCanvasObjects::addStickerFromURL(const std::optional<std::string>& urlText, bool isBasicShape, bool isLarge,
    const std::optional<std::string>& recentUrl)
{
    // Tries https first, then a bundle file, and gives up on any other address. For https the disk
    // cache is asked before the network.
    auto url = fetchableURL(urlText);
    if (!url) {
        if (auto local = bundleFileURL(urlText)) {
            // The progress display stays up here, as the bundle load dismisses it when its data
            // arrives.
            addBundleSticker(local->absoluteString(), isBasicShape, isLarge, recentUrl);
            return;
        }
        LMProgressHUD::dismiss();
        return;
    }
    auto key = kit::ImageCache::cacheKey(url->absoluteString());
    // A cached sticker is added within this call and needs no request, but it is still noted as
    // recently used.
    if (auto cached = kit::ImageCache::shared().diskData(key)) {
        addSVGData(*cached, isBasicShape, isLarge, recentUrl);
        LMRecentManager::shared().addRecentSticker(bytesOf(*cached), recentUrl, isBasicShape);
        LMProgressHUD::dismiss();
        return;
    }
    // Weak, unlike in downloadGraphic: if the canvas closes first, the sticker is not placed, yet
    // its bytes still reach the cache and the recent stickers.
    auto weakSelf = m_canvas.weakCanvas();
    auto request = net::Request::get(url->absoluteString());
    request.maximumResponseBytes = kMaximumGraphicBytes;
    net::Session::shared().send(
        request, [weakSelf, key, recentUrl, isBasicShape, isLarge](base::Expected<net::Response> answer) {
            shell::AppUtils::completeOnMain(
                answer, [weakSelf, key, recentUrl, isBasicShape, isLarge](bool, std::optional<std::string> data) {
                    if (data) {
                        (void)kit::ImageCache::shared().storeDataToDisk(*data, key);
                        if (auto self = weakSelf.lock())
                            self->objects().addSVGData(*data, isBasicShape, isLarge, recentUrl);
                        LMRecentManager::shared().addRecentSticker(bytesOf(*data), recentUrl, isBasicShape);
                    }
                    LMProgressHUD::dismiss();
                });
        });
}

void LMCanvasObjects::addBundleSticker(
    const std::string& url, bool isBasicShape, bool isLarge, const std::optional<std::string>& recentUrl)
{
    auto weakSelf = m_canvas.weakCanvas();
    kit::ImageDownloader::shared().loadImageData(
        url, [weakSelf, recentUrl, isBasicShape, isLarge](base::Expected<std::string> data, const std::string&) {
            // The size is checked by hand because no request with a response limit is made on this
            // route. Data of exactly the limit passes; larger data is dropped and only the
            // progress display is cleared.
            if (data.hasValue() && data.value().size() <= kMaximumGraphicBytes) {
                if (auto self = weakSelf.lock())
                    self->objects().addSVGData(data.value(), isBasicShape, isLarge, recentUrl);
                LMRecentManager::shared().addRecentSticker(bytesOf(data.value()), recentUrl, isBasicShape);
            }
            LMProgressHUD::dismiss();
        });
}

void LMCanvasObjects::addSVGData(
    const std::string& data, bool isBasicShape, bool isLarge, const std::optional<std::string>& webUrl)
{
    if (data.empty())
        return;
    if (!admitsNewObject())
        return;
    // The canvas shows a picture drawn from the SVG. If none can be made, the method returns
    // before the canvas is marked edited.
    auto picture = shell::AppUtils::imageFromSVGData(data);
    if (!picture)
        return;
    markCanvasEdited(m_canvas);
    // The SVG colour screen recolours the sticker from its source bytes.
    if (auto added = addGraphicImage(picture, isLarge, isBasicShape, webUrl))
        added->svgData = data;
}

void LMCanvasObjects::addGIFObject(const std::string& data, const std::optional<std::string>& webUrl, bool isLarge)
{
    const auto& stage = LMDocumentRegistry::shared().stageRecords();
    // GIF objects are made by a registered maker, so its presence is tested before gifObjects() is
    // dereferenced below.
    if (!stage.makesGifObjects() || !admitsNewObject())
        return;
    // Made before the selection is cleared, so data that yields no object leaves the selection as
    // it was.
    auto object = stage.gifObjects()->make(m_canvas, data, webUrl, isLarge);
    if (!object)
        return;
    m_canvas.deselectAll();
    placeNewObject(
        object, { m_canvas.imgView()->frame().size.width / 2, m_canvas.imgView()->frame().size.height / 2 }, !isLarge);
}

void LMCanvasObjects::addPhotoObject(const Ref<gfx::Image>& picture, const std::optional<std::string>& webUrl)
{
    if (!picture || !admitsNewObject())
        return;
    m_canvas.deselectAll();
    double w = m_canvas.imgView()->frame().size.width / 2;
    // Shows the photo at half the canvas width with its proportions kept. On a canvas 400 wide, a
    // 1600 by 1200 photo gets w 200, ratio 8 and h 150, hence a frame of 230 by 180. A ratio of 0
    // stands for a canvas or a photo without width, and the return keeps it out of the division
    // below.
    double ratio = w == 0 ? 0 : picture->size().width / w;
    if (ratio == 0)
        return;
    double h = picture->size().height / ratio;
    auto object = makeImageObject(m_canvas, { 0, 0, w + kObjectInsets, h + kObjectInsets });
    object->setImage(picture, webUrl, false);
    placeNewObject(object, { m_canvas.imgView()->frame().size.width / 2, m_canvas.imgView()->frame().size.height / 2 });
}

void LMCanvasObjects::placeCutoutImage(const Ref<gfx::Image>& cutout, bool large, bool select)
{
    if (!cutout || cutout->size().width == 0 || cutout->size().height == 0 || !admitsNewObject())
        return;
    m_canvas.deselectAll();
    // The same fitting as graphicArea. A large 300 by 600 cut-out in 300 by 400 would be 240 by
    // 480, which is too high, so it becomes 160 by 320 in a frame of 190 by 350.
    double f = large ? 0.8 : 0.4;
    auto container = m_canvas.imgView()->bounds().size;
    double width = f * container.width;
    double height = width * cutout->size().height / cutout->size().width;
    if (height > container.height) {
        height = f * container.height;
        width = height * cutout->size().width / cutout->size().height;
    }
    auto object = makeImageObject(m_canvas, { 0, 0, width + kObjectInsets, height + kObjectInsets });
    object->setImage(cutout, std::nullopt, false);
    object->setCenter({ container.width / 2, container.height / 2 });
    m_canvas.imgView()->addSubview(object);
    // An unselected cut-out is the one a canvas opens with.
    listNewObject(object, select);
    // Without selection the object is listed with no handles and no undo step.
    if (select)
        object->showEditingHandles(true);
}
