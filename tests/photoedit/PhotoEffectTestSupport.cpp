/*
 * Supplies predictable input pictures, a chain end that remembers what reached it, and a texture
 * loader whose fetches wait until the test answers them. A fetch is logged and its completion
 * parked under the full address; answer() later looks up that address and runs the completion on
 * the spot.
 */
#include "tests/photoedit/PhotoEffectTestSupport.h"

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuTexture.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"

namespace photoedit::testing {

Ref<gfx::Image> gradientImage(int width, int height, double scale)
{
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &pixels[std::size_t((y * width + x) * 4)];
            // Red climbs from 40 to 240 across the row: a width of 5 gives 40, 90, 140, 190, 240.
            // The max() avoids dividing by zero when the picture is one pixel wide.
            p[0] = std::uint8_t(40 + x * 200 / std::max(1, width - 1));
            p[1] = std::uint8_t(220 - y * 180 / std::max(1, height - 1));
            // Stays within 30 to 229, so it fits a byte; x = 10, y = 34 sums to 200 and wraps back
            // to 30.
            p[2] = std::uint8_t((x * 3 + y * 5) % 200 + 30);
            p[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(
        pixels.data(), { width, height }, std::size_t(width * 4), gfx::AlphaFormat::Straight, scale)
        .value();
}

Ref<gfx::Image> solidImage(int width, int height, gfx::Color color)
{
    auto context = gfx::BitmapContext::createWithPixels({ width, height }).value();
    context->context().setFillColor(color);
    context->context().fillRect({ { 0, 0 }, { double(width), double(height) } });
    return context->makeImage();
}

void CapturingView::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource&)
{
    // A null texture also replaces the last one, but adds no size; lastImage() then returns null.
    last = texture.metalTexture();
    if (last)
        receivedSizes.push_back({ int(last->width()), int(last->height()) });
}

Ref<gfx::Image> CapturingView::lastImage() const
{
    return last ? LMGpuStaticImageSource::imageFromTexture(*last) : nullptr;
}

class AnsweredLoader::Fetches final : public FixedBaseTextures {
public:
    explicit Fetches(AnsweredLoader& owner)
        : FixedBaseTextures(base::Url::parse("https://content.example/effects/"))
        , m_owner(owner)
    {
    }
    void fetch(
        const base::Url& url, LMEffectTextureLoader::FetchLimits, LMEffectTextureLoader::Completion completion) override
    {
        m_owner.fetches.push_back(url.absoluteString());
        // A multimap keeps repeated fetches of one address apart, each needing its own answer().
        m_owner.m_answers.emplace(url.absoluteString(), std::move(completion));
    }

private:
    AnsweredLoader& m_owner;
};

AnsweredLoader::AnsweredLoader()
{
    LMEffectTextureLoader::Configuration configuration;
    // The source holds a plain reference to this object, which must stay in place while the loader
    // can fetch.
    configuration.source = std::make_shared<Fetches>(*this);
    m_loader = std::make_unique<LMEffectTextureLoader>(std::move(configuration));
}

bool AnsweredLoader::answer(const std::string& name, Ref<gfx::Image> picture)
{
    auto found = m_answers.find(address(name));
    if (found == m_answers.end())
        return false;
    // Taken out and erased before the call, so a completion that fetches again can add entries
    // without disturbing this one.
    auto completion = std::move(found->second);
    m_answers.erase(found);
    completion(std::move(picture));
    return true;
}

} // namespace photoedit::testing
