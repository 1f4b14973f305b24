#pragma once

#include <optional>
#include <vector>

#include "gpu/LMGpuBaseFilter.h"

// A small chain of filters that stands in a larger chain as one filter: what arrives goes to the initial
// filters, in list order, and what leaves comes from the terminal filter. Runs no pass of its own; its own
// chain fields stay empty. Subclasses build and wire their members, then set both fields before the group
// is handed out.
class LMGpuBaseFilterGroup : public LMGpuBaseFilter {
public:
    std::vector<Ref<LMGpuImageConsumer>> consumers() const override;
    std::vector<LMGpuWeakImageSource> sources() const override;
    Ref<metal::Texture> outputTexture() const override;
    bool runSynchronously() const override;
    // Only the terminal filter waits: the members before it use the same queue and are done by then.
    void setRunSynchronously(bool) override;
    // The terminal filter writes the shared textures; the members before it keep their own.
    void setIntermediateTextures(Ref<LMGpuIntermediateTextures>) override;

    std::string addCompletedHandler(LMGpuFilterCompletion) override;
    void removeCompletedHandler(const std::string& key) override;
    void removeAllCompletedHandlers() override;

    // Consumers see the terminal filter as their source.
    Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) override;
    void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) override;
    void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) override;
    void removeAllConsumers() override;

    void addSource(const Ref<LMGpuImageSource>& source) override;
    void removeSource(const LMGpuImageSource& source) override;
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;

    const std::optional<std::vector<Ref<LMGpuBaseFilter>>>& initialFilters() const { return m_initialFilters; }
    const Ref<LMGpuBaseFilter>& terminalFilter() const { return m_terminalFilter; }

protected:
    LMGpuBaseFilterGroup();

    void setInitialFilters(std::vector<Ref<LMGpuBaseFilter>> filters) { m_initialFilters = std::move(filters); }
    void setTerminalFilter(Ref<LMGpuBaseFilter> filter) { m_terminalFilter = std::move(filter); }

private:
    const std::vector<Ref<LMGpuBaseFilter>>& initial() const;
    LMGpuBaseFilter& terminal() const;

    std::optional<std::vector<Ref<LMGpuBaseFilter>>> m_initialFilters;
    Ref<LMGpuBaseFilter> m_terminalFilter;
};
