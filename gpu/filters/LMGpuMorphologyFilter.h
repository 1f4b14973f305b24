/*
 * Chains two passes of one type into a group: the input enters the first pass, its output feeds
 * the second, and the second's output is the group's.
 */
#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilterGroup.h"

// A morphology over pixelRadius pixels: a horizontal pass of `Pass` followed by a vertical one.
template<typename Pass> class LMGpuMorphologyFilter : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuMorphologyFilter(std::int64_t pixelRadius)
        : m_filter(base::makeRef<Pass>(pixelRadius, false))
        , m_filter2(base::makeRef<Pass>(pixelRadius, true))
    {
        m_filter->addConsumer(m_filter2);
        setInitialFilters({ m_filter });
        setTerminalFilter(m_filter2);
    }

    // Reads the first pass only, which speaks for both while the radius is changed through the
    // group.
    std::int64_t pixelRadius() const { return m_filter->pixelRadius(); }
    void setPixelRadius(std::int64_t pixelRadius)
    {
        // Both passes need the same radius, or the area covered would differ between the two
        // directions.
        m_filter->setPixelRadius(pixelRadius);
        m_filter2->setPixelRadius(pixelRadius);
    }

    const Ref<Pass>& filter() const { return m_filter; }
    const Ref<Pass>& filter2() const { return m_filter2; }

private:
    Ref<Pass> m_filter;
    Ref<Pass> m_filter2;
};
