/*
 * Reads and records the recent stickers, images and projects as rows of three SQLite tables, with
 * their bytes in files that the rows name. Adding first tries to renew the time of a row already
 * there; only when none matches is a file written and then a row inserted. Deleting goes row
 * first, file second. When an add fails because another process holds the database, its arguments
 * are packed into a closure that calls the same public method again later. Listing sorts by
 * created_at, the column a renewal updates, which is how an item used again comes first.
 */
#include "projects/store/LMRecentManager.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/store/Database.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/LMRecentSticker.h"
#include "projects/store/StoreValues.h"

namespace {

constexpr std::string_view kDefaultExtension = "png";
// Counted without the dot: "jpeg2000" with its 8 characters passes, a ninth character makes the
// file a "png".
constexpr size_t kMaximumExtensionLength = 8;

// The extension a downloaded item's file gets from its address. The address is outside input, so only a
// short run of letters and digits is taken, in lower case so "SVG" and "svg" mean the same; anything else
// is stored as "png".
std::string recentFileExtension(const std::optional<std::string>& url)
{
    if (!url)
        return std::string(kDefaultExtension);
    auto parsed = base::Url::parse(*url);
    if (!parsed)
        return std::string(kDefaultExtension);
    std::string ext = parsed->pathExtension();
    // The length is tested before the characters, and the lambda takes unsigned char because
    // std::isalnum is undefined for negative values, which a plain char holding a non-ASCII byte
    // can be. An address ending in "cat.SVG" gives "svg"; one without an extension gives "png".
    bool usable = !ext.empty() && ext.size() <= kMaximumExtensionLength
        && std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c); });
    if (!usable)
        return std::string(kDefaultExtension);
    return base::asciiLowercased(ext);
}

// The table name is joined into the text because SQL cannot bind an identifier, so it must come
// from this code, as the literals passed here do, and never from outside input. The limit is bound
// as ?1 and must be matched by limitValues.
std::string recentQuery(std::string_view table, std::optional<std::int64_t> limit)
{
    std::string sql = "SELECT * FROM \"" + std::string(table) + "\" ORDER BY \"created_at\" DESC";
    if (limit)
        sql += " LIMIT ?1";
    return sql;
}

// The counterpart of recentQuery: one value exactly when the statement has its ?1, none otherwise.
// A limit of 20 gives "LIMIT ?1" with { 20 }; without a limit both the clause and the value are
// left out.
std::vector<store::Value> limitValues(std::optional<std::int64_t> limit)
{
    if (!limit)
        return {};
    return { *limit };
}

// Shared by the three lists: reads the columns that all the tables have, then lets fill read the
// kind's own. A missing connection and a failed query both give an empty list, so a caller cannot
// tell them from a table without rows.
template<typename Record, typename Fill>
std::vector<Ref<Record>> readRecords(
    store::Database* database, std::string_view table, std::optional<std::int64_t> limit, const Fill& fill)
{
    std::vector<Ref<Record>> records;
    if (!database)
        return records;
    auto rows = database->query(recentQuery(table, limit), limitValues(limit));
    if (!rows.hasValue())
        return records;
    records.reserve(rows.value().size());
    for (const auto& row : rows.value()) {
        auto record = base::makeRef<Record>();
        // This id is what deleteRow later matches, so a record has to keep it unchanged to remain
        // deletable.
        record->id = row.value("id").asInt64().value_or(0);
        record->createdAt = row.value("created_at").asInt64().value_or(0);
        fill(*record, row);
        records.push_back(std::move(record));
    }
    return records;
}

// For columns whose record field is a plain string: a value that does not read as text becomes an
// empty string.
std::string textOf(const store::Row& row, std::string_view column)
{
    return row.value(column).asText().value_or("");
}

} // namespace

std::vector<Ref<LMRecentSticker>> LMRecentManager::getRecentStickers(std::optional<std::int64_t> limit)
{
    return readRecords<LMRecentSticker>(
        m_dbConnection.get(), "stickers", limit, [](LMRecentSticker& sticker, const store::Row& row) {
            // Kept optional, unlike the other text columns, since an item can be recorded without
            // an address.
            sticker.url = row.value("url").asText();
            sticker.fileName = textOf(row, "file_name");
            sticker.imageType = textOf(row, "image_type");
            sticker.isBasicShape = row.value("is_basic_shape").asBool().value_or(false);
        });
}

std::vector<Ref<LMRecentImage>> LMRecentManager::getRecentImages(std::optional<std::int64_t> limit)
{
    return readRecords<LMRecentImage>(
        m_dbConnection.get(), "images", limit, [](LMRecentImage& image, const store::Row& row) {
            image.url = row.value("url").asText();
            image.fileName = textOf(row, "file_name");
            image.thumbWidth = row.value("thumb_width").asInt64().value_or(1);
            image.thumbHeight = row.value("thumb_height").asInt64().value_or(1);
        });
}

std::vector<Ref<LMRecentProject>> LMRecentManager::getRecentProjects(std::optional<std::int64_t> limit)
{
    return readRecords<LMRecentProject>(
        m_dbConnection.get(), "projects", limit, [](LMRecentProject& project, const store::Row& row) {
            project.projectId = textOf(row, "project_id");
            project.fileName = textOf(row, "file_name");
            project.thumbnail = textOf(row, "thumbnail");
            // Only a size that does not read as an integer falls back to 1, the record's own
            // default; a stored 0 stays 0.
            project.thumbWidth = row.value("thumb_width").asInt64().value_or(1);
            project.thumbHeight = row.value("thumb_height").asInt64().value_or(1);
            project.isEmoji = row.value("is_emoji").asBool().value_or(false);
            project.isLocal = row.value("is_local").asBool().value_or(false);
        });
}

// Tries the renewal, then the file, then the row, and leaves at the first step that settles the
// matter. insert runs during this call only, so it may refer to the caller's locals; again can be
// kept until long after the call and must own all it uses.
void LMRecentManager::addRecentAsset(std::string_view table, const char* notificationName,
    std::optional<std::span<const std::uint8_t>> data, const std::optional<std::string>& url,
    const std::function<base::Expected<int>(const std::string& fileName, const std::string& ext, std::int64_t now)>&
        insert,
    std::function<void()> again)
{
    // Moves again away, so it may run once per call; each use below is followed at once by a
    // return. A failure with the file not held drops the item.
    auto deferIfHeld = [&] {
        if (isHeld())
            deferWrite(std::move(again));
    };
    if (!m_dbConnection)
        return deferIfHeld();
    std::int64_t now = base::Date::now().wholeSecondsSince1970();
    // Without an address there is nothing to recognise the item by, so each such call goes on to
    // store a new file and row.
    if (url && !url->empty()) {
        auto renewed = m_dbConnection->run(
            "UPDATE \"" + std::string(table) + "\" SET \"created_at\" = ?1 WHERE \"url\" = ?2", { now, *url });
        if (!renewed.hasValue())
            return deferIfHeld();
        // run gives the number of rows changed. For an address recorded at time 100 and added
        // again at 250, the row's created_at becomes 250 and the count is 1, so the data is not
        // looked at and no second file is written. A count of 0 means the address is new.
        if (renewed.value() > 0) {
            base::NotificationCenter::defaultCenter().post(notificationName);
            return;
        }
    }
    std::string ext = recentFileExtension(url);
    // The file is written before the row so that no row can name a file that was never stored.
    // Missing data or a failed write ends here and is not tried again, as the held database is not
    // the cause.
    auto fileName = saveFile(data, ext);
    if (!fileName)
        return;
    if (!insert(*fileName, ext, now).hasValue()) {
        // No row names the file: it would only take room.
        deleteFile(*fileName);
        // The file just removed is no loss to the retry: again starts from its own copy of the
        // bytes and saves them under a new name.
        return deferIfHeld();
    }
    if (m_dbConnection->lastInsertRowId() >= 1)
        base::NotificationCenter::defaultCenter().post(notificationName);
}

namespace {

// A span does not own its bytes, and the caller's buffer may be gone when a deferred write runs,
// so the closure keeps this copy. Absent data stays absent rather than turning into an empty
// vector.
std::optional<std::vector<std::uint8_t>> copyOf(std::optional<std::span<const std::uint8_t>> data)
{
    if (!data)
        return std::nullopt;
    return std::vector<std::uint8_t>(data->begin(), data->end());
}

// The span points into the vector passed in, so it is valid only while that vector lives; in the
// deferred closures the captured bytes outlive the call they are handed to.
std::optional<std::span<const std::uint8_t>> spanOf(const std::optional<std::vector<std::uint8_t>>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::span<const std::uint8_t>(*bytes);
}

} // namespace

void LMRecentManager::addRecentSticker(
    std::optional<std::span<const std::uint8_t>> data, const std::optional<std::string>& url, bool isBasicShape)
{
    // The first lambda captures by reference because it runs before addRecentAsset returns, the
    // second by value because it may run later. The second is built before the call, so the bytes
    // are copied even when nothing is deferred.
    addRecentAsset(
        "stickers", refreshRecentStickersNotification, data, url,
        [&](const std::string& fileName, const std::string& ext, std::int64_t now) {
            // The connection needs no test here: addRecentAsset calls insert only after finding
            // one. The extension goes into image_type, from which loadImage can tell an SVG
            // sticker.
            return m_dbConnection->run(R"(INSERT INTO "stickers"
                ("url", "file_name", "image_type", "is_basic_shape", "created_at") VALUES (?1, ?2, ?3, ?4, ?5))",
                { url, fileName, ext, isBasicShape, now });
        },
        [this, bytes = copyOf(data), url, isBasicShape] { addRecentSticker(spanOf(bytes), url, isBasicShape); });
}

void LMRecentManager::addRecentImage(std::optional<std::span<const std::uint8_t>> data,
    const std::optional<std::string>& url, double width, double height)
{
    addRecentAsset(
        "images", refreshRecentImagesNotification, data, url,
        [&](const std::string& fileName, const std::string&, std::int64_t now) {
            // The sizes arrive as doubles but are stored whole, since getRecentImages reads these
            // columns as integers. The extension is not used because this table has no column for
            // it.
            return m_dbConnection->run(R"(INSERT INTO "images"
                ("url", "file_name", "thumb_width", "thumb_height", "created_at") VALUES (?1, ?2, ?3, ?4, ?5))",
                { url, fileName, wholeNumber(width), wholeNumber(height), now });
        },
        [this, bytes = copyOf(data), url, width, height] { addRecentImage(spanOf(bytes), url, width, height); });
}

// Settles the cheap cases first: a project already listed, then a held file. Only a project that
// needs a new row reaches the decoding and saveRecentProject.
void LMRecentManager::addRecentProject(
    const std::string& projectId, std::optional<gfx::Size> thumbnailPixels, std::optional<std::int64_t> editedAt)
{
    auto thumbnail = LMProjectManager::shared().thumbnailURL(projectId);
    if (!thumbnail || thumbnail->empty())
        return;
    // A project listed already only moves to the front (or, for an edit of before, keeps its place): its thumbnail
    // is decoded (for its size) for a new row alone, not on every save.
    bool held = !m_dbConnection && isHeld();
    if (m_dbConnection) {
        base::Expected<int> listed = 0;
        if (editedAt) {
            // With editedAt the row is only looked for, not changed. A project listed at time 900
            // and passed with editedAt 500 keeps 900; one not listed yet gets a new row at 500.
            // Both branches leave a row count in listed, so the test below serves either.
            auto rows = m_dbConnection->query(R"(SELECT 1 FROM "projects" WHERE "project_id" = ?1)", { projectId });
            listed
                = rows.hasValue() ? base::Expected<int>(int(rows.value().size())) : base::Expected<int>(rows.error());
        } else {
            listed = m_dbConnection->run(R"(UPDATE "projects" SET "created_at" = ?1 WHERE "project_id" = ?2)",
                { base::Date::now().wholeSecondsSince1970(), projectId });
        }
        if (listed.hasValue() && listed.value() > 0) {
            // With editedAt nothing was changed, so there is nothing for the screens to reload.
            if (!editedAt)
                base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
            return;
        }
        // A statement that ran but matched no row is not a failure: held stays false and the
        // project goes on to get its row.
        held = !listed.hasValue() && isHeld();
    }
    if (held) {
        // Deferred before any decoding. The retry goes through this whole method again, so it
        // looks up the thumbnail anew and notices a row added in the meantime.
        deferWrite(
            [this, projectId, thumbnailPixels, editedAt] { addRecentProject(projectId, thumbnailPixels, editedAt); });
        return;
    }
    if (!thumbnailPixels) {
        auto image = gfx::decodeImageFile(*thumbnail);
        if (!image.hasValue())
            return;
        thumbnailPixels = image.value()->size();
    }
    gfx::Size size = *thumbnailPixels;
    // Recorded as local, not an emoji and without data, so no document copy is written and
    // file_name stays empty: the project is opened from its own folder.
    saveRecentProject(projectId, std::nullopt, thumbnail->string(), size.width, size.height, false, true, editedAt);
}

// Callable on its own as well as from addRecentProject, hence its own renewal step. Unlike there,
// a given editedAt is written into a row that exists already, which may move it back in the list.
void LMRecentManager::saveRecentProject(const std::string& projectId, std::optional<std::span<const std::uint8_t>> data,
    const std::string& thumbnail, double width, double height, bool isEmoji, bool isLocal,
    std::optional<std::int64_t> editedAt)
{
    // Copies the bytes only once the file is known to be held, so an ordinary save makes no copy.
    // editedAt goes along as given: when it is empty, the retry takes the time at which it runs.
    auto deferIfHeld = [&] {
        if (!isHeld())
            return;
        deferWrite([this, projectId, bytes = copyOf(data), thumbnail, width, height, isEmoji, isLocal, editedAt] {
            saveRecentProject(projectId, spanOf(bytes), thumbnail, width, height, isEmoji, isLocal, editedAt);
        });
    };
    if (!m_dbConnection)
        return deferIfHeld();
    std::int64_t now = editedAt.value_or(base::Date::now().wholeSecondsSince1970());
    // An empty id identifies no project, so it skips the renewal and gets a row of its own each
    // time.
    if (!projectId.empty()) {
        auto renewed = m_dbConnection->run(
            R"(UPDATE "projects" SET "created_at" = ?1 WHERE "project_id" = ?2)", { now, projectId });
        if (!renewed.hasValue())
            return deferIfHeld();
        if (renewed.value() > 0) {
            base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
            return;
        }
    }
    std::string fileName;
    // Without data the name stays empty, which marks a row that has no document copy. If the copy
    // cannot be saved, no row is added, as it would name nothing to open.
    if (data) {
        auto saved = saveFile(data, "json");
        if (!saved)
            return;
        fileName = std::move(*saved);
    }
    // A web thumbnail is fetched whenever the row is shown; plain http would let anyone on the way swap it.
    std::string storedThumbnail = isLocal || thumbnail.starts_with("https://") ? thumbnail : std::string();
    // A thumbnail that was not accepted is stored as an empty string; the project is still
    // recorded.
    auto inserted = m_dbConnection->run(R"(INSERT INTO "projects"
        ("project_id", "file_name", "thumbnail", "thumb_width", "thumb_height", "is_emoji", "is_local", "created_at")
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
        { projectId, fileName, storedThumbnail, wholeNumber(width), wholeNumber(height), isEmoji, isLocal, now });
    if (!inserted.hasValue()) {
        // The name is empty when there was no data, and deleteFile counts that as already gone.
        deleteFile(fileName);
        return deferIfHeld();
    }
    if (m_dbConnection->lastInsertRowId() >= 1)
        base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
}

// True means that the statement ran, even if no row matched. Rows of the same id that are not
// local stay.
bool LMRecentManager::deleteRecentProjects(const std::string& projectId)
{
    if (!m_dbConnection)
        return false;
    return m_dbConnection->run(R"(DELETE FROM "projects" WHERE "project_id" = ?1 AND "is_local" = 1)", { projectId })
        .hasValue();
}

// Takes the row away before the file: in the other order, a failed statement would leave a row
// naming a file that is gone. A deletion is not deferred; with the database held it returns false
// and both row and file stay.
bool LMRecentManager::deleteRow(
    std::string_view table, std::int64_t rowId, const std::string& fileName, bool notify, const char* notificationName)
{
    if (!m_dbConnection)
        return false;
    if (!m_dbConnection->run("DELETE FROM \"" + std::string(table) + "\" WHERE \"id\" = ?1", { rowId }).hasValue())
        return false;
    // The result is not passed on: once the row is gone the item is off the list, whether or not
    // its file could be removed.
    deleteFile(fileName);
    if (notify)
        base::NotificationCenter::defaultCenter().post(notificationName);
    return true;
}

bool LMRecentManager::deleteRecentProject(const LMRecentProject& project, bool notify)
{
    // Matches the row's own id rather than the project id, so it removes this one entry, local or
    // not, together with its document copy.
    return deleteRow("projects", project.id, project.fileName, notify, refreshRecentProjectsNotification);
}

bool LMRecentManager::deleteRecentSticker(const LMRecentSticker& sticker, bool notify)
{
    return deleteRow("stickers", sticker.id, sticker.fileName, notify, refreshRecentStickersNotification);
}

bool LMRecentManager::deleteRecentImage(const LMRecentImage& image, bool notify)
{
    return deleteRow("images", image.id, image.fileName, notify, refreshRecentImagesNotification);
}
