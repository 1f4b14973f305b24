/*
 * Builds asset records, lists and categories from catalogue JSON, and later fills in thumbnail
 * sizes. A category parses its list, and the list parses each element into a reference-counted
 * asset; a failure is passed up as null or nothing. Because copies of a list share those assets, a
 * size recorded through one copy shows in the others.
 */
#include "shell/LMAsset.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMAssetList.h"

#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "shell/LenientJson.h"

namespace shell {

namespace {

    std::optional<std::vector<std::string>> stringArray(const base::Json* value)
    {
        // All or nothing: a single element that is no string rejects the array. The caller then
        // gets empty tags, but features that stay absent.
        if (!value || !base::isArrayOfStrings(*value))
            return std::nullopt;
        return value->get<std::vector<std::string>>();
    }

} // namespace

Ref<LMAsset> LMAsset::initWithJSON(const base::Json& object)
{
    if (!object.is_object())
        return nullptr;
    auto url = lenient::webAddress(lenient::text(base::member(object, "url")));
    if (!url)
        return nullptr;
    auto thumbnail = lenient::webAddress(lenient::text(base::member(object, "thumbnail")));
    if (!thumbnail)
        return nullptr;
    // Made only once both addresses have passed, so no asset exists without them.
    auto asset = base::makeRef<LMAsset>(std::move(*thumbnail), std::move(*url));
    asset->type = lenient::text(base::member(object, "type"));
    asset->tags = stringArray(base::member(object, "tags")).value_or(std::vector<std::string> {});
    asset->features = stringArray(base::member(object, "features"));
    if (asset->features) {
        for (const auto& feature : *asset->features) {
            // Compared in lower case, so "Color" and "COLOR" count as well.
            if (base::lowercased(feature) == "color") {
                asset->isColored = true;
                break;
            }
        }
    }
    return asset;
}

std::optional<LMAssetList> LMAssetList::initWithJSON(const base::Json* value)
{
    if (!value || !value->is_array())
        return std::nullopt;
    // One element that is no object spoils the whole answer.
    for (const auto& element : *value) {
        if (!element.is_object())
            return std::nullopt;
    }
    LMAssetList list;
    for (const auto& element : *value) {
        // An object without a usable address costs only itself: of two objects, one lacking "url",
        // the list keeps one. An empty array gives an empty list, not a failure.
        if (auto asset = LMAsset::initWithJSON(element))
            list.assets.push_back(std::move(asset));
    }
    return list;
}

std::optional<LMAssetCategory> LMAssetCategory::initWithJSON(const base::Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    auto* assets = base::member(object, "lumettoAssets");
    if (!assets || !assets->is_array())
        return std::nullopt;
    // The list is parsed before the other fields, so a bad asset array ends the category early; an
    // empty array still makes a category.
    auto list = LMAssetList::initWithJSON(assets);
    if (!list)
        return std::nullopt;
    LMAssetCategory category;
    category.assetList = std::move(*list);
    lenient::readCategoryFields(category, object);
    return category;
}

bool LMAssetList::recordThumbnailSize(const std::string& thumbnailAddress, const gfx::Image& thumbnail)
{
    if (thumbnailAddress.empty())
        return false;
    bool changed = false;
    for (auto& asset : assets) {
        // The first size recorded stays, so loading the same thumbnail again reports no change and
        // causes no new layout. The loop runs on after a match, since several assets may share one
        // thumbnail address.
        if (asset->isSetSize || asset->thumbnail.absoluteString() != thumbnailAddress)
            continue;
        asset->isSetSize = true;
        asset->thumbnailWidth = thumbnail.size().width;
        asset->thumbnailHeight = thumbnail.size().height;
        changed = true;
    }
    return changed;
}

} // namespace shell
