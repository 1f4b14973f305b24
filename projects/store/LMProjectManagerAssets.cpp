#include "projects/store/LMProjectManager.h"

#include <set>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Uuid.h"
#include "projects/store/ProjectFolderFiles.h"

namespace {

constexpr std::string_view kDataReferencePrefix = "data/";

// Every file name under "data/" that any text of the document names. Object kinds the store does not know
// may keep references under other keys, so every string counts, not only "dataUrl". Except a record's
// "webUrl" beside its "dataUrl": that is where the picture came from, which for a picture of our own is the
// file the save before wrote; the record's picture is its "dataUrl", so that file is needed no more.
void collectDataReferences(const base::Json& value, std::set<std::string, std::less<>>& names)
{
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.starts_with(kDataReferencePrefix)) {
            std::string_view rest = std::string_view(text).substr(kDataReferencePrefix.size());
            names.emplace(rest.substr(0, rest.find('/')));
        }
        return;
    }
    if (value.is_object()) {
        bool namesItsPicture = value.contains("dataUrl");
        for (const auto& [key, element] : value.items()) {
            if (namesItsPicture && key == "webUrl")
                continue;
            collectDataReferences(element, names);
        }
        return;
    }
    if (value.is_array()) {
        for (const auto& element : value)
            collectDataReferences(element, names);
    }
}

// Removes every file of the folder that is not named; false when the folder cannot be read or a file cannot
// be removed.
bool removeFilesExcept(const std::filesystem::path& folder, const std::set<std::string, std::less<>>& named)
{
    auto names = base::listDirectory(folder);
    if (!names.hasValue())
        return false;
    bool removedAll = true;
    for (const auto& name : names.value()) {
        if (named.contains(name))
            continue;
        std::error_code error;
        std::filesystem::remove_all(folder / name, error);
        removedAll = removedAll && !error;
    }
    return removedAll;
}

} // namespace

std::string LMProjectManager::saveAssetData(
    const std::string& projectId, std::optional<std::span<const std::uint8_t>> data, std::string_view pathExtension)
{
    if (!data)
        return {};
    std::string name = base::Uuid::generate().toString() + "." + std::string(pathExtension);
    auto folder = dataFolderURL(projectId);
    if (!folder)
        return {};
    auto written
        = base::writeFile(*folder / name, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!written.hasValue()) {
        base::log(written.error().toString());
        return {};
    }
    return std::string(kDataReferencePrefix) + name;
}

std::optional<base::Url> LMProjectManager::assetURL(
    const std::string& projectId, const std::optional<std::string>& reference) const
{
    if (!reference || reference->empty())
        return std::nullopt;
    if (reference->starts_with("https://"))
        return base::Url::parse(*reference);
    // Plain http would let anyone on the way swap the picture.
    if (reference->starts_with("http://"))
        return std::nullopt;
    auto folder = projectFolder(projectId);
    if (!folder)
        return std::nullopt;
    auto file = base::Paths::resolveInside(*folder, *reference);
    if (!file)
        return std::nullopt;
    return base::Url::fileUrl(*file);
}

void LMProjectManager::clearSubfolder(const std::string& projectId)
{
    auto folder = dataFolderURL(projectId);
    if (!folder)
        return;
    auto names = base::listDirectory(*folder);
    if (!names.hasValue()) {
        base::log(names.error().toString());
        return;
    }
    for (const auto& name : names.value()) {
        std::error_code error;
        std::filesystem::remove_all(*folder / name, error);
        if (error) {
            base::log("cannot remove ", (*folder / name).string(), ": ", error.message());
            return;
        }
    }
}

bool LMProjectManager::removeUnreferencedAssets(const std::string& projectId, const base::Json& document)
{
    std::set<std::string, std::less<>> referenced;
    collectDataReferences(document, referenced);
    auto folder = dataFolderURL(projectId);
    return folder && removeFilesExcept(*folder, referenced);
}

bool LMProjectManager::removeAssetsNamedByNeitherForm(const std::string& projectId)
{
    auto local = loadJSON(projectId, kProjectFile);
    if (!local)
        return false;
    std::set<std::string, std::less<>> referenced;
    collectDataReferences(*local, referenced);
    if (hasWebProject(projectId)) {
        auto web = loadJSON(projectId, kWebProjectFile);
        // What an unreadable web form names is unknown, so every file stays.
        if (!web)
            return false;
        collectDataReferences(*web, referenced);
    }
    auto folder = dataFolderURL(projectId);
    return folder && removeFilesExcept(*folder, referenced);
}

std::string LMProjectManager::setBaseVideo(
    const std::string& projectId, const std::optional<std::filesystem::path>& videoFile)
{
    auto folder = projectFolder(projectId);
    if (!folder)
        return {};
    std::filesystem::path destination = *folder / kBaseVideoFile;
    std::error_code error;
    if (!videoFile) {
        if (std::filesystem::exists(destination, error)) {
            std::filesystem::remove(destination, error);
            if (error)
                base::log("cannot remove ", destination.string(), ": ", error.message());
        }
        return {};
    }
    if (std::filesystem::equivalent(*videoFile, destination, error))
        return std::string(kBaseVideoFile);
    // The document names the video by this name: it is replaced only once the copy is whole.
    error = project_files::copyFileAtomically(*videoFile, destination);
    if (error) {
        base::log("cannot copy ", videoFile->string(), ": ", error.message());
        // The document written next names no video; the former one goes as it would have without a video.
        std::filesystem::remove(destination, error);
        return {};
    }
    return std::string(kBaseVideoFile);
}
