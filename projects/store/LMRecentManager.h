#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/SharedInstance.h"
#include "platform/base/Timer.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"
#include "platform/store/Forward.h"
#include "projects/store/Forward.h"
#include "projects/store/StoreFile.h"

// The recent-items store: projects saved or copied, catalogue stickers placed and online images picked,
// one table each in "recent_assets.sqlite" in the documents folder, and one file per sticker, image or
// project document copy in the documents folder "recent_assets". An item used again only moves to the
// front. One shared instance, made at first use, whose folder and connection stay for the run. Every
// operation runs synchronously on the main thread and posts its kind's notification (no object) before it
// returns.
//
// A damaged file or a link under the database's name is set aside (StoreFile.h), the rows that still read in it
// are taken over, and a notice (StoreNotices.h) tells the person. A file another process holds is tried again
// every store_file::kRetrySeconds; an item recorded meanwhile is recorded once it frees, and each kind's
// notification is posted then. A file that cannot be opened at all (a full disk) is told of once and tried again
// as often.
class LMRecentManager : public base::SharedStore<LMRecentManager> {
public:
    ~LMRecentManager();

    static constexpr std::string_view kDatabaseFile = "recent_assets.sqlite";
    static constexpr std::string_view kRecentPath = "recent_assets";

    // Null when the database could not be opened.
    store::Database* dbConnection() const { return m_dbConnection.get(); }
    // The "recent_assets" folder, which the canvas reads SVG stickers from.
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

    void openDatabase();
    void createFolder();
    // Looks again at the file opened (as the app comes to the front), as LMProjectFolderManager::checkFile does.
    void checkFile();
    // checkFile() on the instance in use, if one was made; makes none.
    static void checkFileIfOpen();

    // Stores the bytes under a new name: the current millisecond (or the next one whose name is free), a
    // dot and the extension. Nothing without data or on failure.
    std::optional<std::string> saveFile(std::optional<std::span<const std::uint8_t>> data, std::string_view ext);
    // True when the name is empty or no such file is left.
    bool deleteFile(const std::string& fileName);
    // SVG files (by name or by imageType "svg") are rendered, others decoded.
    Ref<gfx::Image> loadImage(
        const std::optional<std::string>& fileName, const std::optional<std::string>& imageType) const;
    // Any JSON value, a bare string or number included.
    std::optional<base::Json> loadJSON(const std::optional<std::string>& fileName) const;

    // Whether the current home has the store's database file at all: without it there is no recent item, and
    // asking so opens (and, on a first launch, creates and syncs) nothing.
    static bool hasStoreFile();

    // Whether the kind has at least one row.
    bool stickersCount();
    bool imagesCount();
    bool projectsCount();

    // Newest first; all rows without a limit.
    std::vector<Ref<LMRecentSticker>> getRecentStickers(std::optional<std::int64_t> limit);
    std::vector<Ref<LMRecentImage>> getRecentImages(std::optional<std::int64_t> limit);
    std::vector<Ref<LMRecentProject>> getRecentProjects(std::optional<std::int64_t> limit);

    // A url already recorded only renews its row; otherwise the bytes are stored and a row is added.
    void addRecentSticker(
        std::optional<std::span<const std::uint8_t>> data, const std::optional<std::string>& url, bool isBasicShape);
    void addRecentImage(std::optional<std::span<const std::uint8_t>> data, const std::optional<std::string>& url,
        double width, double height);
    // Records a stored project by its thumbnail; nothing when the thumbnail cannot be read. thumbnailPixels, the
    // size of the thumbnail just written, spares reading it back. editedAt, the time of an edit of before (a list
    // made again from the project folders), leaves a project listed already in its place and gives a new row that
    // time.
    void addRecentProject(const std::string& projectId, std::optional<gfx::Size> thumbnailPixels = std::nullopt,
        std::optional<std::int64_t> editedAt = std::nullopt);
    // A project id already recorded only renews its row. data is a document copy for projects that are not
    // local; a thumbnail of a project that is not local must be an https address.
    void saveRecentProject(const std::string& projectId, std::optional<std::span<const std::uint8_t>> data,
        const std::string& thumbnail, double width, double height, bool isEmoji, bool isLocal,
        std::optional<std::int64_t> editedAt = std::nullopt);

    // Removes the local-project rows of the id; no file is touched and nothing is posted.
    bool deleteRecentProjects(const std::string& projectId);
    bool deleteRecentProject(const LMRecentProject& project, bool notify);
    bool deleteRecentSticker(const LMRecentSticker& sticker, bool notify);
    bool deleteRecentImage(const LMRecentImage& image, bool notify);

private:
    friend class base::SharedStore<LMRecentManager>;
    // The instance of shared(): makes the folder and opens the current home's store.
    static std::shared_ptr<LMRecentManager> makeShared();
    LMRecentManager();

    bool hasRows(std::string_view table);
    bool deleteRow(std::string_view table, std::int64_t rowId, const std::string& fileName, bool notify,
        const char* notificationName);
    // The upsert of stickers and images: renew the row of url, or store the file and insert a row.
    // `again` records the same item, for a file that is held now.
    void addRecentAsset(std::string_view table, const char* notificationName,
        std::optional<std::span<const std::uint8_t>> data, const std::optional<std::string>& url,
        const std::function<base::Expected<int>(const std::string& fileName, const std::string& ext, std::int64_t now)>&
            insert,
        std::function<void()> again);
    std::optional<std::filesystem::path> fileInFolder(std::string_view fileName) const;

    void openDatabaseWaiting(int busyWaitMilliseconds);
    // Whether the store's file is held by another process now: at the open, or at the statement that just failed.
    bool isHeld() const;
    // Runs `write` again once the held file frees.
    void deferWrite(std::function<void()> write);
    void scheduleRetry();
    void retryStore();

    std::unique_ptr<store::Database> m_dbConnection;
    std::optional<std::filesystem::path> m_baseURL;
    bool m_heldAtOpen { false };
    std::optional<store_file::FileIdentity> m_openedFile;
    // The file could not be opened and the person was told: not again until it opened.
    bool m_failureTold { false };
    base::Timer m_retryTimer;
    std::vector<std::function<void()>> m_deferredWrites;
};
