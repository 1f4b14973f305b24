#pragma once

// Header only: the shell's UI scripts reset the same caches as the online screens' fixture.

#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"

namespace services_testing {

// Empties the GIF services' trending caches, which outlive a test.
inline void resetGifServices()
{
    auto& tenor = services::LMTenorEngine::shared();
    tenor.trending.clear();
    auto& giphy = services::LMGiphyEngine::shared();
    giphy.trendingGIFs.clear();
    giphy.trendingStickers.clear();
}

} // namespace services_testing
