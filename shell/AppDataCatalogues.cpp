/*
 * Loads the bundle's JSON catalogues and font files, and holds the category, template, background
 * and app lists handed to it. loadBundleCatalogues must run before fontCategories, because it adds
 * the last group, which fontCategories then fills with the installed fonts. The asset catalogue
 * and the installed fonts are each read on first use behind a once flag, so later changes to
 * either are not picked up. The store functions replace a held list only when given a usable
 * answer, then pass the held list to the completion, so a failed fetch still delivers the earlier
 * list.
 */
#include "shell/AppData.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <utility>

#include "platform/base/Bundle.h"
#include "platform/base/DebugLog.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"

namespace shell {

namespace {

    // Catalogues are a few hundred kilobytes; anything far larger is not one of ours.
    constexpr size_t kMaximumCatalogueBytes = 16 * 1024 * 1024;

    base::Json systemFontGroup(std::string_view name, base::Json items, bool isFavorite)
    {
        base::Json group = base::Json::object();
        group["Name"] = name;
        group["FontName"] = "Helvetica";
        group["IsSystem"] = true;
        // The key is present only on the favourites group; other groups lack it rather than
        // holding false.
        if (isFavorite)
            group["IsFavorite"] = true;
        group["items"] = std::move(items);
        return group;
    }

    // A catalogue's "CDNPath" may name a folder of the bundle ("content/") instead of a web address, so the
    // catalogue's content works offline; such a relative address is made absolute against the bundle.
    void resolveContentPath(base::Json& catalogue, const std::filesystem::path& bundlePath)
    {
        auto* path = base::member(catalogue, "CDNPath");
        if (!path || !path->is_string())
            return;
        auto text = path->get<std::string>();
        auto url = base::Url::parse(text);
        // An address that already has a scheme stays as it is, and so does text that cannot be
        // parsed.
        if (!url || url->scheme())
            return;
        auto base = base::Url::fileUrl(bundlePath, true);
        if (auto resolved = base::Url::parse(text, base))
            catalogue["CDNPath"] = resolved->absoluteString();
    }

} // namespace

// A missing resource and a failed read both end as no value. The result may be any kind of JSON,
// so each caller checks for the object or array it needs.
std::optional<base::Json> AppData::loadBundleJSON(std::string_view resourceName) const
{
    auto path = base::Bundle(m_bundlePath).pathForResource(resourceName, "json");
    if (!path)
        return std::nullopt;
    auto bytes = base::readFile(*path, kMaximumCatalogueBytes);
    if (!bytes.hasValue())
        return std::nullopt;
    return base::parseJson(bytes.value());
}

const std::optional<base::Json>& AppData::assetsJsonObj() const
{
    // The flag is spent even when the catalogue is missing or is not an object, so m_assets then
    // stays empty and the file is not tried again.
    std::call_once(m_assetsRead, [this] {
        if (auto assets = loadBundleJSON("mobileassets"); assets && assets->is_object()) {
            resolveContentPath(*assets, m_bundlePath);
            m_assets = std::move(*assets);
        }
    });
    return m_assets;
}

std::optional<base::Json>& AppData::assetsJsonObj()
{
    // The cast selects the const overload, which does the reading; without it this function would
    // call itself without end.
    std::as_const(*this).assetsJsonObj();
    return m_assets;
}

void AppData::loadBundleCatalogues()
{
    if (auto featured = loadBundleJSON("StartScreenAssets"); featured && featured->is_object()) {
        resolveContentPath(*featured, m_bundlePath);
        featuredAssetsJSON = std::move(*featured);
    }
    if (auto groups = loadBundleJSON("font-categories"); groups && base::isArrayOfObjects(*groups))
        m_fontCategories.assign(groups->begin(), groups->end());

    // Favourites go first and installed fonts last, around the bundle's own groups. The last place
    // matters: fontCategories finds its group with back(), so a group added after it would receive
    // the installed fonts instead.
    m_fontCategories.insert(m_fontCategories.begin(), systemFontGroup("Favorites", base::Json::array(), true));
    m_fontCategories.push_back(systemFontGroup("Installed Fonts", base::Json::array(), false));

    registerAppFonts();
}

const std::vector<base::Json>& AppData::fontCategories() const
{
    std::call_once(m_installedFontsListed, [this] {
        auto& items = m_fontCategories.back()["items"];
        for (auto& item : installedFontList())
            items.push_back(item);
    });
    return m_fontCategories;
}

// Groups are searched in order, so a bundle font wins over an installed one of the same name.
// Installed items carry the family as their "Name", so a family with several faces answers with
// its first listed face. The first match settles the result, even when it has no usable
// "FontName".
std::optional<std::string> AppData::fontName(std::string_view displayName) const
{
    for (auto& group : fontCategories()) {
        auto* items = base::member(group, "items");
        if (!items || !base::isArrayOfObjects(*items))
            continue;
        for (auto& item : *items) {
            auto* name = base::member(item, "Name");
            if (!name || !name->is_string() || name->get_ref<const std::string&>() != displayName)
                continue;
            auto* fontName = base::member(item, "FontName");
            if (!fontName || !fontName->is_string())
                return std::nullopt;
            return fontName->get<std::string>();
        }
    }
    return std::nullopt;
}

std::vector<LMGifAsset> AppData::featuredGifList()
{
    // The ordered list is built once and kept; each call shuffles a copy. An empty list is built
    // again on the next call.
    if (m_featuredGifList.empty()) {
        std::string host;
        if (auto& assets = assetsJsonObj())
            host = base::stringOr(*assets, "CDNPath");
        if (!host.empty() && host.back() != '/')
            host += '/';
        for (int number = 1; number <= 99; ++number) {
            // Numbers are padded to three digits, so the stems run from featured_gif_001 to
            // featured_gif_099. No check is made that the GIF itself exists.
            auto stem = host + "graphics/gifs/featured_gif_" + base::formatted("%03d", number);
            if (!base::Url::parse(stem + ".gif"))
                continue;
            LMGifAsset asset;
            asset.url = stem + ".gif";
            // The bundle's GIFs are drawn as large as a canvas shows them; rows and cells play the small copy
            // drawn beside each. A web host's folder may have none, so only a file present is named.
            auto thumbnail = base::Url::parse(stem + "_thumb.gif");
            std::error_code error;
            if (thumbnail && thumbnail->isFileUrl() && std::filesystem::is_regular_file(thumbnail->path(), error))
                asset.thumbnailUrl = stem + "_thumb.gif";
            m_featuredGifList.push_back(std::move(asset));
        }
    }
    auto shuffled = m_featuredGifList;
    static thread_local std::mt19937 generator { std::random_device {}() };
    // Each place draws from itself and the places after it: with three entries, the first picks
    // among 0 to 2, the second among 1 to 2, and the last stays. Writing the test as index + 1
    // keeps an empty list out of the loop, where size() - 1 would wrap around.
    for (size_t index = 0; index + 1 < shuffled.size(); ++index) {
        std::uniform_int_distribution<size_t> pick(index, shuffled.size() - 1);
        std::swap(shuffled[index], shuffled[pick(generator)]);
    }
    return shuffled;
}

std::vector<base::Json> AppData::installedFontList() const
{
    auto families = m_fonts->fontFamilyNames();
    std::sort(families.begin(), families.end());
    std::vector<base::Json> items;
    for (auto& family : families) {
        if (family == "System Font")
            continue;
        for (auto& fontName : m_fonts->fontNames(family))
            items.push_back(base::Json { { "Name", family }, { "FontName", fontName } });
    }
    return items;
}

void AppData::registerAppFonts()
{
    base::debugLog("Register Custom Fonts");
    // The bundle keeps its font files in their own folder.
    auto folder = m_bundlePath / "fonts";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    std::vector<std::filesystem::path> entries;
    // The error code forms keep a folder that cannot be read from throwing. An error part way
    // through drops the whole listing, so no font is registered from a partial one.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error) {
        base::log(error.message());
        return;
    }
    // Directory order is unspecified, so sorting makes the registration order the same on each
    // run.
    std::sort(entries.begin(), entries.end());
    for (auto& entry : entries) {
        auto extension = base::lowercased(entry.extension().string());
        // The extension was lowercased first, so "A.TTF" is accepted too. A font that fails to
        // register is logged and the rest still go on.
        if (extension != ".ttf" && extension != ".otf")
            continue;
        auto registered = m_fonts->registerFontFile(entry);
        if (!registered.hasValue())
            base::log("Could not load font ", entry.filename().string(), ": ", registered.error().toString());
    }
}

void AppData::setCategoryList(CategoryListField field, std::vector<LMAssetCategory> list)
{
    (field == CategoryListField::Graphic ? m_graphicCategoryList : m_backgroundCategoryList) = std::move(list);
}

void AppData::storeCategoryList(bool success, const std::optional<std::vector<LMAssetCategory>>& value,
    CategoryListField field, const std::function<void(const std::vector<LMAssetCategory>&)>& completion)
{
    auto& list = field == CategoryListField::Graphic ? m_graphicCategoryList : m_backgroundCategoryList;
    if (success && value)
        list = *value;
    // The completion receives a reference to the held list, not a copy, so it must copy what it
    // wants to keep beyond the next store.
    if (completion)
        completion(list);
}

void AppData::storeTextTemplateList(const std::optional<LMTemplateList>& list,
    const std::function<void(const std::optional<LMTemplateList>&)>& completion)
{
    // No value means the fetch brought nothing, so the earlier list stays and is what the
    // completion receives.
    if (list)
        m_textTemplateList = list;
    if (completion)
        completion(m_textTemplateList);
}

void AppData::storeMemeBackgroundList(
    const std::optional<LMAssetList>& value, const std::function<void(const std::optional<LMAssetList>&)>& completion)
{
    if (value)
        m_memeBackgroundList = value;
    if (completion)
        completion(m_memeBackgroundList);
}

void AppData::storeOtherAppList(
    bool success, const base::Json& value, const std::function<void(const std::vector<base::Json>&)>& completion)
{
    if (success && base::isArrayOfObjects(value)) {
        auto list = excludeOwnApp(std::vector<base::Json>(value.begin(), value.end()));
        auto sequence = [](const base::Json& record) {
            auto* number = base::member(record, "sequence");
            // A record without an integer "sequence" sorts after the numbered ones, and the stable
            // sort keeps equal records in their delivered order: 2, none, 1 becomes 1, 2, none.
            if (!number || !base::isInteger(*number))
                return std::numeric_limits<std::int64_t>::max();
            return number->get<std::int64_t>();
        };
        std::stable_sort(list.begin(), list.end(),
            [&](const base::Json& a, const base::Json& b) { return sequence(a) < sequence(b); });
        m_otherAppList = std::move(list);
    }
    if (completion)
        completion(m_otherAppList);
}

std::vector<base::Json> AppData::excludeOwnApp(const std::vector<base::Json>& list) const
{
    auto own = base::lowercased(rawValue(appTarget));
    std::vector<base::Json> kept;
    for (auto& record : list) {
        auto* id = base::member(record, "id");
        // Ids are compared without regard to case. A record with no string id cannot be matched to
        // this app and is kept.
        if (id && id->is_string() && base::lowercased(id->get_ref<const std::string&>()) == own)
            continue;
        kept.push_back(record);
    }
    return kept;
}

} // namespace shell
