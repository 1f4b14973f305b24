#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/SharedInstance.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

namespace base {
class UserDefaults;
}

// What a save writes beside the document: the thumbnail's PNG and the sticker's.
struct LMProjectPictures {
    std::vector<std::uint8_t> thumbnailPng;
    std::vector<std::uint8_t> stickerPng;
    // The sticker drawn at most gfx::kStickerCellSide pixels on its longer side: what the sticker browser's cells read.
    Ref<gfx::Image> stickerCell;
};

// The project folder store: one folder per project under "projects" in the app-group container, holding
// the document, its web variant, the thumbnail, the sticker image, the objects' files under "data" and the
// base video. One shared instance, made at first use and kept for the run. Operations are synchronous file
// operations on the caller's thread (the main thread, except the upload's image reads) and report failure
// only through their result.
//
// Project ids name folders, so ids that are empty, ".", "..", or hold "/" or NUL are refused everywhere:
// such an id would name the "projects" folder itself or a place outside it. A project folder, document or
// "data" folder that is a symbolic link could lead anywhere, so such a project is not listed and every
// operation refuses it. Temporary files that an interrupted save left (".<file>.XXXXXX") are removed when a
// project is opened or duplicated, and at set-up.
//
// A project folder appears whole or not at all: a new project (a canvas saved for the first time, a copy, a design
// project) is built in a hidden folder beside the others (".saving-<process>-XXXXXX", which the sticker browser
// does not read either) and renamed in once everything of it is written; a removed project is renamed out of the
// way (".removing-...") before it is emptied. Set-up sweeps what a process ended midway left of either.
class LMProjectManager : public base::SharedStore<LMProjectManager> {
public:
    static constexpr std::string_view kProjectsPath = "projects";
    static constexpr std::string_view kThumbnailFile = "thumbnail.png";
    static constexpr std::string_view kProjectFile = "project.lumetto";
    static constexpr std::string_view kWebProjectFile = "web-project.lumetto";
    static constexpr std::string_view kStickerFile = "sticker.png";
    static constexpr std::string_view kDesignPreviewProjectId = "design-preview-project";
    static constexpr std::string_view kDataFolder = "data";
    static constexpr std::string_view kBaseVideoFile = "base_video.mp4";
    // "sticker.png" is kept below this many bytes of PNG.
    static constexpr size_t kStickerByteLimit = 512000;
    // A canvas's document is its objects' records, not their pictures: far below this. A larger one is refused
    // before it is read.
    static constexpr size_t kDocumentByteLimit = size_t(16) << 20;
    // The largest file a project holds: its base video, kept at the size the app writes it.
    static constexpr uint64_t kKeptFileByteLimit = uint64_t(512) << 20;

    static bool isUsableProjectId(std::string_view);

    // Set by the launch routine before setup(); the suite holds no keys.
    Ref<base::UserDefaults> sharedUserDefaults;
    std::optional<std::string> appGroupID;

    // The "projects" folder; absent until setup() and without an app-group container.
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

    // Finds the container of appGroupID and makes its "projects" folder, then sweeps what saves and removals cut
    // off midway left there (sweepLeftovers).
    void setup();
    // Removes from `root` (a "projects" folder) the hidden folders of saves and removals whose process is gone,
    // and the temporary files of interrupted writes from every project folder in it.
    void sweepLeftovers(const std::filesystem::path& root);

    // The decimal milliseconds since 1970, now.
    static std::string timestamp();
    // Makes the folder and its "data" folder unless the folder exists, which is then used as it is.
    // Answers the id, or nothing without a container, for a refused id, when something else has the name
    // or when the folders cannot be made (a half-made folder is removed again).
    std::optional<std::string> createProjectFolder(const std::string& projectId);
    // A new project's folder (with "data") named by the current millisecond, or by the next free one when
    // that name is taken; nothing without a container or when no folder can be made.
    std::optional<std::string> createNewProjectFolderForTesting();
    std::optional<std::filesystem::path> dataFolderURL(const std::string& projectId) const;

    // A new project built aside (see above) in `root`, "projects" by default: its id (named by the current
    // millisecond, or the next one free) answers every operation as a project's from now on, while its folder is
    // hidden. Fails, saying why, when the hidden folder cannot be made.
    base::Expected<std::string> beginNewProject(const std::optional<std::filesystem::path>& root = std::nullopt);
    // Renames a project built aside into its root, whole: its id, or the next free one when another project took
    // that name meanwhile (its document's "id" follows). A project that is not aside is answered as it is. Fails,
    // saying why, when it cannot be moved in; it stays aside then (deleteProject removes it).
    base::Expected<std::string> publishProject(const std::string& projectId);
    bool isBuiltAside(const std::string& projectId) const;
    // Why the last saveProject / saveProjectEncoded that failed failed.
    const std::optional<base::Error>& lastSaveFailure() const { return m_lastSaveFailure; }

    // Writes the document (replacing the old one only once the new one is complete), then the image as
    // "thumbnail.png" and as "sticker.png" (and its cell-size copy). False when any of them could not be written (the
    // document written before a failed picture stays). Without an image the former thumbnail and sticker stay.
    bool saveProject(const std::string& projectId, const base::Json& document, const Ref<gfx::Image>& image);
    // The same with the image's pictures made by `pictures` (encodeProjectPictures, or an encoding made on
    // another thread meanwhile), asked for once the document is written; nothing from it fails the save.
    bool saveProjectEncoded(const std::string& projectId, const base::Json& document,
        const std::function<std::optional<LMProjectPictures>()>& pictures);
    // The image encoded as the thumbnail and shrunk into the sticker (the thumbnail's encoding is the sticker's
    // first round); nothing when an encoding fails. Any thread.
    static std::optional<LMProjectPictures> encodeProjectPictures(const Ref<gfx::Image>&);
    // Writes only "project.lumetto"; false on any failure.
    bool writeJSON(const std::string& projectId, const base::Json& document);
    // fileName is kProjectFile or kWebProjectFile; nothing unless the file is a regular file of at most
    // kDocumentByteLimit holding a JSON object.
    std::optional<base::Json> loadJSON(const std::string& projectId, std::string_view fileName) const;
    std::optional<base::Json> loadProject(const std::string& projectId) const;
    bool saveWebProject(const std::string& projectId, const base::Json& document);
    bool hasWebProject(const std::string& projectId) const;

    // False when the sticker could not be encoded or written.
    bool saveSticker(const std::string& projectId, const Ref<gfx::Image>& image);
    // The image itself when its PNG is below kStickerByteLimit, else a shrunk copy that is; nothing when it
    // cannot be encoded.
    Ref<gfx::Image> resizeStickerImage(const Ref<gfx::Image>& image) const;

    std::optional<std::filesystem::path> thumbnailURL(const std::string& projectId) const;
    Ref<gfx::Image> thumbnailImage(const std::string& projectId) const;
    std::optional<gfx::Size> thumbnailSize(const std::string& projectId) const;

    // Names in "projects" but the design preview's and links, newest id first (descending text order);
    // nothing when the folder cannot be read.
    std::optional<std::vector<std::string>> listProjects() const;
    // Copies the whole folder (links as links, without temporary files) under a new id and rewrites the
    // copy's "id" and "created". When the copy or its document fails, nothing of the copy stays.
    std::optional<std::string> duplicateProject(const std::string& projectId);
    // A copy of a project folder from elsewhere (a canvas kept when it could not be saved) as a new project. Only its
    // folders and regular files of at most kKeptFileByteLimit are taken: links, devices, pipes and larger files stay
    // behind. The files are copied off the main thread; `progress` is told the part done (0..1) and `completion` the
    // new project's id or why not, both on the main queue, never inside the call. Main thread.
    void adoptProjectFolder(const std::filesystem::path& folder, std::function<void(double)> progress,
        std::function<void(base::Expected<std::string>)> completion);
    // True when the folder is gone afterwards: moved out of the way at once, then emptied.
    bool deleteProject(const std::optional<std::string>& projectId);

    // Stores an object's file under a new name and answers its reference, "data/" and the name; the empty
    // text without data or on failure.
    std::string saveAssetData(const std::string& projectId, std::optional<std::span<const std::uint8_t>> data,
        std::string_view pathExtension);
    // An https reference as it is; any other reference as a file of the project folder, which it must not
    // leave. Nothing for empty references, plain http and references that lead outside the folder.
    std::optional<base::Url> assetURL(const std::string& projectId, const std::optional<std::string>& reference) const;
    // Stores a picture and answers its reference as saveAssetData does. A picture with encoded bytes kept
    // (gfx::encodedSourceOf: a decoded file, a download, a picture stored before) is written as those bytes,
    // and only once per project: while the file that holds them is there, its reference is answered again.
    // Any other picture is encoded as PNG once, and the encoding is kept with it for later saves.
    std::string saveAssetImage(const std::string& projectId, const Ref<gfx::Image>&);
    // Encodes, side by side on the pool, the pictures saveAssetImage would have to encode one after another, and
    // keeps each encoding with its picture: a save of many new pictures calls this first.
    void encodeAssetImages(std::span<const Ref<gfx::Image>>);
    // The image of a reference to a file of the project folder; nothing for web references. The file's bytes
    // stay with the image, so that saving it unchanged names the same file (see saveAssetImage). While the
    // image read from a file is held, reading the unchanged file again answers that same image.
    Ref<gfx::Image> loadAssetImage(const std::string& projectId, const std::optional<std::string>& reference) const;
    // The same picture made smaller, where it is not already, to be under `largest` points across and down (see
    // gfx::decodeImageFileUnder): a picture the canvas keeps no larger than it can show is never decoded larger.
    // Its pixels may be let go and are decoded again at that size; the file named stays the one read, in full.
    Ref<gfx::Image> loadAssetImageUnder(
        const std::string& projectId, const std::optional<std::string>& reference, gfx::Size largest) const;
    // Empties "data"; the first failure is printed and ends it.
    void clearSubfolder(const std::string& projectId);
    // Removes the files of "data" that the document does not refer to, so a save can write its new files
    // first and drop the old ones once the document that no longer needs them is in place. False when the
    // folder cannot be read or a file cannot be removed.
    bool removeUnreferencedAssets(const std::string& projectId, const base::Json& document);
    // Removes the files of "data" that neither stored form names, "project.lumetto" nor "web-project.lumetto"
    // (when there is one), so a form left from an earlier save never names a file that is gone. For a save
    // that has written every form it writes. Nothing is removed when the document or a web form that is there
    // cannot be read; false then, and as removeUnreferencedAssets otherwise.
    bool removeAssetsNamedByNeitherForm(const std::string& projectId);
    // Copies the video in as "base_video.mp4" (or removes it without a video) and answers that name, or the
    // empty text when there is no video or on failure.
    std::string setBaseVideo(const std::string& projectId, const std::optional<std::filesystem::path>& videoFile);

    // Stores the image as a new design project (a canvas of its size with the image as background picture),
    // records it in the project database and posts refreshProjectsNotification with its id.
    void createDesignProject(const Ref<gfx::Image>& image, const std::optional<std::string>& title);

private:
    friend class base::SharedStore<LMProjectManager>;
    static std::shared_ptr<LMProjectManager> makeShared();
    LMProjectManager() = default;

    std::optional<std::filesystem::path> projectFolder(std::string_view projectId) const;
    Ref<gfx::Image> readAssetImage(const std::string& projectId, const std::optional<std::string>& reference,
        std::optional<gfx::Size> largest) const;
    std::optional<std::string> makeFolderAtFreeTimestamp();
    // The source folder's tree copied into a project begun aside, its document's "id" and "created" new.
    base::Expected<std::string> copyInAside(const std::filesystem::path& source);
    // The new project's document made its own (its id and the time it was made) and the project taken in.
    base::Expected<std::string> finishCopyIn(const std::string& projectId, const std::filesystem::path& source);
    // Kept pictures whose file lay in `from` now lie in `to` (a project renamed in).
    static void movedStoredEncodings(const std::filesystem::path& from, const std::filesystem::path& to);

    struct AsideProject {
        std::filesystem::path folder;
        std::filesystem::path root;
    };

    std::optional<std::filesystem::path> m_baseURL;
    // Projects built aside, by id. Read by the upload's thread too.
    mutable std::mutex m_asideMutex;
    std::map<std::string, AsideProject, std::less<>> m_aside;
    std::optional<base::Error> m_lastSaveFailure;
};
