#include "platform/kit/AnimatedImage.h"

#include <algorithm>

#include "platform/gfx/GifReader.h"
#include "platform/gfx/Image.h"

namespace kit {

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(
    std::span<const std::uint8_t> data, std::size_t keptFramesBudget)
{
    return create(std::vector<std::uint8_t>(data.begin(), data.end()), keptFramesBudget);
}

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(std::vector<std::uint8_t> data, std::size_t keptFramesBudget)
{
    ASSIGN_OR_RETURN(auto reader, gfx::GifReader::create(std::move(data)));
    ASSIGN_OR_RETURN(auto poster, reader->frameAt(0));
    return base::makeRef<AnimatedImage>(
        base::PassKey<AnimatedImage> {}, std::move(reader), std::move(poster), keptFramesBudget);
}

AnimatedImage::AnimatedImage(
    base::PassKey<AnimatedImage>, Ref<gfx::GifReader> reader, Ref<gfx::Image> poster, std::size_t keptFramesBudget)
    : m_reader(std::move(reader))
    , m_poster(std::move(poster))
{
    size_t frames = m_reader->frameCount();
    for (size_t index = 0; index < frames; ++index)
        m_duration += m_reader->frameDuration(index);
    auto canvas = m_reader->canvasSize();
    // Frames are canvas-sized premultiplied ARGB, four bytes a pixel.
    double allFrames = double(canvas.width) * double(canvas.height) * 4 * double(frames);
    if (frames > 1 && allFrames <= double(keptFramesBudget))
        m_kept.resize(frames);
}

const std::vector<std::uint8_t>& AnimatedImage::data() const
{
    return m_reader->data();
}

gfx::Size AnimatedImage::size() const
{
    auto pixels = m_reader->canvasSize();
    return { double(pixels.width), double(pixels.height) };
}

size_t AnimatedImage::frameCount() const
{
    return m_reader->frameCount();
}

double AnimatedImage::frameDuration(size_t index) const
{
    return index < frameCount() ? m_reader->frameDuration(index) : 0;
}

int AnimatedImage::loopCount() const
{
    return m_reader->loopCount().value_or(0);
}

base::Expected<Ref<gfx::Image>> AnimatedImage::frameAt(size_t index) const
{
    if (index == 0)
        return m_poster;
    if (index >= frameCount())
        return base::makeError(base::ErrorCode::InvalidArgument, "no frame " + std::to_string(index));
    bool keep = m_holders > 0 && !m_kept.empty();
    if (keep && m_kept[index])
        return m_kept[index];
    auto frame = m_reader->frameAt(index);
    if (keep && frame.hasValue())
        m_kept[index] = frame.value();
    return frame;
}

void AnimatedImage::releaseFrames()
{
    if (m_holders == 0 || --m_holders > 0)
        return;
    for (auto& frame : m_kept)
        frame = nullptr;
}

size_t AnimatedImage::keptFrameCount() const
{
    return static_cast<size_t>(
        std::count_if(m_kept.begin(), m_kept.end(), [](const auto& frame) { return frame != nullptr; }));
}

} // namespace kit
