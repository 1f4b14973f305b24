// Pictures of the project folder: stored as the bytes they came from where those are kept, and named again
// while the file written for them is there, so an unchanged photo is neither encoded nor written twice.

#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

// The project file that holds each kept encoding, by the encoding (held weakly). One file per encoding: the
// last one written or read.
class StoredEncodings {
public:
    struct File {
        std::string projectId;
        std::string reference;
        std::filesystem::path path;
    };

    void remember(const gfx::EncodedSource& source, File file)
    {
        std::lock_guard lock(m_mutex);
        m_files[source.bytes.get()] = Entry { source.bytes, std::move(file) };
        if (m_files.size() >= 2 * m_sizeAfterSweep) {
            std::erase_if(m_files, [](const auto& entry) { return entry.second.bytes.expired(); });
            m_sizeAfterSweep = std::max<size_t>(kMinimumSweepSize, m_files.size());
        }
    }

    void moved(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::lock_guard lock(m_mutex);
        for (auto& [key, entry] : m_files) {
            auto relative = entry.file.path.lexically_relative(from);
            if (!relative.empty() && *relative.begin() != "..")
                entry.file.path = to / relative;
        }
    }

    std::optional<File> find(const gfx::EncodedSource& source)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_files.find(source.bytes.get());
        if (found == m_files.end() || found->second.bytes.lock() != source.bytes)
            return std::nullopt;
        return found->second.file;
    }

private:
    struct Entry {
        std::weak_ptr<const std::vector<uint8_t>> bytes;
        File file;
    };
    static constexpr size_t kMinimumSweepSize = 64;
    std::mutex m_mutex;
    std::unordered_map<const std::vector<uint8_t>*, Entry> m_files;
    size_t m_sizeAfterSweep { kMinimumSweepSize };
};

StoredEncodings& storedEncodings()
{
    static StoredEncodings encodings;
    return encodings;
}

// The picture encoded as PNG, the encoding kept with it.
std::optional<gfx::EncodedSource> keepPngEncoding(const Ref<gfx::Image>& image)
{
    auto png = gfx::encodePng(*image);
    if (!png.hasValue())
        return std::nullopt;
    gfx::EncodedSource source { std::make_shared<const std::vector<uint8_t>>(std::move(png.value())),
        gfx::ImageFormat::Png };
    gfx::keepEncodedSource(image, source);
    return source;
}

// The pictures read from project files while anyone holds them, by file: a design that shows one sticker a
// hundred times names its file a hundred times, and each read decoded it again. A file changed since it was
// read (its stamp differs) is read again. Any thread.
class ReadPictures {
public:
    Ref<gfx::Image> find(const std::filesystem::path& path, const gfx::FileStamp& stamp)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_pictures.find(path.string());
        if (found == m_pictures.end() || !(found->second.stamp == stamp))
            return nullptr;
        return found->second.picture.lock();
    }

    void remember(const std::filesystem::path& path, const gfx::FileStamp& stamp, const Ref<gfx::Image>& picture)
    {
        std::lock_guard lock(m_mutex);
        m_pictures[path.string()] = Entry { picture, stamp };
        if (m_pictures.size() >= 2 * m_sizeAfterSweep) {
            std::erase_if(m_pictures, [](const auto& entry) { return entry.second.picture.expired(); });
            m_sizeAfterSweep = std::max<size_t>(kMinimumSweepSize, m_pictures.size());
        }
    }

private:
    struct Entry {
        WeakRef<gfx::Image> picture;
        gfx::FileStamp stamp;
    };
    static constexpr size_t kMinimumSweepSize = 64;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_pictures;
    size_t m_sizeAfterSweep { kMinimumSweepSize };
};

ReadPictures& readPictures()
{
    static auto* pictures = new ReadPictures();
    return *pictures;
}

std::optional<std::filesystem::path> filePathOf(const std::optional<base::Url>& url)
{
    if (!url || !url->isFileUrl())
        return std::nullopt;
    return std::filesystem::path(url->path());
}

} // namespace

std::string LMProjectManager::saveAssetImage(const std::string& projectId, const Ref<gfx::Image>& image)
{
    if (!image)
        return {};
    auto source = gfx::encodedSourceOf(*image);
    if (source) {
        // The file must still be the one written: the same place for this project, with as many bytes.
        if (auto file = storedEncodings().find(*source); file && file->projectId == projectId) {
            auto path = filePathOf(assetURL(projectId, file->reference));
            std::error_code error;
            if (path && *path == file->path && std::filesystem::file_size(*path, error) == source->bytes->size()
                && !error)
                return file->reference;
        }
    } else {
        source = keepPngEncoding(image);
        if (!source)
            return {};
    }
    std::string reference = saveAssetData(projectId, std::span<const std::uint8_t>(*source->bytes),
        source->format == gfx::ImageFormat::Jpeg ? "jpg" : "png");
    if (auto path = filePathOf(assetURL(projectId, reference)); path && !reference.empty())
        storedEncodings().remember(*source, { projectId, reference, *path });
    return reference;
}

void LMProjectManager::encodeAssetImages(std::span<const Ref<gfx::Image>> images)
{
    std::vector<Ref<gfx::Image>> pending;
    for (const auto& image : images) {
        if (image && !gfx::encodedSourceOf(*image) && std::find(pending.begin(), pending.end(), image) == pending.end())
            pending.push_back(image);
    }
    base::parallelFor(pending.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            keepPngEncoding(pending[i]);
    });
}

Ref<gfx::Image> LMProjectManager::loadAssetImage(
    const std::string& projectId, const std::optional<std::string>& reference) const
{
    return readAssetImage(projectId, reference, std::nullopt);
}

Ref<gfx::Image> LMProjectManager::loadAssetImageUnder(
    const std::string& projectId, const std::optional<std::string>& reference, gfx::Size largest) const
{
    return readAssetImage(projectId, reference, largest);
}

Ref<gfx::Image> LMProjectManager::readAssetImage(
    const std::string& projectId, const std::optional<std::string>& reference, std::optional<gfx::Size> largest) const
{
    auto url = assetURL(projectId, reference);
    if (!url || !url->isFileUrl())
        return nullptr;
    // A picture read under a bound is another picture than the file's whole one.
    std::string key = url->path();
    if (largest)
        key += "\n" + std::to_string(largest->width) + "x" + std::to_string(largest->height);
    auto stamp = gfx::fileStampOf(url->path());
    if (stamp.hasValue()) {
        if (auto picture = readPictures().find(key, stamp.value()))
            return picture;
    }
    auto decoded = largest ? gfx::decodeImageFileUnder(url->path(), *largest) : gfx::decodeImageFile(url->path());
    if (!decoded.hasValue())
        return nullptr;
    const gfx::Image& image = *decoded.value();
    Ref<gfx::Image> picture;
    if (largest) {
        // Turned as gfx::keptWithin turns it; one already upright is not drawn again: it would be the same pixels,
        // held whole, never let go.
        picture = decoded.value()->redrawnUpright();
    } else {
        auto bitmap = gfx::BitmapContext::create(image.size(), image.scale(), gfx::Opaque::No);
        if (!bitmap.hasValue())
            return nullptr;
        bitmap.value()->context().drawImage(image, gfx::Rect({ 0, 0 }, image.size()));
        picture = bitmap.value()->makeImage();
    }
    // The redrawn picture shows what the file's bytes show, and this file holds them.
    if (auto source = gfx::encodedSourceOf(image)) {
        gfx::keepEncodedSource(picture, *source);
        storedEncodings().remember(*source, { projectId, *reference, url->path() });
    }
    if (stamp.hasValue())
        readPictures().remember(key, stamp.value(), picture);
    return picture;
}

void LMProjectManager::movedStoredEncodings(const std::filesystem::path& from, const std::filesystem::path& to)
{
    storedEncodings().moved(from, to);
}
