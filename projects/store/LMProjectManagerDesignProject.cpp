/*
 * Turns one picture into a finished design project: a canvas of the picture's size with the
 * picture lying on it as its background. The folder is begun aside, the picture's PNG goes into
 * its data folder, and the JSON document that names that PNG is saved together with a thumbnail.
 * The folder is then renamed in under its final id, which the database entry and the notification
 * use. A project that cannot be begun, saved or renamed in is logged and announced to nobody.
 */
#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectNotifications.h"

namespace {

// The longer side of a design project's thumbnail, in pixels.
constexpr double kThumbnailSide = 500;

// "#RRGGBBAA", each component times 255 and truncated, as the editor writes colours into documents.
std::string hexString(gfx::Color color)
{
    // Clamped first, so a component outside 0 to 1 still gives two hex digits: 0.5 becomes 127,
    // "7F", and 1.2 becomes 255, "FF".
    auto byte = [](double component) { return static_cast<int>(std::clamp(component, 0.0, 1.0) * 255); };
    // Exactly "#", eight hex digits and the closing NUL.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(color.red), byte(color.green), byte(color.blue),
        byte(color.alpha));
    return text;
}

// The canvas size entry the editor keeps for a custom-sized design.
base::Json customCanvasSize(bool allowCustom, double width, double height)
{
    return {
        { "key", "Custom" },
        { "name", "Custom" },
        { "item", { { "Name", "Custom" }, { "Width", width }, { "Height", height }, { "AllowCustom", allowCustom } } },
    };
}

// Scales the picture so that its longer side is kThumbnailSide, smaller pictures upwards too: 1000
// by 2000 gives 250 by 500, 100 by 50 gives 500 by 250. Answers null when the bitmap cannot be
// made, which the caller treats as a project without a thumbnail.
Ref<gfx::Image> drawThumbnail(const gfx::Image& image)
{
    gfx::Size size = image.size();
    gfx::Size thumbnailSize = size.height >= size.width
        ? gfx::Size(kThumbnailSide * size.width / size.height, kThumbnailSide)
        : gfx::Size(kThumbnailSide, kThumbnailSide * size.height / size.width);
    auto bitmap = gfx::BitmapContext::create(thumbnailSize, 1, gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    bitmap.value()->context().drawImage(image, gfx::Rect({ 0, 0 }, thumbnailSize));
    return bitmap.value()->makeImage();
}

} // namespace

void LMProjectManager::createDesignProject(const Ref<gfx::Image>& image, const std::optional<std::string>& title)
{
    if (!image)
        return;
    auto begun = beginNewProject();
    if (!begun.hasValue()) {
        base::log("cannot make a design project: ", begun.error().toString());
        return;
    }
    // The id reserved for the hidden folder. It may still change when the project is renamed in,
    // so it is replaced by publishProject's answer below.
    auto projectId = std::optional(begun.value());
    std::int64_t created = base::Date::now().millisecondsSince1970();
    double w = image->size().width;
    double h = image->size().height;

    // "created" is read from the clock separately and need not equal the id, which may be a later
    // millisecond when the first was taken.
    base::Json document = {
        { "version", "v1" },
        { "mode", "design" },
        { "title", title.value_or("") },
        { "id", *projectId },
        { "webId", "" },
        { "created", created },
        { "createdBy", LMAccountProvider::currentAccountID().value_or("") },
        { "renderer", { { "width", w }, { "height", h } } },
    };
    base::Json stage = {
        { "type", "Container" },
        { "knownObject", "Stage" },
        { "width", w },
        { "height", h },
        { "x", 0 },
        { "y", 0 },
    };
    base::Json backgroundGraphics = {
        { "type", "Graphics" },
        { "width", w },
        { "height", h },
        { "x", 0 },
        { "y", 0 },
        { "lineColor", 0 },
        { "lineWidth", 0 },
        { "fillColor", hexString(gfx::Color::clear()) },
        { "transparent", true },
        { "designItem", customCanvasSize(false, w, h) },
    };
    base::Json backgroundContainer = {
        { "type", "Container" },
        { "knownObject", "BackgroundContainer" },
        { "width", w },
        { "height", h },
        { "x", 0 },
        { "y", 0 },
    };

    // Stored before the document is put together, because the document carries the reference. The
    // text stays empty when the picture cannot be encoded or written.
    std::string dataUrl;
    if (auto png = gfx::encodePng(*image); png.hasValue())
        dataUrl = saveAssetData(*projectId, std::span<const std::uint8_t>(png.value()), "png");

    // Position and anchor belong together: with the anchor at the middle, an 800 by 600 picture is
    // placed at 400, 300 to cover the canvas from corner to corner.
    base::Json picture = {
        { "id", base::Uuid::generate().toString() },
        { "type", "Sprite" },
        { "width", w },
        { "height", h },
        { "x", w / 2 },
        { "y", h / 2 },
        { "rotation", 0 },
        { "alpha", 1 },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "blendMode", 0 },
        { "flipHorizontal", false },
        { "flipVertical", false },
        { "DesignBackground", true },
        { "textureFrame", { { "x", 0 }, { "y", 0 }, { "width", w }, { "height", h }, { "type", 1 } } },
        { "dataUrl", dataUrl },
    };
    // Assembled from the inside out, since each part is moved into its parent: the picture has to
    // be in the container before the container goes into the stage.
    backgroundContainer["children"] = base::Json::array({ std::move(picture) });
    stage["children"] = base::Json::array({ std::move(backgroundGraphics), std::move(backgroundContainer) });
    document["stage"] = std::move(stage);

    Ref<gfx::Image> thumbnail = drawThumbnail(*image);
    // The lists show only projects of the database, so the project is entered there too; the database
    // posts nothing here, as this builder announces the project itself.
    bool saved = saveProject(*projectId, document, thumbnail);
    // Only a project written in full is renamed in. Otherwise the reason the save kept is passed
    // on, or a general one when it kept none.
    auto published = saved ? publishProject(*projectId)
                           : base::Expected<std::string>(m_lastSaveFailure.value_or(
                               base::makeError(base::ErrorCode::Io, "the project could not be written")));
    if (!published.hasValue()) {
        base::log("cannot save a design project: ", published.error().toString());
        // The project is still aside here, so this removes the hidden folder and forgets its id.
        deleteProject(projectId);
        return;
    }
    // From here on the id is the name the folder really has, which the database and the listeners
    // must be given.
    projectId = published.value();
    if (thumbnail)
        LMProjectFolderManager::shared().saveProject(*projectId, thumbnail->size(), false, false);
    base::NotificationCenter::defaultCenter().post(refreshProjectsNotification, *projectId);
}
