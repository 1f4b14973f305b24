/*
 * Runs a picture through a temporary filter chain built from stored effect steps, adjustments and
 * a strength, so each call makes its own records and, apart from makeChain, which hands them over,
 * tears them down again.
 */
#include "photoedit/LMEffectLook.h"

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/Image.h"

LMEffectLook::LMEffectLook(std::vector<base::Json> effectSteps, std::vector<Ref<LMAdjustItem>> adjustments,
    double strength, LMEffectFilter::TextureLookup lookup)
    : m_effectSteps(std::move(effectSteps))
    , m_adjustments(std::move(adjustments))
    , m_strength(strength)
    , m_lookup(std::move(lookup))
{
}

bool LMEffectLook::isEmpty() const
{
    // Only building shows whether a step yields a filter, for instance when a blend texture is not
    // available, so this costs a full chain build.
    auto chain = makeChain();
    bool empty = chain.empty();
    for (auto& record : chain)
        record->tearDown();
    return empty;
}

std::vector<Ref<LMEffectFilter>> LMEffectLook::makeChain() const
{
    // Without a lookup, blend steps find no texture and are left out, while the other steps still
    // work.
    auto lookup = m_lookup ? m_lookup : LMEffectFilter::TextureLookup([](const base::Json&) { return nullptr; });
    auto chain = LMEffectFilter::makeChain(m_effectSteps, m_adjustments, lookup);
    auto strength = static_cast<float>(m_strength);
    for (auto& record : chain)
        record->render(strength);
    return chain;
}

Ref<gfx::Image> LMEffectLook::apply(const Ref<gfx::Image>& picture) const
{
    if (!picture)
        return nullptr;
    auto chain = makeChain();
    if (chain.empty())
        return picture;
    auto source = LMGpuStaticImageSource::create(picture);
    source->addConsumer(chain.front()->filter);
    source->transmitTexture();
    // The output has to be copied into an image before the teardown below, which drops the filter
    // that holds it.
    auto texture = chain.back()->filter->outputTexture();
    auto result = texture ? LMGpuStaticImageSource::imageFromTexture(*texture) : nullptr;
    source->removeAllConsumers();
    for (auto& record : chain)
        record->tearDown();
    if (!result)
        return picture;
    // The chain works in pixels; the result keeps the picture's scale and so its size in points.
    return result->withScaleAndOrientation(picture->scale(), gfx::ImageOrientation::Up);
}
