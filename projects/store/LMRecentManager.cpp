/*
 * Keeps the recent projects, stickers and images in one database, and the files that go with them
 * in a folder beside it. Opening ends in a usable connection, or in no connection and a timer that
 * tries again. Writes handed to deferWrite wait in a queue, which the same timer runs in
 * retryStore once a connection exists. checkFile replaces a connection whose file was changed
 * underneath it. File names taken from rows pass through fileInFolder before anything is read or
 * deleted.
 */
#include "projects/store/LMRecentManager.h"

#include "platform/base/Date.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/store/Database.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/StoreFile.h"
#include "projects/store/StoreNotices.h"

namespace {

// Recent files are downloads; these bounds keep a huge or hostile file from exhausting memory when a row
// shows it.
constexpr size_t kMaximumFileBytes = 64 * 1024 * 1024;
// 4096 * 4096 is 16,777,216 pixels. The byte limit alone would not do for SVG, since a few bytes
// of text can ask for an enormous picture.
constexpr std::int64_t kMaximumSvgPixels = 4096 * 4096;

// IF NOT EXISTS leaves a table that is already there as it is, so a column added here does not
// reach existing files. created_at has no default: an insert must supply it.
constexpr std::string_view kCreateProjectsTable = R"(CREATE TABLE IF NOT EXISTS "projects" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    "project_id" TEXT NOT NULL,
    "file_name" TEXT NOT NULL DEFAULT '',
    "thumbnail" TEXT NOT NULL DEFAULT '',
    "thumb_width" INTEGER NOT NULL DEFAULT 1,
    "thumb_height" INTEGER NOT NULL DEFAULT 1,
    "is_emoji" INTEGER NOT NULL DEFAULT 0,
    "is_local" INTEGER NOT NULL DEFAULT 0,
    "created_at" INTEGER NOT NULL))";

constexpr std::string_view kCreateStickersTable = R"(CREATE TABLE IF NOT EXISTS "stickers" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    "url" TEXT,
    "file_name" TEXT NOT NULL DEFAULT '',
    "image_type" TEXT NOT NULL DEFAULT 'png',
    "is_basic_shape" INTEGER NOT NULL DEFAULT 0,
    "created_at" INTEGER NOT NULL))";

constexpr std::string_view kCreateImagesTable = R"(CREATE TABLE IF NOT EXISTS "images" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    "url" TEXT,
    "file_name" TEXT NOT NULL DEFAULT '',
    "thumb_width" INTEGER NOT NULL DEFAULT 1,
    "thumb_height" INTEGER NOT NULL DEFAULT 1,
    "created_at" INTEGER NOT NULL))";

constexpr std::string_view kSchema[] = { kCreateProjectsTable, kCreateStickersTable, kCreateImagesTable };
// The tables whose rows are salvaged from a damaged file. A table added to kSchema must be named
// here too, or its rows are left behind.
constexpr std::string_view kTables[] = { "projects", "stickers", "images" };

// The instance made last, for the checks that must not make one.
std::weak_ptr<LMRecentManager>& inUse()
{
    // Weak, so this record does not keep a manager alive; once the last owner lets go, lock()
    // gives null and the check does nothing.
    static std::weak_ptr<LMRecentManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<LMRecentManager> LMRecentManager::makeShared()
{
    std::shared_ptr<LMRecentManager> manager(new LMRecentManager);
    inUse() = manager;
    manager->createFolder();
    manager->openDatabase();
    return manager;
}

LMRecentManager::LMRecentManager() = default;
LMRecentManager::~LMRecentManager() = default;

void LMRecentManager::createFolder()
{
    std::filesystem::path folder = base::Paths::documents() / kRecentPath;
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored))
        std::filesystem::create_directories(folder, ignored);
    m_baseURL = folder;
}

void LMRecentManager::openDatabase()
{
    openDatabaseWaiting(store_file::kBusyWaitMilliseconds);
}

// Ends in one of three ways: held by another process, not usable, or open. The first two schedule
// a retry and leave no connection, so callers must test m_dbConnection afterwards. The callers
// here arrive without a connection.
void LMRecentManager::openDatabaseWaiting(int busyWaitMilliseconds)
{
    auto file = base::Paths::documents() / kDatabaseFile;
    // Failures are printed by the database layer.
    auto opened = store_file::open(file, kSchema, busyWaitMilliseconds);
    // Told before the outcome is looked at, so a sidecar that was set aside is reported even when
    // the open then fails.
    for (auto& sidecar : opened.sidecarsSetAside) {
        store_notices::post({ .store = StoreNotice::Store::RecentItems,
            .kind = StoreNotice::Kind::SidecarSetAside,
            .unfit = sidecar.reason,
            .setAsideAs = std::move(sidecar.keptAs) });
    }
    m_heldAtOpen = opened.busy;
    if (opened.busy) {
        base::log(
            "the recent-items database is held by another process; trying again in ", store_file::kRetrySeconds, " s");
        scheduleRetry();
        return;
    }
    if (!opened.hasSchema) {
        base::log("the recent-items database cannot be opened (", opened.failure, "); trying again in ",
            store_file::kRetrySeconds, " s");
        m_dbConnection.reset();
        // The exchange lets the notice out on the first failure only. Later retries that fail stay
        // quiet until an open succeeds and clears the flag.
        if (!std::exchange(m_failureTold, true))
            store_notices::post({ .store = StoreNotice::Store::RecentItems,
                .kind = StoreNotice::Kind::CannotOpen,
                .storeFile = file,
                .failure = opened.failure });
        scheduleRetry();
        return;
    }
    m_failureTold = false;
    m_dbConnection = std::move(opened.database);
    m_openedFile = opened.identity;
    if (!opened.setAside)
        return;
    StoreNotice notice { .store = StoreNotice::Store::RecentItems,
        .kind = StoreNotice::Kind::SetAside,
        .unfit = opened.setAsideReason,
        .setAsideAs = *opened.setAside };
    // The salvaged rows go into the new database, so this has to follow the move into
    // m_dbConnection, and it precedes the post so that the notice carries the result.
    if (opened.setAsideReason == store_file::Unfit::Damaged)
        notice.rowsSaved = store_file::salvageRows(*opened.setAside, *m_dbConnection, kTables);
    store_notices::post(std::move(notice));
}

void LMRecentManager::checkFileIfOpen()
{
    if (auto manager = inUse().lock())
        manager->checkFile();
}

void LMRecentManager::checkFile()
{
    // With a retry pending the file is left to retryStore; without a connection or a recorded
    // identity there is nothing to compare.
    if (!m_dbConnection || !m_openedFile || m_retryTimer.isActive())
        return;
    if (store_file::stillServes(base::Paths::documents() / kDatabaseFile, *m_openedFile))
        return;
    base::log("the recent-items database changed under the app; opening it again");
    // What is there now is kept as found: this connection's close must not fold its log into it.
    m_dbConnection->keepLogOnClose();
    m_dbConnection.reset();
    m_openedFile.reset();
    openDatabase();
    // Posted even if the reopening failed: hasRows then answers false. When a later retry opens
    // the file, retryStore posts them again.
    for (auto name :
        { refreshRecentProjectsNotification, refreshRecentStickersNotification, refreshRecentImagesNotification })
        base::NotificationCenter::defaultCenter().post(name);
}

bool LMRecentManager::isHeld() const
{
    // With a connection its last fault decides; without one, the outcome of the latest attempt to
    // open.
    return m_dbConnection ? m_dbConnection->lastFault() == store::Fault::Busy : m_heldAtOpen;
}

void LMRecentManager::deferWrite(std::function<void()> write)
{
    m_deferredWrites.push_back(std::move(write));
    // Waited for once: until the retry finds the file free, every statement would stall the main thread again.
    if (m_dbConnection)
        m_dbConnection->setBusyTimeout(0);
    scheduleRetry();
}

void LMRecentManager::scheduleRetry()
{
    if (!m_retryTimer.isActive())
        m_retryTimer.start(store_file::kRetrySeconds, base::Timer::Repeats::No, [this] { retryStore(); });
}

void LMRecentManager::retryStore()
{
    bool opened = false;
    if (!m_dbConnection) {
        // A file still held fails at once rather than stall the main thread at every try.
        openDatabaseWaiting(0);
        // The failed open has already scheduled the next try, and the deferred writes stay queued
        // for it.
        if (!m_dbConnection)
            return;
        opened = true;
    }
    // Zero also for a connection just opened, so a queue of writes cannot wait out the full time
    // one after another.
    m_dbConnection->setBusyTimeout(0);
    // A write that finds the file held again defers itself once more, after the ones still waiting.
    auto writes = std::exchange(m_deferredWrites, {});
    // The queue was emptied first because a write may call deferWrite, which appends to
    // m_deferredWrites; looping over that vector itself would break the iteration. With A and B
    // waiting, if only A is held again, B runs now and A at the next retry.
    for (auto& write : writes)
        write();
    // If something was deferred again the timeout stays at zero until a later retry gets through
    // the whole queue.
    if (m_deferredWrites.empty())
        m_dbConnection->setBusyTimeout(store_file::kBusyWaitMilliseconds);
    // Posted after the deferred writes, so listeners that query at once also see the rows those
    // writes added.
    if (opened) {
        for (auto name :
            { refreshRecentProjectsNotification, refreshRecentStickersNotification, refreshRecentImagesNotification })
            base::NotificationCenter::defaultCenter().post(name);
    }
}

std::optional<std::filesystem::path> LMRecentManager::fileInFolder(std::string_view fileName) const
{
    if (!m_baseURL || fileName.empty())
        return std::nullopt;
    // Names come from rows of a file anyone could edit; none may reach outside the folder.
    return base::Paths::resolveInside(*m_baseURL, fileName);
}

std::optional<std::string> LMRecentManager::saveFile(
    std::optional<std::span<const std::uint8_t>> data, std::string_view ext)
{
    if (!data || !m_baseURL)
        return std::nullopt;
    // Two items saved within one millisecond must not share a file, or the first row would show the second
    // item's picture.
    std::string name;
    std::error_code error;
    // Counts up from the current time until the name is free: if 1000.png exists, 1001.png is
    // tried. The extension is part of the test, so 1000.jpg does not block 1000.png.
    // symlink_status makes a dangling link count as taken.
    for (std::int64_t stem = base::Date::now().millisecondsSince1970();; ++stem) {
        name = std::to_string(stem) + "." + std::string(ext);
        if (!std::filesystem::exists(std::filesystem::symlink_status(*m_baseURL / name, error)))
            break;
    }
    auto written = base::writeFile(
        *m_baseURL / name, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!written.hasValue()) {
        base::log(written.error().toString());
        return std::nullopt;
    }
    return name;
}

// True means no file is left to remove: an empty name or a file already gone counts as success. A
// name that fileInFolder refuses gives false.
bool LMRecentManager::deleteFile(const std::string& fileName)
{
    if (fileName.empty())
        return true;
    auto file = fileInFolder(fileName);
    if (!file)
        return false;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*file, error)))
        return true;
    std::filesystem::remove(*file, error);
    return !error;
}

Ref<gfx::Image> LMRecentManager::loadImage(
    const std::optional<std::string>& fileName, const std::optional<std::string>& imageType) const
{
    if (!fileName)
        return nullptr;
    auto file = fileInFolder(*fileName);
    if (!file)
        return nullptr;
    auto bytes = base::readFile(*file, kMaximumFileBytes);
    if (!bytes.hasValue())
        return nullptr;
    std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
    // Either sign is enough, in any letter case: "A.SVG" is rendered as SVG without a type, and so
    // is "a.png" with the type "svg".
    bool isSvg = base::lowercased(*fileName).ends_with(".svg") || (imageType && base::lowercased(*imageType) == "svg");
    auto image = isSvg ? gfx::renderSvg(data, gfx::Size(0, 0), kMaximumSvgPixels) : gfx::decodeImage(data);
    return image.hasValue() ? image.value() : nullptr;
}

std::optional<base::Json> LMRecentManager::loadJSON(const std::optional<std::string>& fileName) const
{
    if (!fileName)
        return std::nullopt;
    auto file = fileInFolder(*fileName);
    if (!file)
        return std::nullopt;
    auto bytes = base::readFile(*file, kMaximumFileBytes);
    if (!bytes.hasValue())
        return std::nullopt;
    return base::parseJson(bytes.value());
}

bool LMRecentManager::hasRows(std::string_view table)
{
    if (!m_dbConnection)
        return false;
    // A table name cannot be a bound parameter in SQL, so it is joined into the text; pass only
    // fixed names, as the callers here do. A failed query counts as no rows.
    auto count = m_dbConnection->scalar("SELECT count(*) FROM \"" + std::string(table) + "\"");
    return count.hasValue() && count.value().asInt64().value_or(0) > 0;
}

bool LMRecentManager::stickersCount()
{
    return hasRows("stickers");
}

bool LMRecentManager::imagesCount()
{
    return hasRows("images");
}

bool LMRecentManager::hasStoreFile()
{
    std::error_code error;
    // Looks at the path alone, so it can be true while the database is held or cannot be opened. A
    // lookup that fails gives false.
    return std::filesystem::exists(base::Paths::documents() / kDatabaseFile, error);
}

bool LMRecentManager::projectsCount()
{
    return hasRows("projects");
}
