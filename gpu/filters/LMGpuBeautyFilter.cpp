/*
 * Wires a blur, an edge pass and a combination pass into one group, whose output is that of the
 * combination.
 */
#include "gpu/filters/LMGpuBeautyFilter.h"

LMGpuBeautyFilter::LMGpuBeautyFilter(
    float distanceNormalizationFactor, float stepOffset, float edgeStrength, float smoothDegree)
    : m_blurFilter(base::makeRef<LMGpuBilateralBlurFilter>(distanceNormalizationFactor, stepOffset))
    , m_edgeDetectionFilter(base::makeRef<LMGpuSobelEdgeDetectionFilter>(edgeStrength))
    , m_combinationFilter(base::makeRef<_LMGpuBeautyCombinationFilter>(smoothDegree))
{
    // The order of attachment decides the combination kernel's textures: smoothed, edges, then the input.
    m_blurFilter->addConsumer(m_combinationFilter);
    m_edgeDetectionFilter->addConsumer(m_combinationFilter);
    // The combination is an initial filter too, because it needs the untouched input beside the
    // two results attached above.
    setInitialFilters({ m_blurFilter, m_edgeDetectionFilter, m_combinationFilter });
    setTerminalFilter(m_combinationFilter);
}
