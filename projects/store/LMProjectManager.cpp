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
#include "projects/store/ShrunkImage.h"

namespace {

std::string bytesAsText(const std::vector<std::uint8_t>& bytes)
{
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

bool isLink(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

// The cell copy the app wrote before it was a bitmap file; a save removes it.
constexpr std::string_view kFormerStickerCellFile = "sticker-cell.png";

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
    auto stamp = gfx::fileStampOf(sticker);
    if (!stamp.hasValue())
        return false;
    std::error_code ignored;
    std::filesystem::remove(folder / kFormerStickerCellFile, ignored);
    return base::writeFileAtomically(
        folder / LMProjectManager::kStickerCellFile, bytesAsText(gfx::encodeBitmapFile(cell, stamp.value())))
        .hasValue();
}

// The files the store replaces atomically (and did: the former cell copy); each write goes through
// ".<name>.XXXXXX" beside its target.
constexpr std::string_view kAtomicallyWrittenFiles[]
    = { LMProjectManager::kProjectFile, LMProjectManager::kWebProjectFile, LMProjectManager::kThumbnailFile,
          LMProjectManager::kStickerFile, LMProjectManager::kStickerCellFile, kFormerStickerCellFile };

// A temporary file of an atomic write of ours, left behind when the write was interrupted: a dot, one of our
// file names, a dot and mkstemp's six letters or digits.
bool isTemporaryFileName(std::string_view name)
{
    constexpr size_t kRandomLength = 6;
    for (std::string_view file : kAtomicallyWrittenFiles) {
        if (name.size() != file.size() + 2 + kRandomLength || name[0] != '.' || name.substr(1, file.size()) != file
            || name[1 + file.size()] != '.')
            continue;
        std::string_view random = name.substr(name.size() - kRandomLength);
        return std::all_of(
            random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    }
    return false;
}

// Saves run synchronously on the one thread that also opens projects, so when a folder is opened no write
// of ours is under way there and every temporary file is stale.
void removeStaleTemporaryFiles(const std::filesystem::path& folder)
{
    auto names = base::listDirectory(folder);
    if (!names.hasValue())
        return;
    for (const std::string& name : names.value()) {
        if (!isTemporaryFileName(name))
            continue;
        std::error_code error;
        std::filesystem::remove(folder / name, error);
        if (error)
            base::log("cannot remove ", (folder / name).string(), ": ", error.message());
    }
}

// Copies the folder's tree without following links (a link is copied as a link) and without temporary files.
void copyProjectTree(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::error_code& error)
{
    std::filesystem::directory_iterator entries(source, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& from = entries->path();
        std::filesystem::path to = destination / from.filename();
        if (isTemporaryFileName(from.filename().string()))
            continue;
        std::filesystem::file_status status = entries->symlink_status(error);
        if (error)
            return;
        if (std::filesystem::is_symlink(status)) {
            std::filesystem::copy_symlink(from, to, error);
        } else if (std::filesystem::is_directory(status)) {
            if (std::filesystem::create_directory(to, error); !error)
                copyProjectTree(from, to, error);
        } else if (std::filesystem::is_regular_file(status)) {
            std::filesystem::copy_file(from, to, error);
        }
        if (error)
            return;
    }
}

} // namespace

std::shared_ptr<LMProjectManager> LMProjectManager::makeShared()
{
    return std::shared_ptr<LMProjectManager>(new LMProjectManager);
}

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
        m_baseURL.reset();
        return;
    }
    m_baseURL = base::Paths::groupContainer() / kProjectsPath;
    std::error_code ignored;
    if (!std::filesystem::exists(*m_baseURL, ignored))
        std::filesystem::create_directories(*m_baseURL, ignored);
}

std::string LMProjectManager::timestamp()
{
    return std::to_string(base::Date::now().millisecondsSince1970());
}

std::optional<std::filesystem::path> LMProjectManager::projectFolder(std::string_view projectId) const
{
    if (!m_baseURL || !isUsableProjectId(projectId))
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
    if (std::filesystem::exists(std::filesystem::symlink_status(*folder, error)))
        return std::filesystem::is_directory(std::filesystem::symlink_status(*folder, error)) ? std::optional(projectId)
                                                                                              : std::nullopt;
    std::filesystem::create_directories(*folder, error);
    if (error || !std::filesystem::is_directory(*folder)) {
        base::log("cannot make the project folder ", folder->string(), ": ", error.message());
        return std::nullopt;
    }
    if (!std::filesystem::create_directory(*folder / kDataFolder, error) || error) {
        base::log("cannot make the data folder of ", folder->string(), ": ", error.message());
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
        return std::nullopt;
    }
    return projectId;
}

std::optional<std::string> LMProjectManager::makeFolderAtFreeTimestamp()
{
    if (!m_baseURL)
        return std::nullopt;
    // mkdir both tests and takes the name, so two projects made within one millisecond never share a folder.
    for (std::int64_t milliseconds = base::Date::now().millisecondsSince1970();; ++milliseconds) {
        std::string projectId = std::to_string(milliseconds);
        if (::mkdir((*m_baseURL / projectId).c_str(), 0755) == 0)
            return projectId;
        if (errno != EEXIST)
            return std::nullopt;
    }
}

std::optional<std::string> LMProjectManager::createNewProjectFolder()
{
    auto projectId = makeFolderAtFreeTimestamp();
    if (!projectId)
        return std::nullopt;
    std::error_code error;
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
    if (!folder || isLink(*folder / kDataFolder))
        return std::nullopt;
    return *folder / kDataFolder;
}

bool LMProjectManager::saveProject(
    const std::string& projectId, const base::Json& document, const Ref<gfx::Image>& image)
{
    if (!image)
        return saveProjectEncoded(projectId, document, nullptr);
    return saveProjectEncoded(projectId, document, [&image] { return encodeProjectPictures(image); });
}

bool LMProjectManager::saveProjectEncoded(const std::string& projectId, const base::Json& document,
    const std::function<std::optional<LMProjectPictures>()>& pictures)
{
    auto folder = projectFolder(projectId);
    if (!folder)
        return false;
    if (!writeDocument(*folder / kProjectFile, document).hasValue())
        return false;

    if (!pictures)
        return true;
    // The thumbnail and the sticker are what the project lists and the sticker browser show: a save that
    // could not write them is reported as failed, as one whose document could not be written.
    auto made = pictures();
    if (!made)
        return false;
    // The two files are written side by side, the sticker by a pool task: each write waits for the disk twice
    // (the file, then its folder).
    auto sticker = base::HelpedTask<bool>::start(
        [folder = *folder, bytes = bytesAsText(made->stickerPng), cell = made->stickerCell] {
            return writeStickerAndCell(folder, bytes, cell);
        });
    bool thumbnailWritten
        = base::writeFileAtomically(*folder / kThumbnailFile, bytesAsText(made->thumbnailPng)).hasValue();
    return sticker->take() && thumbnailWritten;
}

std::optional<LMProjectPictures> LMProjectManager::encodeProjectPictures(const Ref<gfx::Image>& image)
{
    if (!image)
        return std::nullopt;
    auto png = gfx::encodePng(*image);
    if (!png.hasValue())
        return std::nullopt;
    LMProjectPictures pictures;
    pictures.thumbnailPng = png.value();
    // The thumbnail's encoding is the sticker's first round; encoding the same image twice would double the
    // cost of every save.
    auto sticker = shrinkImageBelowPngBytes(image, kStickerByteLimit, std::move(png).value());
    if (!sticker)
        return std::nullopt;
    pictures.stickerPng = std::move(sticker->png);
    pictures.stickerCell = gfx::scaledToFit(sticker->image, kStickerCellSide);
    if (!pictures.stickerCell)
        return std::nullopt;
    return pictures;
}

bool LMProjectManager::writeJSON(const std::string& projectId, const base::Json& document)
{
    auto folder = projectFolder(projectId);
    return folder && writeDocument(*folder / kProjectFile, document).hasValue();
}

std::optional<base::Json> LMProjectManager::loadJSON(const std::string& projectId, std::string_view fileName) const
{
    auto folder = projectFolder(projectId);
    if (!folder || (fileName != kProjectFile && fileName != kWebProjectFile) || isLink(*folder / fileName))
        return std::nullopt;
    removeStaleTemporaryFiles(*folder);
    auto json = base::readJsonFile(*folder / fileName);
    if (!json.hasValue() || !json.value().is_object())
        return std::nullopt;
    return std::move(json).value();
}

std::optional<base::Json> LMProjectManager::loadProject(const std::string& projectId) const
{
    return loadJSON(projectId, kProjectFile);
}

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
    std::error_code ignored;
    return folder && std::filesystem::exists(*folder / kWebProjectFile, ignored);
}

bool LMProjectManager::saveSticker(const std::string& projectId, const Ref<gfx::Image>& image)
{
    auto folder = projectFolder(projectId);
    if (!folder || !image)
        return false;
    auto sticker = shrinkImageBelowPngBytes(image, kStickerByteLimit);
    auto cell = sticker ? gfx::scaledToFit(sticker->image, kStickerCellSide) : nullptr;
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

std::optional<gfx::Size> LMProjectManager::thumbnailSize(const std::string& projectId) const
{
    auto image = thumbnailImage(projectId);
    if (!image)
        return std::nullopt;
    return image->size();
}

std::optional<std::vector<std::string>> LMProjectManager::listProjects() const
{
    if (!m_baseURL)
        return std::nullopt;
    auto names = base::listDirectory(*m_baseURL);
    if (!names.hasValue())
        return std::nullopt;
    std::vector<std::string> projectIds = std::move(names).value();
    std::erase(projectIds, kDesignPreviewProjectId);
    std::erase_if(projectIds,
        [&](const std::string& name) { return isLink(*m_baseURL / name) || isLink(*m_baseURL / name / kProjectFile); });
    std::sort(projectIds.begin(), projectIds.end(), std::greater<> {});
    return projectIds;
}

std::optional<std::string> LMProjectManager::duplicateProject(const std::string& projectId)
{
    auto source = projectFolder(projectId);
    if (!source)
        return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(*source, error))
        return std::nullopt;
    removeStaleTemporaryFiles(*source);
    auto newId = makeFolderAtFreeTimestamp();
    if (!newId)
        return std::nullopt;
    std::filesystem::path copy = *m_baseURL / *newId;
    // A copy that fails halfway would otherwise stay and list as a project of its own.
    auto discard = [&](const std::string& reason) -> std::optional<std::string> {
        base::log("cannot duplicate project ", projectId, ": ", reason);
        std::error_code ignored;
        std::filesystem::remove_all(copy, ignored);
        return std::nullopt;
    };
    copyProjectTree(*source, copy, error);
    if (error)
        return discard(error.message());
    auto document = loadJSON(*newId, kProjectFile);
    if (!document)
        return discard("its document cannot be read");
    (*document)["created"] = base::Date::now().millisecondsSince1970();
    (*document)["id"] = *newId;
    if (!writeJSON(*newId, *document))
        return discard("the copy's document cannot be written");
    return newId;
}

bool LMProjectManager::deleteProject(const std::optional<std::string>& projectId)
{
    if (!projectId)
        return false;
    auto folder = projectFolder(*projectId);
    if (!folder)
        return false;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*folder, error)))
        return true;
    std::filesystem::remove_all(*folder, error);
    return !error;
}
