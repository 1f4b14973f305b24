#pragma once

// Header only: the shell's UI scripts reset the same caches as the online screens' fixture.

#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"

namespace services_testing {

// Empties the GIF services' trending caches, which outlive a test.
inline void resetGifServices()
{
    auto& tenor = services::LMTenorEngine::shared();
    tenor.trendingGIFList.clear();
    tenor.nextPos.reset();
    tenor.trendingEnded = false;
    auto& giphy = services::LMGiphyEngine::shared();
    giphy.trendingGIFList.clear();
    giphy.nextGIFOffset.reset();
    giphy.trendingStickerList.clear();
    giphy.nextStickerOffset.reset();
}

} // namespace services_testing
