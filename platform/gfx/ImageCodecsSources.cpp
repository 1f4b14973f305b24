// The encoded bytes kept beside decoded images, by the image's address. An image going away takes its entry with
// it, so the bytes of a picture decoded only to be scaled down (a photo library's thumbnail) go with the picture,
// and no entry outlives its image.

#include <mutex>
#include <unordered_map>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/EncodedSources.h"

namespace gfx {

namespace {

    class SourceTable {
    public:
        void keep(const Image& image, EncodedSource source)
        {
            std::lock_guard lock(m_mutex);
            m_entries[&image] = std::move(source);
        }

        // The image is going away: nothing else can live at its address yet.
        void forget(const Image& image)
        {
            std::lock_guard lock(m_mutex);
            m_entries.erase(&image);
        }

        std::optional<EncodedSource> find(const Image& image)
        {
            std::lock_guard lock(m_mutex);
            auto found = m_entries.find(&image);
            if (found == m_entries.end())
                return std::nullopt;
            return found->second;
        }

    private:
        std::mutex m_mutex;
        std::unordered_map<const Image*, EncodedSource> m_entries;
    };

    SourceTable& sourceTable()
    {
        static SourceTable table;
        return table;
    }

} // namespace

void keepDecodedSource(const Ref<Image>& image, std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    ImageFormat format = sniffImageFormat(*bytes);
    if (format != ImageFormat::Png && format != ImageFormat::Jpeg)
        return;
    EncodedSources::markDecodedFrom(*image, bytes);
    keepEncodedSource(image, { std::move(bytes), format });
}

void keepEncodedSource(const Ref<Image>& image, EncodedSource source)
{
    if (!image || !source.bytes || (source.format != ImageFormat::Png && source.format != ImageFormat::Jpeg))
        return;
    sourceTable().keep(*image, std::move(source));
    EncodedSources::markKept(*image);
}

void EncodedSources::markKept(const Image& image)
{
    image.m_keepsEncodedSource.store(true, std::memory_order_release);
}

void EncodedSources::forget(const Image& image)
{
    sourceTable().forget(image);
}

void EncodedSources::markDecodedFrom(const Image& image, std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    std::lock_guard lock(image.m_pixelsLock);
    image.m_decodedFrom = std::move(bytes);
}

std::optional<EncodedSource> encodedSourceOf(const Image& image)
{
    return sourceTable().find(image);
}

base::Expected<Ref<Image>> decodeImageKeepingSource(std::span<const uint8_t> bytes, int64_t maximumPixels)
{
    ASSIGN_OR_RETURN(Ref<Image> image, decodeImage(bytes, 1, maximumPixels));
    keepDecodedSource(image, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
    return image;
}

} // namespace gfx
