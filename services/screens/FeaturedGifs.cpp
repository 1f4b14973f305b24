/*
 * Copies AppData's featured GIFs into one process-wide list when first needed; learnSize then uses
 * each record's own flag so that its first valid size stays and later ones are ignored.
 */
#include "services/screens/FeaturedGifs.h"

#include "shell/AppData.h"

namespace {

std::vector<Ref<shell::LMGifAsset>>& records()
{
    static std::vector<Ref<shell::LMGifAsset>> s_records;
    return s_records;
}

} // namespace

const std::vector<Ref<shell::LMGifAsset>>& FeaturedGifs::shared()
{
    auto& list = records();
    // An empty list counts as not read yet, so AppData is asked again on each call until it has
    // entries.
    if (list.empty()) {
        for (auto& asset : shell::AppData::shared().featuredGifList())
            list.push_back(std::make_shared<shell::LMGifAsset>(asset));
    }
    return list;
}

bool FeaturedGifs::learnSize(shell::LMGifAsset& asset, double width, double height)
{
    if (asset.isSetSize || width <= 0 || height <= 0)
        return false;
    asset.isSetSize = true;
    asset.width = width;
    asset.height = height;
    return true;
}

void FeaturedGifs::reset()
{
    records().clear();
}
