#include "projects/store/LMProjectManager.h"

#include <set>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

constexpr std::string_view kDataReferencePrefix = "data/";

// Every file name under "data/" that any text of the document names. Object kinds the store does not know
// may keep references under other keys, so every string counts, not only "dataUrl".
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
    if (value.is_structured()) {
        for (const auto& element : value)
            collectDataReferences(element, names);
    }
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

Ref<gfx::Image> LMProjectManager::loadAssetImage(
    const std::string& projectId, const std::optional<std::string>& reference) const
{
    auto url = assetURL(projectId, reference);
    if (!url || !url->isFileUrl())
        return nullptr;
    auto decoded = gfx::decodeImageFile(url->path());
    if (!decoded.hasValue())
        return nullptr;
    const gfx::Image& image = *decoded.value();
    auto bitmap = gfx::BitmapContext::create(image.size(), image.scale(), gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    bitmap.value()->context().drawImage(image, gfx::Rect({ 0, 0 }, image.size()));
    return bitmap.value()->makeImage();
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
    auto folder = dataFolderURL(projectId);
    if (!folder)
        return false;
    auto names = base::listDirectory(*folder);
    if (!names.hasValue())
        return false;
    std::set<std::string, std::less<>> referenced;
    collectDataReferences(document, referenced);
    bool removedAll = true;
    for (const auto& name : names.value()) {
        if (referenced.contains(name))
            continue;
        std::error_code error;
        std::filesystem::remove_all(*folder / name, error);
        removedAll = removedAll && !error;
    }
    return removedAll;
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
    error.clear();
    if (std::filesystem::exists(destination, error)) {
        std::filesystem::remove(destination, error);
        if (error) {
            base::log("cannot remove ", destination.string(), ": ", error.message());
            return {};
        }
    }
    std::filesystem::copy_file(*videoFile, destination, error);
    if (error) {
        base::log("cannot copy ", videoFile->string(), ": ", error.message());
        return {};
    }
    return std::string(kBaseVideoFile);
}
