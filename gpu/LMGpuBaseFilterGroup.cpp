/*
 * Splits the filter interface between two ends of an inner chain. Sources and arriving textures go
 * to each initial filter, while consumers, completion handlers, the output texture and the run
 * settings belong to the terminal filter. Both ends must be set before these calls, because the
 * two accessors assert it.
 */
#include "gpu/LMGpuBaseFilterGroup.h"

#include "platform/base/Assert.h"

LMGpuBaseFilterGroup::LMGpuBaseFilterGroup()
    : LMGpuBaseFilter({}, false, false)
{
}

// An empty list passes the assertion; only a list that was not set trips it.
const std::vector<Ref<LMGpuBaseFilter>>& LMGpuBaseFilterGroup::initial() const
{
    VANTOR_ASSERT(m_initialFilters.has_value());
    return *m_initialFilters;
}

LMGpuBaseFilter& LMGpuBaseFilterGroup::terminal() const
{
    VANTOR_ASSERT(m_terminalFilter);
    return *m_terminalFilter;
}

std::vector<Ref<LMGpuImageConsumer>> LMGpuBaseFilterGroup::consumers() const
{
    return terminal().consumers();
}

std::vector<LMGpuWeakImageSource> LMGpuBaseFilterGroup::sources() const
{
    // addSource gives each initial filter the same sources, so the first one answers for the
    // group.
    auto& filters = initial();
    return filters.empty() ? std::vector<LMGpuWeakImageSource> {} : filters.front()->sources();
}

Ref<metal::Texture> LMGpuBaseFilterGroup::outputTexture() const
{
    return terminal().outputTexture();
}

bool LMGpuBaseFilterGroup::runSynchronously() const
{
    return terminal().runSynchronously();
}

void LMGpuBaseFilterGroup::setRunSynchronously(bool runSynchronously)
{
    terminal().setRunSynchronously(runSynchronously);
}

void LMGpuBaseFilterGroup::setIntermediateTextures(Ref<LMGpuIntermediateTextures> textures)
{
    terminal().setIntermediateTextures(std::move(textures));
}

std::string LMGpuBaseFilterGroup::addCompletedHandler(LMGpuFilterCompletion completion)
{
    return terminal().addCompletedHandler(std::move(completion));
}

void LMGpuBaseFilterGroup::removeCompletedHandler(const std::string& key)
{
    terminal().removeCompletedHandler(key);
}

void LMGpuBaseFilterGroup::removeAllCompletedHandlers()
{
    terminal().removeAllCompletedHandlers();
}

Ref<LMGpuImageConsumer> LMGpuBaseFilterGroup::addConsumer(Ref<LMGpuImageConsumer> consumer)
{
    return terminal().addConsumer(std::move(consumer));
}

void LMGpuBaseFilterGroup::insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index)
{
    terminal().insertConsumer(std::move(consumer), index);
}

void LMGpuBaseFilterGroup::removeConsumer(const Ref<LMGpuImageConsumer>& consumer)
{
    terminal().removeConsumer(consumer);
}

void LMGpuBaseFilterGroup::removeAllConsumers()
{
    terminal().removeAllConsumers();
}

void LMGpuBaseFilterGroup::addSource(const Ref<LMGpuImageSource>& source)
{
    for (auto& filter : initial())
        filter->addSource(source);
}

void LMGpuBaseFilterGroup::removeSource(const LMGpuImageSource& source)
{
    for (auto& filter : initial())
        filter->removeSource(source);
}

void LMGpuBaseFilterGroup::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source)
{
    // The sender is passed on unchanged, since the initial filters were attached to that source
    // and not to the group. Passes run on the calling thread, so the first filter's pass and the
    // sends that follow from it come before the second filter gets the texture.
    for (auto& filter : initial())
        filter->newTextureAvailable(texture, source);
}
