#include "cutout/LMCutoutThumbnails.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

LMCutoutThumbnails::LMCutoutThumbnails(size_t capacity)
    : m_capacity(std::max<size_t>(capacity, 1))
{
}

LMCutoutThumbnails& LMCutoutThumbnails::shared()
{
    static LMCutoutThumbnails thumbnails;
    return thumbnails;
}

Ref<gfx::Image> LMCutoutThumbnails::downscaled(const Ref<gfx::Image>& image, int maximumPixels)
{
    if (!image)
        return nullptr;
    auto upright = image->redrawnUpright();
    int width = upright->pixelWidth();
    int height = upright->pixelHeight();
    int longer = std::max(width, height);
    if (longer <= maximumPixels || maximumPixels <= 0)
        return upright;
    double factor = double(maximumPixels) / longer;
    gfx::IntSize size { std::max(1, int(std::lround(width * factor))), std::max(1, int(std::lround(height * factor))) };
    auto bitmap = gfx::BitmapContext::createWithPixels(size);
    if (!bitmap.hasValue())
        return upright;
    bitmap.value()->context().setInterpolationQuality(gfx::InterpolationQuality::Medium);
    bitmap.value()->context().drawImage(*upright, gfx::Rect(0, 0, size.width, size.height));
    return bitmap.value()->makeImage();
}

Ref<gfx::Image> LMCutoutThumbnails::thumbnail(
    const std::filesystem::path& folder, const std::string& fileName, int maximumPixels)
{
    auto path = folder / fileName;
    std::error_code error;
    auto bytes = std::filesystem::file_size(path, error);
    if (error)
        return nullptr;
    auto changed = std::filesystem::last_write_time(path, error);
    if (error)
        return nullptr;
    std::string key = path.string() + "\n" + std::to_string(maximumPixels);
    if (auto found = m_index.find(key); found != m_index.end()) {
        auto entry = found->second;
        if (entry->bytes == bytes && entry->changed == changed) {
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return entry->image;
        }
        m_entries.erase(entry);
        m_index.erase(found);
    }
    auto decoded = gfx::decodeImageFile(path);
    if (!decoded.hasValue())
        return nullptr;
    auto small = downscaled(decoded.value(), maximumPixels);
    m_entries.push_front({ key, bytes, changed, small });
    m_index[key] = m_entries.begin();
    while (m_entries.size() > m_capacity) {
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
    return small;
}

void LMCutoutThumbnails::removeAll()
{
    m_entries.clear();
    m_index.clear();
}
