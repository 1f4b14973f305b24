/*
 * Reads the sticker section of the asset catalogue from JSON and turns it into category lists,
 * file names and web addresses. The small readers at the top replace missing or wrongly typed
 * values with defaults, so a malformed entry gives an empty or default result, not an error.
 * baseURL gives the folder that the address functions build on, and without it they give none.
 * bundleCategories joins the pieces: it walks the tree down to the leaves and builds one asset for
 * each numbered sticker.
 */
#include "catalogues/screens/LMStickerCatalogue.h"

#include <algorithm>

#include "shell/LMAsset.h"

namespace sticker_catalogue {

namespace {

    // The fallback serves for a missing key or a value that is not a string; an empty string in
    // the catalogue is kept as it is.
    std::string text(const base::Json& object, std::string_view key, std::string fallback)
    {
        auto* value = base::member(object, key);
        return value && value->is_string() ? value->get<std::string>() : fallback;
    }

    // Only JSON integers count: a value written as 3.0 or "3" gives the fallback.
    int integer(const base::Json& object, std::string_view key, int fallback)
    {
        auto* value = base::member(object, key);
        return value && value->is_number_integer() ? int(value->get<std::int64_t>()) : fallback;
    }

    // Pads with zeros on the left and never cuts: prefix "thumb", 3 digits, number 7 and "png"
    // give "thumb007.png", while number 123 with 2 digits stays "123". A negative digit count
    // means no padding.
    std::string numbered(const std::string& prefix, int digits, int number, const std::string& extension)
    {
        auto written = std::to_string(number);
        // Digit counts come from a catalogue; a silly one pads no further than a number can be long.
        size_t width = size_t(std::clamp(digits, 0, 20));
        if (written.size() < width)
            written.insert(0, width - written.size(), '0');
        return prefix + written + "." + extension;
    }

    // Appends the components one after another, so their order is the folder order: the category's
    // path comes before the file name.
    std::optional<std::string> under(const std::optional<base::Url>& base, const std::vector<std::string>& components)
    {
        if (!base)
            return std::nullopt;
        auto url = *base;
        for (const auto& component : components)
            url = url.appendingPathComponent(component, false);
        return url.absoluteString();
    }

    // All or nothing: one entry that is not an object makes the whole list empty. The result is a
    // copy, independent of the catalogue.
    std::vector<base::Json> dictionaries(const base::Json* list)
    {
        if (!list || !base::isArrayOfObjects(*list))
            return {};
        return std::vector<base::Json>(list->begin(), list->end());
    }

} // namespace

std::optional<base::Url> baseURL(const base::Json& assets)
{
    auto url = base::Url::parse(text(assets, "CDNPath", ""));
    if (!url)
        return std::nullopt;
    // A catalogue without the section still gives an address, with an empty path appended.
    auto* section = base::member(assets, "StickersSVG");
    return url->appendingPathComponent(section ? text(*section, "Path", "") : std::string(), true);
}

std::vector<base::Json> topCategories(const base::Json& assets)
{
    auto* section = base::member(assets, "StickersSVG");
    return section ? dictionaries(base::member(*section, "Categories")) : std::vector<base::Json> {};
}

std::vector<base::Json> subCategories(const base::Json& category)
{
    return dictionaries(base::member(category, "Categories"));
}

std::optional<std::string> categoryThumbnailURL(const std::optional<base::Url>& base, const base::Json& category)
{
    return under(base, { text(category, "Thumb", "") });
}

// A negative count becomes 0, so loops from 1 up to the count do not run.
int itemCount(const base::Json& leaf)
{
    return std::max(0, integer(leaf, "ItemCount", 0));
}

std::string stickerFileName(const base::Json& leaf, int number)
{
    return numbered(text(leaf, "PathPrefix", ""), integer(leaf, "PathDigits", 0), number, text(leaf, "PathExt", ""));
}

std::string thumbnailFileName(const base::Json& leaf, int number)
{
    return numbered(text(leaf, "ThumbnailPrefix", "thumb"), integer(leaf, "ThumbnailDigits", 1), number,
        text(leaf, "ThumbnailExt", "png"));
}

std::optional<std::string> stickerURL(const std::optional<base::Url>& base, const base::Json& leaf, int number)
{
    return under(base, { text(leaf, "Path", ""), stickerFileName(leaf, number) });
}

std::optional<std::string> thumbnailURL(const std::optional<base::Url>& base, const base::Json& leaf, int number)
{
    return under(base, { text(leaf, "Path", ""), thumbnailFileName(leaf, number) });
}

bool isSVGForTesting(const base::Json& leaf)
{
    return text(leaf, "PathExt", "") == "svg";
}

std::vector<shell::LMAssetCategory> bundleCategories(const base::Json& assets)
{
    std::vector<shell::LMAssetCategory> categories;
    auto base = baseURL(assets);
    if (!base)
        return categories;
    // The lambda gets itself as an argument because a lambda held in an auto variable cannot name
    // itself in its own body.
    auto addLeaves = [&](const auto& self, const std::vector<base::Json>& list) -> void {
        for (const auto& category : list) {
            // A category with sub-categories stands only for those: an "ItemCount" of its own is
            // not read.
            if (auto nested = subCategories(category); !nested.empty()) {
                self(self, nested);
                continue;
            }
            shell::LMAssetCategory leaf;
            for (int number = 1; number <= itemCount(category); ++number) {
                auto thumbnail = base::Url::parse(thumbnailURL(base, category, number).value_or(""));
                auto sticker = base::Url::parse(stickerURL(base, category, number).value_or(""));
                // A sticker is kept only when both of its addresses parse; the others are left out
                // without ending the category.
                if (thumbnail && sticker)
                    leaf.assetList.assets.push_back(base::makeRef<shell::LMAsset>(*thumbnail, *sticker));
            }
            if (leaf.assetList.assets.empty())
                continue;
            // Numbered by the leaves kept so far, so skipped empty ones leave no gap: the third
            // leaf kept gets sequence 2 and id 3.
            leaf.sequence = std::int64_t(categories.size());
            leaf.id = leaf.sequence + 1;
            leaf.name = text(category, "Name", "");
            leaf.tag = leaf.name;
            categories.push_back(std::move(leaf));
        }
    };
    addLeaves(addLeaves, topCategories(assets));
    return categories;
}

} // namespace sticker_catalogue
