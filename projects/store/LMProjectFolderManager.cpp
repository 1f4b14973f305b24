/*
 * Keeps the project database: which projects exist, which are favourites, and which folders hold
 * them. Opening either yields a connection or starts a retry timer, and a statement that fails
 * goes through noteFailure, which may start the same timer or drop the connection. Saves made
 * while a retry is pending are kept in memory and written by it, after which project folders
 * without a row are imported. Callers must therefore test the connection again after any failed
 * statement. Changes are announced through the notification center, and new saves also go to the
 * recent projects.
 */
#include "projects/store/LMProjectFolderManager.h"

#include <cmath>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "platform/base/Date.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/store/Database.h"
#include "platform/store/Transaction.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/StoreFile.h"
#include "projects/store/StoreNotices.h"
#include "projects/store/StoreValues.h"

namespace {

constexpr std::string_view kCreateProjectsTable = R"(CREATE TABLE IF NOT EXISTS "projects" (
    "project_id" TEXT NOT NULL UNIQUE,
    "thumb_width" INTEGER NOT NULL DEFAULT 1,
    "thumb_height" INTEGER NOT NULL DEFAULT 1,
    "is_favorite" INTEGER NOT NULL DEFAULT 0,
    "updated_at" INTEGER NOT NULL,
    "created_at" INTEGER NOT NULL))";

constexpr std::string_view kCreateFoldersTable = R"(CREATE TABLE IF NOT EXISTS "folders" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    "name" TEXT NOT NULL DEFAULT '',
    "preview_project" TEXT NOT NULL DEFAULT '',
    "created_at" INTEGER NOT NULL))";

// A later membership gets a larger id, which repairCovers relies on to find the earliest one. No
// foreign key ties the rows to projects, so deleteProject has to remove them itself.
constexpr std::string_view kCreateFolderProjectsTable = R"(CREATE TABLE IF NOT EXISTS "folder_projects" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    "folder_id" INTEGER NOT NULL,
    "project_id" TEXT NOT NULL,
    "created_at" INTEGER NOT NULL))";

constexpr std::string_view kSchema[] = { kCreateProjectsTable, kCreateFoldersTable, kCreateFolderProjectsTable };
// These are the tables whose rows are salvaged from a damaged file, so the list has to keep step
// with the schema.
constexpr std::string_view kTables[] = { "projects", "folders", "folder_projects" };

// Times are whole seconds, so two projects saved in the same second are put in a fixed order by
// their ids.
constexpr std::string_view kProjectOrder = R"( ORDER BY "updated_at" DESC, "project_id" DESC)";

// The instance made last, for the checks that must not make one.
std::weak_ptr<LMProjectFolderManager>& inUse()
{
    static std::weak_ptr<LMProjectFolderManager> manager;
    return manager;
}

// When the project's files were last written: its document, else its folder; nothing when neither reads.
std::optional<std::int64_t> editedAt(const std::filesystem::path& folder)
{
    struct stat status { };
    for (const auto& path : { folder / LMProjectManager::kProjectFile, folder }) {
        if (::stat(path.c_str(), &status) == 0)
            return std::int64_t(status.st_mtime);
    }
    return std::nullopt;
}

} // namespace

// The database is opened before the manager is handed out, so the first caller can query at once.
// The import holds only a weak reference and does nothing if the manager is gone by then.
std::shared_ptr<LMProjectFolderManager> LMProjectFolderManager::makeShared()
{
    std::shared_ptr<LMProjectFolderManager> manager(new LMProjectFolderManager);
    inUse() = manager;
    manager->openDatabase();
    // Runs once the code that made the first use has gone back to the main loop.
    base::DispatchQueue::main().async([weakManager = WeakRef<LMProjectFolderManager>(manager)] {
        if (auto manager = weakManager.lock())
            manager->importOldProjects();
    });
    return manager;
}

LMProjectFolderManager::LMProjectFolderManager() = default;
LMProjectFolderManager::~LMProjectFolderManager() = default;

// Only the file's existence counts, so a database with empty tables still answers true. A project
// list that cannot be read answers false.
bool LMProjectFolderManager::mayHaveRows()
{
    std::error_code error;
    if (std::filesystem::exists(base::Paths::documents() / kDatabaseFile, error))
        return true;
    // Else only the folders an import would take can give rows.
    auto projects = LMProjectManager::shared().listProjects();
    return projects && !projects->empty();
}

void LMProjectFolderManager::openDatabase()
{
    openDatabaseWaiting(store_file::kBusyWaitMilliseconds);
}

// There are three ways out: held by another process, not openable, or open with its schema in
// place. The first two schedule a retry, so callers need not do so themselves.
void LMProjectFolderManager::openDatabaseWaiting(int busyWaitMilliseconds)
{
    std::filesystem::path file = base::Paths::documents() / kDatabaseFile;
    base::log("Project database path: ", base::Url::fileUrl(file).absoluteString());
    // Failures are printed by the database layer.
    auto opened = store_file::open(file, kSchema, busyWaitMilliseconds);
    // Told before the outcome is looked at, so these notices go out even when the open then fails.
    for (auto& sidecar : opened.sidecarsSetAside) {
        store_notices::post({ .store = StoreNotice::Store::Projects,
            .kind = StoreNotice::Kind::SidecarSetAside,
            .unfit = sidecar.reason,
            .setAsideAs = std::move(sidecar.keptAs) });
    }
    // A held file is expected to come free, so this is only logged and no notice is posted.
    if (opened.busy) {
        m_held = true;
        base::log("the project database is held by another process; trying again in ", store_file::kRetrySeconds, " s");
        scheduleRetry();
        return;
    }
    if (!opened.hasSchema) {
        // A full disk, say: no list can be shown until the file opens, which a retry notices.
        base::log("the project database cannot be opened (", opened.failure, "); trying again in ",
            store_file::kRetrySeconds, " s");
        m_dbConnection.reset();
        m_isCreatedDB = false;
        // The flag lets a run of failed retries post one notice instead of one per try. A
        // successful open clears it, so a later failure is told again.
        if (!std::exchange(m_failureTold, true))
            store_notices::post({ .store = StoreNotice::Store::Projects,
                .kind = StoreNotice::Kind::CannotOpen,
                .storeFile = file,
                .failure = opened.failure });
        scheduleRetry();
        return;
    }
    m_failureTold = false;
    m_dbConnection = std::move(opened.database);
    m_isCreatedDB = true;
    // checkFile compares the file on disk with this identity to notice that it was replaced.
    m_openedFile = opened.identity;
    if (!opened.setAside)
        return;
    StoreNotice notice { .store = StoreNotice::Store::Projects,
        .kind = StoreNotice::Kind::SetAside,
        .unfit = opened.setAsideReason,
        .setAsideAs = *opened.setAside };
    // Rows are copied only out of a damaged file, and only now, because the new connection they
    // are written to must be in place first.
    if (opened.setAsideReason == store_file::Unfit::Damaged)
        notice.rowsSaved = store_file::salvageRows(*opened.setAside, *m_dbConnection, kTables);
    store_notices::post(std::move(notice));
}

void LMProjectFolderManager::checkFileIfOpen()
{
    if (auto manager = inUse().lock())
        manager->checkFile();
}

// Detects that the database file was replaced or removed while open, and starts over with whatever
// is there now. A pending retry makes this do nothing.
void LMProjectFolderManager::checkFile()
{
    if (!m_dbConnection || !m_openedFile || m_retryTimer.isActive())
        return;
    auto file = base::Paths::documents() / kDatabaseFile;
    if (store_file::stillServes(file, *m_openedFile))
        return;
    base::log("the project database changed under the app; opening it again");
    // What is there now is kept as found: this connection's close must not fold its log into it.
    m_dbConnection->keepLogOnClose();
    m_dbConnection.reset();
    // Cleared by hand because the busy way out of openDatabaseWaiting leaves it as it is, and
    // importOldProjects below would then use a null connection.
    m_isCreatedDB = false;
    m_openedFile.reset();
    openDatabase();
    importOldProjects();
}

bool LMProjectFolderManager::isHeld() const
{
    return m_held;
}

// Decides what a failed statement means for the store. The caller passes the fault when a later
// statement, such as a rollback, may have replaced the connection's last one. The connection may
// be null when this returns.
void LMProjectFolderManager::noteFailure(std::optional<store::Fault> fault)
{
    if (!m_dbConnection)
        return;
    switch (fault.value_or(m_dbConnection->lastFault())) {
    case store::Fault::Busy:
        // Waited for once: until the retry finds the file free, every statement would stall the main thread again.
        m_held = true;
        m_dbConnection->setBusyTimeout(0);
        scheduleRetry();
        break;
    case store::Fault::Damaged:
        // Reopening checks the pages and sets the file aside; the retry then gives the folders their rows again.
        m_dbConnection->keepLogOnClose();
        m_dbConnection.reset();
        m_isCreatedDB = false;
        scheduleRetry();
        break;
    // Other faults concern the one statement, so the connection stays and no retry starts.
    default:
        break;
    }
}

// A retry already pending keeps its time, so repeated failures cannot push it back.
void LMProjectFolderManager::scheduleRetry()
{
    if (!m_retryTimer.isActive())
        m_retryTimer.start(store_file::kRetrySeconds, base::Timer::Repeats::No, [this] { retryStore(); });
}

// Opens the file if there is no connection, then writes the kept saves, then imports. Each step
// that finds the file held or damaged schedules the next retry itself.
void LMProjectFolderManager::retryStore()
{
    m_held = false;
    // A file still held fails at once rather than stall the main thread at every try.
    if (!m_dbConnection) {
        openDatabaseWaiting(0);
        if (!m_dbConnection)
            return;
    }
    m_dbConnection->setBusyTimeout(0);
    // Kept saves go first because adoptFolder forgets the kept save of a project it adopts, and
    // with it the favourite flag and the time of saving.
    if (writeKeptSaves())
        importOldProjects();
    // With another retry pending the file is still held, so the wait stays at zero and statements
    // go on failing at once.
    if (m_dbConnection && !m_retryTimer.isActive())
        m_dbConnection->setBusyTimeout(store_file::kBusyWaitMilliseconds);
}

// Gives a row to each usable project folder that has none, provided its thumbnail can be read.
// Rows that exist are left alone, so running it again is harmless to them.
void LMProjectFolderManager::importOldProjects()
{
    if (!m_isCreatedDB)
        return;
    auto& projectManager = LMProjectManager::shared();
    auto projectIds = projectManager.listProjects();
    // Every start looks, not only the first: a process ended between renaming a new project's folder in and
    // writing its row (or between removing a row and its folder) leaves a whole project no list would ever show.
    std::set<std::string, std::less<>> withRow;
    if (auto rows = m_dbConnection->query(R"(SELECT "project_id" FROM "projects")"); rows.hasValue()) {
        for (const auto& row : rows.value())
            withRow.insert(row.value(0).asText().value_or(""));
    } else {
        // Without the known ids, every folder would look new, so nothing is imported and the flag
        // below stays unset.
        noteFailure();
        return;
    }
    bool coveredAll = projectIds.has_value();
    if (projectIds) {
        for (auto it = projectIds->rbegin(); it != projectIds->rend(); ++it) {
            const std::string& projectId = *it;
            if (!LMProjectManager::isUsableProjectId(projectId) || withRow.contains(projectId))
                continue;
            // A listed name may be a plain file, or a folder that has gone since the listing.
            std::error_code error;
            if (!std::filesystem::is_directory(*projectManager.baseURL() / projectId, error))
                continue;
            // A folder whose thumbnail is missing now gets its row at a later start.
            auto thumbnail = projectManager.thumbnailImage(projectId);
            if (!thumbnail || !adoptFolder(projectId, thumbnail->size())) {
                coveredAll = false;
                continue;
            }
        }
    }
    auto defaults = base::UserDefaults::standard();
    // The flag is set only after a pass in which the list was readable and no folder failed. It
    // records that fact and does not stop later imports.
    if (coveredAll && !defaults->boolValue(kImportedProjects)) {
        defaults->set(kImportedProjects, true);
        (void)defaults->synchronize();
    }
    // Posted even when nothing was adopted, since after a reopening the lists may show rows of the
    // earlier file.
    base::NotificationCenter::defaultCenter().post(refreshProjectsNotification);
}

// Returns the new record, or null when the id is unusable or the row could not be written now.
// After null the save may still be written by a retry, which then does the recent entry and the
// notification.
Ref<LMLocalProject> LMProjectFolderManager::saveProject(const std::string& projectId, gfx::Size thumbSize,
    bool isFavorite, bool notify, std::optional<gfx::Size> thumbnailPixels)
{
    if (!LMProjectManager::isUsableProjectId(projectId))
        return nullptr;
    // The time is taken here, so a save written later by a retry carries the moment of saving and
    // not that of the retry.
    RowSave save { projectId, wholeNumber(thumbSize.width), wholeNumber(thumbSize.height), isFavorite, notify,
        thumbnailPixels, base::Date::now().wholeSecondsSince1970() };
    // writeRow comes first because its failure handling starts the timer that keepForRetry looks
    // for.
    if (!m_dbConnection || !writeRow(save)) {
        keepForRetry(std::move(save));
        return nullptr;
    }
    // An older save kept from a held file must not write over this one.
    forgetKeptSave(projectId);
    auto project = base::makeRef<LMLocalProject>();
    project->projectId = projectId;
    project->thumbSize = recordThumbSize(save.width, save.height);
    LMRecentManager::shared().addRecentProject(projectId, thumbnailPixels);
    if (notify)
        base::NotificationCenter::defaultCenter().post(refreshProjectsNotification, projectId);
    return project;
}

// Dates the row by the project's files, so an old project found now does not jump to the top: a
// document last written at 1600000000 gets that as its updated_at. A failed write is not kept for
// a retry, since the folder stays on disk for the next import to find.
bool LMProjectFolderManager::adoptFolder(const std::string& projectId, gfx::Size thumbSize)
{
    const auto& projects = LMProjectManager::shared().baseURL();
    auto at = projects ? editedAt(*projects / projectId) : std::nullopt;
    if (!at)
        at = base::Date::now().wholeSecondsSince1970();
    RowSave save { projectId, wholeNumber(thumbSize.width), wholeNumber(thumbSize.height), false, false, std::nullopt,
        *at };
    // Tested for each folder, because the write for the one before may have dropped the
    // connection.
    if (!m_dbConnection || !writeRow(save))
        return false;
    forgetKeptSave(projectId);
    LMRecentManager::shared().addRecentProject(projectId, std::nullopt, *at);
    return true;
}

// Updates the row and inserts one only when there was none to update. An update leaves created_at
// and the favourite flag alone: a project saved at 100 and again at 200 has created_at 100 and
// updated_at 200. The caller must have checked the connection.
bool LMProjectFolderManager::writeRow(const RowSave& save)
{
    auto updated = m_dbConnection->run(
        R"(UPDATE "projects" SET "thumb_width" = ?1, "thumb_height" = ?2, "updated_at" = ?3 WHERE "project_id" = ?4)",
        { save.width, save.height, save.savedAt, save.projectId });
    if (!updated.hasValue()) {
        noteFailure();
        return false;
    }
    if (updated.value() > 0)
        return true;
    auto inserted = m_dbConnection->run(R"(INSERT INTO "projects"
        ("project_id", "thumb_width", "thumb_height", "is_favorite", "created_at", "updated_at")
        VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
        { save.projectId, save.width, save.height, save.isFavorite, save.savedAt, save.savedAt });
    if (!inserted.hasValue()) {
        noteFailure();
        return false;
    }
    return m_dbConnection->lastInsertRowId() >= 1;
}

void LMProjectFolderManager::keepForRetry(RowSave save)
{
    // Only a file that is tried again can take the row later.
    if (!m_retryTimer.isActive())
        return;
    // At most one save is kept per project, the latest, and it moves to the end of the queue.
    forgetKeptSave(save.projectId);
    m_keptSaves.push_back(std::move(save));
}

void LMProjectFolderManager::forgetKeptSave(std::string_view projectId)
{
    std::erase_if(m_keptSaves, [&](const RowSave& kept) { return kept.projectId == projectId; });
}

// Writes the saves in the order they were kept and stops at the first failure. If the second of
// three fails, the first is done and the second and third go back in the queue. False tells
// retryStore to leave out the import.
bool LMProjectFolderManager::writeKeptSaves()
{
    // The list is emptied first, so what it holds afterwards is just what has to be tried again.
    auto saves = std::exchange(m_keptSaves, {});
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (!m_dbConnection || !writeRow(saves[i])) {
            // Oldest first still, the one that failed among them.
            m_keptSaves.insert(m_keptSaves.begin(), saves.begin() + std::ptrdiff_t(i), saves.end());
            // The failure started no retry, so nothing would come back for these saves.
            if (!m_retryTimer.isActive())
                m_keptSaves.clear();
            return false;
        }
        LMRecentManager::shared().addRecentProject(saves[i].projectId, saves[i].thumbnailPixels);
        if (saves[i].notify)
            base::NotificationCenter::defaultCenter().post(refreshProjectsNotification, saves[i].projectId);
    }
    return true;
}

// Turns the flag over in the database first and in the record only once a row has changed, so the
// two stay in step. Callers must have checked both the connection and the project.
bool LMProjectFolderManager::toggleFavorite(const Ref<LMLocalProject>& project)
{
    bool newFlag = !project->isFavorite;
    auto changed = m_dbConnection->run(
        R"(UPDATE "projects" SET "is_favorite" = ?1 WHERE "project_id" = ?2)", { newFlag, project->projectId });
    if (!changed.hasValue()) {
        m_changeRefused = true;
        noteFailure();
        return false;
    }
    // No row has this id: the record stays as it was, but this does not count as a refused change.
    if (changed.value() < 1)
        return false;
    project->isFavorite = newFlag;
    base::NotificationCenter::defaultCenter().post(didUpdateFavoriteInProjectNotification, project);
    return true;
}

bool LMProjectFolderManager::setFavorite(const Ref<LMLocalProject>& project)
{
    if (!m_dbConnection || !project)
        return false;
    return toggleFavorite(project);
}

// Turns each project's own flag over instead of giving all the same one, so a favourite and a
// non-favourite swap states. An empty list answers false and posts nothing.
bool LMProjectFolderManager::setFavoriteProjects(const std::vector<Ref<LMLocalProject>>& projects)
{
    if (projects.empty())
        return false;
    m_changeRefused = false;
    for (const auto& project : projects) {
        // The connection is tested each time round, since a toggle that finds the file damaged
        // drops it.
        if (m_dbConnection && project)
            toggleFavorite(project);
    }
    base::NotificationCenter::defaultCenter().post(refreshProjectsInFolderNotification);
    return !m_changeRefused;
}

// Gives each folder the cover of its earliest remaining member and counts the folders updated. If
// members were added in the order A, B, C and A is deleted, B becomes the cover; a folder left
// without members gets an empty one. It runs inside deleteProject's transaction, so nullopt there
// undoes the covers already changed.
std::optional<int> LMProjectFolderManager::repairCovers(const std::vector<std::int64_t>& folderIds)
{
    int changedFolders = 0;
    for (std::int64_t folderId : folderIds) {
        // The earliest added member that is left.
        auto cover = m_dbConnection->scalar(
            R"(SELECT "project_id" FROM "folder_projects" WHERE "folder_id" = ?1 ORDER BY "id" LIMIT 1)", { folderId });
        if (!cover.hasValue())
            return std::nullopt;
        auto updated = m_dbConnection->run(R"(UPDATE "folders" SET "preview_project" = ?1 WHERE "id" = ?2)",
            { cover.value().asText().value_or(""), folderId });
        if (!updated.hasValue())
            return std::nullopt;
        if (updated.value() > 0)
            ++changedFolders;
    }
    return changedFolders;
}

// Removes the row, its memberships and its use as a cover, but not the project's files, which are
// the caller's to remove. An id without a row is no failure.
bool LMProjectFolderManager::deleteProject(const std::string& projectId)
{
    if (!m_dbConnection || !LMProjectManager::isUsableProjectId(projectId))
        return false;
    // All or nothing: a half-done delete would leave memberships or covers naming a project that is gone
    // while the caller, told it failed, keeps the project's files.
    // The fault is taken before the transaction's rollback runs a statement of its own.
    store::Fault fault = store::Fault::None;
    auto failed = [&] {
        fault = m_dbConnection->lastFault();
        return std::nullopt;
    };
    // The transaction lives inside this lambda, so on failure it has ended before noteFailure runs
    // and perhaps drops the connection.
    auto changedFolders = [&]() -> std::optional<int> {
        auto transaction = m_dbConnection->beginTransaction();
        if (!transaction.hasValue())
            return failed();
        if (!m_dbConnection->run(R"(DELETE FROM "projects" WHERE "project_id" = ?1)", { projectId }).hasValue())
            return failed();
        // Memberships go before the covers are repaired, or repairCovers could pick the deleted
        // project again.
        if (!m_dbConnection->run(R"(DELETE FROM "folder_projects" WHERE "project_id" = ?1)", { projectId }).hasValue())
            return failed();
        auto covered
            = m_dbConnection->query(R"(SELECT "id" FROM "folders" WHERE "preview_project" = ?1)", { projectId });
        if (!covered.hasValue())
            return failed();
        std::vector<std::int64_t> folderIds;
        for (const auto& row : covered.value())
            folderIds.push_back(row.value(0).asInt64().value_or(0));
        auto changed = repairCovers(folderIds);
        // The commit can fail too, and then nothing was deleted.
        if (!changed || !transaction.value().commit().hasValue())
            return failed();
        return changed;
    }();
    if (!changedFolders) {
        // A held file is waited for once, a damaged one made anew.
        noteFailure(fault);
        return false;
    }
    // Nor may a save kept from a held file bring the row back.
    forgetKeptSave(projectId);
    if (*changedFolders > 0)
        base::NotificationCenter::defaultCenter().post(refreshProjectFoldersNotification);
    return true;
}

// Turns the rows of a query into new records. An empty list can mean no rows, no connection or a
// failed query, and callers cannot tell these apart. The query must select the columns read by
// name below.
std::vector<Ref<LMLocalProject>> LMProjectFolderManager::queryProjects(
    std::string_view sql, const std::vector<store::Value>& values)
{
    std::vector<Ref<LMLocalProject>> projects;
    if (!m_dbConnection)
        return projects;
    auto rows = m_dbConnection->query(sql, values);
    if (!rows.hasValue()) {
        noteFailure();
        return projects;
    }
    projects.reserve(rows.value().size());
    for (const auto& row : rows.value()) {
        auto project = base::makeRef<LMLocalProject>();
        project->projectId = row.value("project_id").asText().value_or("");
        // A side that does not read as a number counts as 0, which is below 1 and so gives the 1
        // by 1 size.
        project->thumbSize = recordThumbSize(
            row.value("thumb_width").asInt64().value_or(0), row.value("thumb_height").asInt64().value_or(0));
        project->isFavorite = row.value("is_favorite").asBool().value_or(false);
        projects.push_back(std::move(project));
    }
    return projects;
}

std::vector<Ref<LMLocalProject>> LMProjectFolderManager::getAllProjects()
{
    return queryProjects(std::string(R"(SELECT * FROM "projects")").append(kProjectOrder), {});
}

std::vector<Ref<LMLocalProject>> LMProjectFolderManager::getFavoriteProjects()
{
    return queryProjects(
        std::string(R"(SELECT * FROM "projects" WHERE "is_favorite" = ?1)").append(kProjectOrder), { true });
}

std::vector<Ref<LMLocalProject>> LMProjectFolderManager::getNonFavoriteProjects()
{
    return queryProjects(
        std::string(R"(SELECT * FROM "projects" WHERE "is_favorite" = ?1)").append(kProjectOrder), { false });
}

// Null when there is no favourite or the query failed. The order has no second key, so either of
// two favourites saved in the same second may be returned.
Ref<LMLocalProject> LMProjectFolderManager::getLatestFavoriteProject()
{
    auto projects = queryProjects(
        R"(SELECT * FROM "projects" WHERE "is_favorite" = ?1 ORDER BY "updated_at" DESC LIMIT 1)", { true });
    return projects.empty() ? nullptr : projects.front();
}
