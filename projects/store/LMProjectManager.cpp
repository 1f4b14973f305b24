/*
 * Stores each project as a folder under one base path, holding its JSON documents, thumbnail,
 * sticker and data folder. setup() chooses the base and has to run first: without it the listing
 * and new timestamp folders answer nothing. Reads and saves turn an id into a path through
 * projectFolder(), which refuses unusable names and links and prefers a folder registered in
 * m_aside over the one under the base. A full save writes the document, then has the pictures
 * encoded, then writes thumbnail and sticker at the same time. Failures come back as empty or
 * false results, and saveProjectEncoded() also keeps the error in m_lastSaveFailure.
 */
#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "platform/base/Date.h"
#include "platform/base/FileSystem.h"
#include "platform/base/HelpedTask.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/ThreadPool.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"
#include "projects/store/ProjectFolderFiles.h"
#include "projects/store/ShrunkImage.h"

namespace {

std::string bytesAsText(const std::vector<std::uint8_t>& bytes)
{
    // The length is given because picture bytes can hold zeros, where a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Documents are written beside their target and renamed over it, so a failed or interrupted save leaves
// the previous document whole.
base::Expected<void> writeDocument(const std::filesystem::path& file, const base::Json& document)
{
    if (!document.is_object())
        return base::makeError(base::ErrorCode::InvalidArgument, "a project document must be a JSON object");
    return base::writeJsonFileAtomically(file, document);
}

using project_files::isLink;
using project_files::kFormerStickerCellFile;

// Writes the sticker, then (unless `cell` is null) its cell copy stamped with the sticker file as it was written,
// so that the browser shows the copy beside that very sticker only. An encoding made without a copy leaves the
// old one stamped with an older sticker, which tells the browser to remake it.
bool writeStickerAndCell(const std::filesystem::path& folder, const std::string& png, const Ref<gfx::Image>& cell)
{
    auto sticker = folder / LMProjectManager::kStickerFile;
    if (!base::writeFileAtomically(sticker, png).hasValue())
        return false;
    if (!cell)
        return true;
    // Read from the file just written: a stamp taken before the write would describe the previous
    // sticker and the copy would never match.
    auto stamp = gfx::fileStampOf(sticker);
    if (!stamp.hasValue())
        return false;
    // The former cell file is usually absent, and failing to remove it does not fail the save.
    std::error_code ignored;
    std::filesystem::remove(folder / kFormerStickerCellFile, ignored);
    return base::writeFileAtomically(
        folder / gfx::kStickerCellFile, bytesAsText(gfx::encodeBitmapFile(cell, stamp.value())))
        .hasValue();
}

} // namespace

std::shared_ptr<LMProjectManager> LMProjectManager::makeShared()
{
    return std::shared_ptr<LMProjectManager>(new LMProjectManager);
}

// Accepts a name that stays one component below the base: "a/b" would reach a deeper folder, ".."
// the parent, and a zero byte would cut the path short in system calls. The explicit length 2
// keeps that zero byte in the set searched for. Other names with a leading dot pass here, although
// listProjects() hides them.
bool LMProjectManager::isUsableProjectId(std::string_view projectId)
{
    return !projectId.empty() && projectId != "." && projectId != ".."
        && projectId.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void LMProjectManager::setup()
{
    // The one group container of this system stands for every app-group identifier; without an identifier
    // there is no container.
    if (!appGroupID || appGroupID->empty()) {
        // A base from an earlier setup() is dropped too, so projectFolder() then finds only
        // projects set aside.
        m_baseURL.reset();
        return;
    }
    m_baseURL = base::Paths::groupContainer() / kProjectsPath;
    std::error_code ignored;
    if (!std::filesystem::exists(*m_baseURL, ignored))
        std::filesystem::create_directories(*m_baseURL, ignored);
    sweepLeftovers(*m_baseURL);
}

// The same form as the ids of makeFolderAtFreeTimestamp(), but it reserves nothing: two calls
// within one millisecond give equal text.
std::string LMProjectManager::timestamp()
{
    return std::to_string(base::Date::now().millisecondsSince1970());
}

// Gives the path where the project belongs, whether or not the folder exists yet;
// createProjectFolder() relies on that.
std::optional<std::filesystem::path> LMProjectManager::projectFolder(std::string_view projectId) const
{
    if (!isUsableProjectId(projectId))
        return std::nullopt;
    {
        // Looked up before the base is tested, so a project set aside is found even without a
        // base. The path is copied out while the lock is held, and the checks below run without
        // it.
        std::lock_guard lock(m_asideMutex);
        if (auto aside = m_aside.find(projectId); aside != m_aside.end())
            return aside->second.folder;
    }
    if (!m_baseURL)
        return std::nullopt;
    // A folder or document that is a link could lead anywhere: reads, saves and removals would act outside
    // the container. Such a name is not a project.
    std::filesystem::path folder = *m_baseURL / projectId;
    if (isLink(folder) || isLink(folder / kProjectFile))
        return std::nullopt;
    return folder;
}

std::optional<std::string> LMProjectManager::createProjectFolder(const std::string& projectId)
{
    auto folder = projectFolder(projectId);
    if (!folder)
        return std::nullopt;
    std::error_code error;
    // symlink_status looks at the name itself and does not follow a link. An existing directory
    // counts as success and is left as it is, without a look at its data folder; anything else
    // under the name is a failure.
    if (std::filesystem::exists(std::filesystem::symlink_status(*folder, error)))
        return std::filesystem::is_directory(std::filesystem::symlink_status(*folder, error)) ? std::optional(projectId)
                                                                                              : std::nullopt;
    std::filesystem::create_directories(*folder, error);
    if (error || !std::filesystem::is_directory(*folder)) {
        base::log("cannot make the project folder ", folder->string(), ": ", error.message());
        return std::nullopt;
    }
    // create_directory answers false without an error when the name already exists, hence both
    // tests.
    if (!std::filesystem::create_directory(*folder / kDataFolder, error) || error) {
        base::log("cannot make the data folder of ", folder->string(), ": ", error.message());
        std::error_code ignored;
        // A folder left without its data folder would pass the existence test above on the next
        // call and be reported as complete.
        std::filesystem::remove_all(*folder, ignored);
        return std::nullopt;
    }
    return projectId;
}

// Makes only the project's own folder and answers its id; the caller adds the data folder.
std::optional<std::string> LMProjectManager::makeFolderAtFreeTimestamp()
{
    if (!m_baseURL)
        return std::nullopt;
    // mkdir both tests and takes the name, so two projects made within one millisecond never share a folder.
    for (std::int64_t milliseconds = base::Date::now().millisecondsSince1970();; ++milliseconds) {
        std::string projectId = std::to_string(milliseconds);
        if (::mkdir((*m_baseURL / projectId).c_str(), 0755) == 0)
            return projectId;
        // Only a taken name is worth another number: if 1700000000000 and 1700000000001 exist, the
        // third round makes 1700000000002. Other errors, such as a full disk or a missing base,
        // would meet every later number as well and the loop would not end.
        if (errno != EEXIST)
            return std::nullopt;
    }
}

std::optional<std::string> LMProjectManager::createNewProjectFolderForTesting()
{
    auto projectId = makeFolderAtFreeTimestamp();
    if (!projectId)
        return std::nullopt;
    std::error_code error;
    // The base is set here, since makeFolderAtFreeTimestamp() answers an id only with one.
    if (!std::filesystem::create_directory(*m_baseURL / *projectId / kDataFolder, error) || error) {
        base::log("cannot make the data folder of project ", *projectId, ": ", error.message());
        std::filesystem::remove_all(*m_baseURL / *projectId, error);
        return std::nullopt;
    }
    return projectId;
}

std::optional<std::filesystem::path> LMProjectManager::dataFolderURL(const std::string& projectId) const
{
    auto folder = projectFolder(projectId);
    // projectFolder() tests the folder and the document for links, not the data folder, so that is
    // done here. The path is answered even when nothing exists there.
    if (!folder || isLink(*folder / kDataFolder))
        return std::nullopt;
    return *folder / kDataFolder;
}

bool LMProjectManager::saveProject(
    const std::string& projectId, const base::Json& document, const Ref<gfx::Image>& image)
{
    if (!image)
        return saveProjectEncoded(projectId, document, nullptr);
    // The image is captured by reference, which holds because saveProjectEncoded() calls the
    // function before it returns and does not keep it.
    return saveProjectEncoded(projectId, document, [&image] { return encodeProjectPictures(image); });
}

// The document goes first, so a failure with the pictures leaves the new document beside older
// pictures. Each failure replaces m_lastSaveFailure; a success does not clear it, so it has
// meaning only after a false result.
bool LMProjectManager::saveProjectEncoded(const std::string& projectId, const base::Json& document,
    const std::function<std::optional<LMProjectPictures>()>& pictures)
{
    auto fail = [&](base::Error error) {
        m_lastSaveFailure = std::move(error);
        return false;
    };
    auto folder = projectFolder(projectId);
    if (!folder)
        return fail(base::makeError(base::ErrorCode::NotFound, "there is no project " + projectId));
    if (auto written = writeDocument(*folder / kProjectFile, document); !written.hasValue())
        return fail(written.error());

    // Without a picture function the save is complete here, and the thumbnail and sticker on disk
    // stay as they were.
    if (!pictures)
        return true;
    // The thumbnail and the sticker are what the project lists and the sticker browser show: a save that
    // could not write them is reported as failed, as one whose document could not be written.
    auto made = pictures();
    if (!made)
        return fail(base::makeError(base::ErrorCode::Encode, "the project's thumbnail could not be made"));
    // The two files are written side by side, the sticker by a pool task: each write waits for the disk twice
    // (the file, then its folder).
    auto sticker = base::HelpedTask<bool>::start(
        [folder = *folder, bytes = bytesAsText(made->stickerPng), cell = made->stickerCell] {
            return writeStickerAndCell(folder, bytes, cell);
        });
    auto thumbnailWritten = base::writeFileAtomically(*folder / kThumbnailFile, bytesAsText(made->thumbnailPng));
    // Taken before either result is examined, so a failed thumbnail does not return while the
    // sticker's outcome is still open. If both fail, the thumbnail's error is the one kept.
    bool stickerWritten = sticker->take();
    if (!thumbnailWritten.hasValue())
        return fail(thumbnailWritten.error());
    if (!stickerWritten)
        return fail(base::makeError(base::ErrorCode::Io, "cannot write the sticker of project " + projectId));
    return true;
}

// Gives all three pictures or nothing, so a caller never has a thumbnail without its sticker and
// cell copy.
std::optional<LMProjectPictures> LMProjectManager::encodeProjectPictures(const Ref<gfx::Image>& image)
{
    if (!image)
        return std::nullopt;
    auto png = gfx::encodePng(*image);
    if (!png.hasValue())
        return std::nullopt;
    LMProjectPictures pictures;
    // Copied here because the bytes are moved into the shrinking step below.
    pictures.thumbnailPng = png.value();
    // The thumbnail's encoding is the sticker's first round; encoding the same image twice would double the
    // cost of every save.
    auto sticker = shrinkImageBelowPngBytes(image, kStickerByteLimit, std::move(png).value());
    if (!sticker)
        return std::nullopt;
    pictures.stickerPng = std::move(sticker->png);
    // Scaled from the shrunk sticker rather than from the full image, so the copy shows what the
    // sticker file holds.
    pictures.stickerCell = gfx::scaledToFit(sticker->image, gfx::kStickerCellSide);
    if (!pictures.stickerCell)
        return std::nullopt;
    return pictures;
}

// Replaces the document alone: the pictures stay, and a failure is not recorded in
// m_lastSaveFailure.
bool LMProjectManager::writeJSON(const std::string& projectId, const base::Json& document)
{
    auto folder = projectFolder(projectId);
    return folder && writeDocument(*folder / kProjectFile, document).hasValue();
}

std::optional<base::Json> LMProjectManager::loadJSON(const std::string& projectId, std::string_view fileName) const
{
    auto folder = projectFolder(projectId);
    // Only the two document names are accepted, so the file name cannot lead elsewhere. The link
    // test matters for the web document, as projectFolder() has already tested the project
    // document.
    if (!folder || (fileName != kProjectFile && fileName != kWebProjectFile) || isLink(*folder / fileName))
        return std::nullopt;
    project_files::removeStaleTemporaryFiles(*folder);
    auto text = base::readRegularFile(*folder / fileName, kDocumentByteLimit);
    if (!text.hasValue()) {
        // An oversized document is logged because the project exists but will not open; other read
        // failures, such as a file not there, stay silent.
        if (text.error().code == base::ErrorCode::TooLarge)
            base::log("LMProjectManager: ", text.error().toString());
        return std::nullopt;
    }
    auto json = base::parseJsonWithError(text.value());
    // The same rule as in writeDocument(): a file holding a valid array or number is still no
    // project document.
    if (!json.hasValue() || !json.value().is_object())
        return std::nullopt;
    return std::move(json).value();
}

std::optional<base::Json> LMProjectManager::loadProject(const std::string& projectId) const
{
    return loadJSON(projectId, kProjectFile);
}

// Writes a second document beside the project's own, which it leaves untouched.
bool LMProjectManager::saveWebProject(const std::string& projectId, const base::Json& document)
{
    auto folder = projectFolder(projectId);
    if (!folder)
        return false;
    std::filesystem::path file = *folder / kWebProjectFile;
    auto written = writeDocument(file, document);
    base::log("Web Project File Path:  ", base::Url::fileUrl(file).absoluteString());
    return written.hasValue();
}

bool LMProjectManager::hasWebProject(const std::string& projectId) const
{
    auto folder = projectFolder(projectId);
    // An error while looking counts as no web project.
    std::error_code ignored;
    return folder && std::filesystem::exists(*folder / kWebProjectFile, ignored);
}

bool LMProjectManager::saveSticker(const std::string& projectId, const Ref<gfx::Image>& image)
{
    auto folder = projectFolder(projectId);
    if (!folder || !image)
        return false;
    auto sticker = shrinkImageBelowPngBytes(image, kStickerByteLimit);
    auto cell = sticker ? gfx::scaledToFit(sticker->image, gfx::kStickerCellSide) : nullptr;
    // A null cell stands for either failure, of the shrinking or of the scaling. It has to be
    // caught here, since writeStickerAndCell() takes a null cell as a request to write the sticker
    // alone.
    return cell && writeStickerAndCell(*folder, bytesAsText(sticker->png), cell);
}

Ref<gfx::Image> LMProjectManager::resizeStickerImage(const Ref<gfx::Image>& image) const
{
    auto sticker = shrinkImageBelowPngBytes(image, kStickerByteLimit);
    return sticker ? sticker->image : nullptr;
}

std::optional<std::filesystem::path> LMProjectManager::thumbnailURL(const std::string& projectId) const
{
    auto folder = projectFolder(projectId);
    if (!folder)
        return std::nullopt;
    return *folder / kThumbnailFile;
}

Ref<gfx::Image> LMProjectManager::thumbnailImage(const std::string& projectId) const
{
    auto file = thumbnailURL(projectId);
    if (!file)
        return nullptr;
    auto image = gfx::decodeImageFile(*file);
    return image.hasValue() ? image.value() : nullptr;
}

// Decodes the whole thumbnail to learn its size, so it costs as much as thumbnailImage().
std::optional<gfx::Size> LMProjectManager::thumbnailSize(const std::string& projectId) const
{
    auto image = thumbnailImage(projectId);
    if (!image)
        return std::nullopt;
    return image->size();
}

// Nothing means that there is no base or it could not be read; an empty list means that it was
// read and holds no projects.
std::optional<std::vector<std::string>> LMProjectManager::listProjects() const
{
    if (!m_baseURL)
        return std::nullopt;
    auto names = base::listDirectory(*m_baseURL);
    if (!names.hasValue())
        return std::nullopt;
    std::vector<std::string> projectIds = std::move(names).value();
    std::erase(projectIds, kDesignPreviewProjectId);
    // Hidden names are projects being saved or removed.
    std::erase_if(projectIds, [](const std::string& name) { return name.starts_with('.'); });
    // The same link tests as in projectFolder(), so a listed name is not one that would be refused
    // there as a link.
    std::erase_if(projectIds,
        [&](const std::string& name) { return isLink(*m_baseURL / name) || isLink(*m_baseURL / name / kProjectFile); });
    // Compared as text, greatest first. For timestamps of equal length that is newest first,
    // 1700000000002 before 1700000000001, but "9" would come before "10".
    std::sort(projectIds.begin(), projectIds.end(), std::greater<> {});
    return projectIds;
}
