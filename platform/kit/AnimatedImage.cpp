#include "platform/kit/AnimatedImage.h"

#include "platform/gfx/GifReader.h"
#include "platform/gfx/Image.h"

namespace kit {

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(std::span<const std::uint8_t> data)
{
    return create(std::vector<std::uint8_t>(data.begin(), data.end()));
}

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(std::vector<std::uint8_t> data)
{
    ASSIGN_OR_RETURN(auto reader, gfx::GifReader::create(std::move(data)));
    ASSIGN_OR_RETURN(auto poster, reader->frameAt(0));
    return base::makeRef<AnimatedImage>(base::PassKey<AnimatedImage> {}, std::move(reader), std::move(poster));
}

AnimatedImage::AnimatedImage(base::PassKey<AnimatedImage>, Ref<gfx::GifReader> reader, Ref<gfx::Image> poster)
    : m_reader(std::move(reader))
    , m_poster(std::move(poster))
{
    for (size_t index = 0; index < m_reader->frameCount(); ++index)
        m_duration += m_reader->frameDuration(index);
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
    return m_reader->frameAt(index);
}

} // namespace kit
