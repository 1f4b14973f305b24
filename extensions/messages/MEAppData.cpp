#include "extensions/messages/MEAppData.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <span>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

bool allDigits(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSticker(const std::filesystem::path& file)
{
    std::error_code error;
    auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > MEAppData::kMaximumStickerBytes)
        return false;
    // The header is enough to list it: the cell decodes the file when it shows it.
    std::array<std::uint8_t, 64> head {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    std::span<const std::uint8_t> read(head.data(), size_t(in.gcount()));
    return gfx::sniffImageFormat(read) == gfx::ImageFormat::Png
        && gfx::checkImageHeader(read, size, MEAppData::kMaximumStickerPixels).hasValue();
}

} // namespace

MEAppData& MEAppData::shared()
{
    static MEAppData data;
    return data;
}

void MEAppData::setup(const std::string& appGroupIdentifier)
{
    m_appGroupID = appGroupIdentifier;
    m_baseURL = base::Paths::home() / "group" / kProjectsPath;
}

std::vector<std::filesystem::path> MEAppData::stickerList() const
{
    return m_baseURL ? stickerList(*m_baseURL) : std::vector<std::filesystem::path> {};
}

std::vector<std::filesystem::path> MEAppData::stickerList(const std::filesystem::path& projects)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(projects, error), end; !error && entry != end;
         entry.increment(error)) {
        auto name = entry->path().filename().string();
        if (allDigits(name) && entry->is_directory(error) && !entry->is_symlink(error))
            names.push_back(std::move(name));
    }
    // Project folders are named by their creation in milliseconds, all of one length: the newest sorts first.
    std::sort(names.begin(), names.end(), std::greater<>());
    std::vector<std::filesystem::path> stickers;
    for (const auto& name : names) {
        auto file = projects / name / kStickerFile;
        if (isSticker(file))
            stickers.push_back(std::move(file));
    }
    return stickers;
}

Ref<gfx::Image> MEAppData::loadSticker(const std::filesystem::path& file, int longestSide)
{
    auto bytes = base::readRegularFile(file, kMaximumStickerBytes);
    if (!bytes.hasValue()) {
        std::cerr << "vantor-messages: " << bytes.error().toString() << std::endl;
        return nullptr;
    }
    std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
    if (gfx::sniffImageFormat(data) != gfx::ImageFormat::Png) {
        std::cerr << "vantor-messages: " << file.string() << ": not a PNG" << std::endl;
        return nullptr;
    }
    auto image = gfx::decodeImageFitting(data, longestSide, kMaximumStickerPixels);
    if (!image.hasValue()) {
        std::cerr << "vantor-messages: " << file.string() << ": " << image.error().toString() << std::endl;
        return nullptr;
    }
    return image.value();
}
