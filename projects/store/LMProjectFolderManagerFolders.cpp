/*
 * Keeps the person's folders and their memberships in the database, with each change written first
 * and announced after. A folder's row names its cover project in "preview_project", while its
 * members are rows of "folder_projects"; adding or removing a member therefore touches both
 * tables. Methods answer early when there is no connection, and a statement that fails goes to
 * noteFailure(), which decides what becomes of the file. Changes that must hold together run in a
 * transaction inside a lambda, so that it has ended before the failure is handled.
 */
#include "projects/store/LMProjectFolderManager.h"

#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/Database.h"
#include "platform/store/Transaction.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/StoreValues.h"

bool LMProjectFolderManager::createFolder(const std::string& name)
{
    if (!m_dbConnection)
        return false;
    auto inserted = m_dbConnection->run(R"(INSERT INTO "folders" ("name", "created_at") VALUES (?1, ?2))",
        { name, base::Date::now().wholeSecondsSince1970() });
    if (!inserted.hasValue()) {
        // A held file is waited for once, as for every change of the person's.
        noteFailure();
        return false;
    }
    if (m_dbConnection->lastInsertRowId() < 1)
        return false;
    base::NotificationCenter::defaultCenter().post(refreshProjectFoldersNotification);
    return true;
}

bool LMProjectFolderManager::renameFolder(const std::string& name, LMFolder& folder)
{
    if (!m_dbConnection)
        return false;
    auto changed = m_dbConnection->run(R"(UPDATE "folders" SET "name" = ?1 WHERE "id" = ?2)", { name, folder.id });
    if (!changed.hasValue()) {
        noteFailure();
        return false;
    }
    // An UPDATE that matches no row succeeds with a count of 0, so a folder deleted meanwhile
    // gives false here without noteFailure(): the file itself did nothing wrong.
    if (changed.value() < 1)
        return false;
    // Changed only after the row, so on every false result the object still shows the stored name.
    folder.name = name;
    return true;
}

bool LMProjectFolderManager::addProjectToFolder(const Ref<LMFolder>& folder, const std::string& projectId, bool notify)
{
    if (!m_dbConnection || !folder || !LMProjectManager::isUsableProjectId(projectId))
        return false;
    auto inserted = m_dbConnection->run(
        R"(INSERT INTO "folder_projects" ("folder_id", "project_id", "created_at") VALUES (?1, ?2, ?3))",
        { folder->id, projectId, base::Date::now().wholeSecondsSince1970() });
    if (!inserted.hasValue()) {
        // addProjectsToFolder() ignores the result of each call and reads this flag after its loop
        // instead.
        m_changeRefused = true;
        noteFailure();
        return false;
    }
    if (m_dbConnection->lastInsertRowId() < 1)
        return false;
    // The membership stands on its own: a failed cover update keeps the previous cover.
    auto covered = m_dbConnection->run(
        R"(UPDATE "folders" SET "preview_project" = ?1 WHERE "id" = ?2)", { projectId, folder->id });
    if (covered.hasValue() && covered.value() > 0)
        base::NotificationCenter::defaultCenter().post(refreshProjectFoldersNotification);
    if (notify)
        base::NotificationCenter::defaultCenter().post(refreshProjectsInFolderNotification, folder);
    return true;
}

bool LMProjectFolderManager::addProjectsToFolder(
    const Ref<LMFolder>& folder, const std::vector<Ref<LMLocalProject>>& projects)
{
    if (projects.empty())
        return false;
    // The flag is a member and keeps its value between calls, so an earlier refusal would
    // otherwise count against this batch.
    m_changeRefused = false;
    for (const auto& project : projects) {
        // Each addition takes over the cover, so after adding A, B and C in that order the cover
        // is C. Passing false holds back the folder's own notification until the loop is done; the
        // cover change is still posted per project.
        if (project)
            addProjectToFolder(folder, project->projectId, false);
    }
    base::NotificationCenter::defaultCenter().post(refreshProjectsInFolderNotification, folder);
    return !m_changeRefused;
}

bool LMProjectFolderManager::deleteFolder(std::int64_t folderId)
{
    if (!m_dbConnection)
        return false;
    // Together or not at all, so a failure never leaves memberships of a folder that is gone. The fault is taken
    // before the transaction's rollback runs a statement of its own.
    store::Fault fault = store::Fault::None;
    auto failed = [&] {
        fault = m_dbConnection->lastFault();
        return false;
    };
    // The lambda's scope ends the transaction: an early return destroys it, rolling back, before
    // noteFailure() below gets to deal with the file.
    bool deleted = [&] {
        auto transaction = m_dbConnection->beginTransaction();
        if (!transaction.hasValue())
            return failed();
        if (!m_dbConnection->run(R"(DELETE FROM "folders" WHERE "id" = ?1)", { folderId }).hasValue())
            return failed();
        if (!m_dbConnection->run(R"(DELETE FROM "folder_projects" WHERE "folder_id" = ?1)", { folderId }).hasValue())
            return failed();
        // A failed commit also passes through failed(), so true means that both deletions were
        // committed.
        return transaction.value().commit().hasValue() || failed();
    }();
    if (!deleted)
        noteFailure(fault);
    return deleted;
}

bool LMProjectFolderManager::removeProjectFromFolder(std::int64_t folderId, const std::string& projectId)
{
    if (!m_dbConnection || !LMProjectManager::isUsableProjectId(projectId))
        return false;
    // A folder keeps no cover that is no longer among its projects; the earliest member left takes its place,
    // as when the project itself is deleted.
    store::Fault fault = store::Fault::None;
    auto failed = [&] {
        fault = m_dbConnection->lastFault();
        return std::optional<int>();
    };
    // The result has three cases: nothing for a database error, 0 when the removal left the cover
    // alone, and more than 0 when a cover changed and the folder list must be told.
    auto changedFolders = [&]() -> std::optional<int> {
        auto transaction = m_dbConnection->beginTransaction();
        if (!transaction.hasValue())
            return failed();
        if (!m_dbConnection
                 ->run(R"(DELETE FROM "folder_projects" WHERE "folder_id" = ?1 AND "project_id" = ?2)",
                     { folderId, projectId })
                 .hasValue())
            return failed();
        // Null unless the removed project is the cover. With members A then B and B as cover,
        // removing B makes A the cover, while removing A finds null here and changes no cover. The
        // membership is deleted first, so the repair cannot choose the project being removed.
        auto covered = m_dbConnection->scalar(
            R"(SELECT "id" FROM "folders" WHERE "id" = ?1 AND "preview_project" = ?2)", { folderId, projectId });
        if (!covered.hasValue())
            return failed();
        std::optional<int> changed = 0;
        if (!covered.value().isNull())
            changed = repairCovers({ folderId });
        if (!changed || !transaction.value().commit().hasValue())
            return failed();
        return changed;
    }();
    if (!changedFolders) {
        noteFailure(fault);
        return false;
    }
    if (*changedFolders > 0)
        base::NotificationCenter::defaultCenter().post(refreshProjectFoldersNotification);
    // Also reached when the project was not in the folder, as a DELETE that matches nothing is no
    // error.
    return true;
}

std::vector<Ref<LMFolder>> LMProjectFolderManager::getAllFolders()
{
    std::vector<Ref<LMFolder>> folders;
    if (!m_dbConnection)
        return folders;
    auto rows = m_dbConnection->query(R"(SELECT * FROM "folders" ORDER BY "created_at" DESC)");
    if (!rows.hasValue()) {
        noteFailure();
        return folders;
    }
    folders.reserve(rows.value().size());
    for (const auto& row : rows.value()) {
        auto folder = base::makeRef<LMFolder>();
        folder->id = row.value("id").asInt64().value_or(0);
        folder->name = row.value("name").asText().value_or("");
        // A folder without a cover gets an empty id, not a missing one.
        folder->previewProjectId = row.value("preview_project").asText().value_or("");
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<Ref<LMLocalProject>> LMProjectFolderManager::getProjectsInFolder(const LMFolder& folder)
{
    // The inner join leaves out memberships whose project has no row and yields one row per
    // membership, so a project added twice comes twice. "project_id" is qualified because both
    // tables have that column.
    return queryProjects(R"(SELECT "projects"."project_id", "thumb_width", "thumb_height", "is_favorite"
        FROM "folder_projects" INNER JOIN "projects" ON "folder_projects"."project_id" = "projects"."project_id"
        WHERE "folder_projects"."folder_id" = ?1 ORDER BY "projects"."updated_at" DESC)",
        { folder.id });
}
