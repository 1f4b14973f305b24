#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/SharedInstance.h"
#include "platform/base/Timer.h"
#include "platform/gfx/Size.h"
#include "platform/store/Database.h"
#include "platform/store/Forward.h"
#include "platform/store/Value.h"
#include "projects/store/Forward.h"
#include "projects/store/StoreFile.h"

// The project database "projects.sqlite" in the documents folder: one row per saved project (thumbnail
// size, favourite flag, save times), the user's folders and their memberships. The project lists read only
// from here; the files live in LMProjectManager's folders. One shared instance, made at first use, whose
// connection stays open for the run; it then queues the reconciliation of project folders that lack a row
// on the main queue. Every operation runs synchronously on the main thread and posts its notifications
// (LMProjectNotifications.h) before it returns; operations of several statements run in one transaction.
//
// The rows can always be made again from the project folders, so a file that cannot serve never keeps the lists
// empty: a damaged file or a link under its name is set aside (StoreFile.h), the rows that still read in it are
// taken over, the reconciliation gives every other folder its row, and a notice (StoreNotices.h) tells the person.
// A file another process holds is tried again every store_file::kRetrySeconds, as is a row that could not be
// written while it was held: each save meanwhile is kept and written, with its own time, once the file frees, then
// the reconciliation gives any other folder its row. A file that cannot be opened at all (a full disk) is told of
// once and tried again as often, and the list is made once it opens. Rows the reconciliation makes take the time
// of the project's own files, so the lists keep the order of the last edits.
class LMProjectFolderManager : public base::SharedStore<LMProjectFolderManager> {
public:
    ~LMProjectFolderManager();

    static constexpr std::string_view kDatabaseFile = "projects.sqlite";
    static constexpr std::string_view kImportedProjects = "App_ImportedOldProjects";

    // Whether the current home may hold a project row or folder: it has the database file, or a project folder
    // the first use imports. Without either every list is empty, and answering so opens (and, on a first launch,
    // creates and syncs) nothing.
    static bool mayHaveRows();

    // Null when the database could not be opened.
    store::Database* dbConnection() const { return m_dbConnection.get(); }
    // True once the tables were created or found.
    bool isCreatedDBForTesting() const { return m_isCreatedDB; }

    void openDatabase();
    // Looks again at the file opened (as the app comes to the front): a file put in its place, anything that is no
    // file under its sidecars' names, or pages that no longer check out are set aside and told of as at the start,
    // and the list is made again. A file still being tried again is left to its retry.
    void checkFile();
    // checkFile() on the instance in use, if one was made; makes none.
    static void checkFileIfOpen();
    // Whether the file was found held by another process and has not been tried again since (a delete it refused,
    // say).
    bool isHeld() const;
    // Gives every whole project folder without a row one (not favourite, no notification each), then posts
    // refreshProjectsNotification once. Runs at every start: a folder can lose its row to a process ended midway.
    void importOldProjects();

    // Updates the row's thumbnail size and save time, or inserts a row with the favourite flag; records the
    // project as recent and, with notify, posts refreshProjectsNotification with the id. The record has
    // isFavorite false. Null when nothing was written. thumbnailPixels: see LMRecentManager::addRecentProject.
    Ref<LMLocalProject> saveProject(const std::string& projectId, gfx::Size thumbSize, bool isFavorite, bool notify,
        std::optional<gfx::Size> thumbnailPixels = std::nullopt);
    // Toggles the project's flag; on success the record holds the new flag and is posted.
    bool setFavorite(const Ref<LMLocalProject>& project);
    // Toggles each project as setFavorite does, then posts refreshProjectsInFolderNotification. False for an
    // empty list or when the file refused one of them.
    bool setFavoriteProjects(const std::vector<Ref<LMLocalProject>>& projects);
    // Removes the row and the project's memberships and gives folders it was the cover of their earliest
    // remaining member as cover. The caller removes the folder and the recent rows after a true result.
    bool deleteProject(const std::string& projectId);

    // Newest save first (then greater id first).
    std::vector<Ref<LMLocalProject>> getAllProjects();
    std::vector<Ref<LMLocalProject>> getFavoriteProjects();
    std::vector<Ref<LMLocalProject>> getNonFavoriteProjects();
    Ref<LMLocalProject> getLatestFavoriteProject();

    // Folders. Names are stored as given and need not be unique.
    bool createFolder(const std::string& name);
    // On success the folder object holds the new name. Posts nothing.
    bool renameFolder(const std::string& name, LMFolder& folder);
    // Adds a membership (duplicates allowed) and makes the project the folder's cover.
    bool addProjectToFolder(const Ref<LMFolder>& folder, const std::string& projectId, bool notify);
    // Adds each project in order, then posts refreshProjectsInFolderNotification with the folder once. False when
    // none was given or the file refused one of them.
    bool addProjectsToFolder(const Ref<LMFolder>& folder, const std::vector<Ref<LMLocalProject>>& projects);
    // Removes the folder with its memberships. Posts nothing.
    bool deleteFolder(std::int64_t folderId);
    // Removes every membership of the project in the folder; when it was the cover, the earliest remaining
    // member becomes the cover.
    bool removeProjectFromFolder(std::int64_t folderId, const std::string& projectId);
    // Newest folder first.
    std::vector<Ref<LMFolder>> getAllFolders();
    // The folder's projects that have a row, most recently saved first.
    std::vector<Ref<LMLocalProject>> getProjectsInFolder(const LMFolder& folder);

private:
    friend class base::SharedStore<LMProjectFolderManager>;
    // The instance of shared(): opens the database of the current home and imports the old projects once back
    // on the main loop.
    static std::shared_ptr<LMProjectFolderManager> makeShared();
    LMProjectFolderManager();

    std::vector<Ref<LMLocalProject>> queryProjects(std::string_view sql, const std::vector<store::Value>& values);
    bool toggleFavorite(const Ref<LMLocalProject>& project);
    // Gives each of the folders its earliest remaining member (or none) as cover; answers how many folders
    // changed, or nothing on a database error.
    std::optional<int> repairCovers(const std::vector<std::int64_t>& folderIds);

    // After a statement failed: a held file is tried again later, a damaged one set aside and made anew.
    void noteFailure(std::optional<store::Fault> = std::nullopt);
    void openDatabaseWaiting(int busyWaitMilliseconds);
    void scheduleRetry();
    // Opens the file when it is not open, writes the saves kept meanwhile, then reconciles the folders with the rows.
    void retryStore();

    // A save's row as it is written.
    struct RowSave {
        std::string projectId;
        std::int64_t width { 1 };
        std::int64_t height { 1 };
        bool isFavorite { false };
        bool notify { false };
        std::optional<gfx::Size> thumbnailPixels;
        std::int64_t savedAt { 0 };
    };
    // Gives the folder its row with the time of its own files, and the recent store the project if it lacks it.
    bool adoptFolder(const std::string& projectId, gfx::Size thumbSize);
    // Updates or inserts the row; false, with the failure noted, when it was not written.
    bool writeRow(const RowSave&);
    // Keeps a save the file could not take while a retry is due, in place of an earlier one of the same project.
    void keepForRetry(RowSave);
    void forgetKeptSave(std::string_view projectId);
    // False when the file failed again; the saves not written stay kept.
    bool writeKeptSaves();

    std::unique_ptr<store::Database> m_dbConnection;
    bool m_isCreatedDB { false };
    std::optional<store_file::FileIdentity> m_openedFile;
    // The file could not be opened and the person was told: not again until it opened.
    bool m_failureTold { false };
    bool m_held { false };
    // Set when the file refuses a change of one project (a favourite flag, a membership), for the changes of several
    // to say whether it refused any.
    bool m_changeRefused { false };
    base::Timer m_retryTimer;
    std::vector<RowSave> m_keptSaves;
};
