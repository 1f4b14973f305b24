/*
 * Answers HTTP-shaped requests for templates, stickers, backgrounds, GIFs and photos out of the
 * files and index the app carries, in the JSON shapes of the web services those requests are
 * written for. A request enters at `answer`, which looks in a small in-memory cache, and goes on
 * to `catalogueAnswer`, where a route table picks one handler by path. Most handlers search the
 * catalogue, rank and page what it finds, and build JSON whose links lead back to this service's
 * own "/files/" route, which reads the file from disk. The index is loaded on first use, whole or
 * with the templates alone, and is only read after that; the cache is the state that keeps
 * changing, and a mutex guards it.
 */
#include "services/BundledContentService.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/net/LocalService.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "services/WebServiceEnvironment.h"

namespace services {

// A catalogue request: its path and query items.
struct BundledQuery {
    std::string path;
    // Kept in the order sent, repeats included; `item` gives the first of a repeated name.
    std::vector<std::pair<std::string, std::string>> items;

    // An absent parameter and an empty one both come back as an empty string, so handlers cannot
    // tell them apart. The name is compared exactly, case included.
    std::string item(std::string_view name) const
    {
        for (const auto& [key, value] : items) {
            if (key == name)
                return value;
        }
        return {};
    }
    // Takes the value only when the whole text is a decimal number that fits. "25" gives 25, while
    // "", "-1", "25x" and a number too large for size_t all give the fallback, so a bad parameter
    // never fails the request.
    std::size_t number(std::string_view name, std::size_t fallback) const
    {
        auto text = item(name);
        std::size_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Checking `end` as well as the error is what turns "25x" away: from_chars reads the 25
        // and reports success, but stops before the "x".
        return error == std::errc() && end == text.data() + text.size() ? value : fallback;
    }
};

namespace {

    // Pictures and documents of the bundle are at most this big; anything larger is no content of ours.
    constexpr std::size_t kMaximumFileBytes = 32 * 1024 * 1024;
    // What a page holds when the request names no size, and the most it may ask for (the web APIs' limits).
    constexpr std::size_t kDefaultPage = 25;
    // pageOf applies this to whatever size it is given, so a request with "limit=1000" gets at
    // most 100 items.
    constexpr std::size_t kMaximumPage = 100;
    constexpr std::size_t kSuggestionCount = 20;
    // A featured row shows at most this many; the rest of a category is found by searching its words.
    constexpr std::size_t kFeaturedPerCategory = 40;
    // Distinct catalogue answers kept in memory (a search answer is a few kilobytes).
    constexpr std::size_t kCachedAnswers = 256;
    // Thumbnails of templates are drawn this many pixels wide.
    constexpr int kTemplateThumbnailWidth = 480;

    // Gives nothing only when the URL cannot be parsed, which the caller answers with 404. A URL
    // whose query is missing or unreadable still gives its path, with no items.
    std::optional<BundledQuery> queryOf(const net::Request& request)
    {
        auto url = base::Url::parse(request.url);
        if (!url)
            return std::nullopt;
        BundledQuery query { url->path(), {} };
        for (const auto& item : url->queryItems().value_or(std::vector<base::QueryItem> {})) {
            // The tag query is sent with "??": its first parameter's name begins with "?".
            auto name = item.name;
            while (!name.empty() && name.front() == '?')
                name.erase(name.begin());
            query.items.emplace_back(std::move(name), item.value.value_or(""));
        }
        return query;
    }

    net::Response jsonAnswer(const base::Json& value, int status = 200)
    {
        net::Response response;
        response.statusCode = status;
        response.headers.set("Content-Type", "application/json");
        response.body = base::dumpCompact(value);
        return response;
    }

    // Unknown paths, refused file paths and unreadable files all get this same answer, so the
    // reason does not show to the caller.
    net::Response notFound()
    {
        return jsonAnswer(base::Json { { "Error", "Not Found" } }, 404);
    }

    // The extension is compared as written: "a.png" gives image/png, but "a.PNG" and a path
    // without a dot get the general binary type.
    std::string contentTypeOf(std::string_view path)
    {
        auto dot = path.rfind('.');
        auto extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (extension == "png")
            return "image/png";
        if (extension == "jpg" || extension == "jpeg")
            return "image/jpeg";
        if (extension == "gif")
            return "image/gif";
        if (extension == "svg")
            return "image/svg+xml";
        if (extension == "webp")
            return "image/webp";
        if (extension == "json")
            return "application/json";
        return "application/octet-stream";
    }

    // The part of a page the request asks for, from `offset`, at most `size` items.
    template<typename T> std::vector<T> pageOf(const std::vector<T>& list, std::size_t offset, std::size_t size)
    {
        // Returning early for an offset at or past the end also keeps the sum below from
        // overflowing, since from here on the offset is smaller than the list and the size is
        // capped.
        if (offset >= list.size())
            return {};
        // With 130 items, offset 120 and size 25, the end is min(130, 145) = 130, so the last page
        // holds 10 items.
        auto end = std::min(list.size(), offset + std::min(size, kMaximumPage));
        return std::vector<T>(
            list.begin() + static_cast<std::ptrdiff_t>(offset), list.begin() + static_cast<std::ptrdiff_t>(end));
    }

    // What follows the prefix, or an empty string when nothing does. The caller has already
    // matched the prefix, so it is not compared again here; a whole-path route leaves nothing
    // over.
    std::string remainder(const std::string& path, std::string_view prefix)
    {
        return path.size() > prefix.size() ? path.substr(prefix.size()) : std::string();
    }

    // How an item matches one word of a search, best first.
    enum class Match { NameWord, TagWord, WordStart, Group };

    // Tries the kinds of match from best to worst and returns the first that fits, so a word that
    // is both in the name and a tag counts as a name word. All words are expected in the
    // lower-cased form `wordsOf` gives.
    Match matchOf(
        const std::vector<std::string>& nameWords, const std::vector<std::string>& tagWords, const std::string& word)
    {
        if (std::ranges::find(nameWords, word) != nameWords.end())
            return Match::NameWord;
        if (std::ranges::find(tagWords, word) != tagWords.end())
            return Match::TagWord;
        auto starts = [&](const std::string& listed) { return listed.starts_with(word); };
        if (std::ranges::any_of(nameWords, starts) || std::ranges::any_of(tagWords, starts))
            return Match::WordStart;
        // The search has already made sure that the item matches each word somewhere, so a word
        // found in neither name nor tags matched through the item's category or group.
        return Match::Group;
    }

    // Starts from an explicit array, so an item without tags gives an empty list.
    base::Json tagsOf(const BundledItem& item)
    {
        base::Json tags = base::Json::array();
        for (const auto& tag : item.tags)
            tags.push_back(tag);
        return tags;
    }

} // namespace

// Reads nothing from disk; the index is loaded when a request first needs it.
BundledContentService::BundledContentService(std::filesystem::path root, std::string baseUrl)
    : m_root(std::move(root))
    , m_baseUrl(std::move(baseUrl))
{
}

// Allocated once and not deleted, so it is not destroyed with the other statics at exit while a
// request might still be using it. Initialisation of the local static is thread-safe.
BundledContentService& BundledContentService::shared()
{
    static BundledContentService* service = new BundledContentService(base::Bundle::main().resourcePath());
    return *service;
}

// May be called repeatedly and from several threads; the first call registers the handler and
// later ones do nothing. The service object itself is made only when the first request reaches the
// handler.
void BundledContentService::installShared()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Kept for the life of the process: the content service is the app's, not a screen's.
        static auto* registration = new net::LocalService::Registration(net::LocalService::install(
            std::string(kBundledServiceHost), [](const net::Request& request) { return shared().answer(request); }));
        (void)registration;
    });
}

// Loads the whole index on the first call; other threads calling meanwhile wait for it. The
// pointer is not replaced afterwards, so the reference and the item pointers taken from it stay
// valid as long as the service does.
const BundledCatalogue& BundledContentService::catalogue() const
{
    std::call_once(m_loaded, [this] {
        auto loaded = BundledCatalogue::load(m_root / "content" / "catalogue" / "index.json", m_root);
        if (!loaded.hasValue()) {
            base::log("The bundle's content index cannot be read: ", loaded.error().message);
            // A failed load leaves an empty catalogue, so searches find nothing instead of
            // failing. Returning normally also completes the call_once, so the load is not tried
            // again.
            m_catalogue = std::make_unique<BundledCatalogue>();
            return;
        }
        m_catalogue = std::make_unique<BundledCatalogue>(std::move(loaded.value()));
        // Set only after a successful load and once the pointer is in place, because
        // templateCatalogue takes this flag as leave to use the full catalogue.
        m_hasCatalogue = true;
    });
    return *m_catalogue;
}

// Serves the templates without waiting for the whole index. Once the full catalogue is loaded that
// one is used, which spares a second load; otherwise the templates are loaded by themselves, once.
// Ask the result for templates only, since the other kinds may be empty in it.
const BundledCatalogue& BundledContentService::templateCatalogue() const
{
    if (m_hasCatalogue)
        return catalogue();
    std::call_once(m_templatesLoaded, [this] {
        auto loaded
            = BundledCatalogue::load(m_root / "content" / "catalogue" / "index.json", m_root, BundledKind::Templates);
        // A failed load becomes an empty catalogue here too, so callers get no templates and no
        // error.
        m_templates
            = std::make_unique<BundledCatalogue>(loaded.hasValue() ? std::move(loaded.value()) : BundledCatalogue());
    });
    return *m_templates;
}

// Maps the URL of a template's thumbnail to that of its small copy: a URL ending in
// "templates/a.png" becomes one ending in "templates/a.small.webp". Other URLs give nothing.
// Whether the small copy exists is not checked.
std::optional<std::string> BundledContentService::smallThumbnailUrl(std::string_view thumbnailUrl)
{
    std::string templates = std::string(kBundledServiceUrl) + "/files/content/catalogue/templates/";
    // A query or fragment would stand after the file name, where the new ending has to go, so such
    // URLs are turned away.
    if (!thumbnailUrl.starts_with(templates) || thumbnailUrl.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    return BundledCatalogue::smallThumbnailOf(std::string(thumbnailUrl));
}

// Encodes each part of the path by itself so that the slashes between them stay separators.
// "content/a.png" becomes the base URL followed by "/files/content/a.png", which the "/files/"
// route resolves again.
std::string BundledContentService::fileUrl(std::string_view relativePath) const
{
    std::string url = m_baseUrl + "/files";
    std::string_view rest = relativePath;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        url += "/" + encodeUrlPart(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return url;
}

// Orders search results by how well they match, without dropping any. A text without words leaves
// the index order as it is.
std::vector<const BundledItem*> BundledContentService::rankedByMatch(
    std::vector<const BundledItem*> found, std::string_view text)
{
    auto words = BundledCatalogue::wordsOf(text);
    if (words.empty())
        return found;
    struct Ranked {
        Match worst;
        int total;
        const BundledItem* item;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(found.size());
    for (const auto* item : found) {
        auto nameWords = BundledCatalogue::wordsOf(item->name);
        std::vector<std::string> tagWords;
        for (const auto& tag : item->tags)
            std::ranges::move(BundledCatalogue::wordsOf(tag), std::back_inserter(tagWords));
        Ranked entry { Match::NameWord, 0, item };
        for (const auto& word : words) {
            auto match = matchOf(nameWords, tagWords, word);
            // The enum runs from best to worst, so the maximum is the item's weakest match.
            // `total` adds the same values up and decides between items with an equal weakest
            // match.
            entry.worst = std::max(entry.worst, match);
            entry.total += static_cast<int>(match);
        }
        ranked.push_back(entry);
    }
    // The weakest match comes first in the comparison. For two words, WordStart twice (worst 2,
    // total 4) goes before NameWord with Group (worst 3, total 3). The sort has to be stable so
    // that equal items keep the index order.
    std::ranges::stable_sort(ranked,
        [](const Ranked& a, const Ranked& b) { return std::pair(a.worst, a.total) < std::pair(b.worst, b.total); });
    std::vector<const BundledItem*> ordered;
    ordered.reserve(ranked.size());
    for (const auto& entry : ranked)
        ordered.push_back(entry.item);
    return ordered;
}

base::Json BundledContentService::assetObject(const BundledItem& item, std::string_view type) const
{
    return base::Json { { "id", item.id }, { "type", type }, { "name", item.name }, { "url", fileUrl(item.file) },
        { "thumbnail", fileUrl(item.thumbnailFile()) }, { "tags", tagsOf(item) }, { "features", nullptr },
        { "width", item.width }, { "height", item.height } };
}

base::Json BundledContentService::templateObject(const BundledItem& item, int sequence) const
{
    // Scales the height to the fixed thumbnail width in whole numbers: 1080 by 1920 gives 1920 *
    // 480 / 1080 = 853. An item of unknown width gets a square, which also avoids dividing by
    // zero.
    int thumbnailHeight = item.width > 0 ? item.height * kTemplateThumbnailWidth / item.width : kTemplateThumbnailWidth;
    return base::Json { { "imageName", item.id }, { "userName", "Vantor" },
        { "thumbnail", fileUrl(item.thumbnailFile()) }, { "src", fileUrl(item.file) }, { "caption", item.name },
        { "sequence", sequence }, { "tags", tagsOf(item) }, { "thumbnailWidth", kTemplateThumbnailWidth },
        { "thumbnailHeight", thumbnailHeight }, { "srcWidth", item.width }, { "srcHeight", item.height } };
}

// Checks the text of the path first, then where it really leads on disk, and only then reads the
// file. Each refusal or failure is a 404.
net::Response BundledContentService::fileAnswer(std::string_view relativePath) const
{
    std::string path(relativePath);
    // The leading slashes have to go before the path is joined to the root: joining an absolute
    // path with std::filesystem's "/" would replace the root instead of extending it.
    while (!path.empty() && path.front() == '/')
        path.erase(path.begin());
    // Only files of the bundle's content: no way up and out of it.
    if (path.empty() || path.find("..") != std::string::npos || path.find('\\') != std::string::npos
        || path.find('\0') != std::string::npos)
        return notFound();
    // Nor through a link in the bundle that leads out of it: the file is taken where its links lead.
    std::error_code error;
    // The root is resolved as well, because it may itself be reached through a link; comparing an
    // unresolved root with a resolved file would then refuse everything.
    auto root = std::filesystem::canonical(m_root, error);
    if (error)
        return notFound();
    // Also fails when the file does not exist, so a missing file ends here.
    auto file = std::filesystem::canonical(m_root / path, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return notFound();
    // Paths are compared part by part, and the file is inside only if every part of the root was
    // matched. A comparison of plain text would take "/app/res2/x" to lie under "/app/res".
    if (std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first != root.end())
        return notFound();
    auto bytes = base::readFile(file, kMaximumFileBytes);
    if (!bytes.hasValue())
        return notFound();
    net::Response response;
    response.statusCode = 200;
    response.headers.set("Content-Type", contentTypeOf(path));
    // The bundle changes only with the app.
    response.headers.set("Cache-Control", "public, max-age=86400");
    response.body = std::move(bytes.value());
    return response;
}

// Remembers GET answers by their full URL, so the same parameters in another order are a separate
// entry. This relies on handlers whose answer depends on nothing in the request but its URL. File
// answers are left out, as one alone may be up to 32 MB.
net::Response BundledContentService::answer(const net::Request& request) const
{
    bool cacheable = request.method == "GET" && request.url.find("/files/") == std::string::npos;
    if (cacheable) {
        std::lock_guard lock(m_answersMutex);
        // The answer is copied while the lock is held, since another thread may clear the map
        // right after.
        if (auto found = m_answers.find(request.url); found != m_answers.end())
            return found->second;
    }
    // Runs without the lock, so a slow search does not hold up other requests. Two threads may
    // therefore work out the same answer at once; `emplace` keeps the first one stored.
    auto response = catalogueAnswer(request);
    if (cacheable) {
        std::lock_guard lock(m_answersMutex);
        // When 256 answers are held, the next new one empties the cache and becomes its only
        // entry. That needs no record of which entries were used last.
        if (m_answers.size() >= kCachedAnswers)
            m_answers.clear();
        m_answers.emplace(request.url, response);
    }
    return response;
}

// One entry of the route table: a whole path, or a path's start (and, when given, its end).
struct BundledContentService::Route {
    enum class Match { Whole, Start };
    using Handler = net::Response (BundledContentService::*)(const Query&, const std::string& rest) const;

    std::string_view path;
    Match match;
    Handler handler;
    // Left empty by routes that need no ending; every path ends with an empty string, so the test
    // in `matches` then always holds.
    std::string_view end {};

    // A Whole route has to equal the path exactly, which keeps "/apiv2/lumettoAsset/featured" from
    // taking "featuredBackground" requests. `end` counts for Start routes only.
    bool matches(const std::string& requested) const
    {
        if (match == Match::Whole)
            return requested == path;
        return requested.starts_with(path) && requested.ends_with(end);
    }
};

net::Response BundledContentService::catalogueAnswer(const net::Request& request) const
{
    using enum Route::Match;
    // The first route that matches answers; `rest` is what follows the start of a Start route.
    static constexpr Route kRoutes[] = {
        { "/files/", Start, &BundledContentService::bundleFileAnswer },
        { "/apiv2/lumettoAsset/featuredBackground", Whole, &BundledContentService::featuredBackgroundsAnswer },
        { "/apiv2/lumettoAsset/featured", Whole, &BundledContentService::featuredStickersAnswer },
        { "/apiv2/lumettoTemplate/featured", Whole, &BundledContentService::featuredTemplatesAnswer },
        { "/apiv2/lumettoTemplate/search/", Start, &BundledContentService::templateSearchAnswer },
        { "/apiv2/projectTag/query/", Start, &BundledContentService::projectTagAnswer },
        { "/apiv2/lumettoAsset/searchTag/", Start, &BundledContentService::assetTagsAnswer },
        { "/apiv2/lumettoAsset/search/", Start, &BundledContentService::assetSearchAnswer },
        { "/apiv2/applications", Whole, &BundledContentService::applicationsAnswer },
        { "/google/search", Whole, &BundledContentService::googleSearchAnswer },
        { "/pixabay/search", Whole, &BundledContentService::pixabaySearchAnswer },
        { "/v1/gifs/search", Whole, &BundledContentService::giphyAnswer },
        { "/v1/stickers/search", Whole, &BundledContentService::giphyAnswer },
        { "/v1/gifs/trending", Whole, &BundledContentService::giphyAnswer },
        { "/v1/stickers/trending", Whole, &BundledContentService::giphyAnswer },
        { "/v1/search", Whole, &BundledContentService::tenorAnswer },
        { "/v1/trending", Whole, &BundledContentService::tenorAnswer },
        { "/v7.0/images/search", Whole, &BundledContentService::bingSearchAnswer },
        { "/search/photos", Whole, &BundledContentService::unsplashSearchAnswer },
        { "/photos/", Start, &BundledContentService::unsplashDownloadAnswer, "/download" },
    };

    auto query = queryOf(request);
    if (!query)
        return notFound();
    // Tested before routing, so a POST gets 501 even for a path that is in the table. HEAD runs
    // through the same handlers as GET.
    if (request.method != "GET" && request.method != "HEAD") {
        return jsonAnswer(base::Json { { "Error",
                              "This needs a web service and none is configured (\"api_base_url\" in "
                              "remote-config.json)" } },
            501);
    }
    // Handlers of Whole routes get an empty `rest`; those of Start routes get what follows, so
    // "/apiv2/lumettoAsset/search/cat" passes "cat".
    for (const auto& route : kRoutes) {
        if (route.matches(query->path))
            return (this->*route.handler)(*query, remainder(query->path, route.path));
    }
    return notFound();
}

// The catalogue decides which items match and the ranking only reorders them. The pointers lead
// into the catalogue, which outlives the request.
std::vector<const BundledItem*> BundledContentService::searched(BundledKind kind, std::string_view text) const
{
    return rankedByMatch(catalogue().search(kind, text), text);
}

// Categories keep their index order and are numbered from 1, the number serving as both id and
// sequence. One without items is still listed, with an empty asset list.
base::Json BundledContentService::categoryList(BundledKind kind, std::string_view type) const
{
    const auto& content = catalogue();
    base::Json list = base::Json::array();
    int sequence = 0;
    for (const auto& category : content.categories(kind)) {
        ++sequence;
        base::Json assets = base::Json::array();
        for (const auto* item : pageOf(content.inCategory(kind, category.name), 0, kFeaturedPerCategory))
            assets.push_back(assetObject(*item, type));
        list.push_back(base::Json { { "id", sequence }, { "name", category.name }, { "tag", category.tag },
            { "sequence", sequence }, { "lumettoAssets", std::move(assets) } });
    }
    return list;
}

// Numbers the items by their place in this list, so each category of the featured answer starts
// again at 1.
base::Json BundledContentService::templateList(const std::vector<const BundledItem*>& items) const
{
    base::Json list = base::Json::array();
    int sequence = 0;
    for (const auto* item : items)
        list.push_back(templateObject(*item, ++sequence));
    return list;
}

net::Response BundledContentService::bundleFileAnswer(const Query&, const std::string& rest) const
{
    return fileAnswer(rest);
}

net::Response BundledContentService::featuredBackgroundsAnswer(const Query&, const std::string&) const
{
    return jsonAnswer(categoryList(BundledKind::Backgrounds, "background"));
}

net::Response BundledContentService::featuredStickersAnswer(const Query&, const std::string&) const
{
    return jsonAnswer(categoryList(BundledKind::Stickers, "sticker"));
}

net::Response BundledContentService::featuredTemplatesAnswer(const Query&, const std::string&) const
{
    // Uses the templates' own catalogue so that this answer need not wait for the whole index.
    // Unlike the sticker and background rows, a category's templates are not capped here.
    const auto& templates = templateCatalogue();
    base::Json list = base::Json::array();
    int sequence = 0;
    for (const auto& category : templates.categories(BundledKind::Templates)) {
        ++sequence;
        list.push_back(base::Json { { "id", sequence }, { "name", category.name }, { "tag", category.tag },
            { "sequence", sequence },
            { "photoResponses", templateList(templates.inCategory(BundledKind::Templates, category.name)) } });
    }
    return jsonAnswer(list);
}

// Two reserved words in place of a search text ask for ideas; other texts are searched among the
// templates.
net::Response BundledContentService::templateSearchAnswer(const Query&, const std::string& word) const
{
    if (word == "imagesuggestion" || word == "stickersuggestion") {
        // The search screens show these captions as ideas to tap.
        base::Json list = base::Json::array();
        int sequence = 0;
        // Each idea comes with a picture it finds, as a record needs one.
        auto kind = word == "imagesuggestion" ? BundledKind::Backgrounds : BundledKind::Stickers;
        // An empty text gives the most used tags of all kinds together, so a tag may find nothing
        // in the kind asked for. Such a tag is skipped before the sequence is raised, which keeps
        // the numbers without gaps.
        for (const auto& tag : catalogue().suggestions("", kSuggestionCount)) {
            auto found = searched(kind, tag);
            if (found.empty())
                continue;
            list.push_back(base::Json { { "imageName", "suggestion-" + tag }, { "caption", tag },
                { "sequence", ++sequence }, { "src", fileUrl(found.front()->file) },
                { "thumbnail", fileUrl(found.front()->thumbnailFile()) } });
        }
        return jsonAnswer(list);
    }
    // AI styles and ideas belong to a generation service, which the bundle is not.
    if (word.starts_with("ai"))
        return jsonAnswer(base::Json::array());
    // These results stay in index order; they do not go through the ranking the other searches
    // use.
    return jsonAnswer(templateList(catalogue().search(BundledKind::Templates, word)));
}

// One path with two answers: "tagOnly=1" gives tag names that begin with the text, anything else
// gives the templates matching it.
net::Response BundledContentService::projectTagAnswer(const Query& query, const std::string& tag) const
{
    if (query.item("tagOnly") == "1")
        return jsonAnswer(base::Json { { "tags", catalogue().suggestions(tag, kSuggestionCount) } });
    return jsonAnswer(base::Json { { "projects", templateList(catalogue().search(BundledKind::Templates, tag)) } });
}

net::Response BundledContentService::assetTagsAnswer(const Query&, const std::string& start) const
{
    return jsonAnswer(catalogue().suggestions(start, kSuggestionCount));
}

net::Response BundledContentService::assetSearchAnswer(const Query& query, const std::string& text) const
{
    // The type is compared without regard to case. Anything but "background", a missing type
    // included, searches the stickers.
    bool backgrounds = base::lowercased(query.item("type")) == "background";
    auto kind = backgrounds ? BundledKind::Backgrounds : BundledKind::Stickers;
    base::Json list = base::Json::array();
    for (const auto* item : searched(kind, text))
        list.push_back(assetObject(*item, backgrounds ? "background" : "sticker"));
    return jsonAnswer(list);
}

net::Response BundledContentService::applicationsAnswer(const Query&, const std::string&) const
{
    return jsonAnswer(base::Json::array());
}

// Takes the ranked stickers in order until 100 are listed. Duplicates are told by the files'
// bytes, as their names and paths differ, so the contents of the pictures listed are held in
// memory until the answer is built.
net::Response BundledContentService::googleSearchAnswer(const Query& query, const std::string&) const
{
    // The catalogue lists some stickers under two categories, each as a file of its own; an image search finds
    // pictures, so each picture is answered once.
    base::Json items = base::Json::array();
    std::set<std::string> pictures;
    for (const auto* item : searched(BundledKind::Stickers, query.item("term"))) {
        if (items.size() >= kMaximumPage)
            break;
        auto bytes = base::readFile(m_root / item->file);
        // `insert` reports false when the same bytes are already in the set, and the item is
        // passed over. A file that cannot be read has nothing to compare and is listed all the
        // same.
        if (bytes.hasValue() && !pictures.insert(bytes.value()).second)
            continue;
        items.push_back(base::Json { { "link", fileUrl(item->file) }, { "title", item->name } });
    }
    return jsonAnswer(base::Json { { "items", std::move(items) } });
}

net::Response BundledContentService::pixabaySearchAnswer(const Query& query, const std::string&) const
{
    auto found = searched(BundledKind::Photos, query.item("q"));
    base::Json hits = base::Json::array();
    for (const auto* item : pageOf(found, 0, kMaximumPage))
        hits.push_back(base::Json { { "id", item->id }, { "user", item->credit },
            { "previewURL", fileUrl(item->thumbnailFile()) }, { "fullHDURL", fileUrl(item->file) },
            { "previewWidth", item->width }, { "previewHeight", item->height }, { "tags", tagsOf(*item) } });
    // `total` counts all matches and `totalHits` those in this answer: 130 matches give 130 and
    // 100.
    return jsonAnswer(base::Json { { "total", found.size() }, { "totalHits", hits.size() }, { "hits", hits } });
}

// A GIF as the services name its renditions: the small copy rows and cells play, or the GIF itself, which goes
// onto a canvas. A GIF without a small copy stands in for it.
base::Json BundledContentService::gifFormat(const BundledItem& item, bool small) const
{
    // The small copy is used only when its size is known too, so that the URL and the size given
    // always belong to the same file.
    bool thumbnail = small && !item.thumbnail.empty() && item.thumbnailWidth > 0 && item.thumbnailHeight > 0;
    return base::Json { { "url", fileUrl(thumbnail ? item.thumbnail : item.file) },
        { "width", thumbnail ? item.thumbnailWidth : item.width },
        { "height", thumbnail ? item.thumbnailHeight : item.height } };
}

// The GIF services: search and trending, GIFs and stickers alike, paged by offset.
net::Response BundledContentService::giphyAnswer(const Query& query, const std::string&) const
{
    const auto& path = query.path;
    bool search = path.ends_with("/search");
    // Trending has no search text; an empty one finds every GIF and leaves the index order as it
    // is.
    auto found = searched(BundledKind::Gifs, search ? query.item("q") : std::string());
    auto offset = query.number("offset", 0);
    auto page = pageOf(found, offset, query.number("limit", kDefaultPage));
    std::string type = path.starts_with("/v1/stickers") ? "sticker" : "gif";
    base::Json data = base::Json::array();
    for (const auto* item : page) {
        data.push_back(base::Json { { "type", type }, { "id", item->id }, { "title", item->name },
            { "images", { { "original", gifFormat(*item, false) }, { "fixed_height", gifFormat(*item, true) } } } });
    }
    // `count` is the length of this page and `total_count` that of all matches, so a client can
    // tell when it has reached the end. An offset past the end gives an empty page.
    return jsonAnswer(base::Json { { "data", std::move(data) },
        { "pagination", { { "offset", offset }, { "count", page.size() }, { "total_count", found.size() } } } });
}

net::Response BundledContentService::tenorAnswer(const Query& query, const std::string&) const
{
    // Only the search path reads "q"; the trending path lists every GIF.
    auto found = searched(BundledKind::Gifs, query.path == "/v1/search" ? query.item("q") : std::string());
    auto offset = query.number("pos", 0);
    auto page = pageOf(found, offset, query.number("limit", kDefaultPage));
    base::Json results = base::Json::array();
    auto tenorFormat = [&](const BundledItem& item, bool small) {
        auto format = gifFormat(item, small);
        return base::Json { { "url", format["url"] }, { "dims", { format["width"], format["height"] } } };
    };
    for (const auto* item : page) {
        auto gif = tenorFormat(*item, false);
        // The bundle has no video of its GIFs: the GIF itself stands in, as the players read GIF too.
        results.push_back(base::Json { { "id", item->id }, { "title", item->name },
            { "media",
                base::Json::array({ base::Json { { "tinygif", tenorFormat(*item, true) }, { "mediumgif", gif },
                    { "gif", gif }, { "mp4", gif } } }) } });
    }
    // Where the following page would start. With 60 matches, position 25 and limit 25 it is 50;
    // from position 50 the page holds 10, the sum reaches 60 and `next` is empty.
    auto next = offset + page.size();
    // The check for an empty page matters with "limit=0": `next` would otherwise repeat the
    // current position and a client following it would never finish.
    return jsonAnswer(base::Json { { "results", std::move(results) },
        { "next", next < found.size() && !page.empty() ? std::to_string(next) : std::string() } });
}

// A request for transparent pictures is answered from the stickers, any other from the photos.
net::Response BundledContentService::bingSearchAnswer(const Query& query, const std::string&) const
{
    bool transparent = query.item("imageType") == "Transparent";
    auto found = searched(transparent ? BundledKind::Stickers : BundledKind::Photos, query.item("q"));
    auto offset = query.number("offset", 0);
    auto page = pageOf(found, offset, query.number("count", kDefaultPage));
    base::Json value = base::Json::array();
    for (const auto* item : page)
        value.push_back(base::Json { { "name", item->name }, { "thumbnailUrl", fileUrl(item->thumbnailFile()) },
            { "contentUrl", fileUrl(item->file) }, { "width", item->width }, { "height", item->height } });
    base::Json answer { { "_type", "Images" }, { "value", std::move(value) } };
    // The field is left out on the last page, so its absence tells the client to stop.
    if (offset + page.size() < found.size() && !page.empty())
        answer["nextOffset"] = offset + page.size();
    return jsonAnswer(answer);
}

net::Response BundledContentService::unsplashSearchAnswer(const Query& query, const std::string&) const
{
    auto found = searched(BundledKind::Photos, query.item("query"));
    // At least 1, because the page size is a divisor below; "per_page=0" would otherwise divide by
    // zero.
    auto perPage = std::clamp<std::size_t>(query.number("per_page", 10), 1, kMaximumPage);
    // Pages count from 1, and page 0 is taken as the first; without that, the subtraction below
    // would wrap around.
    auto page = std::max<std::size_t>(query.number("page", 1), 1);
    // A page past the last starts past the end, however far: its offset would wrap around.
    auto offset = page - 1 <= found.size() / perPage ? (page - 1) * perPage : found.size();
    base::Json results = base::Json::array();
    for (const auto* item : pageOf(found, offset, perPage)) {
        auto thumb = fileUrl(item->thumbnailFile());
        auto full = fileUrl(item->file);
        results.push_back(base::Json { { "id", item->id }, { "width", item->width }, { "height", item->height },
            { "description", item->name },
            { "urls",
                { { "raw", full }, { "full", full }, { "regular", full }, { "small", thumb }, { "thumb", thumb } } },
            // The author and licence; they have no page of theirs to link to (the app's credits name them).
            { "user", { { "name", item->credit } } },
            { "links", { { "download_location", m_baseUrl + "/photos/" + encodeUrlPart(item->id) + "/download" } } } });
    }
    // Division rounded up: 45 matches at 10 a page give (45 + 9) / 10 = 5 pages, and no matches
    // give 0.
    auto totalPages = (found.size() + perPage - 1) / perPage;
    return jsonAnswer(base::Json { { "total", found.size() }, { "total_pages", totalPages }, { "results", results } });
}

// "/photos/<id>/download"; `rest` is "<id>/download".
net::Response BundledContentService::unsplashDownloadAnswer(const Query&, const std::string& rest) const
{
    // The route requires the ending "/download", which is 9 characters: "abc/download" has 12, so
    // the first 3, "abc", are the id.
    auto id = rest.substr(0, rest.size() - std::string_view("/download").size());
    // The photos are gone through one by one, as the catalogue keeps no lookup by id. The answer
    // gives the URL of the full picture, not its bytes; an unknown id is a 404.
    for (const auto& item : catalogue().items(BundledKind::Photos)) {
        if (item.id == id)
            return jsonAnswer(base::Json { { "url", fileUrl(item.file) } });
    }
    return notFound();
}

} // namespace services
